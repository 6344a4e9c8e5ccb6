/*
 * Offers two ways to change the chapter map's city: a tab with a labelled dot for each of two
 * cities on a disc, and a small inset over the chapter map with a pill for each. Both compare with
 * mapChapter to mark the city in view and hand a press to SwitchMapChapter in the same pass that
 * draws it. worldGlobeOpen is set on entering the tab and cleared when a city is chosen, while the
 * inset's round button goes through OpenWorldTourHub.
 */
#include <algorithm>
#include <cmath>

#include "audio_fx/StreetAudio.h"
#include "director/FixedCourseDemo.h"
#include "director/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/gui/GUI.h"
#include "screens/WorldMap.h"
#include "screens/WorldMapDrawing.h"

// The globe tab and the chapter map's globe inset, drawn as the flat fills
// the globe falls back to without its shader: enough to choose a city and to
// get back to the globe tab, and to claim their rectangles over the map.

namespace vestrel {
namespace {
using RV = RewardVisuals;
using namespace worldmap;

constexpr Color BusanGlow{0.3f, 0.92f, 0.98f, 1};
constexpr Color SeoulGlow{1, 0.44f, 0.8f, 1};
const MapTexts BusanName{"부산", "Busan", "釜山", "釜山"};
const MapTexts SeoulName{"서울", "Seoul", "ソウル", "首尔"};
}  // namespace

void FixedCourseDemo::OpenWorldGlobeView() {
    worldGlobeOpen = true;
    if (streetAudio) streetAudio->PlayUiSwitch();
}

void FixedCourseDemo::DrawWorldTourGlobeView(const Rect& mapRect, bool wide, float now, float pulse) {
    (void)wide;
    (void)now;
    Rect G(mapRect.x + 2, mapRect.y + 2, mapRect.width - 4, mapRect.height - 4);
    RV::DrawRoundedRect(G, Color(0.04f, 0.08f, 0.16f, 1), 18);
    Vector2 centre = G.center();
    // The shorter side sets the radius: a map of 404 by 304 gives G 400 by 300 and a radius of
    // 102. The cities are placed at fractions of that radius, so they keep their place on the disc
    // at any size.
    float radius = 0.34f * std::min(G.width, G.height);
    RV::DrawMapGlow(centre, 1.25f * radius, Color(0.28f, 0.58f, 1, 0.18f + 0.04f * pulse));
    RV::DrawMapDot(centre, radius, Color(0.07f, 0.16f, 0.3f, 1));
    RV::DrawMapRing(centre, radius, 1.4f, Color(0.5f, 0.78f, 1, 0.42f));

    // Each city is a dive: straight to its chapter map, faded in.
    struct City {
        int chapter;
        const MapTexts* name;
        Color glow;
        Vector2 at;
    } cities[] = {{1, &BusanName, BusanGlow, centre + Vector2(0.22f * radius, 0.3f * radius)},
                  {2, &SeoulName, SeoulGlow, centre + Vector2(-0.18f * radius, -0.22f * radius)}};
    for (const City& city : cities) {
        bool current = city.chapter == mapChapter;
        RV::DrawMapGlow(city.at, 14 + 3 * pulse, WithAlpha(city.glow, 0.45f));
        RV::DrawMapDot(city.at, current ? 5.0f : 4.0f, current ? Color::white : city.glow);
        // Seoul's label to the west of its dot, Busan's to the east, so neither covers the other.
        float left = city.chapter == 2 ? city.at.x - 12 - 72 : city.at.x + 12;
        Rect pill(left, city.at.y - 15, 72, 30);
        // With the pointer over the course card the pill is still drawn, but its result is
        // dropped, so a press there is left to the card.
        if (PointerIn(mapCardCover)) {
            kit.DrawHomeButton(pill, MapText(*city.name), current, true);
            continue;
        }
        if (!kit.DrawHomeButton(pill, MapText(*city.name), current, false)) continue;
        // The reveal goes to 0 after the switch, so the fade starts from nothing whatever the
        // switch left in it. Returning at once keeps the remaining city from being handled against
        // the new chapter.
        worldGlobeOpen = false;
        SwitchMapChapter(city.chapter);
        mapDiveReveal = 0;
        return;
    }
}

void FixedCourseDemo::DrawWorldGlobeScaleInset(const Rect& mapRect, float pulse) {
    (void)pulse;
    EnsureMapLabelStyles();
    // The button, tag and pills are offset from the map's corner, not from the panel, so moving
    // GlobeInsetRect means moving these offsets as well.
    float x = mapRect.x, y = mapRect.y;
    Rect panel = GlobeInsetRect(mapRect);
    bool hovered = PointerIn(panel);
    RV::DrawRoundedRect(panel, Color(0.03f, 0.05f, 0.11f, hovered ? 0.9f : 0.8f), 14);
    RV::DrawRoundedRim(panel, Color(0.5f, 0.78f, 1, hovered ? 0.68f : 0.42f), 1.1f, 14);
    Rect M(x + 14, y + 12, 44, 44);
    RV::DrawRoundedRect(M, Color(0.04f, 0.08f, 0.16f, 1), M.width / 2);
    Rect tag(x + 15, y + 43, 42, 13);
    RV::DrawRoundedRect(tag, Color(0.03f, 0.06f, 0.14f, 0.82f), 6);
    static const MapTexts globe{"지구본", "GLOBE", "地球儀", "地球"};
    // The city pills below draw with this same style and set only its colour, so the size chosen
    // here is theirs too.
    globeInsetTagStyle.fontSize = 8;
    globeInsetTagStyle.normal.textColor = Color(0.75f, 0.93f, 1, 0.96f);
    GUI::Label(tag, GUIContent(MapText(globe)), globeInsetTagStyle);
    if (GUI::Button(M, GUIContent::none, GUIStyle::none())) {
        OpenWorldTourHub(MapHubTab::Globe);
        return;
    }
    DrawInsetCityPill({x + 63, y + 13, 56, 19}, 1, MapText(BusanName), BusanGlow);
    DrawInsetCityPill({x + 63, y + 36, 56, 19}, 2, MapText(SeoulName), SeoulGlow);
}

void FixedCourseDemo::DrawInsetCityPill(const Rect& r, int chapter, const std::string& label, Color accent) {
    bool current = chapter == mapChapter;
    bool unclaimed = HasUnclaimedFirstClearInChapter(chapter);
    RV::DrawRoundedRect(r, current ? WithAlpha(accent, 0.28f) : Color(1, 1, 1, 0.06f), 7);
    if (current) RV::DrawRoundedRim(r, WithAlpha(accent, 0.85f), 1, 7);
    RV::DrawRoundedRect({r.x + 6, r.center().y - 2.5f, 5, 5}, current ? Color::white : accent, 2.5f);
    globeInsetTagStyle.normal.textColor = current ? Color::white : Color(0.8f, 0.86f, 0.94f, 0.78f);
    GUI::Label({r.x + 12, r.y, r.width - 14, r.height}, GUIContent(label), globeInsetTagStyle);
    // The small corner dot marks a first clear still to be claimed in the other chapter; the
    // chapter in view shows none.
    if (!current && unclaimed) RV::DrawRoundedRect({r.x + r.width - 6, r.y + 2, 4, 4}, accent, 2);
    if (GUI::Button(r, GUIContent::none, GUIStyle::none())) SwitchMapChapter(chapter);
}

}  // namespace vestrel
