/*
 * Keeps six square faces of float colours on the CPU and hands them to the render backend. Loading
 * cuts a strip picture into faces, stores each through SetPixels and finishes with Apply, which
 * marks the GPU copy stale and asks the backend to prepare it. SetPixels alone changes only the
 * CPU copy. The readable flag guards pixel access: once Apply or DropCpuCopy clears it, SetPixels,
 * GetPixels and Apply throw.
 */
#include "engine/render/Cubemap.h"

#include <stdexcept>
#include <string>

#include "engine/core/ArgumentError.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Graphics.h"
#include "engine/render/ImageCodec.h"

namespace vestrel {

// The size is checked before any face is allocated; new faces start opaque black.
Cubemap::Cubemap(int size, TextureFormat format, bool mipChain) : format_(format), mipChain_(mipChain) {
    if (size <= 0 || size > 8192) throw ArgumentError("size", "Cubemap size out of range");
    width_ = height_ = size;
    for (auto& f : faces_) f.assign(static_cast<size_t>(size) * size, Color(0, 0, 0, 1));
}

std::shared_ptr<Cubemap> Cubemap::Load(std::string_view path) {
    auto file = Resources::Resolve(path, {".png", ".jpg", ".jpeg"});
    if (!file) return nullptr;
    auto bytes = FileUtil::ReadBytes(*file);
    std::string error;
    // A file that cannot be read skips decoding and leaves error empty, so the warning below then
    // carries no detail.
    auto image = bytes ? ImageCodec::Decode(*bytes, &error) : std::nullopt;
    if (!image || image->width != image->height * 6) {
        Log::Warning("Cubemap '" + std::string(path) + "' is not a strip of six square faces" +
                     (error.empty() ? "" : ": " + error));
        return nullptr;
    }
    int s = image->height;
    auto cube = std::make_shared<Cubemap>(s, TextureFormat::RGBA32, true);
    cube->name = std::string(path);
    for (int f = 0; f < 6; ++f) {
        // For s = 256, the first texel of face 1 comes from image row 255, column 256.
        std::vector<Color> face(static_cast<size_t>(s) * s);
        // Image rows are kept bottom first; faces want their top row first.
        for (int row = 0; row < s; ++row)
            for (int x = 0; x < s; ++x)
                face[static_cast<size_t>(row) * s + x] =
                    image->pixels[static_cast<size_t>(s - 1 - row) * image->width + f * s + x].ToColor();
        cube->SetPixels(face, static_cast<CubemapFace>(f));
    }
    // Must follow all six SetPixels calls: its second argument ends readability, and SetPixels
    // would throw after that.
    cube->Apply(true, true);
    return cube;
}

// Counts halvings down to 1, rounding down: 256 gives 9 levels, 5 gives 3 (5, 2, 1).
int Cubemap::mipmapCount() const {
    if (!mipChain_) return 1;
    int n = 1;
    for (int s = width_; s > 1; s >>= 1) ++n;
    return n;
}

void Cubemap::SetPixels(const std::vector<Color>& colors, CubemapFace face, int mipLevel) {
    if (!readable_) throw std::logic_error("Cubemap '" + name + "' is not readable");
    int f = static_cast<int>(face);
    if (f < 0 || f > 5) throw ArgumentError("face", "No such cubemap face");
    if (mipLevel != 0) throw ArgumentError("mipLevel", "Only the top level takes pixels; Apply builds the rest");
    if (colors.size() != static_cast<size_t>(width_) * width_)
        throw ArgumentError("colors", "Pixel array size does not match the face");
    faces_[static_cast<size_t>(f)] = colors;
}

std::vector<Color> Cubemap::GetPixels(CubemapFace face, int mipLevel) const {
    if (!readable_) throw std::logic_error("Cubemap '" + name + "' is not readable");
    int f = static_cast<int>(face);
    if (f < 0 || f > 5) throw ArgumentError("face", "No such cubemap face");
    if (mipLevel != 0) throw ArgumentError("mipLevel", "Only the top level is kept on the CPU");
    return faces_[static_cast<size_t>(f)];
}

void Cubemap::Apply(bool, bool makeNoLongerReadable) {
    if (!readable_) throw std::logic_error("Cubemap '" + name + "' is not readable");
    // Set before PrepareTexture, so the backend can already see that the pixels may go after
    // upload. They stay in faces_ until DropCpuCopy, even though readable_ turns false here.
    dropAfterUpload_ = makeNoLongerReadable;
    if (makeNoLongerReadable) readable_ = false;
    gpu.Touch();
    // With no backend, only the Touch above records the change.
    if (RenderBackend* backend = Graphics::backend()) backend->PrepareTexture(*this);
}

void Cubemap::DropCpuCopy() {
    for (auto& f : faces_) {
        // clear alone keeps the capacity; shrink_to_fit asks for the memory back. facePixels
        // returns empty vectors from then on.
        f.clear();
        f.shrink_to_fit();
    }
    readable_ = false;
}

}  // namespace vestrel
