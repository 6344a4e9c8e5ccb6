#pragma once

#include "engine/core/Rect.h"
#include "screens/WorldMap.h"

namespace vestrel {

// Where the spot picker puts its pieces inside the safe area, in GUI units.
struct SpotPickerLayout {
    bool wide = false;
    Rect topBar;
    Rect preview, remove, apply;
    Rect map;
    Rect tray;
};

SpotPickerLayout LayOutSpotPicker(const Rect& safe);

// The labels of the picker's bottom row, and the least font size they shrink
// to so that each shows whole on its narrow button.
extern const MapTexts SpotPreviewText, SpotRemoveText, SpotApplyText;
constexpr int SpotLabelFloor = 8;

}  // namespace vestrel
