#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/render/Color32.h"
#include "engine/render/Texture.h"

namespace vestrel {

// A picture made from pixels or decoded from PNG/JPEG bytes. Pixel (x, y) has
// y = 0 at the bottom row. Changes reach the GPU at Apply; a texture made no
// longer readable drops its CPU pixels once the GPU has them.
class Texture2D : public Texture {
public:
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true);

    // By asset path without extension (".png", ".jpg", ".jpeg"); null when
    // missing or undecodable (the latter with a warning).
    static std::shared_ptr<Texture2D> Load(std::string_view path);
    // Reads and decodes these textures' files (asset paths as Load takes
    // them) on a worker thread, so that a later Load of one only makes the
    // texture from pixels ready by then; a Load that comes first decodes for
    // itself. The pixels are kept for every Load until DropPrefetched.
    static void Prefetch(std::vector<std::string> paths);
    // Nothing asked of Prefetch waits to be decoded any more.
    static bool PrefetchIdle();
    static void DropPrefetched();
    // How many decodes Load has made itself (not prefetched) since start.
    static std::int64_t LoadDecodes();
    // White, black, mid grey and the flat normal (0.5, 0.5, 1), 4 x 4, shared.
    static std::shared_ptr<Texture2D> WhiteTexture();
    static std::shared_ptr<Texture2D> BlackTexture();
    static std::shared_ptr<Texture2D> GrayTexture();
    static std::shared_ptr<Texture2D> NormalTexture();

    // Colour pictures are sRGB and read back as linear light in shaders;
    // set false for data (normal maps, lookup tables) before the first Apply.
    bool sRGB = true;

    TextureDimension dimension() const override { return TextureDimension::Tex2D; }
    TextureFormat format() const { return format_; }
    bool mipChain() const { return mipChain_; }
    int mipmapCount() const override;
    bool isReadable() const { return readable_; }

    // Decodes PNG or JPEG bytes into this texture, resizing it (format becomes
    // RGBA32). False, with the texture unchanged, when the bytes do not decode.
    bool LoadImage(std::span<const std::uint8_t> bytes, bool markNonReadable = false);
    std::vector<std::uint8_t> EncodeToPNG() const;
    std::vector<std::uint8_t> EncodeToJPG(int quality = 75) const;

    // Pixel access; throws ArgumentError on a wrong array length and
    // std::logic_error on a texture that is no longer readable.
    void SetPixel(int x, int y, Color c);
    Color GetPixel(int x, int y) const;  // clamped to the edges
    Color GetPixelBilinear(float u, float v) const;
    void SetPixels(const std::vector<Color>& colors);
    std::vector<Color> GetPixels() const;
    void SetPixels32(const std::vector<Color32>& colors);
    std::vector<Color32> GetPixels32() const;
    bool Reinitialize(int width, int height);

    // Marks the pixels for upload; uploads now when a renderer is running.
    // A texture with a mip chain always has its levels built again from the
    // new pixels, whatever updateMipmaps says: there is no other way to give
    // them, and old levels under new pixels would show the old picture.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);

    // For the backends: the CPU pixels (empty once dropped).
    const std::vector<Color32>& bytePixels() const { return bytes_; }
    const std::vector<Color>& floatPixels() const { return floats_; }
    bool dropAfterUpload() const { return dropAfterUpload_; }
    void DropCpuCopy();
    bool IsFloatFormat() const { return format_ == TextureFormat::RGBAHalf || format_ == TextureFormat::RGBAFloat; }

private:
    void RequireReadable() const;
    void Allocate();
    size_t Index(int x, int y) const;

    TextureFormat format_;
    bool mipChain_;
    bool readable_ = true;
    bool dropAfterUpload_ = false;
    std::vector<Color32> bytes_;
    std::vector<Color> floats_;
};

}  // namespace vestrel
