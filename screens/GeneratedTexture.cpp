/*
 * Turns arrays of colours into GUI textures, tells when one has to be made again, and rounds
 * fractions to bytes.
 */
#include "screens/GeneratedTexture.h"

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/render/Graphics.h"

namespace vestrel {

std::shared_ptr<Texture2D> GeneratedTexture::Make(const std::string& name, int width, int height,
                                                  const std::vector<Color32>& pixels) {
    auto texture = std::make_shared<Texture2D>(width, height, TextureFormat::RGBA32, false);
    texture->name = name;
    texture->SetWrapMode(TextureWrapMode::Clamp);
    texture->SetFilterMode(FilterMode::Bilinear);
    texture->SetPixels32(pixels);
    texture->Apply(false, true);
    return texture;
}

bool GeneratedTexture::IsLost(const std::shared_ptr<Texture2D>& texture) {
    if (!texture) return true;
    // Without pixels in memory the texture depends on its GPU copy, which is tied to the serial of
    // one backend.
    if (!texture->bytePixels().empty()) return false;
    RenderBackend* backend = Graphics::backend();
    return !backend || texture->gpu.StaleFor(backend->serial());
}

std::uint8_t GeneratedTexture::ByteHalfEven(float v) {
    // With the default rounding mode, 0.5 gives 127.5 and then 128.
    return static_cast<std::uint8_t>(std::nearbyint(Mathf::Clamp01(v) * 255.0f));
}

}  // namespace vestrel
