/*
 * Defines a colour as four floats with blending, componentwise arithmetic and named constants. The
 * operators do not clamp, so results can leave the 0 to 1 range, and they treat alpha like the
 * other channels: halving a colour halves its opacity too.
 */
#pragma once
#include <cmath>
#include <cstdint>

#include "engine/core/Vector4.h"

namespace vestrel {

// RGBA floats in 0 to 1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

    // Defined after the struct, because Color is still incomplete inside its own body.
    static const Color white, black, clear, red, green, blue, yellow, gray;

    static Color Lerp(Color x, Color y, float t) {
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        return LerpUnclamped(x, y, t);
    }
    // Extrapolates when t is outside 0 to 1: from 0.2 to 0.6 with t = 1.5 gives 0.8.
    static Color LerpUnclamped(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    // From 0-255 channels.
    static constexpr Color FromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    // The weights sum to 1, so white gives 1; alpha is ignored.
    float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    float maxColorComponent() const { return std::fmax(r, std::fmax(g, b)); }
    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    explicit operator Vector4() const { return {r, g, b, a}; }

    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
    // Compares the floats exactly, so colours reached by different arithmetic may differ.
    constexpr bool operator==(const Color&) const = default;
};
constexpr Color operator*(float s, Color c) { return c * s; }

inline constexpr Color Color::white{1, 1, 1, 1};
inline constexpr Color Color::black{0, 0, 0, 1};
inline constexpr Color Color::clear{0, 0, 0, 0};
inline constexpr Color Color::red{1, 0, 0, 1};
inline constexpr Color Color::green{0, 1, 0, 1};
inline constexpr Color Color::blue{0, 0, 1, 1};
// The same as FromBytes(255, 235, 4): 235 / 255 is 0.92156863 and 4 / 255 is 0.015686275.
inline constexpr Color Color::yellow{1, 0.92156863f, 0.015686275f, 1};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1};

}  // namespace vestrel
