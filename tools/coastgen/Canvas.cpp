/*
 * Holds a picture as linear-light floats, draws into it and writes it out as PNG or JPEG; colour
 * conversions and repeatable noise for filling such pictures stand beside it. Conversion to 8-bit
 * sRGB waits until encoding, so blending works on linear values. The noise comes in layers: an
 * integer hash gives lattice values, ValueNoise interpolates them and Fbm sums octaves, with no
 * stored state, so equal arguments give equal results.
 */
#include "tools/coastgen/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FileUtil.h"
#include "engine/render/ImageCodec.h"

namespace vestrel::coastgen {

Canvas::Canvas(int width, int height, Color fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

void Canvas::Blend(int x, int y, Color c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    float k = std::clamp(coverage * c.a, 0.0f, 1.0f);
    Color& p = at(x, y);
    // Alpha rises toward 1: half coverage of an opaque colour over alpha 0 gives 0.5. Colour isn't
    // premultiplied, so a clear pixel's own rgb still enters the mix.
    p = Color(p.r + (c.r - p.r) * k, p.g + (c.g - p.g) * k, p.b + (c.b - p.b) * k, p.a + (1 - p.a) * k);
}

// Replaces alpha too, and clips to the picture: x = -2 with w = 5 fills columns 0 to 2.
void Canvas::FillRect(int x, int y, int w, int h, Color c) {
    for (int j = std::max(0, y); j < std::min(height_, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(width_, x + w); ++i) at(i, j) = c;
}

std::vector<std::uint8_t> Canvas::Encode(bool png, int quality) const {
    Image img;
    img.width = width_;
    img.height = height_;
    img.pixels.resize(pixels_.size());
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            Color c = at(x, y);
            // With height 4, row 0 goes to row 3. Alpha skips the sRGB curve because it is
            // coverage, not light.
            img.pixels[static_cast<size_t>(height_ - 1 - y) * width_ + x] =
                Color32(byte(LinearToSrgb(c.r)), byte(LinearToSrgb(c.g)), byte(LinearToSrgb(c.b)), byte(c.a));
        }
    return png ? ImageCodec::EncodePng(img) : ImageCodec::EncodeJpeg(img, quality);
}

bool Canvas::SavePng(const std::filesystem::path& file) const { return WriteFile(file, Encode(true, 0)); }
bool Canvas::SaveJpeg(const std::filesystem::path& file, int quality) const {
    return WriteFile(file, Encode(false, quality));
}

bool WriteFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Atomically, so an interrupted build never leaves half a picture behind.
    return FileUtil::WriteAtomically(file, std::span<const std::uint8_t>(bytes));
}

float LinearToSrgb(float v) {
    // Cuts values above 1, such as a bright glow; SrgbToLinear has no such clamp.
    v = std::clamp(v, 0.0f, 1.0f);
    return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

float SrgbToLinear(float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }

Color Srgb(int r, int g, int b, float a) {
    return Color(SrgbToLinear(r / 255.0f), SrgbToLinear(g / 255.0f), SrgbToLinear(b / 255.0f), a);
}

Color Mix(Color a, Color b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

Color Scale(Color c, float k) { return Color(c.r * k, c.g * k, c.b * k, c.a); }

namespace {
std::uint32_t Mix32(std::uint32_t h) {
    // The finaliser of MurmurHash3: a cheap, well-spread integer hash.
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}
// C++ % keeps the dividend's sign, so -1 % 8 is -1; adding the period and reducing again gives 7.
int Wrap(int i, int period) { return ((i % period) + period) % period; }
}  // namespace

float Hash01(int x, int y, std::uint32_t seed) {
    std::uint32_t h = Mix32(static_cast<std::uint32_t>(x) * 0x9e3779b1u ^ Mix32(static_cast<std::uint32_t>(y) + seed * 0x7f4a7c15u));
    // 24 bits fit a float exactly, so the largest result is 16777215 / 16777216, still below 1.
    return static_cast<float>(h >> 8) / 16777216.0f;
}

float ValueNoise(float x, float y, int period, std::uint32_t seed) {
    float fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    // At x = 7.5 with period 8 the neighbours are columns 7 and 0, which closes the seam.
    auto v = [&](int i, int j) { return Hash01(Wrap(ix + i, period), Wrap(iy + j, period), seed); };
    float a = v(0, 0) + (v(1, 0) - v(0, 0)) * tx;
    float b = v(0, 1) + (v(1, 1) - v(0, 1)) * tx;
    return a + (b - a) * ty;
}

float Fbm(float x, float y, int period, int octaves, std::uint32_t seed) {
    float sum = 0, weight = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += ValueNoise(x, y, period, seed + static_cast<std::uint32_t>(o) * 101u) * weight;
        total += weight;
        x *= 2;
        y *= 2;
        // Doubled along with x and y, so each octave repeats over the same span of the input.
        period *= 2;
        weight *= 0.5f;
    }
    // Four octaves weigh 0.9375 in total; dividing restores the full range. Needs at least one
    // octave, or this is 0 / 0.
    return sum / total;
}

}  // namespace vestrel::coastgen
