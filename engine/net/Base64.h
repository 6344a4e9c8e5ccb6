#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/net/ByteResult.h"

namespace vestrel {

// Standard base64 (RFC 4648 alphabet, with padding).
class Base64 {
public:
    static std::string Encode(std::span<const std::uint8_t> bytes);

    // Strict: the length is a multiple of 4, "=" appears only as one or two
    // final characters, no white space, and the unused bits of the last group
    // are zero, so one text has exactly one meaning. Text whose decoded size
    // would pass `maxBytes` is refused before anything is allocated.
    static ByteResult Decode(std::string_view text, std::size_t maxBytes);
};

}  // namespace vestrel
