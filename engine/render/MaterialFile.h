#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/Material.h"

namespace vestrel {

// Materials kept as small JSON assets, loaded by path without extension:
//   {
//     "shader": "lit",
//     "renderQueue": 2000,
//     "keywords": ["_NORMALMAP"],
//     "textures": {"_BaseMap": {"texture": "Coast/Granite", "scale": [2, 2], "offset": [0, 0]}},
//     "colors": {"_BaseColor": [0.76, 0.78, 0.81, 1]},
//     "floats": {"_Smoothness": 0.9},
//     "vectors": {"_Wind": [1, 0, 0, 0]}
//   }
// Only "shader" is required. The material is named after the last part of
// its path. A texture that is missing leaves its property empty (with a
// warning), so a material still loads while an asset is being made.
class MaterialFile {
public:
    // Null when the asset is missing (silently: the caller decides), or with a
    // warning when it does not parse or its shader does not exist.
    static std::shared_ptr<Material> Load(std::string_view path);
    // Null, with the reason in `why`, when the text is not a usable material.
    static std::shared_ptr<Material> Parse(std::string_view text, std::string_view name, std::string& why);
};

}  // namespace vestrel
