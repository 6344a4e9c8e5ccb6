#pragma once
#include <cstdint>

namespace vestrel {

// A texture as the GUI sees it: its pixel size for aspect fitting, an identity
// for batching, and either a GL texture name owned elsewhere (the renderer's
// textures) or RGBA pixels the GUI renderer uploads and caches itself (rows
// bottom first, as texture coordinates count them). An empty ref draws as
// plain white.
struct TextureRef {
    const void* key = nullptr;
    int width = 0, height = 0;
    unsigned glName = 0;
    const std::uint8_t* rgba = nullptr;
    // Changes when the pixels behind key change, and differs when key is
    // reused for other pixels, so the cached upload is redone.
    std::int64_t version = 0;
    // The GL texture decodes sRGB when sampled; the GUI blends in display
    // values, so the renderer encodes the samples back.
    bool srgbSampled = false;

    bool empty() const { return key == nullptr; }
    bool valid() const { return key != nullptr && width > 0 && height > 0 && (glName != 0 || rgba != nullptr); }
    bool operator==(const TextureRef& o) const { return key == o.key; }
};

}  // namespace vestrel
