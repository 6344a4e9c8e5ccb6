#pragma once
#include <string>

#include "engine/core/Rect.h"

namespace vestrel {

// The items overlay's frame in GUI units: panel, the two tabs, the close
// button, the content area and where the toast sits.
struct ItemsOverlayLayout {
    Rect panel, gearTab, productionTab, close, content;
    float toastTop = 0;  // the toast's top edge
    bool narrow = false; // the content area is narrower than 410

    // The toast of width toastWidth centred on the panel's top edge.
    Rect Toast() const;
};

// width, height: the screen in GUI units; production: the stage production
// tab is shown, whose panel is shorter.
ItemsOverlayLayout LayOutItemsOverlay(float width, float height, const Rect& safe, bool production);

// The idol strip atop the character-gear tab, in strip coordinates.
struct IdolStripLayout {
    int visible = 0;          // cards that fit the width
    float cardWidth = 0, cardHeight = 0;
    float contentWidth = 0;   // all roster cards side by side
    bool scrolls = false;     // more idols than fit: a horizontal scroll view
    float height = 0;         // room the strip takes above the header card

    Rect Card(int j) const { return Rect(j * (cardWidth + 5), 0, cardWidth, cardHeight); }
};
IdolStripLayout LayOutIdolStrip(float areaWidth, int roster, bool narrow);

// The rest of the character-gear tab, below the strip, in GUI units.
struct CharacterGearLayout {
    IdolStripLayout strip;
    Rect stripView;       // the strip's place in the area
    Rect header;          // the idol's header card
    Rect slots[2];
    Rect pickerHeading;
    Rect pickerView;      // the picker list's visible window, kept inside the area
    float rowHeight = 0;
    float pickerContentHeight = 0;

    Rect PickerRow(int k) const { return Rect(0, k * (rowHeight + 6), pickerView.width - 6, rowHeight); }
};
CharacterGearLayout LayOutCharacterGear(const Rect& area, int roster, bool narrow);

// The stage production tab: the height of each of the three pillar cards.
float StageProductionCardHeight(float areaHeight);

// How full a level bar of a level out of maxLevel is drawn.
float LevelBarFraction(int level, int maxLevel);

// The header's stats line: "HP 120(+12) · ATK 30 · DEF +5%".
std::string GearStatsLine(int baseHp, int bonusHp, int baseAtk, int bonusAtk, float damageReduction);

}  // namespace vestrel
