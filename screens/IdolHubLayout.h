#pragma once
#include <array>
#include <string>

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

// The crop of a picture of texW x texH that fills an area of areaW x areaH,
// in texture coordinates (v up): centred across, and 82% of the way up the
// picture, where the face is, without leaving the texture.
Rect ShelfArtCrop(float areaW, float areaH, float texW, float texH);

// The Profile tab's row of roster tiles. Tiles never get narrower than a
// portrait and a short level label; past that the row scrolls sideways.
constexpr float ProfileTileMinWidth = 64;
struct ProfileTileRow {
    float tileWidth = 0, contentWidth = 0;
    bool scrolls = false;
    Rect Tile(int i) const { return {(tileWidth + 6) * i, 0, tileWidth, 40}; }
};
ProfileTileRow LayOutProfileTiles(float width, int count);

// "HP 120(+12)  ·  ATK 30  ·  DEF +12%": bonus parts only from 1 up, the DEF
// part only above a tenth of a percent, rounded half to even.
std::string IdolProfileStatsLine(int baseHp, int bonusHp, int baseAtk, int bonusAtk, float damageReduction);

// Size of each of n stamp icons side by side, 4 apart, in `available` units, at
// most `largest`. Never below 0: past the number that fits, the row is not
// drawn at all rather than drawn inside out.
float StampIconSize(float available, int n, float largest);

// The Photo tab's frame over the safe rectangle.
struct IdolPhotoLayout {
    float pad = 0, cardWidth = 0, columnWidth = 0, columnX = 0;
    Rect close, tabBar, card, leftChevron, rightChevron, infoBar;
};
IdolPhotoLayout LayOutIdolPhoto(const Rect& safe);

// The art's opacity when shifted by `shift` units on a card `cardWidth` wide.
float PhotoCardOpacity(float shift, float cardWidth);
// The idol step a finished swipe makes: +1 (next) for a swipe left, -1 for a
// swipe right, 0 when it was too short, too slow or too steep.
int PhotoSwipeStep(Vector2 d, float seconds);
// The fraction of the way an offset eases toward rest in a frame of dt seconds.
float PhotoEaseFactor(float dt);
// One easing step toward 0 by k, snapping to rest below half a unit.
float EasePhotoOffset(float value, float k);

}  // namespace vestrel
