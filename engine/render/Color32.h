/*
 * Converts colours between floats in 0 to 1 and one byte per channel.
 */
#pragma once
#include <cstdint>

#include "engine/core/Color.h"
#include "engine/core/Mathf.h"

namespace vestrel {

// RGBA bytes, the pixel form of 8-bit textures and screenshots.
struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255)
        : r(r_), g(g_), b(b_), a(a_) {}

    // Clamps, then rounds to the nearest byte: 0.5 becomes 127.5, plus 0.5 is 128. Without the
    // clamp, 1.2 would give 306, which does not fit a byte.
    static std::uint8_t ToByte(float v) {
        return static_cast<std::uint8_t>(std::floor(Mathf::Clamp01(v) * 255.0f + 0.5f));
    }
    static Color32 FromColor(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }
    Color ToColor() const { return Color::FromBytes(r, g, b, a); }
    constexpr bool operator==(const Color32&) const = default;
};

}  // namespace vestrel
