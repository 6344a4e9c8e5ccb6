#pragma once
#include "engine/render/Texture.h"

namespace vestrel {

enum class RenderTextureFormat { ARGB32, ARGBHalf };

// An image the renderer draws into: a camera's target, then sampled like any
// texture (a video frame, a portrait). The GPU storage is made on Create or
// on first use.
class RenderTexture : public Texture {
public:
    // depth: 0 (none), 16 or 24 bits.
    RenderTexture(int width, int height, int depth = 24, RenderTextureFormat format = RenderTextureFormat::ARGB32);

    TextureDimension dimension() const override { return TextureDimension::Tex2D; }
    int depth() const { return depth_; }
    RenderTextureFormat format() const { return format_; }
    int antiAliasing() const { return antiAliasing_; }
    void SetAntiAliasing(int samples);  // 1, 2, 4 or 8

    bool Create();
    void Release();
    bool IsCreated() const { return gpu.handle != nullptr; }

private:
    int depth_;
    RenderTextureFormat format_;
    int antiAliasing_ = 1;
};

}  // namespace vestrel
