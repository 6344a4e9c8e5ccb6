#include "engine/net/GzipInflater.h"

#include <zlib.h>

#include <algorithm>

namespace vestrel {

struct GzipInflater::Stream {
    z_stream z{};
    bool open = false;
    ~Stream() {
        if (open) inflateEnd(&z);
    }
};

GzipInflater::GzipInflater(InflateLimits limits) : stream_(std::make_unique<Stream>()), limits_(limits) {
    // 16 + MAX_WBITS: a gzip wrapper only, so a raw zlib stream is not taken for one.
    if (inflateInit2(&stream_->z, 16 + MAX_WBITS) == Z_OK) {
        stream_->open = true;
    } else {
        error_ = "Cannot start the gzip decompressor";
    }
}

GzipInflater::~GzipInflater() = default;

bool GzipInflater::Fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
}

bool GzipInflater::Feed(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output) {
    if (!error_.empty()) return false;
    if (input.size() > limits_.maxInput - inputSeen_) {
        return Fail("Gzip input exceeds the limit of " + std::to_string(limits_.maxInput) + " bytes");
    }
    inputSeen_ += input.size();
    z_stream& z = stream_->z;
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    constexpr std::size_t Chunk = 1 << 16;
    for (;;) {
        if (memberEnded_) {
            if (z.avail_in == 0) break;
            // Another member may follow; anything else after the end is refused
            // rather than silently dropped.
            if (inflateReset(&z) != Z_OK) return Fail("Cannot restart the gzip decompressor");
            memberEnded_ = false;
        }
        // Inflate straight into the output's tail; one byte past the cap is
        // room enough to notice a stream that goes over it.
        std::size_t remaining = limits_.maxOutput - outputMade_;
        std::size_t room = remaining >= Chunk ? Chunk : remaining + 1;
        std::size_t before = output.size();
        // Grown by doubling, as resize would, but never past the cap: a stream
        // refused for its size then costs no more memory than the cap itself.
        if (output.capacity() < before + room) {
            std::size_t ceiling = before + remaining + 1;
            output.reserve(std::max(before + room, std::min(ceiling, output.capacity() * 2)));
        }
        output.resize(before + room);
        z.next_out = output.data() + before;
        z.avail_out = static_cast<uInt>(room);
        int rc = inflate(&z, Z_NO_FLUSH);
        std::size_t made = room - z.avail_out;
        output.resize(before + made);
        if (made > limits_.maxOutput - outputMade_) {
            output.resize(before);
            return Fail("Gzip output exceeds the limit of " + std::to_string(limits_.maxOutput) + " bytes");
        }
        outputMade_ += made;
        if (rc == Z_STREAM_END) {
            memberEnded_ = true;
            continue;
        }
        if (rc == Z_BUF_ERROR) break;  // needs more input
        if (rc != Z_OK) return Fail(std::string("Invalid gzip data: ") + (z.msg ? z.msg : "corrupt stream"));
        // A full chunk may leave output pending even with no input left.
        if (z.avail_out != 0 && z.avail_in == 0) break;
    }
    return true;
}

bool GzipInflater::Finish() {
    if (!error_.empty()) return false;
    if (inputSeen_ == 0) return Fail("Empty gzip stream");
    if (!memberEnded_) return Fail("Truncated gzip stream");
    return true;
}

}  // namespace vestrel
