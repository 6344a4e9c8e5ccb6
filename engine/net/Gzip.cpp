/*
 * Wraps the streaming inflater and zlib's deflate into calls that hand back a whole buffer. Both
 * inflating calls feed a GzipInflater and then ask Finish whether the stream was complete, so
 * truncated data fails instead of returning partial output. Bad input comes back as a failed
 * ByteResult, while Compress throws.
 */
#include "engine/net/Gzip.h"

#include <fstream>
#include <stdexcept>
#include <zlib.h>

namespace vestrel {

ByteResult Gzip::Inflate(std::span<const std::uint8_t> compressed, InflateLimits limits) {
    GzipInflater inflater(limits);
    std::vector<std::uint8_t> out;
    if (!inflater.Feed(compressed, out) || !inflater.Finish()) return ByteResult::Fail(inflater.error());
    return ByteResult::Of(std::move(out));
}

ByteResult Gzip::InflateFile(const std::filesystem::path& path, InflateLimits limits) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return ByteResult::Fail("No file at " + path.string());
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return ByteResult::Fail("Cannot read " + path.string() + ": " + ec.message());
    // Only an early exit: Feed counts the bytes really read against the same limit.
    if (size > limits.maxInput) {
        return ByteResult::Fail("Gzip input exceeds the limit of " + std::to_string(limits.maxInput) + " bytes");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return ByteResult::Fail("Cannot open " + path.string());
    GzipInflater inflater(limits);
    std::vector<std::uint8_t> out;
    std::vector<char> buffer(1 << 16);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read may fall short and end the loop, but its bytes still count: a file of
        // 70000 bytes gives 65536, then 4464.
        auto got = static_cast<std::size_t>(in.gcount());
        if (got > 0 && !inflater.Feed({reinterpret_cast<const std::uint8_t*>(buffer.data()), got}, out)) {
            return ByteResult::Fail(inflater.error());
        }
    }
    if (in.bad()) return ByteResult::Fail("Cannot read " + path.string());
    if (!inflater.Finish()) return ByteResult::Fail(inflater.error());
    return ByteResult::Of(std::move(out));
}

std::vector<std::uint8_t> Gzip::Compress(std::span<const std::uint8_t> bytes, int level) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("Cannot start the gzip compressor");
    }
    // Sized for the worst case, so the single Z_FINISH call can end the stream without growing the
    // buffer.
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(bytes.size())) + 32);
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    // Released before `rc` is checked, so the throw does not leak the compressor's state.
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("Gzip compression did not finish");
    return out;
}

}  // namespace vestrel
