/*
 * Turns an engine texture into the TextureRef that the GUI draws, and builds the Texture2D
 * overloads of the GUI drawing calls on it. From prefers the GL name the resolver reports and
 * falls back on the texture's own pixels. An empty ref results both for plain white and for a
 * texture that cannot be drawn. The ref points into the texture instead of copying it.
 */
#include "engine/gui/GuiTexture.h"

#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/gui/GUI.h"
#include "engine/render/Texture2D.h"

namespace vestrel {

namespace {
GuiTexture::NameResolver& Resolver() {
    static GuiTexture::NameResolver resolver;
    return resolver;
}

// The white texture's ref is empty, so its aspect is passed on here.
float AspectOf(const Texture2D* image, float imageAspect) {
    // A positive aspect from the caller wins; otherwise a 200 by 100 image gives 2.
    if (imageAspect > 0 || !image || image->height() <= 0) return imageAspect;
    return float(image->width()) / float(image->height());
}
}  // namespace

void GuiTexture::SetNameResolver(NameResolver resolver) { Resolver() = std::move(resolver); }

TextureRef GuiTexture::From(const Texture2D* texture) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return {};
    // Plain white needs no texture, so it never splits a batch.
    if (texture == Texture2D::WhiteTexture().get()) return {};
    // The version set below holds the texture's id in the high 32 bits and its GPU version in the
    // low ones: id 3 at version 5 gives 12884901893.
    TextureRef ref;
    ref.key = texture;
    ref.width = texture->width();
    ref.height = texture->height();
    // A texture made where a freed one was has another id, so its pixels are not
    // taken for the old ones'.
    ref.version = (std::int64_t(texture->id()) << 32) | std::uint32_t(texture->gpu.version);
    if (Resolver()) ref.glName = Resolver()(const_cast<Texture2D&>(*texture));
    if (ref.glName != 0) {
        // Set only for a GL copy, which the sampler may decode from sRGB; pixels uploaded by the
        // renderer are stored as plain RGBA8.
        ref.srgbSampled = texture->sRGB;
        return ref;
    }
    const auto& pixels = texture->bytePixels();
    // The upload reads width times height pixels, so a buffer of another size is not used.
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

void GUI::DrawTexture(const Rect& position, const Texture2D* image, ScaleMode scaleMode, bool alphaBlend,
                      float imageAspect) {
    DrawTexture(position, GuiTexture::From(image), scaleMode, alphaBlend, AspectOf(image, imageAspect));
}

void GUI::DrawTexture(const Rect& position, const Texture2D* image, ScaleMode scaleMode, bool alphaBlend,
                      float imageAspect, Color color, float borderWidth, float borderRadius) {
    DrawTexture(position, GuiTexture::From(image), scaleMode, alphaBlend, AspectOf(image, imageAspect), color,
                borderWidth, borderRadius);
}

void GUI::DrawTexture(const Rect& position, const Texture2D* image, ScaleMode scaleMode, bool alphaBlend,
                      float imageAspect, Color color, Vector4 borderWidths, Vector4 borderRadiuses) {
    DrawTexture(position, GuiTexture::From(image), scaleMode, alphaBlend, AspectOf(image, imageAspect), color,
                borderWidths, borderRadiuses);
}

void GUI::DrawTextureWithTexCoords(const Rect& position, const Texture2D* image, const Rect& texCoords,
                                   bool alphaBlend) {
    DrawTextureWithTexCoords(position, GuiTexture::From(image), texCoords, alphaBlend);
}

}  // namespace vestrel
