/*
 * Draws the map of one chapter as an immediate-mode pass: every call both paints and answers
 * presses, so state may change halfway through it. World paths are sampled per course, projected
 * into the district rectangle and spread apart, and the results are cached in state, where the
 * routes, nodes and squad token read them. DrawGwangalliOverworldMap sets the order: backdrop,
 * street grid, cached projection, then either the home-spot layer or routes, nodes and token. The
 * projection has to be current before a node or route is drawn. One scratch buffer holds the route
 * being drawn, so each route is painted before the next one is filled in.
 */
#include "screens/MapHub.h"

#include <algorithm>
#include <cmath>

#include "audio_fx/StreetAudio.h"
#include "screens/DirectorActions.h"
#include "screens/DirectorContext.h"
#include "screens/HomeSpotPicker.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "rules/JongnoAlignment.h"
#include "screens/WorldMap.h"
#include "screens/WorldMapDrawing.h"

namespace vestrel {
namespace {
using RV = RewardVisuals;
using namespace worldmap;

// Returns null for a course with no record, which the callers read as zero clears. The pointer
// refers into the map itself, so it lasts no longer than that entry.
const CoastRunRecord* RecordOf(const CourseRecords& records, const GwangalliCourse& course) {
    auto it = records.find(course.Id());
    return it == records.end() ? nullptr : &it->second;
}
}  // namespace

// Samples every course into a fixed number of points, and does so again only when the number of
// courses changes. The samples are world coordinates, so neither the map's size nor the chapter
// affects them.
void MapHub::EnsureMapPaths() {
    if (state.courseWorldPaths.size() == ctx.courses.size()) return;
    state.courseWorldPaths.assign(ctx.courses.size(), MapPath{});
    for (std::size_t i = 0; i < ctx.courses.size(); ++i) {
        double length = ctx.courses[i].Length();
        // Dividing by MapPathSamples - 1 puts the first sample at distance 0 and the last exactly
        // at the course's full length. The last sample is what later places the course's node.
        for (int j = 0; j < MapPathSamples; ++j) {
            Vector3 p = ctx.courses[i].At(length * j / (MapPathSamples - 1), 0).position;
            // The map is seen from above: height is dropped, and the stored y is world z. Readers
            // of these paths pass .y on as z.
            state.courseWorldPaths[i][j] = {p.x, p.z};
        }
    }
}

// Keeps one screen position per course, index for index with ctx.courses, for the present
// rectangle and chapter. Courses of other chapters get an entry too, so a course index can be used
// here without translation.
void MapHub::EnsureProjectedNodes(const Rect& D) {
    const Rect& c = state.cachedDistrictRect;
    // Compared with the rectangle of the last rebuild, not of the last frame, so slow drift still
    // adds up. With a cached x of 100, 100.4 keeps the cache and 100.6 rebuilds it.
    bool same = std::abs(D.x - c.x) <= 0.5f && std::abs(D.y - c.y) <= 0.5f && std::abs(D.width - c.width) <= 0.5f &&
                std::abs(D.height - c.height) <= 0.5f;
    if (same && state.cachedProjectedChapter == state.mapChapter && state.projectedNodePos.size() == ctx.courses.size()) return;
    state.cachedDistrictRect = D;
    state.cachedProjectedChapter = state.mapChapter;
    // Has to come before the loop below, which indexes courseWorldPaths for every course.
    EnsureMapPaths();
    state.projectedNodePos.resize(ctx.courses.size());
    state.mapNodeScratch.resize(ctx.courses.size());
    for (std::size_t i = 0; i < ctx.courses.size(); ++i) {
        Vector2 last = state.courseWorldPaths[i][MapPathSamples - 1];
        bool scenic = ctx.courses[i].IsScenic();
        // A node stands where its course ends, but a scenic one is pinned to world x -4 and takes
        // only z from its end point. The chapter flag goes along so that the spreading can tell
        // which nodes belong to the map shown.
        state.mapNodeScratch[i] = {ProjectWorldToMap(D, state.mapChapter, scenic ? -4.0f : last.x, last.y),
                             ctx.courses[i].Chapter() == state.mapChapter, scenic};
    }
    // Spreading needs the whole set, so positions are copied out only afterwards. The scratch list
    // keeps its contents, as the squad token reads it later to find its footing.
    SpreadMapNodes(state.mapNodeScratch, D);
    for (std::size_t i = 0; i < ctx.courses.size(); ++i) state.projectedNodePos[i] = state.mapNodeScratch[i].pos;
    // The token's stored positions are screen points from the old projection. Clearing the flag
    // makes the next draw with a selection put it straight on its node, dropping any hop under
    // way.
    state.mapAvatarInitialized = false;
}

// Writes the route into projectedPathScratch, overwriting the previous one. An index out of range
// returns early and leaves the old route there, so callers pass a valid index.
void MapHub::FillProjectedRoute(int i, const Rect& D) {
    if (i < 0 || i >= static_cast<int>(state.courseWorldPaths.size()) || i >= static_cast<int>(state.projectedNodePos.size()))
        return;
    for (int j = 0; j < MapPathSamples; ++j)
        state.projectedPathScratch[j] = ProjectWorldToMap(D, state.mapChapter, state.courseWorldPaths[i][j].x, state.courseWorldPaths[i][j].y);
    // The node may have been pinned or spread away from the projected end of the path, so the
    // route is fitted to the node's final position.
    BendRouteToNode(state.projectedPathScratch, state.projectedNodePos[i]);
}

// Paints the whole map, or hands over to the globe view before any GUI state is touched. Once
// GUI::color is saved, every path has to reach the restore at the end, so an early return added in
// between would leak the fade into later drawing.
void MapHub::DrawGwangalliOverworldMap(const Rect& mapRect, bool wide) {
    float now = Time::unscaledTime();
    float pulse = 0.5f + 0.5f * std::sin(4.2f * now);
    if (state.worldGlobeOpen && ctx.overlays.coursePickerOpen) {
        DrawWorldTourGlobeView(mapRect, wide, now, pulse);
        return;
    }
    const float x = mapRect.x, y = mapRect.y, H = mapRect.height;
    bool jongno = state.mapChapter == 2;
    Color savedColor = GUI::color;
    if (state.mapDiveReveal < 1) {
        // Advances on repaint only, since the GUI may run this code for several events in a frame.
        // With a step capped at 0.05 s out of 0.24 s, the fade takes at least five repaints, even
        // after a long stall.
        if (IsRepaint()) state.mapDiveReveal = std::min(1.0f, state.mapDiveReveal + std::clamp(Time::unscaledDeltaTime(), 0.0f, 0.05f) / 0.24f);
        // Multiplies the alpha instead of setting it, so a fade already applied by the caller
        // still counts.
        GUI::color.a *= MapSmooth(state.mapDiveReveal);
    }
    RV::DrawRoundedRect(mapRect, jongno ? Color(0.068f, 0.052f, 0.135f, 0.96f) : Color(0.055f, 0.088f, 0.155f, 0.94f),
                        20);

    ChapterMapLayout l = LayOutChapterMap(mapRect, wide);
    const Rect& S = l.strip;
    float ws = S.width, e = l.stripEdge;
    if (!jongno) {
        RV::DrawMapSeaGradient(S, 18);
        RV::DrawMapGlow({S.x + 0.45f * ws, S.center().y}, std::min(1.1f * ws, 0.42f * S.height),
                        Color(1, 0.66f, 0.36f, 0.16f + 0.04f * pulse));
        // Five wave lines at 10, 30, 50, 70 and 90 percent of the strip's height less its 24-pixel
        // margins. The phase of 1.4 per line keeps them from swaying in step, and the odd ones are
        // wider.
        for (int i = 0; i < 5; ++i) {
            float wx = S.x + 0.18f * ws + 5 * std::sin(1.35f * now + 1.4f * i);
            float wy = S.y + 24 + (S.height - 48) * Mathf::Clamp01((i + 0.5f) / 5);
            float width = ws * (0.24f + (i % 2 == 1 ? 0.08f : 0.0f));
            RV::DrawRoundedRect({wx, wy, width, 2}, Color(0.55f, 0.88f, 0.98f, 0.14f + 0.05f * std::sin(2.1f * now + i)),
                                1);
        }
        DrawGwanganBridgeArt(S, pulse);
        RV::DrawRoundedRect({e - 3, y + 6, 5, H - 12}, Color(0.46f, 0.88f, 0.96f, 0.28f), 2.5f);
        RV::DrawRoundedRect({e + 2, y + 6, 13, H - 12}, Color(0.9f, 0.74f, 0.48f, 0.22f), 4);
    } else {
        float c = S.x + 0.48f * ws;
        RV::DrawRoundedRect(S, Color(0.05f, 0.12f, 0.26f, 0.92f), 18);
        RV::DrawRoundedRect({c - 7, S.y + 10, 14, S.height - 20}, Color(0.18f, 0.62f, 0.96f, 0.42f), 7);
        RV::DrawMapGlow({c, S.center().y}, 0.95f * ws, Color(0.28f, 0.78f, 1, 0.18f + 0.05f * pulse));
        // Four bars, spaced by thirds so that the first and last sit at the ends: their centres
        // run from 52 below the strip's top to 28 above its bottom.
        for (int i = 0; i < 4; ++i)
            RV::DrawRoundedRect({c - 14, S.y + 52 + (S.height - 80) * i / 3.0f - 3, 28, 6},
                                Color(1, 0.78f, 0.4f, 0.65f + 0.15f * pulse), 3);
        RV::DrawRoundedRect({e, y + 6, 6, H - 12}, Color(1, 0.46f, 0.66f, 0.24f), 3);
    }

    const Rect& D = l.district;
    DrawDistrictStreetGrid(D, jongno);
    if (jongno) {
        Vector2 at(D.center().x, y + 22);
        RV::DrawMapGlow(at, 24 + 3 * pulse, Color(1, 0.45f, 0.35f, 0.3f));
        RV::DrawIcon({at.x - 13, at.y - 13, 26, 26}, HudIcon::Hanok, RV::XpGold);
    }
    // Must precede everything below that reads projectedNodePos. The shown rectangle is stored
    // here too because the nodes use it to work out which part of the map the globe inset covers.
    EnsureProjectedNodes(D);
    state.mapShownRect = mapRect;

    if (ctx.overlays.spotPickerOpen) {
        Rect tabs(x + 10, y + 8, 114, 30);
        // The layer is given the tab rectangle and is drawn first, so the chapter tabs painted
        // next lie over it.
        spotPicker.DrawHomeSpotLayer(tabs, mapRect, D, pulse);
        RV::DrawRoundedRect(tabs, Color(0.03f, 0.05f, 0.11f, 0.82f), 11);
        RV::DrawRoundedRim(tabs, Color(0.5f, 0.78f, 1, 0.36f), 1.1f, 11);
        static const MapTexts busan{"부산", "Busan", "釜山", "釜山"}, seoul{"서울", "Seoul", "ソウル", "首尔"};
        if (ctx.kit.DrawHomeButton({x + 13, y + 11, 52, 24}, MapText(busan), state.mapChapter == 1, false)) SwitchSpotChapter(1);
        if (ctx.kit.DrawHomeButton({x + 69, y + 11, 52, 24}, MapText(seoul), state.mapChapter == 2, false)) SwitchSpotChapter(2);
    } else {
        // Held for the whole pass: if a node press changes the selection, the remaining nodes are
        // still drawn for the old one until the next pass. A negative index means no selection,
        // and then no route, node or token is drawn.
        int selected = MapSelectedIndex();
        if (selected >= 0) {
            Vector2 selectedNode = state.projectedNodePos[selected];
            if (!state.mapAvatarInitialized) {
                // Start, target and current position all coincide and travel is set to finished,
                // so the token appears in place without hopping.
                state.mapAvatarPos = state.mapFromPos = state.mapToPos = selectedNode;
                state.mapTravelT = 1;
                state.mapAvatarInitialized = true;
            }
            if (IsRepaint()) {
                float previous = state.mapLastRepaintTime;
                state.mapLastRepaintTime = now;
                if (state.mapTravelT < 1) {
                    // Time since this map last repainted, capped at 0.05 s. After the map has been
                    // hidden for ten seconds, a hop therefore resumes with a small step instead of
                    // jumping to its end. A previous time of 0 means no repaint yet and adds
                    // nothing.
                    float dt = previous > 0 ? std::clamp(now - previous, 0.0f, 0.05f) : 0.0f;
                    state.mapTravelT = std::min(1.0f, state.mapTravelT + dt / MapAvatarTravelSeconds);
                    // Travel runs linearly and only the position is eased; the token's lean uses
                    // the same easing, so both arrive together.
                    state.mapAvatarPos = state.mapFromPos + (state.mapToPos - state.mapFromPos) * MapSmooth(state.mapTravelT);
                } else {
                    state.mapAvatarPos = selectedNode;
                }
            }
            int teamLv = ctx.squad.Count() > 0 ? ctx.actions->TeamLevel(ctx.squad) : 1;
            int count = static_cast<int>(ctx.courses.size());
            // The other routes go first so that the selected one, drawn after the loop, lies on
            // top of them.
            for (int i = 0; i < count; ++i) {
                if (i == selected || ctx.courses[i].Chapter() != state.mapChapter) continue;
                FillProjectedRoute(i, D);
                const CoastRunRecord* record = RecordOf(ctx.records, ctx.courses[i]);
                Color route = record && record->Clears() > 0 ? Color(0.95f, 0.82f, 0.48f, 0.28f)
                              : jongno                       ? Color(0.86f, 0.5f, 0.88f, 0.24f)
                                                             : Color(0.56f, 0.74f, 0.94f, 0.2f);
                RV::DrawMapDottedPolyline(state.projectedPathScratch.data(), MapPathSamples, 2, 9.5f, route, -1);
            }
            const GwangalliCourse& course = ctx.courses[selected];
            Color c = RV::DifficultyColor(course.IsScenic(), teamLv, course.RecommendedLevel());
            // Refilled because the loop above left another course's route in the scratch buffer.
            // The start marker below reads its first point from this fill.
            FillProjectedRoute(selected, D);
            RV::DrawMapDottedPolyline(state.projectedPathScratch.data(), MapPathSamples, 3.2f, 10.5f, c, 38 * now,
                                      Color::white, true);
            Vector2 start = state.projectedPathScratch[0];
            RV::DrawMapGlow(start, 12 + 3 * pulse, WithAlpha(c, 0.42f));
            RV::DrawMapDot(start, 5.2f, Color::white);
            RV::DrawMapRing(start, 8.2f + 1.5f * pulse, 1.4f, c);
            // The selected node's wide glow goes under every node: drawn with
            // its node, it would lie over a close neighbour (1-1 beside 1-2 on
            // a landscape map) and hide it.
            if (course.Chapter() == state.mapChapter)
                RV::DrawMapGlow(state.projectedNodePos[selected], 18 * (2.25f + 0.35f * pulse),
                                WithAlpha(Color::Lerp(RV::XpGold, c, 0.3f), 0.5f));
            // The selected node is left for last so that its larger disc and ring are painted over
            // its neighbours.
            for (int i = 0; i < count; ++i)
                if (i != selected && ctx.courses[i].Chapter() == state.mapChapter)
                    DrawMapCourseNode(i, state.projectedNodePos[i], false, teamLv, now, pulse);
            if (course.Chapter() == state.mapChapter) DrawMapCourseNode(selected, state.projectedNodePos[selected], true, teamLv, now, pulse);
            // A node press may have started a run; the token and inset then have nothing to show.
            if (ctx.IsHome && ctx.overlays.coursePickerOpen) DrawMapSquadAvatar(now, wide);
        }
        // Tested again outside the selection block: the inset is also drawn with no course
        // selected, and a node press may have closed the picker since.
        if (ctx.IsHome && ctx.overlays.coursePickerOpen) DrawWorldGlobeScaleInset(mapRect, pulse);
    }

    GUI::color = savedColor;
    RV::DrawRoundedRim(mapRect, jongno ? Color(0.92f, 0.56f, 0.86f, 0.3f) : Color(0.62f, 0.8f, 0.98f, 0.24f), 1.3f, 20);
}

// Draws the bridge upright along the strip, from 8 to 92 percent of its height, with towers at 27
// and 73 percent of that span. For a strip 100 wide, the deck is at x 48, the tower feet at 44 and
// the tower heads at 18.
void MapHub::DrawGwanganBridgeArt(const Rect& S, float pulse) {
    const float sx = S.x, sy = S.y, sw = S.width, sh = S.height;
    float xd = sx + 0.48f * sw, yt = sy + 0.08f * sh, yb = sy + 0.92f * sh;
    RV::DrawMapSegment({xd, yt}, {xd, yb}, 2, Color(1, 0.78f, 0.44f, 0.36f));
    float xf = sx + 0.44f * sw, xt = xf - 0.26f * sw;
    float y1 = yt + 0.27f * (yb - yt), y2 = yt + 0.73f * (yb - yt);
    int n = static_cast<int>(state.bridgeArcScratch.size());
    for (int k = 0; k < n; ++k) {
        float s = static_cast<float>(k) / (n - 1);
        // The cable leaves one tower head, swings in toward the deck and returns to the other
        // head. For a strip 100 wide, x is 18 at both ends and 44 - 26 * 0.18, about 39.3, in the
        // middle. Dividing by n - 1 needs at least two points in the scratch array.
        state.bridgeArcScratch[k] = {xf - 0.26f * sw * (1 - 0.82f * std::sin(Mathf::PI * s)), y1 + (y2 - y1) * s};
    }
    for (int k = 0; k + 1 < n; ++k)
        RV::DrawMapSegment(state.bridgeArcScratch[k], state.bridgeArcScratch[k + 1], 1.6f, Color(1, 0.86f, 0.52f, 0.58f));
    Color stay(1, 0.86f, 0.52f, 0.42f);
    RV::DrawMapSegment({xd, yt}, {xt, y1}, 1.3f, stay);
    RV::DrawMapSegment({xt, y2}, {xd, yb}, 1.3f, stay);
    Color g = Color::Lerp(RV::XpGold, Color::white, Mathf::Clamp01(0.22f * pulse));
    RV::DrawMapSegment({xf, y1}, {xt, y1}, 2.2f, g);
    RV::DrawMapSegment({xf, y2}, {xt, y2}, 2.2f, g);
    for (float ty : {y1, y2}) {
        RV::DrawMapGlow({xt, ty}, 13 + 3 * pulse, Color(1, 0.78f, 0.38f, 0.42f));
        RV::DrawMapDot({xt, ty}, 3.8f, g);
        RV::DrawMapDot({xf, ty}, 2.8f, g);
    }
}

// Paints the streets beneath the routes and nodes, using the same projection as the courses so
// that they line up. The two chapters differ: one bends its streets through JongnoAlignment, the
// other draws straight lines and filled blocks.
void MapHub::DrawDistrictStreetGrid(const Rect& D, bool isJongno) {
    if (isJongno) {
        Color street(0.69f, 0.52f, 0.75f, 0.22f);
        auto surveyStreet = [&](Vector3 start, Vector3 end) {
            // The alignment can bend a straight survey line, so it is mapped point by point and
            // joined with short segments; mapping just the two ends would draw a chord. With n at
            // 0 the loop runs once, the division is skipped and nothing is drawn.
            int n = SurveyStreetSteps(start, end);
            Vector2 previous;
            for (int k = 0; k <= n; ++k) {
                float t = n > 0 ? Mathf::Clamp01(static_cast<float>(k) / n) : 0.0f;
                Vector3 p = JongnoAlignment::Map(start + (end - start) * t);
                Vector2 at = ProjectWorldToMap(D, 2, p.x, p.z);
                if (k > 0) RV::DrawMapSegment(previous, at, 1.2f, street);
                previous = at;
            }
        };
        for (float ax : DistrictAvenues) surveyStreet({ax, 0, -4}, {ax, 0, 255});
        for (float z : DistrictCrossStreets)
            if (z <= 226) surveyStreet({0, 0, z}, {140, 0, z});
        return;
    }
    auto at = [&](float wx, float wz) { return ProjectWorldToMap(D, 1, wx, wz); };
    for (std::size_t i = 0; i + 1 < DistrictAvenues.size(); ++i)
        for (std::size_t j = 0; j + 1 < DistrictCrossStreets.size(); ++j) {
            Vector2 p = at(DistrictAvenues[i], DistrictCrossStreets[j]);
            Vector2 q = at(DistrictAvenues[i + 1], DistrictCrossStreets[j + 1]);
            // A larger z lies higher on the screen, so q.y is the top edge and p.y the bottom. The
            // 4-pixel inset on each side leaves room for the streets: corners at x 100 and 130
            // give a block from 104, 22 wide. The floor of 2 keeps tiny maps from producing
            // negative sizes.
            RV::DrawRoundedRect({p.x + 4, q.y + 4, std::max(2.0f, q.x - p.x - 8), std::max(2.0f, p.y - q.y - 8)},
                                Color(0.105f, 0.155f, 0.245f, 0.56f), 5);
        }
    for (std::size_t i = 0; i < DistrictAvenues.size(); ++i) {
        float ax = DistrictAvenues[i];
        bool promenade = i == 0;
        RV::DrawMapSegment(at(ax, -4), at(ax, 282), promenade ? 2.2f : 1.2f,
                           promenade ? Color(0.46f, 0.84f, 0.92f, 0.3f) : Color(0.48f, 0.68f, 0.9f, 0.16f));
    }
    for (float z : DistrictCrossStreets) RV::DrawMapSegment(at(0, z), at(130, z), 1.1f, Color(0.48f, 0.68f, 0.9f, 0.14f));
}

// Draws one node and handles its press. The first press selects the course; a press on the node
// already selected starts the run. Callers must therefore expect the selection, the picker and the
// home state to differ when it returns.
void MapHub::DrawMapCourseNode(int index, Vector2 pos, bool selected, int teamLv, float now, float pulse) {
    if (index < 0 || index >= static_cast<int>(ctx.courses.size())) return;
    EnsureMapLabelStyles();
    const GwangalliCourse& course = ctx.courses[index];
    const CoastRunRecord* record = RecordOf(ctx.records, course);
    bool scenic = course.IsScenic();
    Color c = RV::DifficultyColor(scenic, teamLv, course.RecommendedLevel());
    int clears = record ? record->Clears() : 0;
    int best = record ? record->BestSurvivors() : 0;
    // A clear with more than two survivors earns the star instead of the flag. The gift marks a
    // course not yet cleared, which scenic courses never show.
    bool cleared = clears > 0, perfect = cleared && best > 2, gift = !cleared && !scenic;

    Rect hit(pos.x - 24, pos.y - 24, 48, 48);
    // What lies over the map (the globe inset, the course card) answers
    // presses inside itself, even though it is drawn after the nodes.
    bool covered = PointerIn(GlobeInsetRect(state.mapShownRect)) || PointerIn(state.mapCardCover);
    bool hot = !covered && PointerIn(hit);
    float r = selected ? 18 : 14.5f;
    if (!selected) RV::DrawMapGlow(pos, hot ? 28.275f : 23.925f, WithAlpha(c, hot ? 0.34f : 0.24f));
    if (selected) RV::DrawMapRing(pos, 22.5f + 3 * pulse, 2, WithAlpha(RV::XpGold, 0.85f - 0.3f * pulse));
    RV::DrawMapDot(pos, r, hot ? Color(0.12f, 0.18f, 0.28f, 0.98f) : Color(0.07f, 0.11f, 0.19f, 0.96f));
    RV::DrawMapRing(pos, r, selected ? 2.6f : 2.1f, selected ? RV::XpGold : c);

    if (scenic) {
        float side = 1.02f * r;
        RV::DrawIcon({pos.x - side / 2, pos.y - side / 2, side, side}, HudIcon::Tour, RV::ScenicTeal);
    } else {
        mapNodeLabelStyle.fontSize = selected ? 11 : 10;
        mapNodeLabelStyle.normal.textColor = selected  ? Color::white
                                             : cleared ? RV::XpGold
                                                       : Color(0.92f, 0.96f, 1, 0.95f);
        GUI::Label({pos.x - r, pos.y - 0.72f * r, 2 * r, 1.44f * r}, GUIContent(course.Round()), mapNodeLabelStyle);
        if (cleared) {
            RV::DrawIcon({pos.x - 0.78f * r - 6, pos.y - 0.78f * r - 6, 12, 12}, perfect ? HudIcon::Star : HudIcon::Flag,
                         RV::XpGold);
        } else if (gift) {
            // The course index shifts the phase, so neighbouring gifts bob out of step, each by
            // 2.2 pixels either way.
            Vector2 badge(pos.x + 0.82f * r, pos.y - 0.82f * r + 2.2f * std::sin(1.1f * index + 3.8f * now));
            RV::DrawMapGlow(badge, 10, WithAlpha(RV::XpGold, 0.4f));
            RV::DrawIcon({badge.x - 7.5f, badge.y - 7.5f, 15, 15}, HudIcon::Gift, RV::XpGold);
        }
    }
    if (cleared) {
        RV::DrawCrownRow({pos.x - 17, pos.y + r + 2.5f, 34, 10}, best, 3, RV::XpGold, Color(1, 1, 1, 0.2f));
    } else if (!scenic) {
        // The row has room for five dots and shows at least one: a recommended level of 8 gives
        // five, a level of 0 gives one.
        int dots = std::clamp(course.RecommendedLevel(), 1, 5);
        RV::DrawSegmentedDots({pos.x - 18, pos.y + r + 4.5f, 36, 5}, dots, dots, c);
    }

    // When the node is covered the button is not even called, so the press stays available to
    // whatever is drawn over it.
    if (covered || !GUI::Button(hit, GUIContent::none, GUIStyle::none())) return;
    if (!selected) {
        SelectMapNode(&course, pos);
    } else if (state.mapTravelT >= 0.92f && ctx.squad.Count() > 0) {
        if (ctx.streetAudio) ctx.streetAudio->PlayUiTap();
        // Cleared before the run begins; the map pass that called this reads the flag afterwards
        // and skips the token and inset.
        ctx.overlays.coursePickerOpen = false;
        ctx.actions->BeginRun();
    }
}

// Draws the squad's token at its travelling position, with a dot for each member. An empty squad
// still gets a token, with performer 0's portrait and a dim ring.
void MapHub::DrawMapSquadAvatar(float now, bool wide) {
    int members = ctx.squad.Count();
    int focus = members > 0 ? ctx.squad.PerformerAt(ctx.squad.FocusIndex()) : 0;
    Color ring = members > 0 ? RV::XpGold : RV::DimIcon;
    // Three bounces of up to 12 pixels per journey, touching down at travel 0, 1/3, 2/3 and 1. At
    // rest it floats gently between 0.2 and 3.8.
    float hop = state.mapTravelT < 1 ? std::abs(std::sin(3 * Mathf::PI * state.mapTravelT)) * 12 : 2 + 1.8f * std::sin(3.4f * now);
    // The token stands on the node's top edge, not its middle, so the
    // course's round label under it stays readable and its node pressable;
    // it leans away from a close neighbour's label (1-1 above the scenic node
    // on a landscape map), blending between the two nodes of a hop.
    float size = wide ? 30.0f : 34.0f, lift = wide ? 16.0f : 18.0f;
    // Gives the offset from a node to its standing point, not the point itself, so it can be
    // blended separately and added to the moving position. It relies on the node list left by
    // EnsureProjectedNodes.
    auto standOn = [&](Vector2 node) { return SquadTokenGround(node, state.mapNodeScratch, size, lift) - node; };
    Vector2 lean = state.mapTravelT < 1 ? Vector2::Lerp(standOn(state.mapFromPos), standOn(state.mapToPos), MapSmooth(state.mapTravelT))
                                  : standOn(state.mapAvatarPos);
    Vector2 ground = state.mapAvatarPos + lean;
    RV::DrawMapAvatarToken(ground, size, ctx.RunnerPortrait(focus), ring, hop);
    if (members < 2) return;
    for (int k = 0; k < members; ++k) {
        // Centres the row under the token at 9 pixels a dot: three members sit at -9, 0 and +9. A
        // lone member gets no dot, as the function has returned by then.
        Vector2 at(ground.x - 4.5f * (members - 1) + 9 * k, ground.y + 4.5f);
        RV::DrawMapDot(at, 3.8f, Color(0.04f, 0.07f, 0.12f, 0.9f));
        RV::DrawMapDot(at, 3, RV::RunnerAccent(ctx.squad.PerformerAt(k)));
    }
}

}  // namespace vestrel
