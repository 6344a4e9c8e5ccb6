/*
 * Converts between UTF-8 bytes and code points. Next holds the decoding rules, and Previous,
 * Prefix and Count step through it, so they agree on where each code point starts, malformed bytes
 * included. Append is the encoder. Next reads text[pos] before any check, so callers must keep pos
 * below the size.
 */
#include "engine/core/Utf8.h"

namespace vestrel {

char32_t Utf8::Next(std::string_view text, std::size_t& pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || pos + length > text.size()) {
        ++pos;
        return lead < 0x80 ? lead : Replacement;
    }
    if (length == 1) {
        ++pos;
        return lead;
    }
    // The mask strips the length marker from the lead byte: for E2 82 AC it is 0x0F, leaving 2,
    // and the two trailing bytes make that 0x82 and then 0x20AC.
    char32_t ch = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        unsigned char c = byte(pos + i);
        if ((c & 0xC0) != 0x80) {
            ++pos;
            return Replacement;
        }
        ch = (ch << 6) | (c & 0x3F);
    }
    static constexpr char32_t Minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 AF yields 0x2F, below the two-byte minimum of 0x80, so it is refused as overlong. One
    // byte is skipped, and AF is then judged on its own.
    if (ch < Minimum[length] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        ++pos;
        return Replacement;
    }
    pos += length;
    return ch;
}

void Utf8::Append(std::string& out, char32_t ch) {
    if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = Replacement;
    if (ch < 0x80) {
        out += char(ch);
    } else if (ch < 0x800) {
        out += char(0xC0 | (ch >> 6));
        out += char(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += char(0xE0 | (ch >> 12));
        out += char(0x80 | ((ch >> 6) & 0x3F));
        out += char(0x80 | (ch & 0x3F));
    } else {
        out += char(0xF0 | (ch >> 18));
        out += char(0x80 | ((ch >> 12) & 0x3F));
        out += char(0x80 | ((ch >> 6) & 0x3F));
        out += char(0x80 | (ch & 0x3F));
    }
}

std::size_t Utf8::Previous(std::string_view text, std::size_t pos) {
    if (pos == 0) return 0;
    if (pos > text.size()) pos = text.size();
    // Walk forward from a safe point so malformed bytes step back one at a time
    // exactly as Next steps over them.
    std::size_t start = pos > 4 ? pos - 4 : 0;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    // For 61 E2 82 AC and pos 4 the walk starts at 0, steps to 1, then to 4, and returns 1.
    std::size_t last = start, at = start;
    while (at < pos) {
        last = at;
        Next(text, at);
    }
    return last;
}

std::size_t Utf8::Prefix(std::string_view text, std::size_t maxCodePoints) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < maxCodePoints && pos < text.size(); ++n) Next(text, pos);
    return pos;
}

std::size_t Utf8::Count(std::string_view text) {
    std::size_t pos = 0, n = 0;
    while (pos < text.size()) {
        Next(text, pos);
        ++n;
    }
    return n;
}

}  // namespace vestrel
