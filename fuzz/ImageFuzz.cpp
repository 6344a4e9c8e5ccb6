// PNG and JPEG bytes as a downloaded runner archive may carry them: decoding
// refuses what it cannot hold and never allocates past its cap.
#include "engine/render/ImageCodec.h"
#include "fuzz/FuzzSupport.h"

using namespace vestrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    std::string error;
    auto image = ImageCodec::Decode(bytes, &error);
    if (image) {
        fuzz::Check(static_cast<std::int64_t>(image->width) * image->height <= ImageCodec::MaxPixels, "image over the cap");
        fuzz::Check(image->pixels.size() == static_cast<std::size_t>(image->width) * image->height, "pixel count");
    } else {
        fuzz::Check(!error.empty(), "a refused image gave no reason");
    }
    return 0;
}
