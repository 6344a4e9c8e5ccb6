/*
 * Draws the idols' spots on the projected city map and turns presses on it into new spots.
 * DrawHomeSpotLayer draws the routes, the pieces and the guide pill, then passes the current event
 * to HandleSpotBoardPointer. SnapToCourse turns a map point into a course and distance, and
 * SpotOnMap goes the other way. Both go through hub.state.projectedPathScratch, which is refilled
 * for each route, so its points must be used before the next FillProjectedRoute. Moves change only
 * state.spotPicks.
 */
#include "screens/SpotBoard.h"

#include <algorithm>
#include <cmath>

#include "audio_fx/StreetAudio.h"
#include "screens/DirectorContext.h"
#include "screens/HomeSpotBook.h"
#include "screens/HomeSpotPicker.h"
#include "screens/MapHub.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "rules/RunnerCatalog.h"

namespace vestrel {

// Drops a perpendicular onto each segment, held to the segment's ends, and keeps the shortest. The
// caller sets bestSquared to its limit first; when nothing beats it, both outputs stay as they
// were.
bool NearestOnRoute(const MapPath& route, Vector2 point, float& bestSquared, float& fraction) {
    bool found = false;
    constexpr int segments = MapPathSamples - 1;
    for (int k = 0; k < segments; ++k) {
        Vector2 a = route[k], b = route[k + 1];
        float dx = b.x - a.x, dy = b.y - a.y;
        float lengthSquared = dx * dx + dy * dy;
        // Samples that nearly coincide would divide by almost zero, so their start point is used.
        // For a segment from (0,0) to (10,0) and the point (4,3), t is 0.4 and the squared
        // distance 9.
        float t = lengthSquared <= 0.0001f ? 0 : std::clamp(((point.x - a.x) * dx + (point.y - a.y) * dy) / lengthSquared, 0.0f, 1.0f);
        float px = a.x + t * dx - point.x, py = a.y + t * dy - point.y;
        float d2 = px * px + py * py;
        if (d2 < bestSquared) {
            bestSquared = d2;
            // Whole segments passed plus the part of this one: with 10 segments, halfway along
            // segment 2 gives 0.25.
            fraction = (k + t) / segments;
            found = true;
        }
    }
    return found;
}

Vector2 RoutePointAt(const MapPath& route, float fraction) {
    constexpr int segments = MapPathSamples - 1;
    float u = std::clamp(fraction, 0.0f, 1.0f) * segments;
    // A fraction of 1 would pick the last sample as a start and read past it. Capped, it picks the
    // last segment with t at 1, which is the end of the route.
    int k = std::min(static_cast<int>(u), segments - 1);
    float t = std::clamp(u - k, 0.0f, 1.0f);
    return {route[k].x + t * (route[k + 1].x - route[k].x), route[k].y + t * (route[k + 1].y - route[k].y)};
}

// Depends on the drawing order: three pieces on one point get 0, 1 and 2, so their heads stand 0,
// 24 and 48 to the right. Points are compared by where the pieces stand, not by their shifted
// heads.
int FanOutSteps(std::vector<Vector2>& bases, Vector2 at) {
    int n = 0;
    for (Vector2 b : bases) {
        float dx = b.x - at.x, dy = b.y - at.y;
        if (dx * dx + dy * dy < 196) ++n;
    }
    bases.push_back(at);
    return n;
}

// The routes exist once the map has projected its nodes; before that the
// route buffer would hold another course's points.
bool HomeSpotPicker::RouteProjected(int courseIndex) const {
    return courseIndex >= 0 && courseIndex < static_cast<int>(hub.state.courseWorldPaths.size()) &&
           courseIndex < static_cast<int>(hub.state.projectedNodePos.size());
}

bool HomeSpotPicker::SnapToCourse(Vector2 point, const Rect& districtRect, HomeSpot& spot) {
    // Starts at the snap radius squared and is carried from course to course, so a later course
    // wins only when it is strictly nearer. When no route is within reach, the spot is left
    // untouched.
    float best = HomeSpotSnapRadius * HomeSpotSnapRadius;
    bool found = false;
    for (int i = 0; i < static_cast<int>(ctx.courses.size()); ++i) {
        const GwangalliCourse& course = ctx.courses[i];
        if (course.Chapter() != hub.state.mapChapter || !RouteProjected(i)) continue;
        hub.FillProjectedRoute(i, districtRect);
        float fraction = 0;
        if (!NearestOnRoute(hub.state.projectedPathScratch, point, best, fraction)) continue;
        // The fraction becomes a distance along the course: 0.25 of a length of 1200 asks
        // ClearHomeSpot for 300, and its answer is what the spot keeps.
        spot = {course.Id(), homeSpotBook.ClearHomeSpot(course, fraction * static_cast<float>(course.Length()))};
        found = true;
    }
    return found;
}

// Returns false, leaving the point alone, when the spot's course belongs to another chapter than
// the one shown or its route is not projected yet.
bool HomeSpotPicker::SpotOnMap(const HomeSpot& spot, const Rect& districtRect, Vector2& point) {
    const GwangalliCourse* course = nullptr;
    float distance = 0;
    homeSpotBook.ResolveHomeSpot(spot, course, distance);
    if (course->Chapter() != hub.state.mapChapter) return false;
    // Looks for the very same object first, then for an equal id, because the resolved course may
    // be an object outside ctx.courses. The index is needed to reach the projected route.
    int index = -1;
    for (int i = 0; i < static_cast<int>(ctx.courses.size()) && index < 0; ++i)
        if (&ctx.courses[i] == course) index = i;
    for (int i = 0; i < static_cast<int>(ctx.courses.size()) && index < 0; ++i)
        if (ctx.courses[i].Id() == course->Id()) index = i;
    if (index < 0 || !RouteProjected(index)) return false;
    hub.FillProjectedRoute(index, districtRect);
    float length = static_cast<float>(ctx.courses[index].Length());
    // A course without length puts the piece at the start of the route instead of dividing by
    // zero.
    point = RoutePointAt(hub.state.projectedPathScratch, length > 0 ? distance / length : 0);
    return true;
}

}  // namespace vestrel

