#pragma once

#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"

namespace vestrel {

// The card strip of the spot roster tray: the cards keep at least 42 units
// and overlap (a negative gap) when the roster does not fit, so the strip
// always spans the tray; a small roster is centred with gaps of at most 10.
struct SpotTrayStrip {
    float firstX = 0, cardWidth = 0, gap = 0, cardY = 0, cardHeight = 0;
    int count = 0;
    Rect Card(int i, bool raised) const {
        return {firstX + i * (cardWidth + gap), cardY - (raised ? 5.0f : 0.0f), cardWidth, cardHeight};
    }
};

SpotTrayStrip LayOutSpotTray(const Rect& tray, int count);

// The card under the pointer, -1 for none. Where cards overlap, the one drawn
// last (on top) takes it, so a press lands on the card the player sees.
int SpotTrayCardAt(const SpotTrayStrip& strip, Vector2 pointer, int raised);

}  // namespace vestrel
