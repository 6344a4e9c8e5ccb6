// gearphotogen OUT: writes a stand-in photo for each gear jewel (at its
// resource path) and for the stage lighting rig under OUT. Each photo is the
// piece as a few soft lit shapes on a dark velvet backdrop under a spotlight,
// in the accent the screens give it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/FileUtil.h"
#include "engine/render/ImageCodec.h"
#include "rules/StageItemInventory.h"

using namespace vestrel;

namespace {
// Width and height of each photo in pixels; the 0..1 coordinates and the row flip in Photo both
// derive from it.
constexpr int N = 96;
constexpr float Pi = 3.14159265f;

// Eases from 0 at e0 to 1 at e1 and stays flat outside that range. The two edges must differ,
// since their gap is the divisor.
float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Signed distance of the piece at (u, v), v down, both 0..1; below 0 inside.
using Shape = std::function<float(float, float)>;

float Circle(float u, float v, float cx, float cy, float r) { return std::hypot(u - cx, v - cy) - r; }
// Measures in a space where the ellipse is a unit circle, then scales back by the smaller radius.
// The distance is exact only for equal radii: with radii 0.32 and 0.18 and width 0.035, the band
// is 0.035 to each side at top and bottom but about 0.062 at the left and right.
float Ring(float u, float v, float cx, float cy, float rx, float ry, float width) {
    float d = std::hypot((u - cx) / rx, (v - cy) / ry) - 1;
    return std::abs(d) * std::min(rx, ry) - width;
}
// The 0.7 stands near 1/sqrt(2), turning the summed offsets into distance from the slanted edges.
// Tips therefore reach r / 0.7 from the centre, about 0.143 for r = 0.1.
float Diamond(float u, float v, float cx, float cy, float r) { return (std::abs(u - cx) + std::abs(v - cy)) * 0.7f - r; }

// Parts are joined with min and cut with max, so each result stays negative inside. The lambdas
// capture nothing and can outlive this call.
Shape ShapeOf(int id) {
    switch (id) {
        case 0:  // pearls strung along a falling arc
            return [](float u, float v) {
                float d = 1;
                for (int k = 0; k < 9; ++k) {
                    // The angle runs from 0.15 to 0.85 of Pi; k = 4 lands on Pi / 2, putting the
                    // lowest pearl at (0.5, 0.64).
                    float a = Pi * (0.15f + 0.7f * k / 8.0f);
                    d = std::min(d, Circle(u, v, 0.5f - 0.32f * std::cos(a), 0.3f + 0.34f * std::sin(a), 0.055f));
                }
                return d;
            };
        case 1:  // two drop earrings
            return [](float u, float v) {
                float d = 1;
                for (float cx : {0.33f, 0.67f}) {
                    d = std::min(d, Circle(u, v, cx, 0.3f, 0.035f));
                    d = std::min(d, Diamond(u, v, cx, 0.58f, 0.1f));
                }
                return d;
            };
        case 2:  // a band with a rose stone on top
            return [](float u, float v) {
                return std::min(Ring(u, v, 0.5f, 0.6f, 0.22f, 0.2f, 0.03f), Circle(u, v, 0.5f, 0.34f, 0.1f));
            };
        case 3:  // a flattened band set with crystals
            return [](float u, float v) {
                float d = Ring(u, v, 0.5f, 0.52f, 0.32f, 0.18f, 0.035f);
                for (int k = 0; k < 5; ++k) d = std::min(d, Diamond(u, v, 0.26f + 0.12f * k, 0.7f, 0.035f));
                return d;
            };
        case 4:  // a tiara: a base arc and five points
            return [](float u, float v) {
                float d = Ring(u, v, 0.5f, 0.95f, 0.36f, 0.3f, 0.03f);
                // Keeps just the part of the ellipse above v = 0.75, which leaves an arc.
                d = std::max(d, v - 0.75f);
                for (int k = 0; k < 5; ++k) {
                    float cx = 0.26f + 0.12f * k, top = k == 2 ? 0.3f : 0.42f;
                    d = std::min(d, Diamond(u, v, cx, top + 0.1f, 0.045f));
                }
                return d;
            };
        default:  // a truss of lamps with beams below
            return [](float u, float v) {
                // The larger of two slab distances gives a bar, u 0.12 to 0.88 and v 0.19 to 0.25.
                float d = std::max(std::abs(v - 0.22f) - 0.03f, std::abs(u - 0.5f) - 0.38f);
                for (int k = 0; k < 4; ++k) d = std::min(d, Circle(u, v, 0.2f + 0.2f * k, 0.3f, 0.06f));
                return d;
            };
    }
}

Image Photo(int id, Color accent) {
    Image img{N, N, std::vector<Color32>(N * N)};
    Shape shape = ShapeOf(id);
    // Beams start at GearCount while ShapeOf draws the truss for ids past 4, so a new gear id
    // needs its own case there.
    bool rig = id >= StageItemInventory::GearCount;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float u = (x + 0.5f) / N, v = (y + 0.5f) / N;
            // Full within about 0.06 of the centre and zero from about 0.69 out, so the corners
            // keep the bare backdrop colour.
            float spot = std::clamp(1.1f - 1.6f * std::hypot(u - 0.5f, v - 0.45f), 0.0f, 1.0f);
            Color c = Color::Lerp(Color(0.05f, 0.04f, 0.09f, 1), accent * 0.42f, spot * spot);
            if (rig) {
                // Beams fanning down from the lamps.
                for (int k = 0; k < 4; ++k) {
                    float lx = 0.2f + 0.2f * k;
                    float spread = 0.05f + 0.25f * std::max(v - 0.3f, 0.0f);
                    // The beam's axis drifts outward with depth: for k = 0 at v = 0.8 it sits at u
                    // = 0.125 with half-width 0.175. The 0.05 minimum spread keeps Smooth's
                    // divisor above zero.
                    float beam = v > 0.3f ? 1 - Smooth(0, spread, std::abs(u - lx - (k - 1.5f) * 0.1f * (v - 0.3f))) : 0;
                    c = Color::Lerp(c, Color::Lerp(accent, Color::white, 0.4f), beam * 0.35f);
                }
            }
            float d = shape(u, v);
            // Blends over 0.016, about 1.5 pixels, to soften the outline.
            float inside = 1 - Smooth(-0.008f, 0.008f, d);
            if (inside > 0) {
                float light = 0.5f + 0.5f * std::clamp(1 - 2.2f * std::hypot(u - 0.38f, v - 0.3f), 0.0f, 1.0f);
                Color gem = Color::Lerp(accent, Color::white, 0.3f) * light;
                c = Color::Lerp(c, gem, inside);
                // Brightens a thin rim: none at depth 0.025, about 0.45 at depth 0.008, 0.3 on the
                // outline itself.
                float glint = inside * Smooth(-0.025f, 0.0f, d) * 0.6f;
                c = Color::Lerp(c, Color::white, glint);
            }
            auto b = [](float f) { return std::uint8_t(std::clamp(f, 0.0f, 1.0f) * 255 + 0.5f); };
            // Rows are stored bottom first, so y = 0, the top, goes to row 95.
            img.pixels[std::size_t(N - 1 - y) * N + x] = Color32(b(c.r), b(c.g), b(c.b), 255);
        }
    return img;
}

bool Write(const std::filesystem::path& file, const Image& image) {
    std::vector<std::uint8_t> png = ImageCodec::EncodePng(image);
    std::error_code ec;
    // The error code overload does not throw on failure; ec goes unread and the write below
    // decides the result.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (png.empty() || !FileUtil::WriteAtomically(file, std::span<const std::uint8_t>(png))) {
        std::fprintf(stderr, "gearphotogen: cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gearphotogen OUT_DIR\n");
        return 2;
    }
    std::filesystem::path out = argv[1];
    bool ok = true;
    for (int i = 0; i < StageItemInventory::GearCount; ++i) {
        auto id = static_cast<StageGearId>(i);
        // The &= still runs Write after a failure, so one bad file does not stop the rest but does
        // make the exit code 1.
        ok &= Write(out / (StageItemInventory::GearResourcePath(id) + ".png"),
                    Photo(i, StageItemInventory::GearAccent(id)));
    }
    ok &= Write(out / (std::string(StageItemInventory::StageLightingResourcePath) + ".png"),
                Photo(StageItemInventory::GearCount,
                      StageItemInventory::PillarAccent(StageProductionId::StageLighting)));
    return ok ? 0 : 1;
}
