/*
 * Converts between bytes and base64 text, three bytes to four digits, through a 24-bit group held
 * in the low bits of v. Encode looks digits up in Alphabet; Decode goes back through Reverse, a
 * table built from it at compile time, so the two directions cannot drift apart. Decode settles
 * the output size before its loop and gives up at the first bad group.
 */
#include "engine/net/Base64.h"

#include <array>

namespace vestrel {
namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> MakeReverse() {
    std::array<std::int8_t, 256> table{};
    // Unlisted characters need -1 because 0 is a real digit, the value of 'A'.
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(Alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}
constexpr auto Reverse = MakeReverse();

}  // namespace

std::string Base64::Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += Alphabet[(v >> 6) & 63];
        out += Alphabet[v & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t v = bytes[i] << 16;
        if (rest == 2) v |= bytes[i + 1] << 8;
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += rest == 2 ? Alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

ByteResult Base64::Decode(std::string_view text, std::size_t maxBytes) {
    if (text.size() % 4 != 0) return ByteResult::Fail("Invalid base64: length is not a multiple of 4");
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    std::size_t size = text.size() / 4 * 3 - padding;
    if (size > maxBytes) {
        return ByteResult::Fail("Base64 data of " + std::to_string(size) + " bytes exceeds the limit of " +
                                std::to_string(maxBytes));
    }
    std::vector<std::uint8_t> out;
    out.reserve(size);
    // Only the counted padding lies beyond body. An '=' anywhere earlier is looked up like other
    // characters, gets -1 and is refused, which also covers "====".
    std::size_t body = text.size() - padding;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t v = 0;
        int digits = 0;
        for (std::size_t k = i; k < i + 4 && k < body; ++k, ++digits) {
            std::int8_t d = Reverse[static_cast<unsigned char>(text[k])];
            if (d < 0) return ByteResult::Fail("Invalid base64 character at offset " + std::to_string(k));
            v |= static_cast<std::uint32_t>(d) << (18 - 6 * digits);
        }
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (digits >= 3) out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (digits == 4) out.push_back(static_cast<std::uint8_t>(v));
        // Stray bits under the padding mean the text was not written by an encoder.
        if ((digits == 2 && (v & 0xFFFF)) || (digits == 3 && (v & 0xFF))) {
            return ByteResult::Fail("Invalid base64: non-zero bits under the padding");
        }
    }
    return ByteResult::Of(std::move(out));
}

}  // namespace vestrel
