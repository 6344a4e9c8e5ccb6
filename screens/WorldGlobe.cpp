/*
 * Projects latitude and longitude onto a globe seen in a rectangle and moves the camera that looks
 * at it. Drags and pinches write the pose and its targets together, while FlyTo sets the targets
 * alone and leaves Step to ease towards them. BeginDive records a start pose and makes zoomAnim
 * positive; Step then follows the dive curve instead and returns true on the step that ends it.
 */
#include "screens/WorldGlobe.h"

#include <algorithm>
#include <cmath>

namespace vestrel::globe {
namespace {
constexpr float Deg = 0.017453292f;
constexpr Color Foreign{0.72f, 0.8f, 0.96f, 0.72f};
constexpr Color BusanGlow{0.3f, 0.92f, 0.98f, 1};
constexpr Color SeoulGlow{1, 0.44f, 0.8f, 1};

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Smooth(float x) {
    x = Clamp01(x);
    return x * x * (3 - 2 * x);
}
// Interpolates the logarithm, so equal steps multiply the zoom by equal factors: halfway from 1 to
// 100 is 10. The 0.85 floor keeps the logarithm finite.
float LogLerp(float a, float b, float t) {
    float la = std::log(std::max(a, 0.85f)), lb = std::log(std::max(b, 0.85f));
    return std::exp(la + (lb - la) * t);
}
}  // namespace

const std::array<WorldPin, 8>& WorldHubPins() {
    static const std::array<WorldPin, 8> pins{{
        {1, 1, "부산", "BUSAN", "釜山", "釜山", 35.153f, 129.119f, BusanGlow},
        {2, 2, "서울", "SEOUL", "ソウル", "首尔", 37.545f, 126.995f, SeoulGlow},
        {0, 0, "도쿄", "TOKYO", "東京", "东京", 35.68f, 139.69f, Foreign},
        {0, 0, "파리", "PARIS", "パリ", "巴黎", 48.86f, 2.35f, Foreign},
        {0, 0, "뉴욕", "NEW YORK", "ニューヨーク", "纽约", 40.71f, -74.01f, Foreign},
        {0, 0, "런던", "LONDON", "ロンドン", "伦敦", 51.51f, -0.13f, Foreign},
        {0, 0, "LA", "LOS ANGELES", "LA", "洛杉矶", 34.05f, -118.24f, Foreign},
        {0, 0, "시드니", "SYDNEY", "シドニー", "悉尼", -33.87f, 151.21f, Foreign},
    }};
    return pins;
}

// The order matters: GetChapterLandmark reads entry 0 for chapter 2 and entry 6 for other values.
const std::array<WorldPin, 10>& MetroDistrictPins() {
    static const std::array<WorldPin, 10> pins{{
        {2, 2, "종로 · 광화문", "Jongno", "鍾路・光化門", "钟路·光化门", 37.572f, 126.977f, SeoulGlow},
        {0, 2, "강남", "Gangnam", "江南", "江南", 37.498f, 127.028f, {0.42f, 0.86f, 1, 0.88f}},
        {0, 2, "압구정 · 청담", "Apgujeong", "狎鴎亭", "狎鸥亭", 37.527f, 127.039f, {1, 0.78f, 0.42f, 0.88f}},
        {0, 2, "홍대 · 연남", "Hongdae", "弘大", "弘大", 37.556f, 126.924f, {0.76f, 0.56f, 1, 0.88f}},
        {0, 2, "성수", "Seongsu", "聖水", "圣水", 37.545f, 127.056f, {0.44f, 0.96f, 0.78f, 0.88f}},
        {0, 2, "잠실", "Jamsil", "蚕室", "蚕室", 37.513f, 127.1f, {0.96f, 0.62f, 0.5f, 0.88f}},
        {1, 1, "광안리", "Gwangalli", "広安里", "广安里", 35.153f, 129.119f, BusanGlow},
        {0, 1, "해운대", "Haeundae", "海雲台", "海云台", 35.158f, 129.16f, {1, 0.78f, 0.42f, 0.88f}},
        {0, 1, "남포동", "Nampodong", "南浦洞", "南浦洞", 35.098f, 129.027f, {0.96f, 0.52f, 0.76f, 0.88f}},
        {0, 1, "감천", "Gamcheon", "甘川", "甘川", 35.097f, 129.01f, {0.56f, 0.88f, 1, 0.88f}},
    }};
    return pins;
}

View PresetView(Preset preset) {
    switch (preset) {
        case Preset::Earth: return {34, 128, 1};
        case Preset::Korea: return {36.3f, 128.05f, KoreaZoom};
        case Preset::Seoul: return {37.535f, 127.015f, SeoulZoom};
        case Preset::Busan: return {35.135f, 129.09f, BusanZoom};
    }
    return {34, 128, 1};
}

bool ProjectLatLonToGlobe(float latDeg, float lonDeg, float centerLonDeg, float centerLatDeg, float zoom,
                          const Rect& rect, Vector2& screenPos) {
    float phi = latDeg * Deg, phi0 = centerLatDeg * Deg, lambda = (lonDeg - centerLonDeg) * Deg;
    // The cosine of the angle between the point and the view centre, 1 at the centre itself.
    float z = std::sin(phi0) * std::sin(phi) + std::cos(phi0) * std::cos(phi) * std::cos(lambda);
    // 1 / CamDistance is the limb seen from the camera; a little margin keeps
    // pins off the very edge, where they would slide along the rim.
    if (z <= 0.3225f) {
        screenPos = {0, 0};
        return false;
    }
    // Dividing by k makes offsets from the centre grow in step with the zoom. At zoom 1, a point
    // 30 degrees north of a centre on the equator has z 0.866 and Y 0.5 / 2.334 / 0.345, about
    // 0.62 of the half height.
    float k = 0.345f / std::max(zoom, 0.85f);
    float aspect = std::max(rect.width / std::max(rect.height, 1.0f), 0.25f);
    float X = std::cos(phi) * std::sin(lambda) / (CamDistance - z) / k / aspect;
    float Y = (std::cos(phi0) * std::sin(phi) - std::sin(phi0) * std::cos(phi) * std::cos(lambda)) /
              (CamDistance - z) / k;
    float hw = rect.width / 2, hh = rect.height / 2;
    screenPos = {rect.x + hw + hw * X, rect.y + hh - hh * Y};
    return std::abs(X) <= 0.96f && std::abs(Y) <= 0.94f;
}

// The result runs from -180 up to, but not including, 180. fmod keeps its input's sign, hence the
// added turn: -190 becomes -10, then 350, then 170.
float WrapLon(float lon) {
    float w = std::fmod(lon + 180.0f, 360.0f);
    if (w < 0) w += 360;
    return w - 180;
}

// From 170 to -170 this gives 20, the short way across the date line, not -340.
float ShortestLonDelta(float from, float to) { return WrapLon(to - from); }

void GetChapterLandmark(int chapter, float& lat, float& lon) {
    const auto& d = MetroDistrictPins();
    const WorldPin& pin = chapter == 2 ? d[0] : d[6];
    lat = pin.Lat;
    lon = pin.Lon;
}

void FlyTo(Camera& cam, float lat, float lon, float zoom) {
    cam.targetLon = lon;
    cam.targetLat = std::clamp(lat, -70.0f, 70.0f);
    cam.targetZoom = std::clamp(zoom, 1.0f, 88.0f);
}

bool BeginDive(Camera& cam, int chapter, float lat, float lon) {
    if (cam.Diving()) return false;
    cam.targetLon = lon;
    cam.targetLat = lat;
    cam.zoomChapter = chapter;
    cam.diveStartLon = cam.lon;
    cam.diveStartLat = cam.lat;
    cam.diveStartZoom = std::max(cam.zoom, 1.0f);
    // Diving() tests for more than 0, so progress starts just above it.
    cam.zoomAnim = 0.001f;
    // From zoom 60 this aims at 228; from 6.6 the floor of 220 applies, and from 80 the product
    // 304 is cut to MaxZoom.
    cam.targetZoom = std::clamp(std::max(3.8f * cam.zoom, 220.0f), 160.0f, MaxZoom);
    return true;
}

float DiveSeconds(float startZoom) { return startZoom < 20 ? 0.48f : 0.34f; }

float DiveAlpha(float zoomAnim) {
    float s = Smooth(zoomAnim);
    return 1 - (s + 0.62f * (1 - s));
}

bool Step(Camera& cam, float dt, bool dragging, bool pinching) {
    dt = std::clamp(dt, 0.0f, 0.05f);
    if (cam.Diving()) {
        float t = cam.zoomAnim + dt / DiveSeconds(cam.diveStartZoom);
        cam.zoomAnim = t;
        float c = Clamp01(t);
        // The pan ends at 58 percent of the dive; Smooth clamps its input, so the rest is zoom
        // over a still centre.
        float p = Smooth(c / 0.58f);
        cam.lon = WrapLon(cam.diveStartLon + p * ShortestLonDelta(cam.diveStartLon, cam.targetLon));
        cam.lat = cam.diveStartLat + p * (cam.targetLat - cam.diveStartLat);
        // Starts slower than a plain smooth step: at c = 0.5, e is 0.25 + 0.35 * 0.25 = 0.3375,
        // which brings a zoom of 60 bound for 228 to about 94.
        float e = c * c + 0.35f * (Smooth(c) - c * c);
        cam.zoom = LogLerp(cam.diveStartZoom, std::max(cam.targetZoom, 160.0f), Clamp01(e));
        if (t < 1) return false;
        cam.zoomAnim = 0;
        return true;
    }
    if (pinching) return false;
    // The exponential makes the easing independent of step length: one step of 0.05 covers about
    // 46 percent of the way, as do two of 0.025.
    float k = 1 - std::exp(-12.5f * dt);
    if (!dragging) {
        cam.lon = WrapLon(cam.lon + k * ShortestLonDelta(cam.lon, cam.targetLon));
        cam.lat += Clamp01(k) * (cam.targetLat - cam.lat);
    }
    cam.zoom = LogLerp(cam.zoom, cam.targetZoom, Clamp01(k));
    return false;
}

int NearestPlayableChapter(const Camera& cam, bool preferSelected, int selectedChapter) {
    if (preferSelected && (selectedChapter == 1 || selectedChapter == 2)) return selectedChapter;
    auto dist = [&](int chapter) {
        float lat, lon;
        GetChapterLandmark(chapter, lat, lon);
        float dl = cam.lat - lat, dn = cam.lon - lon;
        return dl * dl + dn * dn;
    };
    return dist(2) < dist(1) ? 2 : 1;
}

bool PinchZoomDives(float zoomBefore, float ratio) {
    float next = zoomBefore * ratio;
    return ratio > 1.01f && (next >= DiveThreshold || (next >= 78 && zoomBefore >= 54));
}

bool ApplyPinchSample(Camera& cam, float prevDist, float dist, Vector2 prevMid, Vector2 mid, float uiScale) {
    float s = std::max(0.5f, uiScale);
    float k = 0.42f / std::max(cam.zoom, 1.0f);
    cam.lon = WrapLon(cam.lon - (mid.x - prevMid.x) / s * k);
    cam.lat = std::clamp(cam.lat - (mid.y - prevMid.y) / s * k, -72.0f, 72.0f);
    // The targets follow the fingers, or Step would pull the camera back once the pinch ends.
    cam.targetLon = cam.lon;
    cam.targetLat = cam.lat;
    float r = std::clamp(dist / prevDist, 0.72f, 1.38f);
    if (PinchZoomDives(cam.zoom, r)) return true;
    cam.zoom = cam.targetZoom = std::clamp(cam.zoom * r, MinZoom, MaxZoom);
    return false;
}

// A unit of motion turns the globe by 0.42 / zoom degrees, so the same drag covers less ground
// close up: 0.42 degrees at zoom 1, 0.007 at zoom 60.
void ApplyDrag(Camera& cam, Vector2 delta) {
    float k = 0.42f / std::max(cam.zoom, 1.0f);
    cam.lon = WrapLon(cam.lon - delta.x * k);
    cam.lat = std::clamp(cam.lat + delta.y * k, -72.0f, 72.0f);
    cam.targetLon = cam.lon;
    cam.targetLat = cam.lat;
}

}  // namespace vestrel::globe
