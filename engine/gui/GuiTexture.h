#pragma once
#include <functional>

#include "engine/gui/TextureRef.h"

namespace vestrel {

class Texture2D;
class Texture;

// The renderer's textures as the GUI draws them. A texture whose GL name the
// renderer can tell is drawn from its GPU copy; otherwise from its CPU pixels
// while it keeps them. One that has neither draws nothing, with one warning.
class GuiTexture {
public:
    static TextureRef From(const Texture2D* texture);
    // How the renderer tells the GL name of its texture (0: it has none yet).
    using NameResolver = std::function<unsigned(Texture&)>;
    static void SetNameResolver(NameResolver resolver);
};

}  // namespace vestrel