namespace vestrel {

// Draws one idol's marker: a dot on the spot, a portrait head above it and lines joining them. It
// also records the touch area, so a piece that is not drawn cannot be pressed.
void HomeSpotPicker::DrawSpotPiece(int who, Vector2 at, std::vector<Vector2>& bases, bool held, float pulse) {
    using RV = RewardVisuals;
    int n = FanOutSteps(bases, at);
    float size = held ? 38 : 28;
    Vector2 head(at.x + 24 * n, at.y - (held ? 41 : 33));
    Color color = held ? RV::XpGold : Color(1, 1, 1, 0.85f);
    if (held) {
        RV::DrawMapGlow(at, 16 + 4 * pulse, Color(RV::XpGold.r, RV::XpGold.g, RV::XpGold.b, 0.42f));
        RV::DrawMapRing(at, 8 + 2 * pulse, 1.6f, RV::XpGold);
    }
    if (state.pieceDownWho == who) {
        // Shrinks over the hold that opens the preview.
        float q = std::clamp(2 * (Time::unscaledTime() - state.pieceDownAt), 0.0f, 1.0f);
        // The factor 2 is one over PieceHoldSeconds, so the ring shrinks from 30 to 10 just as the
        // hold completes; after 0.25 seconds it is at 20. The two must change together.
        RV::DrawMapRing(at, 30 - 20 * q, 2, Color(1, 1, 1, 0.25f + 0.6f * q));
    }
    float dot = held ? 4.6f : 3.4f;
    RV::DrawRoundedRect({at.x - dot, at.y - dot, 2 * dot, 2 * dot}, Color::white, dot);
    float bottom = head.y + size / 2;
    RV::DrawRoundedRect({std::min(at.x, head.x) - 1, bottom, std::fabs(head.x - at.x) + 2, 2}, color, 1);
    // The stem runs from the head's lower edge to 4 above the spot: for a piece not held at y 100
    // that is from 81 to 96. A head moved aside gets a second stem over the spot itself, joined by
    // the bar above.
    RV::DrawRoundedRect({head.x - 1, bottom, 2, std::max(at.y - 4 - bottom, 0.0f)}, color, 1);
    if (n > 0) RV::DrawRoundedRect({at.x - 1, bottom, 2, std::max(at.y - 4 - bottom, 0.0f)}, color, 1);
    Rect square(head.x - size / 2, head.y - size / 2, size, size);
    RV::DrawPortraitThumb(square, ctx.RunnerPortrait(who), color, held ? 2.2f : 1.4f, false, true);
    // The two lists are parallel, and the pointer code reads the idol at the index of the rect it
    // hit, so they must grow together. The rect reaches 6 beyond the head on each side, making a
    // 28 head a 40 target.
    state.spotPieceOrder.push_back(who);
    state.spotPieceRects.push_back({square.x - 6, square.y - 6, square.width + 12, square.height + 12});
}

void HomeSpotPicker::DrawHomeSpotLayer(const Rect& tabs, const Rect& mapRect, const Rect& districtRect, float pulse) {
    using RV = RewardVisuals;
    EnsureSpotShelfStyles();
    state.lastSpotDistrictRect = districtRect;
    Color accent = CityAccentColor(hub.state.mapChapter);
    bool jongno = hub.state.mapChapter == 2;
    auto selected = state.spotPicks.find(state.spotPickWho);
    const GwangalliCourse* pickCourse = nullptr;
    if (selected != state.spotPicks.end()) {
        pickCourse = homeSpotBook.FindCourse(selected->second.CourseId);
        // A pick whose course id is no longer found is treated as standing on the scenic course.
        if (!pickCourse) pickCourse = &GwangalliCourse::Scenic();
    }
    // True when the selected idol's course is in another chapter than the map shows; the routes
    // then pulse brighter and the pill asks for a tap.
    bool offCity = pickCourse && pickCourse->Chapter() != hub.state.mapChapter;
    for (int i = 0; i < static_cast<int>(ctx.courses.size()); ++i) {
        if (ctx.courses[i].Chapter() != hub.state.mapChapter || !RouteProjected(i)) continue;
        hub.FillProjectedRoute(i, districtRect);
        Color dots = jongno ? Color(0.94f, 0.6f, 0.92f, 0.62f) : Color(0.64f, 0.88f, 1, 0.6f);
        if (offCity) dots.a = 0.72f + 0.18f * pulse;
        RV::DrawMapDottedPolyline(hub.state.projectedPathScratch.data(), MapPathSamples, offCity ? 3.2f : 2.6f, 8, dots, -1);
        // The idol stands in the other city: every route here invites a tap.
        if (offCity) RV::DrawMapRing(hub.state.projectedPathScratch[9], 7 + 3.5f * pulse, 1.3f, Color(accent.r, accent.g, accent.b, 0.45f));
    }
    float landAge = Time::unscaledTime() - state.spotLandAt;
    if (landAge >= 0 && landAge < 0.55f) {
        float t = landAge / 0.55f;
        // The landing ring widens as it thins and fades: halfway through its 0.55 seconds it has
        // radius 21 and width 1.1.
        RV::DrawMapRing(state.spotLandPos, 8 + 26 * t, 2.2f * (1 - t), Color(RV::XpGold.r, RV::XpGold.g, RV::XpGold.b, 0.85f * (1 - t)));
    }
    // Rebuilt on each draw, so the touch areas match the pieces just drawn.
    state.spotPieceOrder.clear();
    state.spotPieceRects.clear();
    std::vector<Vector2>& bases = state.spotPieceBases;
    bases.clear();
    Vector2 at;
    for (int idol : state.spotChannels) {
        auto pick = state.spotPicks.find(idol);
        // The selected idol is left out here and drawn after the loop. That puts it on top of the
        // others and, as presses are tested from last to first, makes it the first to be hit.
        if (idol == state.spotPickWho || pick == state.spotPicks.end() || !SpotOnMap(pick->second, districtRect, at)) continue;
        DrawSpotPiece(idol, at, bases, false, pulse);
    }
    if (selected != state.spotPicks.end() && SpotOnMap(selected->second, districtRect, at))
        DrawSpotPiece(state.spotPickWho, at, bases, true, pulse);
    if (pickCourse) DrawSpotGuidePill(mapRect, *pickCourse, offCity, pulse);
    HandleSpotBoardPointer(tabs, mapRect, districtRect);
}

// Takes one of two forms: a pulsing gold pill at the map's top right when the idol stands in the
// other city, or a quiet one at the bottom left with the course title.
void HomeSpotPicker::DrawSpotGuidePill(const Rect& mapRect, const GwangalliCourse& course, bool offCity, float pulse) {
    using RV = RewardVisuals;
    static const MapTexts toSeoul{" · 종로 거리를 탭해 이동", " · Tap Jongno street to move", " · 鍾路の通りをタップして移動",
                                  " · 点击钟路街道移动"},
        toBusan{" · 광안리 거리를 탭해 이동", " · Tap Gwangalli street to move", " · 広安里の通りをタップして移動",
                " · 点击广安里街道移动"};
    Color accent = CityAccentColor(hub.state.mapChapter);
    std::string name = RunnerCatalog::DisplayName(state.spotPickWho);
    spotGuideStyle.fontSize = 10;
    if (offCity) {
        float width = std::min(mapRect.width - 138, 232.0f);
        Rect pill(mapRect.x + mapRect.width - width - 10, mapRect.y + 8, width, 30);
        RV::DrawRoundedRect(pill, Color(0.05f, 0.07f, 0.14f, 0.88f), 15);
        RV::DrawRoundedRim(pill, Color(RV::XpGold.r, RV::XpGold.g, RV::XpGold.b, 0.65f + 0.25f * pulse), 1.3f, 15);
        RV::DrawPortraitThumb({pill.x + 4, pill.y + 3, 24, 24}, ctx.RunnerPortrait(state.spotPickWho), RV::XpGold, 1.4f, false, true);
        spotGuideStyle.normal.textColor = Color::white;
        // The text names the city on show, where a tap would take the idol, not the one the idol
        // stands in.
        GUI::Label({pill.x + 33, pill.y, width - 39, 30},
                   GUIContent(name + MapText(hub.state.mapChapter == 2 ? toSeoul : toBusan)), spotGuideStyle);
        return;
    }
    Rect pill(mapRect.x + 10, mapRect.y + mapRect.height - 32, std::min(mapRect.width - 20, 224.0f), 24);
    RV::DrawRoundedRect(pill, Color(0.04f, 0.06f, 0.12f, 0.8f), 12);
    RV::DrawRoundedRim(pill, Color(accent.r, accent.g, accent.b, 0.45f), 1, 12);
    RV::DrawPortraitThumb({pill.x + 3, pill.y + 2, 20, 20}, ctx.RunnerPortrait(state.spotPickWho), accent, 1.2f, false, true);
    spotGuideStyle.normal.textColor = Color(0.92f, 0.96f, 1, 0.92f);
    GUI::Label({pill.x + 27, pill.y, pill.width - 33, 24}, GUIContent(name + " · " + course.Title()), spotGuideStyle);
}

void HomeSpotPicker::HandleSpotBoardPointer(const Rect& tabs, const Rect& mapRect, const Rect& districtRect) {
    Event* e = Event::current;
    // A press that began on a tray card belongs to the tray until it ends.
    if (!e || state.shelfDragging || state.shelfDragWho >= 0) return;
    float now = Time::unscaledTime();
    // Handled before the map bounds are checked, so lifting the finger outside the map ends the
    // hold as well.
    if (e->rawType == EventType::MouseUp) {
        // The release of a held piece belongs to the board, not to what lies under it.
        if (state.pieceDownWho >= 0) e->Use();
        state.pieceDownWho = -1;
    } else if (state.pieceDownWho >= 0 && now - state.pieceDownAt >= PieceHoldSeconds) {
        // Reached on whatever event comes first once the time is up, not only on a drag, since a
        // finger held still may send none.
        EnterSpotPreview(state.pieceDownWho);
        return;
    }
    if (e->button != 0 || (e->type != EventType::MouseDown && e->type != EventType::MouseDrag)) return;
    if (!mapRect.Contains(e->mousePosition) || tabs.Contains(e->mousePosition)) return;
    bool press = e->type == EventType::MouseDown;
    if (!press && state.pieceDownWho >= 0) {
        // A finger resting on a piece trembles; only a real drag lets go of the hold.
        Vector2 moved = e->mousePosition - state.pieceDownPos;
        // The limit is 10 units: a move of (6,8) still counts as resting. Beyond it the hold ends,
        // and this same drag goes on to move the selected idol.
        if (moved.x * moved.x + moved.y * moved.y <= 100) {
            e->Use();
            return;
        }
        state.pieceDownWho = -1;
    }
    if (press) {
        // Runs backwards because later pieces lie on top of earlier ones where they overlap.
        for (int i = static_cast<int>(state.spotPieceRects.size()) - 1; i >= 0; --i) {
            if (!state.spotPieceRects[i].Contains(e->mousePosition)) continue;
            e->Use();
            int who = state.spotPieceOrder[i];
            // Both taps must hit the same piece within 0.38 seconds. A tap on another piece only
            // selects it and starts the count anew.
            if (who == state.lastPieceTapWho && now - state.lastPieceTapAt <= PieceDoubleTapSeconds) {
                EnterSpotPreview(who);
                return;
            }
            if (who != state.spotPickWho && ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
            state.spotPickWho = who;
            // One press starts both clocks, the hold and the double tap. The return below keeps a
            // press on a piece from also moving the idol to the route beneath it.
            state.lastPieceTapWho = state.pieceDownWho = who;
            state.lastPieceTapAt = state.pieceDownAt = now;
            state.pieceDownPos = e->mousePosition;
            return;
        }
    }
    auto selected = state.spotPicks.find(state.spotPickWho);
    if (selected == state.spotPicks.end()) return;
    HomeSpot spot;
    // Too far from every route, the event is left unused and the pick stays as it was.
    if (!SnapToCourse(e->mousePosition, districtRect, spot)) return;
    e->Use();
    // Ring and sound answer only a press that changes the course or moves the spot by more than
    // 0.5. Drags update the pick silently, or the sound would repeat along the way.
    if (press && (spot.CourseId != selected->second.CourseId || std::fabs(spot.Distance - selected->second.Distance) > 0.5f)) {
        Vector2 landed;
        // The ring marks the snapped spot on the route, not the point under the finger.
        if (SpotOnMap(spot, districtRect, landed)) {
            state.spotLandPos = landed;
            state.spotLandAt = now;
        }
        if (ctx.streetAudio) ctx.streetAudio->PlayUiTap();
    }
    selected->second = spot;
}

}  // namespace vestrel
