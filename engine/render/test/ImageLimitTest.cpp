/*
 * Checks that ImageCodec::Decode refuses headers announcing very large pictures, and that pixels
 * survive an encode and decode with their row order intact. The oversized inputs start as a real 4
 * x 2 picture from Small, encoded by the codec itself; the size fields are then overwritten in
 * place, so the files stay tiny whatever they claim.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/render/ImageCodec.h"

using namespace vestrel;

namespace {

// Bitwise CRC-32 as PNG uses it, low bit first. The term 0u - (c & 1u) is all ones when the low
// bit is set and zero otherwise, so the polynomial is applied without a branch.
std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void PutBigEndian(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v, int bytes) {
    // The highest byte goes first: 1025 in four bytes is written as 0, 0, 4, 1.
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * (bytes - 1 - i)));
}

Image Small() {
    Image img{4, 2, std::vector<Color32>(8)};
    for (int i = 0; i < 8; ++i) img.pixels[i] = Color32(std::uint8_t(i * 30), 0, std::uint8_t(255 - i * 30), 255);
    return img;
}

// A real small PNG whose header claims another size (the CRC kept valid), as
// a hostile download would carry.
std::vector<std::uint8_t> PngClaiming(std::uint32_t w, std::uint32_t h) {
    auto png = ImageCodec::EncodePng(Small());
    // The IHDR chunk type sits at byte 12, width at 16, height at 20 and the checksum at 29. That
    // checksum covers the 4 type bytes and 13 data bytes, hence 17, and must be computed after
    // both sizes are in.
    PutBigEndian(png, 16, w, 4);
    PutBigEndian(png, 20, h, 4);
    PutBigEndian(png, 29, Crc32(&png[12], 17), 4);
    return png;
}

std::vector<std::uint8_t> JpegClaiming(std::uint16_t w, std::uint16_t h) {
    auto jpg = ImageCodec::EncodeJpeg(Small());
    // Looks for a baseline (C0) or progressive (C2) frame header. After the marker come a two-byte
    // length and one precision byte, then height before width. The loop bound keeps the last byte
    // written, i + 8, inside the buffer.
    for (std::size_t i = 2; i + 9 < jpg.size(); ++i) {
        if (jpg[i] == 0xFF && (jpg[i + 1] == 0xC0 || jpg[i + 1] == 0xC2)) {
            PutBigEndian(jpg, i + 5, h, 2);
            PutBigEndian(jpg, i + 7, w, 2);
            return jpg;
        }
    }
    ADD_FAILURE() << "no frame header";
    return jpg;
}

}  // namespace

TEST(ImageCodec, HeadersClaimingHugeImagesAreRefusedBeforeAllocating) {
    // The smallest claim is 16384 x 1025 = 16,793,600 pixels, and 0x80000000 is one more than a
    // signed 32-bit int can hold.
    struct Case { const char* what; std::vector<std::uint8_t> bytes; } cases[] = {
        {"PNG 16384 square", PngClaiming(16384, 16384)},
        {"PNG 16384 x 1025", PngClaiming(16384, 1025)},
        {"PNG beyond int", PngClaiming(0x80000000u, 1)},
        {"JPEG 16384 square", JpegClaiming(16384, 16384)},
        {"JPEG 65535 x 300", JpegClaiming(65535, 300)},
    };
    for (auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ImageCodec::Decode(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // The cap leaves room for every real texture.
    std::string error;
    // Patching in the true size shows that the rewriting itself does not cause a refusal.
    auto wide = ImageCodec::Decode(PngClaiming(4, 2), &error);
    EXPECT_TRUE(wide) << error;
}

TEST(ImageCodec, DecodesStraightIntoBottomFirstRows) {
    for (bool png : {true, false}) {
        Image src = Small();
        auto bytes = png ? ImageCodec::EncodePng(src) : ImageCodec::EncodeJpeg(src, 100);
        auto back = ImageCodec::Decode(bytes);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->pixels.size(), 8u);
        // Row 0 of the image is its bottom row, as the encoder was given it.
        EXPECT_NEAR(back->pixels[0].r, src.pixels[0].r, 40) << png;
        // Red climbs by 30 a pixel, so the two rows start at 0 and 120. A flipped picture would
        // miss by 120, well past the tolerance of 40 that leaves room for JPEG loss.
        EXPECT_NEAR(back->pixels[7].b, src.pixels[7].b, 40) << png;
        EXPECT_NEAR(back->pixels[4].r, src.pixels[4].r, 40) << png;
    }
}
