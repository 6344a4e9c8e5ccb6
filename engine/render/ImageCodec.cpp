/*
 * Converts between PNG or JPEG bytes in memory and the bottom-up RGBA pixels of an Image. Decode
 * picks a decoder by the leading bytes; both decoders read the header, pass its size through
 * SizeOk, and only then allocate the pixels and decode straight into them. The encoders first flip
 * the rows into a copy with ToTopDownRgba. A failed decode returns nullopt, with a message if the
 * caller gave a string; a failed encode returns an empty vector.
 */
#include "engine/render/ImageCodec.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vestrel {
namespace {

void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// The total is capped as well as each side: a header of a few bytes may claim
// any size, and the pixels are allocated before the decoder finds the data cut.
bool SizeOk(int w, int h) {
    // The two limits refuse different shapes: 16384x1024 is exactly 16777216 pixels and passes,
    // while 16384x16384 keeps to the side limit but has 268435456 pixels and is refused.
    return w > 0 && h > 0 && w <= ImageCodec::MaxSide && h <= ImageCodec::MaxSide &&
           static_cast<std::int64_t>(w) * h <= ImageCodec::MaxPixels;
}

std::string SizeProblem(const char* format, int w, int h) {
    return std::string(format) + ": " + std::to_string(w) + "x" + std::to_string(h) +
           " is beyond the largest image decoded (" + std::to_string(ImageCodec::MaxPixels) + " pixels)";
}

// Output row y comes from stored row height - 1 - y: with a height of 3, row 0 is copied from row
// 2. The copy counts four bytes per Color32, and pixels must hold width * height entries.
std::vector<std::uint8_t> ToTopDownRgba(const Image& img) {
    std::vector<std::uint8_t> out(static_cast<size_t>(img.width) * img.height * 4);
    for (int y = 0; y < img.height; ++y)
        std::memcpy(&out[static_cast<size_t>(y) * img.width * 4],
                    &img.pixels[static_cast<size_t>(img.height - 1 - y) * img.width],
                    static_cast<size_t>(img.width) * 4);
    return out;
}

}  // namespace

bool ImageCodec::IsPng(std::span<const std::uint8_t> b) {
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return b.size() >= 8 && std::memcmp(b.data(), sig, 8) == 0;
}

bool ImageCodec::IsJpeg(std::span<const std::uint8_t> b) {
    return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

std::optional<Image> ImageCodec::Decode(std::span<const std::uint8_t> bytes, std::string* error) {
    if (IsPng(bytes)) return DecodePng(bytes, error);
    if (IsJpeg(bytes)) return DecodeJpeg(bytes, error);
    SetError(error, "not a PNG or JPEG image");
    return std::nullopt;
}

std::optional<Image> ImageCodec::DecodePng(std::span<const std::uint8_t> bytes, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        SetError(error, std::string("PNG: ") + png.message);
        return std::nullopt;
    }
    // libpng gives unsigned 32-bit sizes. Clamping before the cast keeps a huge width from turning
    // negative, and SizeOk then refuses the clamped value.
    const int w = static_cast<int>(std::min<png_uint_32>(png.width, INT32_MAX));
    const int h = static_cast<int>(std::min<png_uint_32>(png.height, INT32_MAX));
    if (!SizeOk(w, h)) {
        // No finish call follows on this path, so the state opened by the begin call is freed
        // here.
        png_image_free(&png);
        SetError(error, SizeProblem("PNG", w, h));
        return std::nullopt;
    }
    png.format = PNG_FORMAT_RGBA;
    // Textures keep the bottom row first: a negative stride has the decoder
    // write the rows in that order, with no second copy.
    Image img{w, h, std::vector<Color32>(static_cast<size_t>(w) * h)};
    // The pointer is the start of the buffer even though the stride is negative; libpng works out
    // where the last row lies. A width of 100 gives a stride of -400.
    if (!png_image_finish_read(&png, nullptr, img.pixels.data(), -static_cast<png_int_32>(w * 4), nullptr)) {
        SetError(error, std::string("PNG: ") + png.message);
        png_image_free(&png);
        return std::nullopt;
    }
    return img;
}

std::optional<Image> ImageCodec::DecodeJpeg(std::span<const std::uint8_t> bytes, std::string* error) {
    tjhandle tj = tjInitDecompress();
    if (!tj) {
        SetError(error, "JPEG: no decoder");
        return std::nullopt;
    }
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    auto* src = const_cast<unsigned char*>(bytes.data());
    auto size = static_cast<unsigned long>(bytes.size());
    // Stays empty unless the decode succeeds, so failure and success alike run down to the one
    // tjDestroy.
    std::optional<Image> result;
    if (tjDecompressHeader3(tj, src, size, &w, &h, &subsamp, &colorspace) != 0) {
        SetError(error, std::string("JPEG: ") + tjGetErrorStr2(tj));
    } else if (!SizeOk(w, h)) {
        SetError(error, SizeProblem("JPEG", w, h));
    } else {
        Image img{w, h, std::vector<Color32>(static_cast<size_t>(w) * h)};
        if (tjDecompress2(tj, src, size, reinterpret_cast<unsigned char*>(img.pixels.data()), w, 0, h, TJPF_RGBA,
                          TJFLAG_BOTTOMUP) != 0)
            SetError(error, std::string("JPEG: ") + tjGetErrorStr2(tj));
        else
            result = std::move(img);
    }
    tjDestroy(tj);
    return result;
}

std::vector<std::uint8_t> ImageCodec::EncodePng(const Image& image) {
    if (image.width <= 0 || image.height <= 0) return {};
    std::vector<std::uint8_t> rgba = ToTopDownRgba(image);
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer this call only works out the size needed. The second call writes the data and
    // sets size to the bytes written, to which out is then cut.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> ImageCodec::EncodeJpeg(const Image& image, int quality) {
    if (image.width <= 0 || image.height <= 0) return {};
    std::vector<std::uint8_t> rgba = ToTopDownRgba(image);
    tjhandle tj = tjInitCompress();
    if (!tj) return {};
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    std::vector<std::uint8_t> out;
    // A null jpeg with size 0 has TurboJPEG allocate the output itself, so it is copied into out
    // and then released with tjFree. Zero pitch means tightly packed rows, and 4:4:4 keeps colour
    // at full resolution. JPEG stores no alpha, so that channel is dropped.
    if (tjCompress2(tj, rgba.data(), image.width, 0, image.height, TJPF_RGBA, &jpeg, &size, TJSAMP_444, quality,
                    0) == 0)
        out.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

}  // namespace vestrel
