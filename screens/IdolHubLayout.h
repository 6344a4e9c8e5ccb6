#pragma once
#include <array>

#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"

namespace vestrel {

// Where the idol hub's panel and the squad page's parts stand, in the
// 390-unit GUI space; worked out once per pass so drawing and input agree.
struct IdolHubLayout {
    bool wide = false;     // landscape: the panel stands on the right
    bool compact = false;  // a short panel tightens the squad rows
    Rect panel;
    float x0 = 0, innerWidth = 0;
    Rect close, tabBar;
    float contentTop = 0, contentBottom = 0;
    Rect leftChevron, rightChevron;
    std::array<Rect, 3> slots;
    Rect tactics, shelf;
    float buttonRowY = 0, buttonRowHeight = 0;
    Rect BackButton() const { return {x0, buttonRowY, 42, buttonRowHeight}; }
    Rect ForwardButton() const { return {x0 + innerWidth - 42, buttonRowY, 42, buttonRowHeight}; }
    Rect DepartButton() const { return {x0 + 48, buttonRowY, innerWidth - 96, buttonRowHeight}; }
    Rect ContentArea() const { return {x0, contentTop, innerWidth, contentBottom - contentTop}; }
};

IdolHubLayout LayOutIdolHub(const Rect& safe);

// Tab i of four inside the tab bar.
Rect IdolHubTabRect(const Rect& bar, int tab);

// The runner shelf's card metrics for a shelf of the given width.
struct ShelfMetrics {
    float cardWidth = 0, pitch = 0, contentWidth = 0, maxOffset = 0;
};
ShelfMetrics MeasureShelf(float shelfWidth, int rosterCount);

// The card under shelf-local x (offset included), or -1 in a gap or past the last card.
int ShelfCardAt(float localX, float offset, const ShelfMetrics& m, int rosterCount);

// First slot containing the point (half-open on the right and bottom), or -1.
int SlotAt(const std::array<Rect, 3>& slots, Vector2 p);

Rect FormationGearButtonRect(const Rect& slot);
Rect ShelfCardGearButtonRect(const Rect& card);

// The slot a shelf tap fills: the chosen one, else an empty centre, else the
// first empty slot, else none. `slots` holds each slot's idol or -1.
int ShelfTapTarget(int editingSlot, const std::array<int, 3>& slots);

// Seven units of movement make a press a drag.
constexpr float ShelfDragThreshold = 7;
inline bool IsFarShelfDrag(Vector2 d) { return d.x * d.x + d.y * d.y >= ShelfDragThreshold * ShelfDragThreshold; }

}  // namespace vestrel
