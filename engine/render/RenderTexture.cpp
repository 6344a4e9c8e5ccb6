/*
 * Checks a render texture's settings and ties its GPU storage to the current backend. The
 * constructor makes no storage: Create asks the backend for it and Release drops the handle.
 */
#include "engine/render/RenderTexture.h"

#include "engine/core/ArgumentError.h"
#include "engine/render/Graphics.h"

namespace vestrel {

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : depth_(depth), format_(format) {
    // Sizes from 1 to 16384 pass; a throw here means no object is made.
    if (width <= 0 || width > 16384) throw ArgumentError("width", "Render texture width out of range");
    if (height <= 0 || height > 16384) throw ArgumentError("height", "Render texture height out of range");
    if (depth != 0 && depth != 16 && depth != 24 && depth != 32)
        throw ArgumentError("depth", "Depth must be 0, 16, 24 or 32 bits");
    width_ = width;
    height_ = height;
    SetWrapMode(TextureWrapMode::Clamp);
}

void RenderTexture::SetAntiAliasing(int samples) {
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
        throw ArgumentError("samples", "Anti-aliasing must be 1, 2, 4 or 8 samples");
    antiAliasing_ = samples;
    gpu.Touch();
}

bool RenderTexture::Create() {
    RenderBackend* backend = Graphics::backend();
    // False without a backend; otherwise the handle after PrepareTexture tells whether storage was
    // made.
    if (!backend) return false;
    backend->PrepareTexture(*this);
    return IsCreated();
}

void RenderTexture::Release() {
    gpu.handle.reset();
    gpu.Touch();
}

}  // namespace vestrel
