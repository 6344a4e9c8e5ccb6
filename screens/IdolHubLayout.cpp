/*
 * Pure geometry and arithmetic for the hub: rectangles, sizes and indices are worked out from the
 * arguments alone, with no state kept between calls. LayOutIdolHub splits the safe rectangle into
 * a panel, then stacks slots, tactics, shelf and button row inside it. The shelf's width goes to
 * MeasureShelf, whose metrics ShelfCardAt needs to turn a position back into a card. The remaining
 * functions choose slots, crop art, size tiles and stamps, format stats, and lay out and animate
 * the photo page.
 */
#include "screens/IdolHubLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vestrel {

IdolHubLayout LayOutIdolHub(const Rect& safe) {
    IdolHubLayout l;
    l.wide = safe.width >= 1.2f * safe.height;
    if (l.wide) {
        // The outer min matters when the lower clamp bound exceeds the screen: a safe width of 250
        // clamps up to 272 and is cut back to 250. At 844 x 390 the panel is about 414 wide.
        float w = std::min(std::clamp(0.49f * safe.width, 272.0f, 456.0f), safe.width);
        l.panel = {safe.x + safe.width - w, safe.y, w, safe.height};
    } else {
        float h = std::min(std::clamp(0.52f * safe.height, 358.0f, 452.0f), safe.height);
        l.panel = {safe.x, safe.y + safe.height - h, safe.width, h};
    }
    l.x0 = l.panel.x + 12;
    l.innerWidth = l.panel.width - 24;
    l.compact = l.panel.height < 340;
    float W = l.innerWidth;
    l.close = {l.x0 + W - 36, l.panel.y + 8, 36, 36};
    l.tabBar = {l.x0, l.panel.y + 10, W - 44, 32};
    l.contentTop = l.panel.y + 8 + (l.compact ? 40 : 44);
    l.contentBottom = l.panel.yMax() - 10;

    float chevronY = safe.y + (l.wide ? 0.5f : 0.25f) * safe.height - 36;
    float rightX = (l.wide ? safe.x + safe.width * 0.5f : safe.x + safe.width) - 48;
    // On a squarish landscape screen the panel is wider than half the screen:
    // the chevron would sit on it and take its presses.
    if (l.wide) rightX = std::min(rightX, l.panel.x - 48);
    l.leftChevron = {safe.x + 2, chevronY, 44, 72};
    l.rightChevron = {rightX, chevronY, 44, 72};

    float sw = (W - 12) / 3;
    float slotH = l.compact ? 48 : 58;
    for (int i = 0; i < 3; ++i) l.slots[i] = {l.x0 + (sw + 6) * i, l.contentTop + 2, sw, slotH};
    l.tactics = {l.x0, l.slots[0].yMax() + 6, W, l.compact ? 36.0f : 40.0f};
    l.buttonRowY = l.panel.yMax() - (l.compact ? 42 : 50);
    l.buttonRowHeight = l.compact ? 38 : 44;
    float shelfY = l.tactics.yMax() + 6;
    // The shelf takes what is left above the button row, less a gap of 10; the floor of 1 keeps
    // its height positive on a very short panel.
    l.shelf = {l.x0, shelfY, W, std::max(1.0f, l.buttonRowY - shelfY - 10)};
    return l;
}

Rect IdolHubTabRect(const Rect& bar, int tab) {
    // The bar loses an inset of 3 at both ends and three gaps of 3 between its four tabs.
    float w = (bar.width - 6 - 3 * 3) / 4;
    return {bar.x + 3 + (w + 3) * tab, bar.y + 3, w, bar.height - 6};
}

ShelfMetrics MeasureShelf(float shelfWidth, int rosterCount) {
    ShelfMetrics m;
    m.cardWidth = std::min(0.48f * shelfWidth, 156.0f);
    m.pitch = m.cardWidth + 8;
    // The last card has no gap after it. A shelf of 366 with 5 cards gives cards of 156, a pitch
    // of 164, content of 812 and a maximum offset of 446. An empty roster gives -8 here, which the
    // next line turns into offset 0.
    m.contentWidth = m.pitch * std::max(0, rosterCount) - 8;
    m.maxOffset = std::max(0.0f, m.contentWidth - shelfWidth);
    return m;
}

int ShelfCardAt(float localX, float offset, const ShelfMetrics& m, int rosterCount) {
    float u = localX + offset;
    // Written as a negation so that NaN is rejected too; the pitch is checked before it divides.
    if (!(u >= 0) || m.pitch <= 0) return -1;
    int k = static_cast<int>(std::floor(u / m.pitch));
    if (k >= rosterCount) return -1;
    // With cards of 156 and a pitch of 164, u = 160 falls in the gap and gives -1, while u = 170
    // is card 1.
    return std::fmod(u, m.pitch) < m.cardWidth ? k : -1;
}

int SlotAt(const std::array<Rect, 3>& slots, Vector2 p) {
    for (int i = 0; i < 3; ++i) {
        const Rect& r = slots[i];
        if (p.x >= r.x && p.x < r.xMax() && p.y >= r.y && p.y < r.yMax()) return i;
    }
    return -1;
}

Rect FormationGearButtonRect(const Rect& slot) { return {slot.x + slot.width - 32, slot.y + 3, 28, 28}; }

Rect ShelfCardGearButtonRect(const Rect& card) {
    float bw = std::min(card.width - 10, 76.0f);
    return {card.x + card.width - bw - 5, card.y + card.height - 42 - 28, bw, 24};
}

