#include <gtest/gtest.h>

#include <cmath>

#include "screens/WorldGlobe.h"

using namespace vestrel;
using namespace vestrel::globe;

namespace {
const Rect Box(10, 20, 360, 480);

// Runs the camera at 60 steps a second until the dive ends; returns seconds.
float RunDive(Camera& cam, float* panDoneAt = nullptr) {
    float t = 0;
    float lastLon = cam.lon, lastLat = cam.lat;
    for (int i = 0; i < 200; ++i) {
        bool done = Step(cam, 1.0f / 60, false, false);
        t += 1.0f / 60;
        if (panDoneAt && *panDoneAt < 0 && std::abs(cam.lon - cam.targetLon) < 1e-4f &&
            std::abs(cam.lat - cam.targetLat) < 1e-4f && (cam.lon != lastLon || cam.lat != lastLat))
            *panDoneAt = t;
        lastLon = cam.lon;
        lastLat = cam.lat;
        if (done) return t;
    }
    return -1;
}
}  // namespace

TEST(WorldGlobeProjection, CentreHorizonAndRoundTrip) {
    Vector2 p;
    EXPECT_TRUE(ProjectLatLonToGlobe(36.3f, 128, 128, 36.3f, 6.6f, Box, p));
    EXPECT_NEAR(p.x, Box.center().x, 1e-3f);
    EXPECT_NEAR(p.y, Box.center().y, 1e-3f);
    // 90 degrees away lies on z = 0, behind the horizon.
    EXPECT_FALSE(ProjectLatLonToGlobe(0, 90, 0, 0, 1, Box, p));
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    // North is up and east is right on screen, and a point can be placed yet
    // outside the visible part of the rectangle.
    Vector2 seoul, busan;
    ASSERT_TRUE(ProjectLatLonToGlobe(37.545f, 126.995f, 128, 36.3f, 6.6f, Box, seoul));
    ASSERT_TRUE(ProjectLatLonToGlobe(35.153f, 129.119f, 128, 36.3f, 6.6f, Box, busan));
    EXPECT_LT(seoul.y, busan.y);
    EXPECT_LT(seoul.x, busan.x);
    EXPECT_FALSE(ProjectLatLonToGlobe(35.68f, 139.69f, 128, 36.3f, 60, Box, p));
    EXPECT_NE(p.x, 0);
}

TEST(WorldGlobeProjection, InvertsBackToTheLatLon) {
    // Inverting the screen point by a search over the sphere lands on the
    // same place: the projection is one to one on the visible side.
    struct Case {
        float lat, lon, cLon, cLat, zoom;
    } cases[] = {{35.153f, 129.119f, 128, 36.3f, 6.6f}, {37.572f, 126.977f, 127.015f, 37.535f, 56},
                 {-33.87f, 151.21f, 140, -20, 1}, {51.51f, -0.13f, 10, 45, 2}, {40.71f, -74.01f, -60, 40, 1}, {-10, 178, -175, -5, 3}};
    for (const Case& c : cases) {
        Vector2 target;
        ASSERT_TRUE(ProjectLatLonToGlobe(c.lat, c.lon, c.cLon, c.cLat, c.zoom, Box, target)) << c.lat;
        float bestLat = c.cLat, bestLon = c.cLon, step = 8;
        for (int it = 0; it < 60; ++it) {
            float bl = bestLat, bn = bestLon, bd = 1e9f;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    Vector2 p;
                    float la = bl + dy * step, lo = bn + dx * step;
                    ProjectLatLonToGlobe(la, lo, c.cLon, c.cLat, c.zoom, Box, p);
                    float d = (p - target).sqrMagnitude();
                    if (p.x == 0 && p.y == 0) d = 1e8f;
                    if (d < bd) bd = d, bestLat = la, bestLon = lo;
                }
            step *= 0.7f;
        }
        EXPECT_NEAR(bestLat, c.lat, 0.01f);
        EXPECT_NEAR(WrapLon(bestLon - c.lon), 0, 0.01f);
    }
}

TEST(WorldGlobeCamera, EasesTheShortWayAroundAndClampsFlights) {
    Camera cam;
    cam.lon = 170;
    FlyTo(cam, 80, -170, 500);
    EXPECT_EQ(cam.targetLat, 70);
    EXPECT_EQ(cam.targetZoom, 88);
    Step(cam, 0.02f, false, false);
    // Across the date line, not back through Asia.
    EXPECT_TRUE(cam.lon > 170 || cam.lon < -170) << cam.lon;
    for (int i = 0; i < 120; ++i) Step(cam, 1.0f / 30, false, false);
    EXPECT_NEAR(cam.lon, -170, 0.01f);
    EXPECT_NEAR(cam.lat, 70, 0.01f);
    EXPECT_NEAR(cam.zoom, 88, 0.05f);

    // A drag holds the centre while the zoom still eases; a pinch holds both.
    Camera held;
    FlyTo(held, 10, 10, 1);
    Step(held, 0.05f, true, false);
    EXPECT_EQ(held.lon, 128);
    EXPECT_LT(held.zoom, KoreaZoom);
    Camera pinched;
    FlyTo(pinched, 10, 10, 1);
    Step(pinched, 0.05f, false, true);
    EXPECT_EQ(pinched.zoom, KoreaZoom);
}

