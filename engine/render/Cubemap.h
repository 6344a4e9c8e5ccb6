#pragma once
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/render/Texture.h"

namespace vestrel {

enum class CubemapFace { PositiveX, NegativeX, PositiveY, NegativeY, PositiveZ, NegativeZ };

// Six square faces for reflections and skies. A face's pixels run row by row
// from its top row; face directions follow the usual cube layout, e.g. the
// +X face's texel at (u, v) in [-1, 1] looks along (1, v, -u).
class Cubemap : public Texture {
public:
    Cubemap(int size, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true);

    // A horizontal strip of six faces (+X, -X, +Y, -Y, +Z, -Z) by asset path
    // (PNG or JPEG); null when missing or not a 6:1 picture.
    static std::shared_ptr<Cubemap> Load(std::string_view path);

    TextureDimension dimension() const override { return TextureDimension::Cube; }
    TextureFormat format() const { return format_; }
    bool mipChain() const { return mipChain_; }
    int mipmapCount() const override;
    bool isReadable() const { return readable_; }

    // Throws ArgumentError on a wrong length, a bad face or a mip level other
    // than 0; std::logic_error once the cubemap is no longer readable.
    void SetPixels(const std::vector<Color>& colors, CubemapFace face, int mipLevel = 0);
    std::vector<Color> GetPixels(CubemapFace face, int mipLevel = 0) const;
    // Mip levels are always built again from the top one, as for Texture2D.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);

    const std::vector<Color>& facePixels(int face) const { return faces_[static_cast<size_t>(face)]; }
    bool dropAfterUpload() const { return dropAfterUpload_; }
    void DropCpuCopy();

private:
    TextureFormat format_;
    bool mipChain_;
    bool readable_ = true;
    bool dropAfterUpload_ = false;
    std::array<std::vector<Color>, 6> faces_;
};

}  // namespace vestrel
