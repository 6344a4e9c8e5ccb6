#pragma once
#include <array>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "screens/WorldMap.h"

// The world-tour globe's model: its pins, the projection the shader and the
// overlays share, the eased camera, the dive into a chapter and the pinch.
// Pure state and arithmetic, so the view and the tests drive the same steps.
namespace vestrel::globe {

constexpr float CamDistance = 3.2f;
constexpr float MinZoom = 1;
constexpr float KoreaZoom = 6.6f;
constexpr float SeoulZoom = 56;
constexpr float BusanZoom = 60;
constexpr float DiveThreshold = 92;
constexpr float MaxZoom = 260;
// At and above this zoom the district pins replace the city pins.
constexpr float DistrictZoom = 22;
constexpr float DoubleTapSeconds = 0.42f;

struct WorldPin {
    int Chapter = 0;     // 0 shown only; 1 Busan; 2 Seoul
    int MetroGroup = 0;  // 0 abroad; 1 Busan; 2 Seoul
    MapTexts Names;      // Korean, English, Japanese, Chinese
    float Lat = 0, Lon = 0;
    Color Glow;
    WorldPin(int chapter, int metroGroup, std::string ko, std::string en, std::string ja, std::string zh, float lat,
             float lon, Color glow)
        : Chapter(chapter), MetroGroup(metroGroup), Names{std::move(ko), std::move(en), std::move(ja), std::move(zh)},
          Lat(lat), Lon(lon), Glow(glow) {}
    const std::string& Label() const { return MapText(Names); }
};

const std::array<WorldPin, 8>& WorldHubPins();
const std::array<WorldPin, 10>& MetroDistrictPins();

struct View {
    float lat, lon, zoom;
};
enum class Preset { Earth = 0, Korea = 1, Seoul = 2, Busan = 3 };
View PresetView(Preset preset);

// The visible side of the unit sphere, seen from CamDistance on the axis
// through the view centre, into rect. False (and screenPos zero) behind the
// horizon; false but placed when the point falls outside the rectangle.
bool ProjectLatLonToGlobe(float latDeg, float lonDeg, float centerLonDeg, float centerLatDeg, float zoom,
                          const Rect& rect, Vector2& screenPos);

float WrapLon(float lon);
float ShortestLonDelta(float from, float to);
void GetChapterLandmark(int chapter, float& lat, float& lon);

struct Camera {
    float lon = 128, lat = 36.3f, targetLon = 128, targetLat = 36.3f;
    float zoom = KoreaZoom, targetZoom = KoreaZoom;
    float zoomAnim = 0;  // dive progress; above 0 while diving
    float diveStartLon = 0, diveStartLat = 0, diveStartZoom = 0;
    int zoomChapter = 0;
    bool Diving() const { return zoomAnim > 0; }
};

void FlyTo(Camera& cam, float lat, float lon, float zoom);
// False when a dive already runs, so repeated triggers start one dive.
bool BeginDive(Camera& cam, int chapter, float lat, float lon);
float DiveSeconds(float startZoom);
// The globe's opacity during a dive, 0.38 falling to 0.
float DiveAlpha(float zoomAnim);
// One camera step of dt seconds (clamped to 0..0.05). True when a dive
// finished in this step; the camera then holds zoomAnim 0 and the caller
// switches to the chapter in the returned value's place.
bool Step(Camera& cam, float dt, bool dragging, bool pinching);

// The selected course's chapter when preferred and playable; otherwise the
// chapter whose landmark is nearer the view centre, Busan on a tie.
int NearestPlayableChapter(const Camera& cam, bool preferSelected, int selectedChapter);

// A zoom-in by the buttons, the wheel or a pinch dives once it reaches the
// dive threshold; a pinch also dives at 78 from a start of 54 or more.
bool PinchZoomDives(float zoomBefore, float ratio);

// One two-finger sample against the previous one: pans by the midpoint's
// motion and scales the zoom by the distance ratio. True when the sample
// asks for a dive (the camera is then left for the dive to take).
bool ApplyPinchSample(Camera& cam, float prevDist, float dist, Vector2 prevMid, Vector2 mid, float uiScale);

// One drag motion in GUI units.
void ApplyDrag(Camera& cam, Vector2 delta);

}  // namespace vestrel::globe
