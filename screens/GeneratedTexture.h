#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Color32.h"
#include "engine/render/Texture2D.h"

namespace vestrel {

// The textures the GUI makes from code: 8-bit RGBA, clamped, bilinear, no
// mipmaps, uploaded once and then dropped from memory.
struct GeneratedTexture {
    // pixels: width x height, row 0 at the bottom.
    static std::shared_ptr<Texture2D> Make(const std::string& name, int width, int height,
                                           const std::vector<Color32>& pixels);
    // A texture that dropped its pixels and whose GPU copy went with an old
    // renderer can never be drawn again; its maker builds it anew.
    static bool IsLost(const std::shared_ptr<Texture2D>& texture);
    // alpha 0..1 to a byte, rounded half to even.
    static std::uint8_t ByteHalfEven(float v);
};

}  // namespace vestrel
