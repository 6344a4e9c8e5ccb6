#pragma once
#include <string>

#include "engine/render/GpuResource.h"

namespace vestrel {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp, Mirror };
enum class TextureDimension { Tex2D, Cube };
// Pixel layouts a texture keeps. 8-bit ones are kept as Color32, the others
// as float colours and uploaded at their own precision.
enum class TextureFormat { RGBA32, RGB24, R8, Alpha8, RGBAHalf, RGBAFloat };

// What every sampled image shares: size, sampling state and its GPU copy.
class Texture {
public:
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    virtual ~Texture() = default;

    std::string name;

    int width() const { return width_; }
    int height() const { return height_; }
    int id() const { return id_; }
    virtual TextureDimension dimension() const = 0;
    virtual int mipmapCount() const { return 1; }

    FilterMode filterMode() const { return filterMode_; }
    void SetFilterMode(FilterMode mode) { filterMode_ = mode; samplerVersion_++; }
    TextureWrapMode wrapModeU() const { return wrapU_; }
    TextureWrapMode wrapModeV() const { return wrapV_; }
    void SetWrapMode(TextureWrapMode mode) { wrapU_ = wrapV_ = mode; samplerVersion_++; }
    void SetWrapModeU(TextureWrapMode mode) { wrapU_ = mode; samplerVersion_++; }
    void SetWrapModeV(TextureWrapMode mode) { wrapV_ = mode; samplerVersion_++; }
    // 0 or 1: none; higher asks for anisotropic filtering where the device has it.
    int anisoLevel() const { return anisoLevel_; }
    void SetAnisoLevel(int level) { anisoLevel_ = level < 0 ? 0 : level; samplerVersion_++; }
    int samplerVersion() const { return samplerVersion_; }

    GpuSlot gpu;

protected:
    Texture();
    int width_ = 0;
    int height_ = 0;

private:
    int id_;
    FilterMode filterMode_ = FilterMode::Bilinear;
    TextureWrapMode wrapU_ = TextureWrapMode::Repeat;
    TextureWrapMode wrapV_ = TextureWrapMode::Repeat;
    int anisoLevel_ = 1;
    int samplerVersion_ = 0;
};

}  // namespace vestrel
