/*
 * Works out where the lobby's chrome stands, how the home camera frames the idols and what a drag
 * or release means. The functions draw nothing and keep no state, so the same input gives the same
 * answer. Rectangles are in GUI units with y growing downwards, and most hang off the safe area's
 * edges through one shared inset.
 */
#include "screens/HomeLayout.h"
#include "engine/core/PortableMath.h"

#include <algorithm>
#include <cmath>

namespace vestrel {

// The order of the tests is the priority: with squad and settings both set, Squad wins.
HomePanel FirstOpenHomePanel(const HomePanelFlags& f) {
    if (f.spotPicker) return HomePanel::SpotPicker;
    if (f.coursePicker) return HomePanel::CoursePicker;
    if (f.squad) return HomePanel::Squad;
    if (f.settings) return HomePanel::Settings;
    if (f.idleEconomy) return HomePanel::IdleEconomy;
    if (f.ota) return HomePanel::Ota;
    return HomePanel::None;
}

Rect UsableSafeArea(const Rect& safe, float screenW, float screenH) {
    // Checked apart from the sizes because NaN fails every comparison and would slip past the test
    // for zero or less.
    bool finite = std::isfinite(safe.x) && std::isfinite(safe.y) && std::isfinite(safe.width) &&
                  std::isfinite(safe.height);
    if (!finite || safe.width <= 0 || safe.height <= 0)
        return {0, 0, std::max(screenW, 0.0f), std::max(screenH, 0.0f)};
    return safe;
}

HomeLayout LayOutHome(float screenW, float screenH, const Rect& rawSafe, const Rect& headerRight) {
    Rect safe = UsableSafeArea(rawSafe, screenW, screenH);
    HomeLayout l;
    l.inset = HomeChromeInset(safe);
    l.top = safe.y + l.inset;
    l.left = safe.x + l.inset;
    l.landscape = screenW >= 1.2f * screenH;
    float ribbon = l.landscape ? std::max(0.42f * safe.width, 260.0f) : safe.width - 2 * l.inset;
    l.ribbonWidth = std::min(ribbon, 340.0f);
    // 56 is the bottom buttons' height; the 44 below is the ribbon's 36 plus a gap of 8.
    l.dockY = safe.y + safe.height - l.inset - 56;
    l.ribbonY = l.dockY - 44;

    float right = safe.x + safe.width - l.inset;
    // The three left buttons end at 164, and 10 more keeps the pill clear of them. A safe width of
    // 390 has an inset of 19.5 and leaves 177.
    float pill = std::min(right - (l.left + 174), 212.0f);
    if (pill >= 72) l.supplyPill = Rect(right - pill, headerRight.y, pill, headerRight.height);

    // Both bounds are for the chevron's centre, 38 from its top. The upper one clears the header
    // and the dock below it, the lower one stays 8 above the ribbon. A 390 x 844 safe area at the
    // origin gives 275.5 to 678.5, so the centre sits at 455.76 and the top at 417.76. std::clamp
    // needs its bounds in order, hence the test.
    float lowest = l.top + 48 + 8 + (l.landscape ? 86.0f : 162.0f) + 38;
    float highest = l.ribbonY - 38 - 8;
    if (lowest <= highest) l.chevronY = std::clamp(safe.y + 0.54f * safe.height, lowest, highest) - 38;
    return l;
}

float HomeChromeInset(const Rect& safe) { return std::min(0.05f * safe.width, 24.0f); }

Rect HomeHeaderRightButton(const Rect& safe) {
    float inset = HomeChromeInset(safe);
    return {safe.x + safe.width - inset - HomeHeaderButtonSize, safe.y + inset, HomeHeaderButtonSize,
            HomeHeaderButtonSize};
}

Rect HomeMetaDockRect(const Rect& safe, float width, float height) {
    Rect r = HomeHeaderRightButton(safe);
    return {r.x + r.width - width, r.y + r.height + 8, width, height};
}

Rect HomeDockLayout::Cell(int idx) const {
    if (landscape)
        return {dock.x + pad + (cellW + gap) * float(idx % 2), dock.y + pad + (cellH + gap) * float(idx / 2), cellW,
                cellH};
    return {dock.x + pad, dock.y + pad + (cellH + gap) * float(idx), cellW, cellH};
}

HomeDockLayout LayOutHomeDock(const Rect& safe) {
    HomeDockLayout d;
    // The dock measures the safe area, a little less strictly than the lobby.
    d.landscape = safe.width >= 1.15f * safe.height;
    d.cellW = d.landscape ? 94 : 98;
    // The sizes follow from pad, gap and cells: 5 + 94 + 5 + 94 + 5 = 203 across in landscape, 4 x
    // 32 + 3 x 5 + 2 x 5 = 153 down in portrait. Change them together.
    d.dock = d.landscape ? HomeMetaDockRect(safe, 203, 79) : HomeMetaDockRect(safe, 108, 153);
    return d;
}

HomeRibbonLayout LayOutHomeRibbon(const Rect& r, int clearStreak) {
    HomeRibbonLayout l;
    float inner = r.width - 20;
    float left = 0.62f * inner;
    float t = r.y + r.height / 2 - 10;
    bool streak = clearStreak >= 2;
    l.difficultyDot = {r.x + 10, t + 6, 8, 8};
    l.title = {r.x + 22, t, std::max(left - 62, 48.0f), 20};
    l.crowns = {r.x + 10 + left - 48, t + 3, 42, 14};
    l.tierIcon = {r.x + 14 + left, t + 2, 16, 16};
    // What remains right of the title block. At width 340 it is 117.6: the bar is 97.6 long, or
    // 81.6 beside a flame, which ends 10 short of the edge.
    float e = inner - left - 4;
    l.cheerBar = {r.x + 34 + left, t + 6, std::max(e - 20 - (streak ? 16.0f : 0.0f), 20.0f), 8};
    if (streak) l.flame = Rect(r.x + 14 + left + e - 14, t + 2, 14, 14);
    return l;
}

Rect SquadDotRect(const Rect& b, int slot) {
    // Three dots of 4.5 with gaps of 3 span 19.5, so starting 9.75 left of the middle centres
    // them.
    return {b.x + b.width / 2 - 9.75f + 7.5f * float(slot), b.y + b.height - 5.5f, 4.5f, 4.5f};
}

HomeLens HomeLensFor(const HomeLensInput& in) {
    // A zero-size window reports no aspect; a floor keeps the reach finite.
    float aspect = std::isfinite(in.aspect) ? std::max(in.aspect, 0.25f) : 1.0f;
    HomeLens lens;
    lens.landscape = aspect >= 1.2f;
    lens.fieldOfView = in.squadFrame ? 40.0f : in.fullLook ? 35.0f : 32.0f;
    float base = in.fullLook ? (lens.landscape ? 3.25f : 4.2f) : (lens.landscape ? 2.25f : 2.65f);
    float halfTan = PortableMath::Tan(lens.fieldOfView * 0.5f * 3.14159265f / 180.0f);
    // The bases are reaches at a 40 degree lens (tan 20 degrees).
    lens.distance = 0.36397022f / halfTan * base;
    if (!in.squadFrame) {
        lens.distance *= in.zoomScale;
    } else if (in.members == 2 || in.members == 3) {
        float width = in.members == 2 ? 0.82f : 1.28f;
        float k = in.hubOpen && lens.landscape ? 0.49f : 1.0f;
        // Backs off until the squad's half width fits the view. Three members at aspect 0.5 need
        // 1.28 / (0.5 x 0.364), about 7.03, well past the base of 2.65. An open hub in landscape
        // leaves them 49% of the width.
        lens.distance = std::max(lens.distance, width / (k * aspect * halfTan));
    }
    lens.height = in.fullLook ? (lens.landscape ? 1.03f : 0.93f) : (lens.landscape ? 1.33f : 1.23f);
    return lens;
}

Vector2 OrbitHomeAngles(float yaw, float pitch, float deltaX, float deltaY) {
    // Shifted by 180 so the wrap falls at the ends of the range: yaw 170 dragged by 50 makes 191,
    // then 371, 11 and finally -169. fmod keeps the sign, so negative results get a full turn
    // added.
    float turned = std::fmod(yaw + 0.42f * deltaX + 180.0f, 360.0f);
    if (turned < 0) turned += 360.0f;
    return {turned - 180.0f, std::clamp(pitch - 0.26f * deltaY, HomeOrbitMinPitch, HomeOrbitMaxPitch)};
}

bool PressBecomesOrbit(Vector2 press, Vector2 pointer, float scale) {
    // Squares are compared to spare a root; a scale of 3 turns the 8 units into 24 pixels.
    return (pointer - press).sqrMagnitude() > HomeOrbitSlop * HomeOrbitSlop * scale * scale;
}

HomeRelease ClassifyHomeRelease(Vector2 d, float seconds, bool orbiting, bool canFlick) {
    // Tested before the orbit, so a quick sideways swipe flips the channel even if it had begun to
    // turn the camera. Travel of (-60, 20) in 0.2 s passes, as 60 exceeds both 44 and 28.
    if (std::abs(d.x) > 44 && std::abs(d.x) > 1.4f * std::abs(d.y) && seconds <= HomeFlickSeconds) {
        if (!canFlick) return HomeRelease::None;
        return d.x < 0 ? HomeRelease::NextChannel : HomeRelease::PreviousChannel;
    }
    if (orbiting) return HomeRelease::EndOrbit;
    // 144 is 12 squared: a tap may wander 12 units.
    if (d.sqrMagnitude() <= 144 && seconds <= 0.6f) return HomeRelease::Tap;
    return HomeRelease::None;
}

}  // namespace vestrel
