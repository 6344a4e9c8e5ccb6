#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace vestrel {

// Layers by name. The built-in layers are 0 "Default", 1 "TransparentFX",
// 2 "Ignore Raycast", 4 "Water" and 5 "UI"; 3 and 6..31 are the game's own,
// named with SetLayerName (the desktop stand-in for a project's layer list).
//
// A mask has bit n set for layer n, as camera culling masks and physics
// queries take it.
struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int bits) : value(bits) {}
    constexpr operator int() const { return value; }

    // -1 for a name no layer has.
    static int NameToLayer(std::string_view name);
    // "" for a layer outside 0..31 or one without a name.
    static std::string LayerToName(int layer);
    // The mask of the named layers; names no layer has add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);

    // Names a user layer; false (and a warning) for a built-in layer, a layer
    // outside 0..31 or a name another layer has. An empty name clears it.
    static bool SetLayerName(int layer, std::string_view name);
    // The built-in names only.
    static void Reset();
};

}  // namespace vestrel
