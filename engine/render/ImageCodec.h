#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/render/Color32.h"

namespace vestrel {

// A decoded picture, rows from the bottom up (the texture convention), so
// pixel (x, y) is pixels[y * width + x] with y = 0 the bottom row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;
};

// PNG (libpng) and JPEG (libturbojpeg) in memory. Decoding never throws: bad
// or truncated data gives nothing and the reason in `error`.
class ImageCodec {
public:
    // Pictures above this many pixels per side are refused before decoding,
    // so a hostile header cannot ask for gigabytes.
    static constexpr int MaxSide = 16384;
    // 64 MiB of RGBA: far above any texture the game or a runner archive holds.
    static constexpr std::int64_t MaxPixels = 4096 * 4096;

    static bool IsPng(std::span<const std::uint8_t> bytes);
    static bool IsJpeg(std::span<const std::uint8_t> bytes);
    static std::optional<Image> Decode(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
    static std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
    static std::optional<Image> DecodeJpeg(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
    static std::vector<std::uint8_t> EncodePng(const Image& image);
    static std::vector<std::uint8_t> EncodeJpeg(const Image& image, int quality = 90);
};

}  // namespace vestrel
