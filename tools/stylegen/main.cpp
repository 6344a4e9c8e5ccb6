// stylegen OUT: writes the idol styling's lookup textures under OUT/Performers/.
//   SkinPreIntegratedLut            u = N.L * 0.5 + 0.5, v = surface curvature (1 / radius, 0..1 over 0..2 per cm):
//                                   diffuse light after scattering under a curved skin, from a sum of
//                                   Gaussians standing for the skin's diffusion profile, integrated
//                                   around a ring of that radius.
//   FulcrumHair/AnisotropicVariation  R: strand shift noise stretched along v, G: a second, finer one,
//                                   B: strand brightness; tiles both ways.
//   IdolSilkMatCap                  a lit sphere of pale silk: soft diffuse, a broad sheen band and a rim.
//   Stockingize/<name>              u = N.V, v = denier 0..1: RGB the yarn's tint where it shows, A its
//                                   coverage (sheer face-on, opaque at grazing angles).
// Rows run with v, from v = 0 in row 0, as the textures are sampled. Every
// number here is our own choice of look, written down where it is used.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/FileUtil.h"
#include "engine/render/ImageCodec.h"

using namespace vestrel;
namespace fs = std::filesystem;

namespace {

constexpr float Pi = 3.14159265f;

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); }

// Linear light to the sRGB bytes a colour texture holds.
std::uint8_t Srgb(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return Byte(v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f);
}

bool Write(const fs::path& file, const Image& image) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    auto png = ImageCodec::EncodePng(image);
    return !png.empty() && FileUtil::WriteAtomically(file, std::span<const std::uint8_t>(png));
}

Image Blank(int w, int h) { return Image{w, h, std::vector<Color32>(static_cast<std::size_t>(w) * h)}; }

// Skin diffusion as six Gaussians (variance in mm^2, RGB weight): a red tail
// reaching furthest, green and blue held close to the surface.
struct Gauss {
    float variance;
    float r, g, b;
};
constexpr std::array<Gauss, 6> SkinProfile = {{{0.0064f, 0.233f, 0.455f, 0.649f},
                                               {0.0484f, 0.100f, 0.336f, 0.344f},
                                               {0.187f, 0.118f, 0.198f, 0.000f},
                                               {0.567f, 0.113f, 0.007f, 0.007f},
                                               {1.99f, 0.358f, 0.004f, 0.000f},
                                               {7.41f, 0.078f, 0.000f, 0.000f}}};

Image SkinLut() {
    constexpr int N = 64, Steps = 128;
    Image img = Blank(N, N);
    for (int y = 0; y < N; ++y) {
        // Curvature up to 2 per cm: a ring radius from 5 mm to a flat 1 m.
        float curvature = 2.0f * (y + 0.5f) / N;
        float radiusMm = 10.0f / std::max(curvature, 0.01f);
        for (int x = 0; x < N; ++x) {
            float theta = std::acos(std::clamp((x + 0.5f) / N * 2 - 1, -1.0f, 1.0f));
            float sum[3] = {0, 0, 0}, weight[3] = {0, 0, 0};
            // Only the arc within reach of the widest Gaussian (9 mm, past
            // three of its deviations) adds light, so the samples cover that.
            float reach = std::min(Pi, 9.0f / radiusMm);
            for (int s = 0; s < Steps; ++s) {
                float a = reach * (2 * (s + 0.5f) / Steps - 1);
                float light = std::max(0.0f, std::cos(theta + a));
                float d = std::fabs(2 * radiusMm * std::sin(a / 2));
                for (const Gauss& g : SkinProfile) {
                    float k = std::exp(-d * d / (2 * g.variance)) / (2 * Pi * g.variance);
                    const float w[3] = {g.r * k, g.g * k, g.b * k};
                    for (int c = 0; c < 3; ++c) {
                        sum[c] += light * w[c];
                        weight[c] += w[c];
                    }
                }
            }
            Color32& p = img.pixels[static_cast<std::size_t>(y) * N + x];
            p = Color32(Srgb(sum[0] / weight[0]), Srgb(sum[1] / weight[1]), Srgb(sum[2] / weight[2]), 255);
        }
    }
    return img;
}

float Hash(int x, int y, int seed) {
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + std::uint32_t(seed) * 144665u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFFFF) / float(0xFFFFFF);
}

