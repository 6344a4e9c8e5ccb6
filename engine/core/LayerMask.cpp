/*
 * Keeps one process-wide table of 32 layer names and turns names into layer numbers or bit masks,
 * and numbers back into names. Lookups and renames share the table behind Names(), while
 * BuiltInNames() supplies its starting value, its reset value and the test for which slots are
 * fixed.
 */
#include "engine/core/LayerMask.h"

#include <array>

#include "engine/core/Log.h"

namespace vestrel {
namespace {
constexpr int LayerCount = 32;

std::array<std::string, LayerCount> BuiltInNames() {
    std::array<std::string, LayerCount> names;
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    return names;
}

std::array<std::string, LayerCount>& Names() {
    static std::array<std::string, LayerCount> names = BuiltInNames();
    return names;
}

bool IsBuiltIn(int layer) { return !BuiltInNames()[static_cast<size_t>(layer)].empty(); }
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so without this check an empty name would match the first
    // of them, such as layer 3.
    if (name.empty()) return -1;
    for (int i = 0; i < LayerCount; ++i)
        if (Names()[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    return layer >= 0 && layer < LayerCount ? Names()[static_cast<size_t>(layer)] : std::string();
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    unsigned mask = 0;
    // "Water" and "UI" give 16 | 32 = 48.
    for (std::string_view name : names)
        if (int layer = NameToLayer(name); layer >= 0) mask |= 1u << layer;
    return static_cast<int>(mask);
}

bool LayerMask::SetLayerName(int layer, std::string_view name) {
    std::string why;
    // The range check comes first because IsBuiltIn indexes the array unchecked.
    if (layer < 0 || layer >= LayerCount)
        why = "layer " + std::to_string(layer) + " is outside 0..31";
    else if (IsBuiltIn(layer))
        why = "layer " + std::to_string(layer) + " is the built-in \"" + LayerToName(layer) + "\"";
    else if (int other = NameToLayer(name); other >= 0 && other != layer)
        why = "layer " + std::to_string(other) + " has that name already";
    if (!why.empty()) {
        Log::Warning("Layer name \"" + std::string(name) + "\" not set: " + why);
        return false;
    }
    Names()[static_cast<size_t>(layer)] = std::string(name);
    return true;
}

void LayerMask::Reset() { Names() = BuiltInNames(); }

}  // namespace vestrel
