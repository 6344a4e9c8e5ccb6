/*
 * Paints rectangles, noise, lines and discs into an in-memory RGBA image and saves it as a PNG.
 * Rectangles arrive in texture coordinates and go through Bounds, which turns them into clipped
 * pixel ranges; the painting loops then write with Set, or with Blend for soft edges. Both ignore
 * pixels off the canvas, so a shape may hang over the border. Later calls paint over earlier ones,
 * so backgrounds must come first. The noise is a pure function of position and seed, which makes a
 * picture repeatable.
 */
#include "tools/citygen/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FileUtil.h"

namespace vestrel::citygen {

Canvas::Canvas(int width, int height, Color32 fill) {
    image_.width = width;
    image_.height = height;
    image_.pixels.assign(static_cast<std::size_t>(width) * height, fill);
}

Color32 Canvas::Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return {};
    return image_.pixels[static_cast<std::size_t>(y) * width() + x];
}

void Canvas::Set(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return;
    image_.pixels[static_cast<std::size_t>(y) * width() + x] = c;
}

// The result alpha is worked out before Mix, because Mix blends alpha too and overwrites p. With
// keepAlpha false, half coverage of an opaque colour over a clear pixel gives t = 0.5 and alpha
// 128.
void Canvas::Blend(int x, int y, Color32 c, float coverage, bool keepAlpha) {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return;
    Color32& p = image_.pixels[static_cast<std::size_t>(y) * width() + x];
    float t = std::clamp(coverage * c.a / 255.0f, 0.0f, 1.0f);
    std::uint8_t alpha = keepAlpha ? p.a : static_cast<std::uint8_t>(std::max<float>(p.a, t * 255.0f + 0.5f));
    p = Mix(p, c, t);
    p.a = alpha;
}

// Edges are rounded, not sizes, so two cells that share an edge meet on the same pixel. The upper
// bounds are exclusive.
void Canvas::Bounds(UvRect r, int& x0, int& y0, int& x1, int& y1) const {
    x0 = std::clamp(static_cast<int>(std::lround(r.x * width())), 0, width());
    x1 = std::clamp(static_cast<int>(std::lround((r.x + r.w) * width())), 0, width());
    y0 = std::clamp(static_cast<int>(std::lround(r.y * height())), 0, height());
    y1 = std::clamp(static_cast<int>(std::lround((r.y + r.h) * height())), 0, height());
}

void Canvas::Fill(UvRect r, Color32 c) {
    int x0, y0, x1, y1;
    Bounds(r, x0, y0, x1, y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) Set(x, y, c);
}

void Canvas::Grain(UvRect r, Color32 c, float grainPx, float strength, std::uint32_t seed) {
    int x0, y0, x1, y1;
    Bounds(r, x0, y0, x1, y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // The smooth part weighs 0.7 and the per-pixel speckle 0.3, so n stays in 0..1 and the
            // brightness factor within 1 - strength to 1 + strength.
            float n = ValueNoise(x / grainPx, y / grainPx, seed) * 0.7f + Hash01(x, y, seed) * 0.3f;
            Color32 v = Shade(c, 1.0f + strength * (n - 0.5f) * 2.0f);
            v.a = c.a;
            Set(x, y, v);
        }
}

void Canvas::Courses(UvRect r, Color32 c, float step, float thickness, bool vertical) {
    int x0, y0, x1, y1;
    Bounds(r, x0, y0, x1, y1);
    int span = vertical ? x1 - x0 : y1 - y0;
    // A step of zero or less would keep the loop below from ever advancing.
    if (span <= 0 || step <= 0) return;
    float stepPx = step * span, thickPx = std::max(1.0f, thickness * span);
    // The first line lies one step in, not on the edge: step 0.25 over 256 pixels draws at 64, 128
    // and 192.
    for (float at = stepPx; at < span; at += stepPx)
        for (int t = 0; t < static_cast<int>(thickPx); ++t) {
            int line = static_cast<int>(at) + t;
            if (vertical)
                for (int y = y0; y < y1; ++y) Set(x0 + line, y, c);
            else
                for (int x = x0; x < x1; ++x) Set(x, y0 + line, c);
        }
}

void Canvas::Frame(UvRect r, Color32 c, float thickness) {
    Fill({r.x, r.y, r.w, thickness}, c);
    Fill({r.x, r.y + r.h - thickness, r.w, thickness}, c);
    // Thickness is a fraction of the canvas height, so the side bars are rescaled to be as many
    // pixels wide as the top and bottom bars are high.
    Fill({r.x, r.y, thickness * height() / width(), r.h}, c);
    Fill({r.x + r.w - thickness * height() / width(), r.y, thickness * height() / width(), r.h}, c);
}

void Canvas::Disc(float cx, float cy, float radius, Color32 c) {
    int x0 = static_cast<int>(cx - radius - 1), x1 = static_cast<int>(cx + radius + 1);
    int y0 = static_cast<int>(cy - radius - 1), y1 = static_cast<int>(cy + radius + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // Coverage falls from 1 to 0 across one pixel centred on the radius, which smooths the
            // rim.
            float cover = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
            if (cover > 0) Blend(x, y, c, cover, false);
        }
}

bool Canvas::Save(const std::filesystem::path& file) const {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::vector<std::uint8_t> png = ImageCodec::EncodePng(image_);
    return !png.empty() &&
           FileUtil::WriteAtomically(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

float Hash01(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // The top 24 bits fit a float exactly, so the result can never round up to 1.
    return (h >> 8) / 16777216.0f;
}

float ValueNoise(float x, float y, std::uint32_t seed) {
    float fx = std::floor(x), fy = std::floor(y);
    // Going through a signed integer keeps negative coordinates defined; they wrap to large
    // unsigned values.
    auto ix = static_cast<std::uint32_t>(static_cast<std::int32_t>(fx));
    auto iy = static_cast<std::uint32_t>(static_cast<std::int32_t>(fy));
    float tx = x - fx, ty = y - fy;
    // Smoothstep flattens the slope at lattice points, hiding the grid: 0.25 becomes 0.15625.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    float a = Hash01(ix, iy, seed), b = Hash01(ix + 1, iy, seed);
    float c = Hash01(ix, iy + 1, seed), d = Hash01(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

Color32 Shade(Color32 c, float factor) {
    auto f = [&](std::uint8_t v) { return static_cast<std::uint8_t>(std::clamp(v * factor + 0.5f, 0.0f, 255.0f)); };
    return {f(c.r), f(c.g), f(c.b), c.a};
}

Color32 Mix(Color32 a, Color32 b, float t) {
    auto m = [&](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::clamp(x + (y - x) * t + 0.5f, 0.0f, 255.0f));
    };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

}  // namespace vestrel::citygen
