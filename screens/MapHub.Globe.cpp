/*
 * Runs an interactive globe with city pins, plus a small fixed globe over the chapter map.
 * OpenWorldGlobeView sets the starting view; from then on DrawWorldTourGlobeView steps the camera
 * once per frame, draws the globe, and offers input first to the buttons, then to the pins, and
 * last to HandleWorldGlobePointer. Gestures and buttons either change the shared camera in
 * state.worldGlobeCam or start a dive, during which state.worldGlobeZoomAnim is above zero. When a
 * camera step reports the end of a dive, the globe closes and the map switches chapter.
 * UpdateWorldGlobePinch reads raw touches outside the GUI events, and its flags hold back mouse
 * handling.
 */
#include "screens/MapHub.h"

#include <algorithm>
#include <cmath>

#include "audio_fx/StreetAudio.h"
#include "screens/DirectorActions.h"
#include "screens/DirectorContext.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/GuiDraw.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "screens/WorldGlobe.h"
#include "screens/WorldMap.h"
#include "screens/WorldMapDrawing.h"

// The globe tab and the chapter map's globe inset. The Earth is drawn into
// the globe rectangle; pins, buttons and gestures are placed with the same
// projection, so a pin sits on its city whatever the view.

namespace vestrel {
namespace {
using RV = RewardVisuals;
using namespace worldmap;

// The order is fixed by the users: the preset buttons cast the index to globe::Preset, and the
// inset takes entry 3 for chapter 1 and entry 2 for chapter 2.
const MapTexts PresetNames[4] = {{"지구", "Earth", "地球", "地球"},
                                 {"한국", "Korea", "韓国", "韩国"},
                                 {"서울", "Seoul", "ソウル", "首尔"},
                                 {"부산", "Busan", "釜山", "釜山"}};
const MapTexts DistrictHint{"핀치줌 / 더블탭 → 코스 진입", "Pinch / Double-tap → Courses",
                            "ピンチ・ダブルタップ → コース", "缩放/双击 → 进入路线"};
const MapTexts WorldHint{"더블탭 · 핀치줌 → 코스 바로가기", "Double-tap / Pinch → Dive In",
                         "ダブルタップ・ピンチ → コースへ", "双击/缩放 → 直达路线"};
const MapTexts ComingSoon{"확장 예정 구역", "COMING SOON", "近日開放予定", "即将开放"};
const MapTexts InsetTag{"지구본", "GLOBE", "地球儀", "地球"};

float Smooth01(float x) { return MapSmooth(x); }

// The sphere's outline on screen: the limb seen from the camera distance,
// scaled like the projection, as a radius in GUI units.
float LimbRadius(const Rect& G, float zoom) {
    // A unit sphere seen from distance d has its outline at tangent 1 / sqrt(d * d - 1), so d must
    // stay above 1. The zoom floor of 0.85 is the one DrawGpuGlobeRect applies: a zoom of 0.5 is
    // drawn as 0.85 in both.
    float d = globe::CamDistance;
    return 0.5f * G.height * (1 / std::sqrt(d * d - 1)) * std::max(zoom, 0.85f) / 0.345f;
}

// Painted last to first, so the first pin lies on top; input events run
// first to last, so the pin on top is the one a press reaches.
int PinOrder(int j, int n) { return IsRepaint() ? n - 1 - j : j; }

// A false result means the pin has no place in this view, so callers skip it and read p only on
// true.
bool ProjectPin(const globe::WorldPin& pin, const globe::Camera& cam, const Rect& G, Vector2& p) {
    return globe::ProjectLatLonToGlobe(pin.Lat, pin.Lon, cam.lon, cam.lat, cam.zoom, G, p);
}

// Fallback for when there is no globe material. It shows no geography, so the view's longitude and
// latitude have nothing to act on; pins are still projected and drawn over it.
void DrawFlatGlobe(const Rect& rect, float lon, float lat, float zoom, float alpha, bool isInset) {
    (void)lon;
    (void)lat;
    // A corner radius of half the width turns the square inset into a disc: 44 units wide gives a
    // radius of 22.
    RV::DrawRoundedRect(rect, Color(0.04f, 0.08f, 0.16f, alpha), isInset ? rect.width / 2 : 18);
    if (isInset) return;
    float r = LimbRadius(rect, zoom);
    // Far out the ocean disc shows the globe's edge; close in it fills the view.
    if (r < 2 * std::max(rect.width, rect.height))
        RV::DrawMapDot(rect.center(), r, Color(0.07f, 0.18f, 0.34f, alpha));
}
}  // namespace

void MapHub::EnsureWorldGlobeAssets() {
    if (art.worldAssetsAttempted) return;
    // Set before loading, so a failed attempt is not repeated on each draw and its warning is
    // logged once.
    art.worldAssetsAttempted = true;
    // Raw values: the shader lights the maps itself and writes to the screen as the GUI does.
    auto load = [](const char* path) {
        std::shared_ptr<Texture2D> t = Texture2D::Load(path);
        if (t) t->sRGB = false;
        return t;
    };
    Shader* shader = Shader::Find("World/WorldGlobe");
    art.worldEarthDayTex = load("World/EarthDay");
    // The shader and the day map are required. Returning here leaves worldGlobeMat null, which is
    // what DrawGpuGlobeRect tests to choose the flat globe.
    if (!shader || !art.worldEarthDayTex) {
        Log::Warning("World globe: no globe shader or day map; the globe is drawn flat");
        return;
    }
    art.worldEarthNightTex = load("World/EarthNight");
    art.worldEarthSpecTex = load("World/EarthSpec");
    art.worldEarthCloudTex = load("World/EarthClouds");
    art.worldKoreaSatTex = load("World/KoreaSat");
    art.worldSeoulSatTex = load("World/SeoulSat");
    art.worldBusanSatTex = load("World/BusanSat");
    art.worldGlobeMat = std::make_shared<Material>(shader);
    art.worldGlobeMat->name = "WorldGlobe";
    // The table points at the members instead of copying them, so no texture gains an owner here.
    // The maps other than the day map are optional, and one that failed to load is not set on the
    // material.
    const std::pair<const char*, const std::shared_ptr<Texture2D>*> maps[] = {
        {"_MainTex", &art.worldEarthDayTex},   {"_NightTex", &art.worldEarthNightTex}, {"_SpecTex", &art.worldEarthSpecTex},
        {"_CloudTex", &art.worldEarthCloudTex}, {"_KoreaTex", &art.worldKoreaSatTex},  {"_SeoulTex", &art.worldSeoulSatTex},
        {"_BusanTex", &art.worldBusanSatTex}};
    for (const auto& [name, tex] : maps)
        if (*tex) art.worldGlobeMat->SetTexture(name, *tex);
}

// Draws one globe for the full view or the inset. Assets are loaded on whatever event comes first,
// but drawing happens on repaint alone. lon and lat are in degrees.
void MapHub::DrawGpuGlobeRect(const Rect& rect, float lon, float lat, float zoom, float alpha, bool isInset,
                                       float now) {
    EnsureWorldGlobeAssets();
    if (!IsRepaint()) return;
    if (!art.worldGlobeMat || !art.worldEarthDayTex) {
        DrawFlatGlobe(rect, lon, lat, zoom, alpha, isInset);
        return;
    }
    static const int viewParams = Shader::PropertyToID("_ViewParams");
    static const int timeParams = Shader::PropertyToID("_TimeParams");
    const float Rad = 3.14159265f / 180;
    PropertySheet& values = art.worldGlobeValues;  // kept: a frame of the map allocates nothing
    // Angles go to the shader in radians, and the floors keep a collapsed rectangle from dividing
    // by zero. The inset's view of 128.05, 36.3 at zoom 5.2 in a 44 by 44 rectangle becomes about
    // 2.235, 0.634, 5.2 and 1.
    values.SetVector(viewParams, {lon * Rad, lat * Rad, std::max(zoom, 0.85f),
                                  std::max(rect.width / std::max(rect.height, 1.0f), 0.25f)});
    // Only the fraction is passed on, so the value wraps about every 455 seconds and stays small
    // however long the game runs: at now = 1000 the phase is 2.2 and the shader gets 0.2.
    float phase = 0.0022f * now;
    values.SetVector(timeParams, {std::clamp(phase - std::floor(phase), 0.0f, 1.0f), 0.42f, alpha, isInset ? 1.0f : 0.0f});
    GuiDraw::MaterialQuad(rect, art.worldGlobeMat.get(), values, Rect(0, 0, 1, 1), Color::white);
}

// Builds the styles once. The drawing code sets size and colour on the shared city label style
// before each label, so new labels must do the same or they inherit the previous pin's look.
void MapHub::EnsureGlobeStyles() {
    if (globeStylesReady) return;
    globeStylesReady = true;
    globeCityLabelStyle = GuiKit::BoldLineLabel(TextAnchor::MiddleCenter, 10, TextClipping::Overflow);
    globeHintStyle = GuiKit::BoldLineLabel(TextAnchor::MiddleLeft, 10);
}

// Opens the globe and clears what an earlier visit may have left behind: a dive, a toast, a pinch
// distance and the last tap.
void MapHub::OpenWorldGlobeView() {
    state.worldGlobeZoomAnim = 0;
    state.worldGlobeOpen = true;
    globe::Camera& cam = state.worldGlobeCam;
    cam.zoomAnim = 0;
    cam.zoomChapter = 0;
    state.worldGlobeToast.clear();
    state.worldGlobeToastUntil = 0;
    state.worldGlobePinchDist = 0;
    // A time of -10 lies outside the double-tap windows even when the clock is near zero, so the
    // first press cannot count as a second tap.
    state.worldGlobeLastTapTime = -10;
    // The view eases in from a little farther out than the Korea view.
    cam.zoom = 0.78f * globe::KoreaZoom;
    cam.targetZoom = globe::KoreaZoom;
    // The selected course decides the centre, and the map's chapter is used only when nothing is
    // selected. Chapter 2 gets a centre a little further north and west. Current and target
    // position are set alike, so only the zoom moves at the start.
    int chapter = ctx.selectedCourse ? ctx.selectedCourse->Chapter() : state.mapChapter;
    cam.lon = cam.targetLon = chapter == 2 ? 127.65f : 128.15f;
    cam.lat = cam.targetLat = chapter == 2 ? 36.75f : 36.15f;
    if (ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
}

void MapHub::FlyGlobeTo(float lat, float lon, float zoom) { globe::FlyTo(state.worldGlobeCam, lat, lon, zoom); }

// Starts a dive. The dive's progress is held both in state and in the camera, so it is copied in
// before the globe call and back after it; without the copies the two would drift apart. If
// BeginDive refuses, the gesture state stays as it was and no sound plays.
void MapHub::BeginZoomIntoCity(int chapter, float lat, float lon) {
    state.worldGlobeCam.zoomAnim = state.worldGlobeZoomAnim;
    if (!globe::BeginDive(state.worldGlobeCam, chapter, lat, lon)) return;
    state.worldGlobeZoomAnim = state.worldGlobeCam.zoomAnim;
    // Dropping the drag and the pinch distance ends the gesture that led here, so it does not go
    // on steering the camera during the dive.
    state.worldGlobeDragging = false;
    state.worldGlobePinchDist = 0;
    if (ctx.streetAudio) ctx.streetAudio->PlayUiConfirm();
}

int MapHub::ResolveNearestPlayableChapter(bool preferSelectedCourse) const {
    // Chapter 0 is passed when no course is selected.
    return globe::NearestPlayableChapter(state.worldGlobeCam, preferSelectedCourse,
                                         ctx.selectedCourse ? ctx.selectedCourse->Chapter() : 0);
}

// The wheel, the plus button and the pinch ask for the selected course only while the view is
// still wider than DistrictZoom; closer in, what the camera looks at should decide. A double tap
// asks for it at any zoom.
void MapHub::DiveIntoNearestChapter(bool preferSelectedCourse) {
    int chapter = ResolveNearestPlayableChapter(preferSelectedCourse);
    float lat, lon;
    globe::GetChapterLandmark(chapter, lat, lon);
    BeginZoomIntoCity(chapter, lat, lon);
}

// Advances the camera by the time since the last step and returns true when a dive has just ended.
// By then the globe is closed and the chapter switched, so the caller must stop drawing it.
bool MapHub::StepWorldGlobeCamera(float now) {
    // The first step has no earlier time to subtract, so it uses the frame's own delta.
    float dt = state.worldGlobeLastTime > 0 ? now - state.worldGlobeLastTime : Time::unscaledDeltaTime();
    state.worldGlobeLastTime = now;
    state.worldGlobeCam.zoomAnim = state.worldGlobeZoomAnim;
    bool ended = globe::Step(state.worldGlobeCam, dt, state.worldGlobeDragging, state.worldGlobePinchActive);
    state.worldGlobeZoomAnim = state.worldGlobeCam.zoomAnim;
    if (!ended) return false;
    state.worldGlobeOpen = false;
    state.mapDiveReveal = 0;
    // The chapter is read before zoomChapter is cleared. Without a dive chapter the map's own is
    // used, and SwitchMapChapter then returns at once.
    int chapter = state.worldGlobeCam.zoomChapter > 0 ? state.worldGlobeCam.zoomChapter : state.mapChapter;
    state.worldGlobeCam.zoomChapter = 0;
    SwitchMapChapter(chapter);
    return true;
}

// True while a pinch is active, during the frame in which one ended, and while more than one
// finger is down. The middle case matters because the last finger's release could otherwise pass
// for a tap on the globe or a pin.
bool MapHub::WorldGlobeMultiTouch() const {
    return state.worldGlobePinchActive || state.worldGlobeSuppressMouseFrame == Time::frameCount() || Input::touchCount() > 1;
}

// Tracks a two-finger pinch from one call to the next. worldGlobePinchActive outlives the pair
// itself: it stays set until all fingers are up or the globe stops taking input.
void MapHub::UpdateWorldGlobePinch(bool splashShown) {
    std::int64_t frame = Time::frameCount();
    bool blocked = ctx.overlays.CoversGlobe() || splashShown;
    if (!ctx.IsHome || !ctx.overlays.coursePickerOpen || !state.worldGlobeOpen || state.worldGlobeZoomAnim > 0 || blocked) {
        // Losing the globe in the middle of a pinch ends the pinch here and marks the frame, so
        // mouse events of the same frame are still ignored.
        if (state.worldGlobePinchActive) {
            state.worldGlobePinchActive = false;
            state.worldGlobePinchDist = 0;
            state.worldGlobeSuppressMouseFrame = frame;
        }
        return;
    }
    int count = Input::touchCount();
    // Going from two fingers to one clears only the distance; the pinch stays active so the
    // remaining finger does not start a drag. At zero fingers the pinch ends and the frame is
    // marked. Three or more fingers also block dragging, but change no zoom.
    if (count != 2) {
        state.worldGlobePinchDist = 0;
        if (count > 2) {
            state.worldGlobeDragging = false;
            state.worldGlobePinchActive = true;
        } else if (count == 0 && state.worldGlobePinchActive) {
            state.worldGlobePinchActive = false;
            state.worldGlobeSuppressMouseFrame = frame;
        }
        return;
    }
    Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
    auto over = [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; };
    // A lifting finger gives no usable sample. Clearing the distance makes the next full pair
    // start from a fresh baseline.
    if (over(a) || over(b)) {
        state.worldGlobePinchDist = 0;
        return;
    }
    float d = (a.position - b.position).magnitude();
    Vector2 m = (a.position + b.position) * 0.5f;
    // The two touches may be reported in either order, so both pairings count as the same fingers.
    bool sameFingers = (a.fingerId == state.worldGlobePinchFingerA && b.fingerId == state.worldGlobePinchFingerB) ||
                       (a.fingerId == state.worldGlobePinchFingerB && b.fingerId == state.worldGlobePinchFingerA);
    // A new pair only stores its baseline; otherwise a changed finger would make the zoom jump.
    // Distances of 8 or less are skipped because ratios between such small values are erratic.
    // Fingers first seen 100 apart change nothing, and if they are 130 apart at the next call, the
    // sample compares 100 with 130.
    if (state.worldGlobePinchActive && sameFingers && d > 8 && state.worldGlobePinchDist > 8 && a.phase != TouchPhase::Began &&
        b.phase != TouchPhase::Began) {
        // Taken before the sample is applied, so the chapter choice rests on the view the player
        // had, not on the one this sample produces.
        float zoomBefore = state.worldGlobeCam.zoom;
        // Touch positions run bottom up, GUI ones top down: the minus sign of
        // the pinch's latitude pan matches the drag's plus.
        if (globe::ApplyPinchSample(state.worldGlobeCam, state.worldGlobePinchDist, d, state.worldGlobePinchMid, m,
                                    GuiKit::NativeUiScale())) {
            DiveIntoNearestChapter(zoomBefore < globe::DistrictZoom);
            return;
        }
    }
    // This pair becomes the baseline for the next call, and a drag begun by the first finger is
    // dropped.
    state.worldGlobePinchActive = true;
    state.worldGlobePinchFingerA = a.fingerId;
    state.worldGlobePinchFingerB = b.fingerId;
    state.worldGlobePinchDist = d;
    state.worldGlobePinchMid = m;
    state.worldGlobeDragging = false;
}

// Handles wheel, double tap and drag for whatever the buttons and pins left over. The caller skips
// it during a dive and with several fingers down.
void MapHub::HandleWorldGlobePointer(const Rect& mapRect, const Rect& G, float now) {
    Event* e = Event::current;
    if (!e) return;
    globe::Camera& cam = state.worldGlobeCam;
    float x = mapRect.x, y = mapRect.y, W = mapRect.width, H = mapRect.height;
    if (e->type == EventType::ScrollWheel && mapRect.Contains(e->mousePosition)) {
        // The factor is applied to the target zoom, not the current one, so quick notches add up
        // while the view is still easing. A target of 10 becomes 13.2 or 7.6, and one notch each
        // way nearly cancels out (1.32 * 0.76 is about 1.003). Zooming in as far as DiveThreshold
        // starts a dive instead of being clamped.
        float factor = e->delta.y < 0 ? 1.32f : 0.76f;
        float next = cam.targetZoom * factor;
        if (factor > 1 && next >= globe::DiveThreshold)
            DiveIntoNearestChapter(cam.zoom < globe::DistrictZoom);
        else
            cam.targetZoom = std::clamp(next, globe::MinZoom, globe::MaxZoom);
        e->Use();
        return;
    }
    if (e->type == EventType::MouseDown && e->button == 0) {
        Vector2 p = e->mousePosition;
        // These rectangles must match the zoom buttons in DrawWorldTourGlobeView, or a press on a
        // button could also grab the globe.
        Rect minus(x + W - 70, y + H - 36, 28, 26), plus(x + W - 38, y + H - 36, 28, 26);
        // The top 36 units are left out because the preset buttons lie there, from y + 8 to y +
        // 34.
        if (!mapRect.Contains(p) || p.y < y + 36 || minus.Contains(p) || plus.Contains(p)) return;
        // A double tap is accepted from the event's click count or from our own record: a tap at
        // most 0.38 seconds ago and 38 units away. The record may also come from a hub pin.
        bool recent = now - state.worldGlobeLastTapTime <= 0.38f && (p - state.worldGlobeLastTapPos).magnitude() <= 38;
        if (e->clickCount > 1 || recent) {
            DiveIntoNearestChapter(true);
            state.worldGlobeDragging = false;
            // Forgetting the tap keeps a quick third press from counting as another double tap.
            state.worldGlobeLastTapTime = -10;
            e->Use();
            return;
        }
        // Only the press has to be inside the map. Later drag and release events are followed
        // wherever the pointer goes.
        state.worldGlobeDragging = true;
        state.worldGlobeDragMoved = false;
        state.worldGlobeDragStart = state.worldGlobeDragPrev = p;
        e->Use();
        return;
    }
    if (!state.worldGlobeDragging) return;
    if (e->type == EventType::MouseDrag) {
        Vector2 p = e->mousePosition;
        globe::ApplyDrag(cam, p - state.worldGlobeDragPrev);
        state.worldGlobeDragPrev = p;
        // Past 10 units from the start the press no longer counts as a tap, even if the pointer
        // comes back. An offset of (8, 6) has a squared length of 100 and is still a tap; (8, 7)
        // gives 113 and is not. The globe turns from the first movement either way.
        if ((p - state.worldGlobeDragStart).sqrMagnitude() > 100) state.worldGlobeDragMoved = true;
        e->Use();
    } else if (e->type == EventType::MouseUp) {
        if (!state.worldGlobeDragMoved) {
            state.worldGlobeLastTapTime = now;
            state.worldGlobeLastTapPos = e->mousePosition;
            // Chapter 0 marks a tap on open globe, so a following press on a pin counts as that
            // pin's first.
            state.worldGlobeLastTapPinChapter = 0;
        }
        state.worldGlobeDragging = false;
        e->Use();
    }
    (void)G;
}

// Draws the pins of the wide view and handles presses on them. The caller also passes multiTouch
// as true when a button took the event, so it means that pins must not react.
void MapHub::DrawWorldGlobeHubPins(const Rect& G, float now, float pulse, bool multiTouch) {
    const globe::Camera& cam = state.worldGlobeCam;
    const auto& pins = globe::WorldHubPins();
    Vector2 busan, seoul;
    // Entries 0 and 1 of the hub pins have to stay Busan and Seoul; the inset and the dive marker
    // rely on the same order.
    bool hasBusan = ProjectPin(pins[0], cam, G, busan), hasSeoul = ProjectPin(pins[1], cam, G, seoul);
    // The route needs both ends in view and more than 16 units between them. Its middle point is
    // shifted to bend the line: ends at (200, 260) and (160, 200) have their middle at (180, 230),
    // which moves to (170, 222).
    if (hasBusan && hasSeoul && (busan - seoul).magnitude() > 16) {
        Vector2 arc[3] = {busan, (busan + seoul) * 0.5f + Vector2(-10, -8), seoul};
        RV::DrawMapDottedPolyline(arc, 3, 2, 7, Color(1, 0.88f, 0.58f, 0.78f), 22 * now, Color::white, true);
    }
    bool diving = state.worldGlobeZoomAnim > 0;
    int n = int(pins.size());
    for (int j = 0; j < n; ++j) {
        const WorldPin& pin = pins[PinOrder(j, n)];
        Vector2 p;
        if (!ProjectPin(pin, cam, G, p)) continue;
        // A pin of chapter 0 is scenery: a dot without a button, and with a name only below zoom
        // 5.
        if (pin.Chapter == 0) {
            RV::DrawMapDot(p, 2.6f, Color(0.76f, 0.86f, 1, 0.45f));
            if (cam.zoom < 5) {
                globeCityLabelStyle.fontSize = 8;
                globeCityLabelStyle.normal.textColor = Color(0.8f, 0.88f, 1, 0.55f);
                GUI::Label({p.x - 36, p.y + 4, 72, 13}, GUIContent(pin.Label()), globeCityLabelStyle);
            }
            continue;
        }
        bool current = pin.Chapter == state.mapChapter;
        RV::DrawMapGlow(p, 3.5f * pulse + (current ? 18 : 14), WithAlpha(pin.Glow, 0.54f));
        RV::DrawMapRing(p, 2 * pulse + (current ? 11.5f : 9), 1.7f, pin.Glow);
        RV::DrawMapDot(p, current ? 5.6f : 4.6f, Color::white);
        RV::DrawMapDot(p, current ? 3.2f : 2.6f, pin.Glow);
        // The chapter 2 plate lies above its pin and the others below, which keeps the two city
        // names apart when the pins are close together.
        Rect plate(p.x - 36, pin.Chapter == 2 ? p.y - 26 : p.y + 11, 72, 18);
        RV::DrawRoundedRect(plate, Color(0.03f, 0.05f, 0.11f, 0.84f), 9);
        RV::DrawRoundedRim(plate, WithAlpha(pin.Glow, 0.85f), 1.1f, 9);
        globeCityLabelStyle.fontSize = 10;
        globeCityLabelStyle.normal.textColor = Color::white;
        GUI::Label(plate, GUIContent(pin.Label()), globeCityLabelStyle);
        if (multiTouch || diving) continue;
        // The press area is wider than the drawn ring, so that a finger can hit it.
        if (!GUI::Button({p.x - 28, p.y - 28, 56, 56}, GUIContent::none, GUIStyle::none())) continue;
        // A second press on the same pin within DoubleTapSeconds dives into its chapter. The first
        // press only flies to the city's preset view and leaves the record this test reads.
        if (state.worldGlobeLastTapPinChapter == pin.Chapter && now - state.worldGlobeLastTapTime <= globe::DoubleTapSeconds) {
            float lat, lon;
            globe::GetChapterLandmark(pin.Chapter, lat, lon);
            BeginZoomIntoCity(pin.Chapter, lat, lon);
            return;
        }
        globe::View v = globe::PresetView(pin.Chapter == 2 ? globe::Preset::Seoul : globe::Preset::Busan);
        FlyGlobeTo(v.lat, v.lon, v.zoom);
        if (ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
        state.worldGlobeLastTapTime = now;
        // The pin's centre is stored, not the pointer position, so the globe's own double-tap test
        // measures its 38 units from the pin.
        state.worldGlobeLastTapPos = p;
        state.worldGlobeLastTapPinChapter = pin.Chapter;
    }
}

// Draws the pins of the close view. A pin with a chapter dives on a single press, unlike a hub
// pin; one without a chapter only moves the camera there and shows a toast.
void MapHub::DrawWorldGlobeDistrictPins(const Rect& G, float pulse, bool multiTouch) {
    const globe::Camera& cam = state.worldGlobeCam;
    const auto& pins = globe::MetroDistrictPins();
    bool diving = state.worldGlobeZoomAnim > 0;
    int n = int(pins.size());
    for (int j = 0; j < n; ++j) {
        const WorldPin& pin = pins[PinOrder(j, n)];
        Vector2 p;
        if (!ProjectPin(pin, cam, G, p)) continue;
        if (pin.Chapter != 0) {
            RV::DrawMapGlow(p, 4 * pulse + 20, WithAlpha(pin.Glow, 0.6f));
            RV::DrawMapRing(p, 2.2f * pulse + 12, 1.8f, pin.Glow);
            RV::DrawMapDot(p, 5.8f, Color::white);
            RV::DrawMapDot(p, 3.2f, pin.Glow);
            Rect plate(p.x - 44, p.y + 11, 88, 19);
            RV::DrawRoundedRect(plate, Color(0.03f, 0.05f, 0.11f, 0.88f), 8);
            RV::DrawRoundedRim(plate, WithAlpha(pin.Glow, 0.9f), 1.2f, 8);
            globeCityLabelStyle.fontSize = 10;
            globeCityLabelStyle.normal.textColor = Color::white;
            GUI::Label(plate, GUIContent(pin.Label()), globeCityLabelStyle);
        } else {
            RV::DrawMapGlow(p, 9, WithAlpha(pin.Glow, 0.24f));
            RV::DrawMapRing(p, 6.2f, 1.1f, WithAlpha(pin.Glow, 0.65f));
            RV::DrawMapDot(p, 2.8f, Color(1, 1, 1, 0.78f));
            Rect plate(p.x - 36, p.y + 8, 72, 16);
            RV::DrawRoundedRect(plate, Color(0.03f, 0.05f, 0.11f, 0.72f), 8);
            RV::DrawRoundedRim(plate, WithAlpha(pin.Glow, 0.42f), 0.9f, 8);
            globeCityLabelStyle.fontSize = 9;
            globeCityLabelStyle.normal.textColor = Color(0.86f, 0.91f, 0.98f, 0.85f);
            GUI::Label(plate, GUIContent(pin.Label()), globeCityLabelStyle);
        }
        if (multiTouch || diving) continue;
        if (!GUI::Button({p.x - 28, p.y - 24, 56, 50}, GUIContent::none, GUIStyle::none())) continue;
        if (pin.Chapter != 0) {
            BeginZoomIntoCity(pin.Chapter, pin.Lat, pin.Lon);
            return;
        }
        // The flight may zoom in but never back out: from zoom 60 it goes to 82, and from 95 it
        // stays at 95.
        FlyGlobeTo(pin.Lat, pin.Lon, std::max(cam.zoom, 82.0f));
        state.worldGlobeToast = pin.Label() + " · " + MapText(ComingSoon);
        state.worldGlobeToastUntil = Time::unscaledTime() + 2.2f;
        if (ctx.streetAudio) ctx.streetAudio->PlayUiTap();
    }
}

// Draws the whole globe tab for one GUI event and handles its input. The buttons run before the
// pins on input and after them on repaint, so each event makes a single pass over them.
void MapHub::DrawWorldTourGlobeView(const Rect& mapRect, bool wide, float now, float pulse) {
    EnsureGlobeStyles();
    // A frame can bring more than one repaint. The stored frame number makes the camera step once
    // per frame, before anything is placed with it.
    if (IsRepaint() && Time::frameCount() != state.worldGlobeRepaintFrame) {
        state.worldGlobeRepaintFrame = Time::frameCount();
        if (StepWorldGlobeCamera(now)) return;
    }
    globe::Camera& cam = state.worldGlobeCam;
    bool diving = state.worldGlobeZoomAnim > 0;
    float a = diving ? globe::DiveAlpha(state.worldGlobeZoomAnim) : 1;
    float x = mapRect.x, y = mapRect.y, W = mapRect.width, H = mapRect.height;
    Rect G(x + 2, y + 2, W - 4, H - 4);
    DrawGpuGlobeRect(G, cam.lon, cam.lat, cam.zoom, a, false, now);

    if (diving) {
        // The ring takes the glow colour of the city being entered: hub pin 1 for chapter 2,
        // otherwise pin 0.
        const WorldPin& pin = globe::WorldHubPins()[cam.zoomChapter == 2 ? 1 : 0];
        Vector2 p;
        if (globe::ProjectLatLonToGlobe(cam.targetLat, cam.targetLon, cam.lon, cam.lat, cam.zoom, G, p)) {
            // The ring closes in on the target: its radius is 34 where Smooth01 gives 0, 23 at 0.5
            // and 12 at 1.
            float r = 34 - 22 * Smooth01(state.worldGlobeZoomAnim);
            RV::DrawMapGlow(p, 1.35f * r, WithAlpha(pin.Glow, 0.35f * a));
            RV::DrawMapRing(p, r, 2, Color(1, 1, 1, 0.9f * a));
            RV::DrawMapRing(p, 0.55f * r, 1.5f, WithAlpha(pin.Glow, 0.95f * a));
        }
    }
    bool multiTouch = WorldGlobeMultiTouch();
    // Decided once after the camera step, so that highlight, pins and hint text all agree within
    // this event.
    bool district = cam.zoom >= globe::DistrictZoom;

    // The preset and zoom buttons sit over the globe and its pins: they see
    // every input event before the pins do, so a press in their rectangles is
    // theirs, and they are painted after the pins so they show on top.
    float bw = wide ? 56 : 48;
    // In the order of PresetNames. In the close view, latitude 36.4 divides the Seoul button from
    // the Busan one.
    bool highlight[4] = {cam.zoom < 3.2f, cam.zoom >= 3.2f && !district, district && cam.lat > 36.4f,
                         district && cam.lat <= 36.4f};
    Rect minus(x + W - 70, y + H - 36, 28, 26), plus(x + W - 38, y + H - 36, 28, 26);
    auto runButtons = [&] {
        bool pressed = false;
        for (int k = 0; k < 4; ++k) {
            // With a width of 48 the buttons start 10, 63, 116 and 169 units from the left edge
            // and end at 217; with 56 the row ends at 249.
            Rect r(x + 10 + k * (bw + 5), y + 8, bw, 26);
            if (!ctx.kit.DrawHomeButton(r, MapText(PresetNames[k]), highlight[k], false)) continue;
            globe::View v = globe::PresetView(globe::Preset(k));
            FlyGlobeTo(v.lat, v.lon, v.zoom);
            if (ctx.streetAudio) ctx.streetAudio->PlayUiSwitch();
            pressed = true;
        }
        if (ctx.kit.DrawHomeButton(minus, "\u2212", false, false)) {
            // A target of 44 goes to 20 here, or to 94.6 with the plus button, before clamping and
            // the dive test.
            cam.targetZoom = std::clamp(cam.targetZoom / 2.2f, globe::MinZoom, globe::MaxZoom);
            if (ctx.streetAudio) ctx.streetAudio->PlayUiTap();
            pressed = true;
        }
        if (ctx.kit.DrawHomeButton(plus, "+", false, false)) {
            float next = cam.targetZoom * 2.15f;
            if (next >= globe::DiveThreshold) {
                DiveIntoNearestChapter(cam.zoom < globe::DistrictZoom);
            } else {
                cam.targetZoom = std::clamp(next, globe::MinZoom, globe::MaxZoom);
                if (ctx.streetAudio) ctx.streetAudio->PlayUiTap();
            }
            pressed = true;
        }
        return pressed;
    };
    Event* e = Event::current;
    bool repaint = IsRepaint();
    bool handled = false;
    if (!repaint) {
        // A press that a button has grabbed but not yet completed returns false from runButtons
        // and shows only as a used event. An event that was already used on entry must not be
        // credited to the buttons.
        bool wasUsed = e && e->type == EventType::Used;
        handled = runButtons() || (e && !wasUsed && e->type == EventType::Used);
    }

    Color saved = GUI::color;
    // Fades the pins together with the globe during a dive. The old colour is put back so that the
    // buttons and the hint keep theirs.
    GUI::color = Color(1, 1, 1, a);
    if (district)
        DrawWorldGlobeDistrictPins(G, pulse, multiTouch || handled);
    else
        DrawWorldGlobeHubPins(G, now, pulse, multiTouch || handled);
    GUI::color = saved;
    if (repaint) runButtons();

    // The bar must end before the minus button, which starts at W - 70. With W = 300 it is 214
    // wide and ends at 224, six units short of the button at 230.
    float barW = std::min(232.0f, W - 86);
    RV::DrawRoundedRect({x + 10, y + H - 32, barW, 22}, Color(0.03f, 0.05f, 0.1f, 0.72f), 11);
    globeHintStyle.normal.textColor = Color(0.84f, 0.92f, 1, 0.88f);
    GUI::Label({x + 19, y + H - 32, barW - 14, 22}, GUIContent(MapText(district ? DistrictHint : WorldHint)),
               globeHintStyle);

    // The toast is not cleared when its time is up; it just stops being drawn.
    if (!state.worldGlobeToast.empty() && state.worldGlobeToastUntil > now) {
        Rect plate(x + W / 2 - 105, y + 42, 210, 24);
        RV::DrawRoundedRect(plate, Color(0.06f, 0.1f, 0.18f, 0.9f), 12);
        RV::DrawRoundedRim(plate, Color(0.45f, 0.85f, 1, 0.75f), 1, 12);
        globeCityLabelStyle.fontSize = 10;
        globeCityLabelStyle.normal.textColor = Color::white;
        GUI::Label(plate, GUIContent(state.worldGlobeToast), globeCityLabelStyle);
    }

    // The dive and open flags are read again here, because a pin or button may have changed them
    // since diving was set. A second finger cancels a running drag.
    if (!handled && state.worldGlobeZoomAnim <= 0 && state.worldGlobeOpen) {
        if (multiTouch) state.worldGlobeDragging = false;
        else HandleWorldGlobePointer(mapRect, G, now);
    }
    RV::DrawRoundedRim(mapRect, Color(0.5f, 0.78f, 1, 0.36f), 1.3f, 20);
}

// Draws the small globe with two city pills on the chapter map. Its view is fixed and does not
// touch the globe tab's camera.
void MapHub::DrawWorldGlobeScaleInset(const Rect& mapRect, float pulse) {
    EnsureMapLabelStyles();
    float x = mapRect.x, y = mapRect.y;
    Rect panel = GlobeInsetRect(mapRect);
    bool hovered = PointerIn(panel);
    RV::DrawRoundedRect(panel, Color(0.03f, 0.05f, 0.11f, hovered ? 0.9f : 0.8f), 14);
    RV::DrawRoundedRim(panel, Color(0.5f, 0.78f, 1, hovered ? 0.68f : 0.42f), 1.1f, 14);
    Rect M(x + 14, y + 12, 44, 44);
    // Globe and pins must use the same three values, or the dots would slip off their cities.
    constexpr float InsetLon = 128.05f, InsetLat = 36.3f, InsetZoom = 5.2f;
    DrawGpuGlobeRect(M, InsetLon, InsetLat, InsetZoom, 1, true, Time::unscaledTime());
    const auto& pins = globe::WorldHubPins();
    Vector2 at[2];
    bool seen[2];
    for (int i = 0; i < 2; ++i)
        seen[i] = globe::ProjectLatLonToGlobe(pins[i].Lat, pins[i].Lon, InsetLon, InsetLat, InsetZoom, M, at[i]);
    if (seen[0] && seen[1]) RV::DrawMapDottedPolyline(at, 2, 1, 3, Color(1, 0.9f, 0.72f, 0.55f), 0);
    for (int i = 0; i < 2; ++i) {
        if (!seen[i]) continue;
        if (pins[i].Chapter == state.mapChapter) {
            RV::DrawMapRing(at[i], pulse + 4.8f, 1.2f, pins[i].Glow);
            RV::DrawMapDot(at[i], 2.6f, Color::white);
        } else {
            RV::DrawMapDot(at[i], 1.9f, pins[i].Glow);
        }
    }
    Rect tag(x + 15, y + 43, 42, 13);
    RV::DrawRoundedRect(tag, Color(0.03f, 0.06f, 0.14f, 0.82f), 6);
    // The pills drawn below share this style and set only its colour, so they keep this size as
    // well.
    globeInsetTagStyle.fontSize = 8;
    globeInsetTagStyle.normal.textColor = Color(0.75f, 0.93f, 1, 0.96f);
    GUI::Label(tag, GUIContent(MapText(InsetTag)), globeInsetTagStyle);
    // A press on the disc opens the globe tab. Returning skips the pills, whose map is no longer
    // the open view.
    if (GUI::Button(M, GUIContent::none, GUIStyle::none())) {
        OpenWorldTourHub(MapHubTab::Globe);
        return;
    }
    // Each pill has to pair chapter, name and pin correctly: chapter 1 with name 3 and pin 0,
    // chapter 2 with name 2 and pin 1.
    DrawInsetCityPill({x + 63, y + 13, 56, 19}, 1, MapText(PresetNames[3]), pins[0].Glow);
    DrawInsetCityPill({x + 63, y + 36, 56, 19}, 2, MapText(PresetNames[2]), pins[1].Glow);
}

void MapHub::DrawInsetCityPill(const Rect& r, int chapter, const std::string& label, Color accent) {
    bool current = chapter == state.mapChapter;
    bool unclaimed = ctx.HasUnclaimedFirstClearInChapter(chapter);
    RV::DrawRoundedRect(r, current ? WithAlpha(accent, 0.28f) : Color(1, 1, 1, 0.06f), 7);
    if (current) RV::DrawRoundedRim(r, WithAlpha(accent, 0.85f), 1, 7);
    RV::DrawRoundedRect({r.x + 6, r.center().y - 2.5f, 5, 5}, current ? Color::white : accent, 2.5f);
    globeInsetTagStyle.normal.textColor = current ? Color::white : Color(0.8f, 0.86f, 0.94f, 0.78f);
    GUI::Label({r.x + 12, r.y, r.width - 14, r.height}, GUIContent(label), globeInsetTagStyle);
    // The small mark shows that the other chapter still has a first-clear reward to claim; the
    // current chapter does not show it.
    if (!current && unclaimed) RV::DrawRoundedRect({r.x + r.width - 6, r.y + 2, 4, 4}, accent, 2);
    // On the pill of the current chapter a press does nothing, since SwitchMapChapter returns
    // early.
    if (GUI::Button(r, GUIContent::none, GUIStyle::none())) SwitchMapChapter(chapter);
}

}  // namespace vestrel
