#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vestrel {

// Bounds for one gzip stream. Both are hard: a stream that needs more input or
// would give more output is refused at that point, so a small bomb never
// expands past `maxOutput` in memory.
struct InflateLimits {
    std::size_t maxInput = 64u << 20;
    std::size_t maxOutput = 256u << 20;
};

// Streamed gzip decompression: feed compressed pieces as they come, collect
// the output as it grows. Concatenated gzip members are one stream, as the
// gzip tool reads them.
class GzipInflater {
public:
    explicit GzipInflater(InflateLimits limits = {});
    ~GzipInflater();
    GzipInflater(const GzipInflater&) = delete;
    GzipInflater& operator=(const GzipInflater&) = delete;

    // Appends what `input` inflates to onto `output`. False once the stream is
    // refused (corrupt, over a limit, or bytes after its end); error() says why.
    bool Feed(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output);
    // Called after the last piece: false when the stream stopped short.
    bool Finish();

    const std::string& error() const { return error_; }
    std::size_t inputSeen() const { return inputSeen_; }
    std::size_t outputMade() const { return outputMade_; }

private:
    bool Fail(std::string message);

    struct Stream;
    std::unique_ptr<Stream> stream_;
    InflateLimits limits_;
    std::size_t inputSeen_ = 0;
    std::size_t outputMade_ = 0;
    bool memberEnded_ = false;
    std::string error_;
};

}  // namespace vestrel