int ShelfTapTarget(int editingSlot, const std::array<int, 3>& slots) {
    // A chosen slot is returned even when it is already filled, and its upper bound isn't checked.
    if (editingSlot >= 0) return editingSlot;
    if (slots[1] < 0) return 1;
    for (int i = 0; i < 3; ++i)
        if (slots[i] < 0) return i;
    return -1;
}

Rect ShelfArtCrop(float areaW, float areaH, float texW, float texH) {
    if (!(areaW > 0 && areaH > 0 && texW > 0 && texH > 0)) return {0, 0, 1, 1};
    float r = (areaW / areaH) / (texW / texH);
    // At most one of u and v drops below 1. A square area over a 100 x 200 picture gives r = 2, u
    // = 1, v = 0.5; the start 0.57 is then clamped to 0.5 so the crop ends at the top edge.
    float u = std::min(1.0f, r), v = std::min(1.0f, 1 / r);
    return {(1 - u) / 2, std::clamp(0.82f - v / 2, 0.0f, 1 - v), u, v};
}

ProfileTileRow LayOutProfileTiles(float width, int count) {
    ProfileTileRow row;
    int n = std::max(0, count);
    float fit = (width - 6 * (n - 1)) / std::max(1, n);
    // At width 366, five tiles fit at 68.4 each; six would get 56, so they stay at 64 and the
    // content of 414 scrolls.
    row.tileWidth = std::max(ProfileTileMinWidth, std::min(82.0f, fit));
    row.contentWidth = n > 0 ? (row.tileWidth + 6) * n - 6 : 0;
    // The small tolerance keeps float rounding from making an exactly fitting row scroll.
    row.scrolls = row.contentWidth > width + 0.01f;
    return row;
}

std::string IdolProfileStatsLine(int baseHp, int bonusHp, int baseAtk, int bonusAtk, float damageReduction) {
    char buf[64];
    std::string s;
    // The total already includes the bonus: base 108 with bonus 12 reads "HP 120(+12)".
    std::snprintf(buf, sizeof buf, "HP %d", baseHp + bonusHp);
    s += buf;
    if (bonusHp >= 1) {
        std::snprintf(buf, sizeof buf, "(+%d)", bonusHp);
        s += buf;
    }
    std::snprintf(buf, sizeof buf, "  ·  ATK %d", baseAtk + bonusAtk);
    s += buf;
    if (bonusAtk >= 1) {
        std::snprintf(buf, sizeof buf, "(+%d)", bonusAtk);
        s += buf;
    }
    if (damageReduction > 0.001f) {
        // Rounded half to even, as the rules round their shown values.
        std::snprintf(buf, sizeof buf, "  ·  DEF +%d%%", static_cast<int>(std::nearbyint(damageReduction * 100)));
        s += buf;
    }
    return s;
}

float StampIconSize(float available, int n, float largest) {
    // Five icons in 100 units get (100 - 16) / 5 = 16.8 each; in 10 units the result is negative
    // and becomes 0 below.
    float size = std::min(largest, (available - 4.0f * float(std::max(n - 1, 0))) / float(std::max(1, n)));
    return std::max(size, 0.0f);
}

IdolPhotoLayout LayOutIdolPhoto(const Rect& safe) {
    IdolPhotoLayout l;
    l.pad = std::min(16.0f, 0.04f * safe.width);
    l.cardWidth = safe.width - 2 * l.pad;
    l.columnWidth = std::min(l.cardWidth, 360.0f);
    l.columnX = safe.x + safe.width / 2 - l.columnWidth / 2;
    l.close = {l.columnX + l.columnWidth - 36, safe.y + l.pad, 36, 36};
    l.tabBar = {l.columnX, safe.y + l.pad + 2, l.columnWidth - 44, 32};
    float cardY = safe.y + l.pad + 44;
    // The 54 leaves a gap of 12 between the card and the info bar.
    l.card = {safe.x + l.pad, cardY, l.cardWidth, std::max(1.0f, safe.yMax() - cardY - l.pad - 54)};
    float chevronY = l.card.y + l.card.height / 2 - 38;
    l.leftChevron = {safe.x + 2, chevronY, 46, 76};
    l.rightChevron = {safe.x + safe.width - 48, chevronY, 46, 76};
    l.infoBar = {l.columnX, safe.yMax() - l.pad - 42, l.columnWidth, 38};
    return l;
}

float PhotoCardOpacity(float shift, float cardWidth) {
    return std::clamp(1 - std::fabs(shift) / std::max(220.0f, 1.15f * cardWidth), 0.0f, 1.0f);
}

int PhotoSwipeStep(Vector2 d, float seconds) {
    float ax = std::fabs(d.x), ay = std::fabs(d.y);
    bool sideways = ax > 1.15f * ay;
    // A swipe of 42 units counts at any speed; one of 30 counts in 0.2 seconds but not in 0.5.
    bool enough = ax >= 42 || (ax >= 24 && seconds <= 0.28f);
    if (!sideways || !enough) return 0;
    return d.x < 0 ? 1 : -1;
}

float PhotoEaseFactor(float dt) {
    // The exponential makes easing nearly independent of frame rate. Capping dt at 0.05 limits one
    // step to about 53% of the way after a long frame.
    return std::clamp(1 - std::exp(-15 * std::clamp(dt, 0.0f, 0.05f)), 0.0f, 1.0f);
}

float EasePhotoOffset(float value, float k) {
    value += (0 - value) * k;
    // Without the snap the offset would only creep towards 0, since each step covers just a
    // fraction of what is left.
    return std::fabs(value) < 0.5f ? 0 : value;
}

}  // namespace vestrel
