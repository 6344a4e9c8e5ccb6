/*
 * Pure geometry and motion for a card album: a frame measured from the safe area, a swipe's page
 * step and a per-frame easing.
 */
#include "screens/CardAlbum.h"

#include <algorithm>
#include <cmath>

namespace vestrel {

CardAlbumLayout LayOutCardAlbum(const Rect& safe) {
    CardAlbumLayout l;
    float f = std::min(0.04f * safe.width, 16.0f);
    l.left = safe.x + f;
    l.top = safe.y + f;
    l.right = safe.x + safe.width - f;
    l.card = Rect(l.left, l.top, safe.width - 2 * f, std::max(safe.height - 2 * f - 102, 1.0f));
    float chevronY = l.top + l.card.height / 2 - 38;
    l.leftChevron = Rect(safe.x + 2, chevronY, 46, 76);
    l.rightChevron = Rect(safe.x + safe.width - 46 - 2, chevronY, 46, 76);
    l.infoBar = Rect(l.left, safe.y + safe.height - f - 94, l.right - l.left, 38);
    l.thumbsY = safe.y + safe.height - f - 50;
    l.close = Rect(l.right - 48, l.thumbsY, 48, 48);
    l.thumbsEnd = l.right - 58;
    return l;
}

int AlbumSwipeStep(float dx, float dy, float elapsedSeconds) {
    // Needs more than 1.15 times the vertical travel, so no movement gives 0; dx -30, dy 10 in 0.2
    // s gives 1.
    float ax = std::fabs(dx);
    if (!(ax > 1.15f * std::fabs(dy))) return 0;
    bool pages = ax >= 42 || (ax >= 24 && elapsedSeconds <= 0.28f);
    if (!pages) return 0;
    return dx < 0 ? 1 : -1;
}

float SettleAlbumOffset(float offset, float dt) {
    // The 0.05 s cap limits a slow frame to about 53% of the way: 100 becomes about 47.
    float k = std::clamp(1 - std::exp(-15 * std::clamp(dt, 0.0f, 0.05f)), 0.0f, 1.0f);
    offset += (0 - offset) * k;
    return std::fabs(offset) < 0.5f ? 0 : offset;
}

}  // namespace vestrel
