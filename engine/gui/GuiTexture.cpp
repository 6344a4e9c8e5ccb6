#include "engine/gui/GuiTexture.h"

#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"

namespace vestrel {

namespace {
GuiTexture::NameResolver& Resolver() {
    static GuiTexture::NameResolver resolver;
    return resolver;
}
}  // namespace

void GuiTexture::SetNameResolver(NameResolver resolver) { Resolver() = std::move(resolver); }

TextureRef GuiTexture::From(const Texture2D* texture) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return {};
    TextureRef ref;
    ref.key = texture;
    ref.width = texture->width();
    ref.height = texture->height();
    ref.version = texture->gpu.version;
    if (Resolver()) ref.glName = Resolver()(const_cast<Texture2D&>(*texture));
    if (ref.glName != 0) return ref;
    const auto& pixels = texture->bytePixels();
    if (texture->format() == TextureFormat::RGBA32 &&
        pixels.size() == std::size_t(texture->width()) * std::size_t(texture->height())) {
        static_assert(sizeof(Color32) == 4, "Color32 must be four RGBA bytes");
        ref.rgba = reinterpret_cast<const std::uint8_t*>(pixels.data());
        return ref;
    }
    static std::unordered_set<int> warned;
    if (warned.insert(texture->id()).second)
        Log::Warning("GUI: texture '" + texture->name + "' has neither a GL copy nor RGBA pixels; not drawn");
    return {};
}

}  // namespace vestrel
