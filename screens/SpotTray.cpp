/*
 * Lays out and draws a strip of runner cards for the spot picker, and turns a left press on it
 * into a tap or an upward drag. The same strip value serves drawing and hit testing, so what is
 * seen and what is pressed agree. The gesture lives in state.shelfDragWho, -1 when idle, with
 * shelfDragging set once the press has become a drag. A tap picks the runner, while a drop on the
 * map snaps to a course and replaces the runner's entry in spotPicks. Both depend on
 * EnsureRunnerOnSpotBoard, which enforces the board limit.
 */
#include "screens/SpotTray.h"

#include <algorithm>
#include <string>

#include "audio_fx/StreetAudio.h"
#include "screens/DirectorActions.h"
#include "screens/DirectorContext.h"
#include "screens/HomeSpotBook.h"
#include "screens/HomeSpotPicker.h"
#include "screens/MapHub.h"
#include "screens/GuiKit.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUISkin.h"
#include "screens/HomeChannels.h"
#include "rules/RunnerCatalog.h"

namespace vestrel {

// Keeps 52 units on the left for the counter and 10 on the right, then fits the cards to the rest.
// A tray 362 wide has room for 300: 3 cards are 54 wide with gaps of 10, 5 cards are 54 wide with
// gaps of 7.5, and 8 cards stop shrinking at 42 and overlap by about 5.1.
SpotTrayStrip LayOutSpotTray(const Rect& tray, int count) {
    SpotTrayStrip s;
    int n = std::max(count, 0);
    s.count = n;
    float x0 = tray.x + 52, room = tray.width - 62;
    s.cardWidth = std::clamp((room - 6.0f * std::max(n - 1, 0)) / (n >= 2 ? n : 1), 42.0f, 54.0f);
    s.gap = n >= 2 ? std::min((room - s.cardWidth * n) / (n - 1), 10.0f) : 0;
    s.firstX = x0 + std::max((room - s.cardWidth * n - s.gap * (n - 1)) / 2, 0.0f);
    // With no cards the centring above gives the middle of the room, so the start goes back to x0.
    if (n == 0) s.firstX = x0;
    s.cardY = tray.y + 6;
    s.cardHeight = tray.height - 12;
    return s;
}

// Searches from the last index down because the tray draws in rising order, the raised card
// included, so that card can still lie under its right neighbour. Pass the raised index used for
// drawing, or the test is 5 units off for that card.
int SpotTrayCardAt(const SpotTrayStrip& strip, Vector2 pointer, int raised) {
    for (int i = strip.count - 1; i >= 0; --i)
        if (strip.Card(i, i == raised).Contains(pointer)) return i;
    return -1;
}

// True means the runner is on the board afterwards. One already there changes nothing and makes no
// sound; a new one is appended with its spot from homeSpotBook. A refusal records its time, which
// starts the counter's colour flash.
bool HomeSpotPicker::EnsureRunnerOnSpotBoard(int who) {
    if (std::find(state.spotChannels.begin(), state.spotChannels.end(), who) != state.spotChannels.end()) return true;
    if (static_cast<int>(state.spotChannels.size()) >= MaxHomeChannels) {
        state.spotBoardFullAt = Time::unscaledTime();
        if (ctx.streetAudio) ctx.streetAudio->PlayUiBack();
        return false;
    }
    state.spotChannels.push_back(who);
    state.spotPicks[who] = homeSpotBook.HomeSpotOf(who);
    if (ctx.streetAudio) ctx.streetAudio->PlayUiTap();
    return true;
}

void HomeSpotPicker::SelectRunnerOnSpotShelf(int who) {
    // Read before EnsureRunnerOnSpotBoard can add the runner: a new one gets the tap sound there,
    // so the switch sound is left for runners who were already on the board.
    bool wasOnBoard = std::find(state.spotChannels.begin(), state.spotChannels.end(), who) != state.spotChannels.end();
    int previous = state.spotPickWho;
    if (!EnsureRunnerOnSpotBoard(who)) return;
    if (who != previous && wasOnBoard && ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
    state.spotPickWho = who;
    // Picking the same runner again leaves the map's chapter alone, even if it shows another one.
    if (who == previous) return;
    auto pick = state.spotPicks.find(who);
    if (pick == state.spotPicks.end()) return;
    const GwangalliCourse* course = homeSpotBook.FindCourse(pick->second.CourseId);
    int chapter = (course ? *course : GwangalliCourse::Scenic()).Chapter();
    if (chapter != hub.state.mapChapter) {
        hub.state.mapChapter = chapter;
        hub.state.cachedProjectedChapter = 0;
    }
}

void HomeSpotPicker::EnsureSpotShelfStyles() {
    if (spotShelfStylesReady) return;
    spotShelfStylesReady = true;
    spotCardNameStyle = GuiKit::BoldLineLabel(TextAnchor::MiddleCenter, 9);
    spotCityBadgeStyle = GuiKit::BoldLineLabel(TextAnchor::MiddleCenter, 8);
    spotGuideStyle = GuiKit::BoldLineLabel(TextAnchor::MiddleLeft, 11);
}

void HomeSpotPicker::DrawSpotRosterTray(const Rect& tray, const Rect& mapRect) {
    using RV = RewardVisuals;
    EnsureSpotShelfStyles();
    GuiKit::DrawGlassSurface(tray, false, false, 16);
    float now = Time::unscaledTime();
    // 1 at the moment a full board refuses a runner, 0.5 after 0.3 seconds and 0 from 0.6 on.
    float flash = std::clamp(1 - (now - state.spotBoardFullAt) / 0.6f, 0.0f, 1.0f);
    Color boardColor = Color::Lerp(RV::XpGold, RV::HpLow, flash);
    int boardCount = static_cast<int>(state.spotChannels.size());

    spotCardNameStyle.fontSize = 10;
    spotCardNameStyle.normal.textColor = boardColor;
    GUI::Label({tray.x + 6, tray.y + 10, 42, 20},
               GUIContent(std::to_string(boardCount) + "/" + std::to_string(MaxHomeChannels)), spotCardNameStyle);
    for (int i = 0; i < MaxHomeChannels; ++i) {
        int column = i < 3 ? i : i - 3, row = i < 3 ? 0 : 1;
        Vector2 at(tray.x + 13 + 10 * column, tray.y + 38 + 11 * row);
        RV::DrawRoundedRect({at.x - 3.1f, at.y - 3.1f, 6.2f, 6.2f},
                            i < boardCount ? boardColor : Color(1, 1, 1, 0.24f), 3.1f);
    }

    int n = RunnerCatalog::Count();
    SpotTrayStrip strip = LayOutSpotTray(tray, n);
    float F = strip.cardWidth, O = strip.cardHeight;
    for (int i = 0; i < n; ++i) {
        bool onBoard = std::find(state.spotChannels.begin(), state.spotChannels.end(), i) != state.spotChannels.end();
        bool unlocked = !ctx.idolCasting || ctx.idolCasting->IsUnlocked(i);
        // Being on the board outranks the casting state, so such a card shows no star and a press
        // on it does not lead to casting.
        bool locked = !onBoard && !unlocked;
        bool selected = i == state.spotPickWho;
        // Stays 0 for a runner off the board or without a pick, which gives the plain line colour
        // and no city badge.
        int city = 0;
        if (onBoard) {
            auto pick = state.spotPicks.find(i);
            if (pick != state.spotPicks.end()) {
                const GwangalliCourse* course = homeSpotBook.FindCourse(pick->second.CourseId);
                city = (course ? *course : GwangalliCourse::Scenic()).Chapter();
            }
        }
        Color accent = city >= 1 ? CityAccentColor(city) : GuiKit::MenuLine;
        Rect card = strip.Card(i, selected);
        float x = card.x, y = card.y;
        if (selected) RV::DrawMapGlow(card.center(), 0.72f * F, Color(RV::XpGold.r, RV::XpGold.g, RV::XpGold.b, 0.24f));
        RV::DrawRoundedRect(card, onBoard ? Color(0.08f, 0.11f, 0.19f, 0.94f) : Color(0.06f, 0.08f, 0.13f, 0.65f), 10);
        Color border = selected ? RV::XpGold : onBoard ? Color(accent.r, accent.g, accent.b, 0.65f) : GuiKit::MenuLine;
        RV::DrawPortraitThumb({x + 3, y + 3, F - 6, O - 18.5f}, ctx.RunnerPortrait(i), border, selected ? 1.8f : 1,
                              !onBoard, true);
        spotCardNameStyle.fontSize = 9;
        spotCardNameStyle.normal.textColor = selected  ? RV::XpGold
                                             : onBoard ? Color::white
                                                       : Color(0.72f, 0.76f, 0.84f, unlocked ? 0.68f : 0.45f);
        GUI::Label({x + 2, y + O - 15, F - 4, 14}, GUIContent(RunnerCatalog::DisplayName(i)), spotCardNameStyle);
        if (onBoard && city >= 1) {
            float bw = std::min(F - 6, 28.0f);
            Rect badge(x + F - bw - 2, y + 2, bw, 13);
            RV::DrawRoundedRect(badge, Color(0.03f, 0.05f, 0.11f, 0.88f), 6);
            RV::DrawRoundedRim(badge, Color(accent.r, accent.g, accent.b, 0.85f), 1, 6);
            spotCityBadgeStyle.normal.textColor = Color::Lerp(accent, Color::white, 0.35f);
            GUI::Label(badge, GUIContent(CityShortTag(city)), spotCityBadgeStyle);
        } else if (!onBoard) {
            Rect badge(x + F - 15, y + 2, 13, 13);
            RV::DrawRoundedRect(badge, locked ? Color(0.14f, 0.08f, 0.2f, 0.88f) : Color(0.05f, 0.08f, 0.14f, 0.82f), 6);
            spotCityBadgeStyle.normal.textColor = locked ? RV::XpGold : Color(0.85f, 0.9f, 0.98f, 0.85f);
            GUI::Label(badge, GUIContent(locked ? "★" : "+"), spotCityBadgeStyle);
        }
        Color rim = selected ? RV::XpGold : onBoard ? Color(accent.r, accent.g, accent.b, 0.45f) : GuiKit::MenuLine;
        RV::DrawRoundedRim(card, rim, selected ? 2 : 1, 10);
    }

    Event* e = Event::current;
    if (e && e->type == EventType::MouseDown && e->button == 0) {
        int hit = SpotTrayCardAt(strip, e->mousePosition, state.spotPickWho);
        if (hit >= 0) {
            e->Use();
            bool onBoard = std::find(state.spotChannels.begin(), state.spotChannels.end(), hit) != state.spotChannels.end();
            // Returns before the gesture is armed, so a press on a locked runner cannot reach the
            // tap and drag code below.
            if (!onBoard && ctx.idolCasting && !ctx.idolCasting->IsUnlocked(hit)) {
                CloseHomeSpotPicker();
                ctx.actions->OpenCastingPanel();
                return;
            }
            // The press just arms the gesture; later events settle whether it is a tap or a drag.
            state.shelfDragWho = hit;
            state.shelfDragging = false;
            state.shelfDragStart = e->mousePosition;
        }
    }
    if (!e || state.shelfDragWho < 0) return;
    if (e->type == EventType::MouseDrag && e->button == 0) {
        if (state.shelfDragging) {
            e->Use();
            return;
        }
        Vector2 moved = e->mousePosition - state.shelfDragStart;
        // Only a card that leaves the tray upwards starts a drag; sideways is a fumbled tap.
        if (moved.x * moved.x + moved.y * moved.y > 144 && e->mousePosition.y < tray.y + 10) {
            // The runner joins the board as the drag starts and stays there even if the drop
            // misses the map. A full board ends the gesture, so the release then does nothing.
            if (EnsureRunnerOnSpotBoard(state.shelfDragWho)) {
                state.shelfDragging = true;
                state.spotPickWho = state.shelfDragWho;
                e->Use();
            } else {
                state.shelfDragWho = -1;
            }
        }
        return;
    }
    if (e->rawType != EventType::MouseUp) return;
    int who = state.shelfDragWho;
    bool dragged = state.shelfDragging;
    // Cleared before the outcome is worked out, so the returns below leave no gesture behind.
    state.shelfDragWho = -1;
    state.shelfDragging = false;
    if (!dragged) {
        SelectRunnerOnSpotShelf(who);
        return;
    }
    auto pick = state.spotPicks.find(who);
    HomeSpot spot;
    // If a test fails, the old pick stays as it was. SnapToCourse comes last because it works on
    // the district rectangle, whose width must be checked first.
    if (!mapRect.Contains(e->mousePosition) || state.lastSpotDistrictRect.width <= 10 || pick == state.spotPicks.end() ||
        !SnapToCourse(e->mousePosition, state.lastSpotDistrictRect, spot))
        return;
    pick->second = spot;
    state.spotPickWho = who;
    Vector2 landed;
    if (SpotOnMap(spot, state.lastSpotDistrictRect, landed)) {
        state.spotLandPos = landed;
        state.spotLandAt = Time::unscaledTime();
    }
    if (ctx.streetAudio) ctx.streetAudio->PlayUiTap();
}

// Shows where a release would land: it repeats the drop's map, width and snap tests and marks the
// snapped place rather than the pointer. The portrait follows the pointer outside the map too.
void HomeSpotPicker::DrawShelfDragGhost(const Rect& mapRect) {
    using RV = RewardVisuals;
    Event* e = Event::current;
    if (!state.shelfDragging || state.shelfDragWho < 0 || !e) return;
    Vector2 pointer = e->mousePosition;
    HomeSpot spot;
    Vector2 landing;
    if (mapRect.Contains(pointer) && state.lastSpotDistrictRect.width > 10 &&
        SnapToCourse(pointer, state.lastSpotDistrictRect, spot) && SpotOnMap(spot, state.lastSpotDistrictRect, landing)) {
        RV::DrawMapGlow(landing, 20, Color(RV::XpGold.r, RV::XpGold.g, RV::XpGold.b, 0.45f));
        RV::DrawMapRing(landing, 11, 2, RV::XpGold);
    }
    // Reaches from 44 above the pointer to 2 below it, so the portrait hides little of what lies
    // under the pointer.
    RV::DrawPortraitThumb({pointer.x - 23, pointer.y - 44, 46, 46}, ctx.RunnerPortrait(state.shelfDragWho), RV::XpGold, 2.4f,
                          false, true);
}

}  // namespace vestrel
