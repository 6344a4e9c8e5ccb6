#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace vestrel {

// UTF-8 helpers for typed text and the GUI. Malformed bytes (overlong forms,
// surrogates and values past U+10FFFF included) decode as U+FFFD one byte at a
// time, so any byte string can be measured, drawn and edited.
struct Utf8 {
    static constexpr char32_t Replacement = 0xFFFD;
    // The code point at pos; pos moves past it.
    static char32_t Next(std::string_view text, std::size_t& pos);
    static void Append(std::string& out, char32_t ch);
    // Start of the code point before pos (0 at the start).
    static std::size_t Previous(std::string_view text, std::size_t pos);
    // Byte length of the first maxCodePoints code points.
    static std::size_t Prefix(std::string_view text, std::size_t maxCodePoints);
    static std::size_t Count(std::string_view text);
};

}  // namespace vestrel
