/*
 * Reads RIFF WAVE data in place and converts it to interleaved 16-bit stereo on demand. Open walks
 * the chunks, checks the header and records where the samples start, how wide they are and how
 * many whole frames exist. Seek and ReadStereo then move a cursor within that count, and each
 * sample is converted as it is read. The conversion has no bounds check of its own, so it depends
 * on the offset and frame count from Open.
 */
#include "engine/audio/WavDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vestrel {

namespace {
constexpr std::uint16_t FormatPcm = 1;
constexpr std::uint16_t FormatFloat = 3;
constexpr std::uint16_t FormatExtensible = 0xFFFE;

// Builds the value little-endian whatever the host's byte order. The top byte is made unsigned
// first, since shifting it as an int could run into the sign bit.
std::uint32_t U32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t U16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

// Clamping comes first so that the result fits 16 bits: 1.0 gives 32767, -1.0 gives -32767, and
// 2.5 also gives 32767.
std::int16_t FromFloat(double v) {
    v = std::clamp(v, -1.0, 1.0);
    return static_cast<std::int16_t>(std::lround(v * 32767.0));
}
}  // namespace

bool WavDecoder::Matches(const std::vector<std::uint8_t>& b) {
    return b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WAVE", 4) == 0;
}

std::unique_ptr<WavDecoder> WavDecoder::Open(AudioBytes bytes, std::string& error) {
    const auto& b = *bytes;
    if (!Matches(b)) {
        error = "not a RIFF WAVE file";
        return nullptr;
    }
    std::unique_ptr<WavDecoder> dec(new WavDecoder(bytes));
    std::uint16_t tag = 0, channels = 0, bits = 0, blockAlign = 0;
    std::uint32_t rate = 0;
    bool haveFormat = false;
    std::size_t dataSize = 0;
    std::size_t pos = 12;
    while (pos + 8 <= b.size()) {
        std::uint32_t size = U32(&b[pos + 4]);
        const std::uint8_t* body = &b[pos + 8];
        std::size_t available = b.size() - (pos + 8);
        if (std::memcmp(&b[pos], "fmt ", 4) == 0) {
            if (size < 16 || available < 16) break;
            tag = U16(body);
            channels = U16(body + 2);
            rate = U32(body + 4);
            blockAlign = U16(body + 12);
            bits = U16(body + 14);
            // The extensible header keeps the real format tag in the first two bytes of its
            // subformat field, 24 bytes into the body. A shorter body leaves the tag as it is, and
            // the format check below then refuses it.
            if (tag == FormatExtensible && size >= 40 && available >= 40) tag = U16(body + 24);
            haveFormat = true;
        } else if (std::memcmp(&b[pos], "data", 4) == 0) {
            // The walk ends at the first data chunk, so the format chunk has to come before it.
            dec->dataOffset = pos + 8;
            // A file cut short keeps the frames it still has.
            dataSize = std::min<std::size_t>(size, available);
            break;
        }
        // Chunks are padded to an even length. A chunk at 12 with size 5 puts the next one at 12 +
        // 8 + 5 + 1 = 26.
        pos += 8 + std::size_t(size) + (size & 1);
    }
    // An offset of 0 can stand for "not found" because a data body starts at byte 20 or later.
    if (!haveFormat || dec->dataOffset == 0) {
        error = "no format or data chunk";
        return nullptr;
    }
    if (channels < 1 || channels > 2) {
        error = "unsupported channel count " + std::to_string(channels);
        return nullptr;
    }
    bool intOk = tag == FormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool floatOk = tag == FormatFloat && (bits == 32 || bits == 64);
    if (!intOk && !floatOk) {
        error = "unsupported sample format " + std::to_string(tag) + "/" + std::to_string(bits) + " bits";
        return nullptr;
    }
    // Stereo at 24 bits must give a block of 6 bytes. The match also guarantees that the division
    // by blockAlign below is not by zero.
    if (rate < 1000 || rate > 384000 || blockAlign != channels * bits / 8) {
        error = "inconsistent format header";
        return nullptr;
    }
    dec->bytesPerSample = bits / 8;
    dec->isFloat = floatOk;
    dec->fmt.channels = channels;
    dec->fmt.frequency = static_cast<int>(rate);
    // The division drops an incomplete last frame: 401 bytes of 16-bit mono make 200 frames.
    dec->fmt.frames = static_cast<std::int64_t>(dataSize / blockAlign);
    if (dec->fmt.frames == 0) {
        error = "no samples";
        return nullptr;
    }
    return dec;
}

bool WavDecoder::Seek(std::int64_t frame) {
    if (frame < 0 || frame > fmt.frames) return false;
    cursor = frame;
    return true;
}

std::int16_t WavDecoder::SampleAt(std::size_t offset) const {
    const std::uint8_t* p = data->data() + offset;
    if (isFloat) {
        if (bytesPerSample == 4) {
            float f;
            std::memcpy(&f, p, 4);
            // Infinities and NaN become silence; a NaN would pass through the clamp and have no
            // defined integer value.
            return FromFloat(std::isfinite(f) ? f : 0.0);
        }
        double d;
        std::memcpy(&d, p, 8);
        return FromFloat(std::isfinite(d) ? d : 0.0);
    }
    switch (bytesPerSample) {
        // Eight-bit samples are unsigned around 128, so 0 becomes -32768 and 255 becomes 32512.
        case 1: return static_cast<std::int16_t>((int(p[0]) - 128) << 8);
        case 2: return static_cast<std::int16_t>(U16(p));
        // The wider integers keep their top two bytes, and the lower ones are cut off without
        // rounding.
        case 3: return static_cast<std::int16_t>(U16(p + 1));
        default: return static_cast<std::int16_t>(U16(p + 2));
    }
}

std::int64_t WavDecoder::ReadStereo(std::int16_t* out, std::int64_t frames) {
    // The cursor stays at or below the frame count, so at the end n is 0 and nothing is written.
    std::int64_t n = std::min(frames, fmt.frames - cursor);
    std::size_t frameBytes = std::size_t(bytesPerSample) * fmt.channels;
    for (std::int64_t i = 0; i < n; ++i) {
        std::size_t at = dataOffset + std::size_t(cursor + i) * frameBytes;
        std::int16_t left = SampleAt(at);
        std::int16_t right = fmt.channels == 2 ? SampleAt(at + bytesPerSample) : left;
        out[2 * i] = left;
        out[2 * i + 1] = right;
    }
    cursor += n;
    return n;
}

}  // namespace vestrel
