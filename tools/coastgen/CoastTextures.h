#pragma once
#include <functional>
#include <string>
#include <vector>

#include "tools/coastgen/Canvas.h"

namespace vestrel::coastgen {

class TextPainter;

// One generated picture: its asset file under the output folder and how it
// is drawn. `jpeg` for the large photo-like atlas, PNG for the rest.
struct TextureRecipe {
    std::string file;  // "Coast/Granite.png"
    std::function<Canvas(TextPainter&)> draw;
    bool jpeg = false;
};

// Every picture the coast loads by path, plain tiling surfaces and laid-out atlases.
const std::vector<TextureRecipe>& CoastTextures();

}  // namespace vestrel::coastgen
