/*
 * Feeds clip loading and the decoder's format check with headers that claim unusable formats and
 * expects a refusal. A short valid Ogg file is encoded, its sample rate is overwritten in place,
 * the first page's checksum is redone, and the bytes go to AudioClip::FromBytes. The second test
 * needs no file: it hands formats straight to FormatIsSane and checks the verdict together with
 * the error text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDecoder.h"
#include "engine/audio/testkit/OggVorbisWriter.h"
#include "engine/audio/testkit/Synth.h"

using namespace vestrel;

namespace {

// Ogg pages carry a CRC (polynomial 0x04C11DB7, not reflected) that the
// reader checks, so a patched header must have its page checksum redone.
std::uint32_t OggCrc(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The CRC is not reflected, so each byte enters at the top and bits leave from the high
        // end.
        c ^= std::uint32_t(p[i]) << 24;
        for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
    }
    return c;
}

std::size_t PageLength(const std::vector<std::uint8_t>& b, std::size_t at) {
    // Byte 26 counts the segments and their lengths start at byte 27: one segment of 30 bytes
    // makes a page of 27 + 1 + 30 = 58.
    std::size_t segments = b[at + 26], body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += b[at + 27 + i];
    return 27 + segments + body;
}

void Reseal(std::vector<std::uint8_t>& b, std::size_t at) {
    // The checksum is computed with its own field zeroed, so this must come before OggCrc.
    std::memset(&b[at + 22], 0, 4);
    std::uint32_t crc = OggCrc(&b[at], PageLength(b, at));
    for (int i = 0; i < 4; ++i) b[at + 22 + i] = std::uint8_t(crc >> (8 * i));
}

std::vector<std::uint8_t> SmallVorbis() {
    auto bytes = OggVorbisWriter::Encode(Synth::Tone(440, 0.5, 0.3, 48000, 1));
    EXPECT_TRUE(bytes);
    return bytes.value_or(std::vector<std::uint8_t>{});
}

// The identification header is the first packet of the first page: its
// sample rate sits after "\x01vorbis", the version and the channel count.
std::vector<std::uint8_t> WithRate(std::uint32_t rate) {
    auto b = SmallVorbis();
    std::size_t packet = 27 + b[26];
    // Offset 12 is 7 bytes of signature, 4 of version and 1 of channel count; the rate is stored
    // low byte first.
    for (int i = 0; i < 4; ++i) b[packet + 12 + i] = std::uint8_t(rate >> (8 * i));
    Reseal(b, 0);
    return b;
}

}  // namespace

TEST(AudioLimits, VorbisHeadersClaimingAbsurdFormatsAreRefused) {
    ASSERT_TRUE(AudioClip::FromBytes("plain", SmallVorbis()));
    ASSERT_TRUE(AudioClip::FromBytes("resealed", WithRate(48000)));  // the patching itself is sound
    struct Case { const char* what; std::vector<std::uint8_t> bytes; } cases[] = {
        {"rate beyond int", WithRate(0xF0000000u)},
        {"rate of 10 MHz", WithRate(10000000)},
        {"rate of 8 Hz", WithRate(8)},
    };
    for (auto& c : cases) EXPECT_FALSE(AudioClip::FromBytes(c.what, std::move(c.bytes))) << c.what;
}

TEST(AudioLimits, FormatCaps) {
    using F = AudioDecoder::Format;
    // A rate of 1000 passes and 999 does not, which pins the lower limit.
    struct Case { F format; bool ok; } cases[] = {
        {{2, 48000, 48000 * 150}, true},
        {{1, 1000, 1}, true},
        {{3, 48000, 100}, false},
        {{0, 48000, 100}, false},
        {{2, 999, 100}, false},
        {{2, 384001, 100}, false},
        {{2, -2147483647, 100}, false},
        {{2, 48000, 0}, false},
        {{2, 48000, std::int64_t{48000} * 3600 + 1}, false},  // over an hour
        {{2, 48000, std::int64_t{1} << 40}, false},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(AudioDecoder::FormatIsSane(c.format, error), c.ok)
            << c.format.channels << " " << c.format.frequency << " " << c.format.frames;
        // An accepted format must leave the error empty, and a refused one must explain itself.
        EXPECT_EQ(error.empty(), c.ok);
    }
}