TEST(WorldGlobeDive, DurationsPanAndZoomSteps) {
    struct Case {
        float startZoom, seconds;
    } cases[] = {{KoreaZoom, 0.48f}, {BusanZoom, 0.34f}};
    for (const Case& c : cases) {
        Camera cam;
        cam.zoom = c.startZoom;
        float lat, lon;
        GetChapterLandmark(1, lat, lon);
        ASSERT_TRUE(BeginDive(cam, 1, lat, lon));
        EXPECT_GE(cam.targetZoom, 220);
        float target = cam.targetZoom;
        // A second trigger during the dive starts nothing.
        EXPECT_FALSE(BeginDive(cam, 2, 0, 0));
        EXPECT_EQ(cam.zoomChapter, 1);
        // A long frame counts as 0.05 s at most.
        Step(cam, 1, false, false);
        EXPECT_NEAR(cam.zoomAnim, 0.001f + 0.05f / c.seconds, 1e-5f);
        EXPECT_GT(cam.zoom, c.startZoom);
        EXPECT_LT(cam.zoom, target);
        float panDone = -1;
        float took = RunDive(cam, &panDone) + 0.05f;
        EXPECT_NEAR(took, c.seconds, 1.0f / 60 + 1e-3f) << c.startZoom;
        EXPECT_NEAR(panDone + 0.05f, 0.58f * c.seconds, 1.0f / 60 + 1e-3f) << c.startZoom;
        EXPECT_NEAR(cam.zoom, target, 1e-2f);
        EXPECT_NEAR(cam.lat, lat, 1e-4f);
        EXPECT_EQ(cam.zoomAnim, 0);
    }
    EXPECT_NEAR(DiveAlpha(0.001f), 0.38f, 1e-3f);
    EXPECT_NEAR(DiveAlpha(1), 0, 1e-6f);
}

TEST(WorldGlobePinch, ZoomLimitsAndDives) {
    struct Case {
        float zoom, ratio;
        bool dives;
        float zoomAfter;
    } cases[] = {
        {70, 1.38f, true, 0},       // 96.6 reaches the threshold
        {57, 1.38f, true, 0},       // 78.7 from a start of 54 or more
        {56, 1.38f, false, 77.28f}, // 77.3 is short of 78
        {50, 1.38f, false, 69},     // at most 69 from 50
        {100, 0.5f, false, 72},     // pinching in never dives; ratio floored at 0.72
        {1.2f, 0.72f, false, 1},    // zoom floored at 1
        {200, 1.005f, false, 201},  // below the 1.01 ratio: no dive, just zoom
        {240, 1.2f, true, 0},
    };
    for (const Case& c : cases) {
        Camera cam;
        cam.zoom = cam.targetZoom = c.zoom;
        bool dives = ApplyPinchSample(cam, 100, 100 * c.ratio, {0, 0}, {0, 0}, 1);
        EXPECT_EQ(dives, c.dives) << c.zoom << " x " << c.ratio;
        if (!c.dives) {
            EXPECT_NEAR(cam.zoom, c.zoomAfter, 0.01f) << c.zoom;
            EXPECT_EQ(cam.targetZoom, cam.zoom);
        }
    }
    Camera cam;
    cam.zoom = 2;
    cam.lat = 71;
    ApplyPinchSample(cam, 100, 100, {0, 0}, {0, -50}, 1);
    EXPECT_EQ(cam.lat, 72);
    EXPECT_EQ(cam.targetLat, 72);
}

TEST(WorldGlobeChapters, NearestPlayableAndLandmarks) {
    float bl, bo, sl, so;
    GetChapterLandmark(1, bl, bo);
    GetChapterLandmark(2, sl, so);
    EXPECT_FLOAT_EQ(bl, 35.153f);
    EXPECT_FLOAT_EQ(so, 126.977f);
    Camera cam;
    cam.lat = (bl + sl) / 2;
    cam.lon = (bo + so) / 2;
    EXPECT_EQ(NearestPlayableChapter(cam, false, 0), 1);
    EXPECT_EQ(NearestPlayableChapter(cam, true, 2), 2);
    cam.lat = 37.6f;
    cam.lon = 127;
    EXPECT_EQ(NearestPlayableChapter(cam, false, 1), 2);
    EXPECT_EQ(NearestPlayableChapter(cam, true, 0), 2);
}
