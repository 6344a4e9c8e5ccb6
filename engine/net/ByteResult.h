#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vestrel {

// Bytes or the reason there are none. A failure always carries a message, so
// callers can pass it on to the player or the log as it stands.
struct ByteResult {
    std::vector<std::uint8_t> bytes;
    std::string error;

    bool ok() const { return error.empty(); }

    static ByteResult Fail(std::string message) {
        ByteResult result;
        result.error = message.empty() ? std::string("Unknown error") : std::move(message);
        return result;
    }
    static ByteResult Of(std::vector<std::uint8_t> bytes) {
        ByteResult result;
        result.bytes = std::move(bytes);
        return result;
    }
};

}  // namespace vestrel