// Value noise that tiles over `period` cells.
float TiledNoise(float x, float y, int periodX, int periodY, int seed) {
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = x - ix, fy = y - iy;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    auto at = [&](int cx, int cy) {
        return Hash(((cx % periodX) + periodX) % periodX, ((cy % periodY) + periodY) % periodY, seed);
    };
    float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

Image HairVariation() {
    constexpr int N = 128;
    Image img = Blank(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float u = float(x) / N, v = float(y) / N;
            // Strands run along v: many cells across, few along.
            float shift = 0.65f * TiledNoise(u * 48, v * 3, 48, 3, 1) + 0.35f * TiledNoise(u * 96, v * 6, 96, 6, 2);
            float fine = TiledNoise(u * 128, v * 8, 128, 8, 3);
            float bright = 0.75f + 0.25f * TiledNoise(u * 32, v * 2, 32, 2, 4);
            img.pixels[static_cast<std::size_t>(y) * N + x] = Color32(Byte(shift), Byte(fine), Byte(bright), 255);
        }
    return img;
}

Image SilkMatCap() {
    constexpr int N = 128;
    Image img = Blank(N, N);
    const float base[3] = {0.80f, 0.76f, 0.84f};
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float nx = (x + 0.5f) / N * 2 - 1, ny = (y + 0.5f) / N * 2 - 1;
            float r2 = nx * nx + ny * ny;
            float nz = std::sqrt(std::max(0.0f, 1 - std::min(r2, 1.0f)));
            // A key light from above left, a broad sheen band across the upper
            // half the way silk catches it, and a cool rim.
            float diffuse = 0.35f + 0.65f * std::max(0.0f, -0.35f * nx + 0.45f * ny + 0.82f * nz);
            float band = std::exp(-std::pow((ny - 0.38f) / 0.16f, 2.0f)) * (0.6f + 0.4f * nz);
            float rim = std::pow(1 - nz, 3.0f);
            float c[3];
            for (int k = 0; k < 3; ++k) c[k] = base[k] * diffuse + 0.32f * band + 0.18f * rim * (k == 2 ? 1.0f : 0.85f);
            img.pixels[static_cast<std::size_t>(y) * N + x] = Color32(Srgb(c[0]), Srgb(c[1]), Srgb(c[2]), 255);
        }
    return img;
}

// Coverage of a knit of `denier` seen at N.V: light crosses the yarn layer
// along 1 / N.V, so a sheer knit closes up toward the silhouette.
Image Stocking(const float tint[3]) {
    constexpr int N = 64;
    Image img = Blank(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float nv = std::max((x + 0.5f) / N, 0.04f);
            float denier = (y + 0.5f) / N;
            float faceOn = 0.08f + 0.84f * denier;  // share of the skin the yarn hides face-on
            float coverage = 1 - std::pow(1 - faceOn, 1 / nv);
            // The yarn reads a little lighter where it stretches thin.
            float stretch = 1 + 0.25f * (1 - denier) * nv;
            img.pixels[static_cast<std::size_t>(y) * N + x] =
                Color32(Srgb(tint[0] * stretch), Srgb(tint[1] * stretch), Srgb(tint[2] * stretch), Byte(coverage));
        }
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: stylegen OUT\n");
        return 2;
    }
    fs::path out = fs::path(argv[1]) / "Performers";
    struct Lookup {
        const char* name;
        float tint[3];
    };
    // Yarn tints, linear light; the stocking colour of the material multiplies them.
    const Lookup stockings[] = {{"black", {0.30f, 0.30f, 0.32f}},
                                {"gray", {0.62f, 0.62f, 0.64f}},
                                {"brown", {0.66f, 0.52f, 0.44f}},
                                {"grey2", {0.78f, 0.77f, 0.80f}}};
    bool ok = Write(out / "SkinPreIntegratedLut.png", SkinLut()) &&
              Write(out / "FulcrumHair" / "AnisotropicVariation.png", HairVariation()) &&
              Write(out / "IdolSilkMatCap.png", SilkMatCap());
    for (const Lookup& s : stockings) ok = ok && Write(out / "Stockingize" / (std::string(s.name) + ".png"), Stocking(s.tint));
    if (!ok) {
        std::fprintf(stderr, "stylegen: cannot write under %s\n", out.string().c_str());
        return 1;
    }
    return 0;
}
