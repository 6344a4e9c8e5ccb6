#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "engine/net/ByteResult.h"
#include "engine/net/GzipInflater.h"

namespace vestrel {

// One-call gzip over a buffer or a file, within the given limits.
class Gzip {
public:
    static ByteResult Inflate(std::span<const std::uint8_t> compressed, InflateLimits limits = {});
    // Streams the file through the inflater; a file larger than
    // `limits.maxInput` is refused before it is read.
    static ByteResult InflateFile(const std::filesystem::path& path, InflateLimits limits = {});
    // A gzip member (level 0 to 9, -1 for zlib's default), for tools and tests.
    static std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> bytes, int level = -1);
};

}  // namespace vestrel
