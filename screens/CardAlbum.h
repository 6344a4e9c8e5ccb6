#pragma once
#include "engine/core/Rect.h"

namespace vestrel {

// The card album's frame in GUI units, from the safe area.
struct CardAlbumLayout {
    float left = 0, top = 0, right = 0;
    Rect card;                  // where the card art and swipes live
    Rect leftChevron, rightChevron;
    Rect infoBar;
    Rect close;
    float thumbsY = 0;          // the thumbnail strip's top
    float thumbsEnd = 0;        // no thumbnail's right edge passes this
};
CardAlbumLayout LayOutCardAlbum(const Rect& safe);

// The page a finished swipe turns: +1 for the next card (a swipe to the left),
// -1 for the previous one, 0 for none. A swipe pages when it is mostly
// horizontal and either long or short and quick.
int AlbumSwipeStep(float dx, float dy, float elapsedSeconds);

// One frame of the card's return to rest: the offset moved towards 0 by the
// frame's share and snapped to 0 once it is below half a unit.
float SettleAlbumOffset(float offset, float dt);

}  // namespace vestrel
