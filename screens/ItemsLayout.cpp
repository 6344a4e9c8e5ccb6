#include "screens/ItemsLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vestrel {

Rect ItemsOverlayLayout::Toast() const {
    float t = std::min(panel.width - 24, 360.0f);
    return Rect(panel.x + panel.width / 2 - t / 2, toastTop, t, 28);
}

ItemsOverlayLayout LayOutItemsOverlay(float width, float height, const Rect& safe, bool production) {
    (void)width;
    (void)height;
    ItemsOverlayLayout l;
    float ph = std::min(safe.height - 20, production ? 548.0f : 648.0f);
    float pw = std::min(safe.width - 20, 536.0f);
    // Both tabs keep the taller panel's top, so the tab bar and the close
    // button stay put when the tab changes: a second press where the close
    // button was must not land on a card.
    float tallest = std::min(safe.height - 20, 648.0f);
    float px = safe.x + (safe.width - pw) / 2, py = safe.y + (safe.height - tallest) / 2;
    l.panel = Rect(px, py, pw, ph);
    float tw = (pw - 76) / 2;
    l.gearTab = Rect(px + 13, py + 11, tw, 36);
    l.productionTab = Rect(px + 13 + tw + 6, py + 11, tw, 36);
    l.close = Rect(px + pw - 49, py + 11, 36, 36);
    l.content = Rect(px + 13, py + 56, pw - 26, ph - 67);
    l.narrow = l.content.width < 410;
    // Above the panel when there is room; a short landscape screen would push
    // it past the top edge, so it stays inside the safe area.
    l.toastTop = std::max(py - 34, safe.y + 4);
    return l;
}

IdolStripLayout LayOutIdolStrip(float areaWidth, int roster, bool narrow) {
    IdolStripLayout s;
    int n = std::max(roster, 1);
    int k = narrow ? 4 : 5;
    int shown = std::min(n, k);
    s.visible = k;
    s.cardHeight = narrow ? 58 : 46;
    s.cardWidth = (areaWidth - 5 * (shown - 1)) / shown;
    s.contentWidth = n * s.cardWidth + 5 * (n - 1);
    s.scrolls = n > k;
    s.height = s.cardHeight + (s.scrolls ? 6 : 0);
    return s;
}

CharacterGearLayout LayOutCharacterGear(const Rect& area, int roster, bool narrow) {
    CharacterGearLayout l;
    l.strip = LayOutIdolStrip(area.width, roster, narrow);
    l.stripView = Rect(area.x, area.y, area.width, l.strip.height);
    float hy = area.y + l.strip.height + 7;
    l.header = Rect(area.x, hy, area.width, 66);
    float sy = hy + 72, sw = (area.width - 8) / 2, sh = narrow ? 72 : 74;
    l.slots[0] = Rect(area.x, sy, sw, sh);
    l.slots[1] = Rect(area.x + sw + 8, sy, sw, sh);
    l.pickerHeading = Rect(area.x + 2, sy + sh + 7, area.width - 4, 18);
    float top = sy + sh + 28;
    l.rowHeight = narrow ? 66 : 64;
    // The list never reaches past the panel: rows drawn below it would sit
    // where a press closes the overlay.
    float vh = std::max(area.yMax() - top, 0.0f);
    l.pickerView = Rect(area.x, top, area.width, vh);
    l.pickerContentHeight = std::max(vh, 5 * (l.rowHeight + 6) + 6);
    return l;
}

float StageProductionCardHeight(float areaHeight) { return std::clamp((areaHeight - 92) / 3, 94.0f, 126.0f); }

float LevelBarFraction(int level, int maxLevel) {
    if (maxLevel <= 0) return 0;
    return std::clamp(static_cast<float>(level) / static_cast<float>(maxLevel), 0.0f, 1.0f);
}

std::string GearStatsLine(int baseHp, int bonusHp, int baseAtk, int bonusAtk, float damageReduction) {
    char buf[96];
    std::string s;
    if (bonusHp > 0) std::snprintf(buf, sizeof buf, "HP %d(+%d)", baseHp + bonusHp, bonusHp);
    else std::snprintf(buf, sizeof buf, "HP %d", baseHp);
    s += buf;
    if (bonusAtk > 0) std::snprintf(buf, sizeof buf, " · ATK %d(+%d)", baseAtk + bonusAtk, bonusAtk);
    else std::snprintf(buf, sizeof buf, " · ATK %d", baseAtk);
    s += buf;
    // Percent rounded half to even, as the rules round their shown values.
    int pct = damageReduction > 0.001f ? static_cast<int>(std::nearbyint(damageReduction * 100)) : 0;
    std::snprintf(buf, sizeof buf, " · DEF +%d%%", pct);
    s += buf;
    return s;
}

}  // namespace vestrel
