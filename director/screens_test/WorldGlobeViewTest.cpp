/*
 * Drives the world globe page through whole frames with simulated taps and touches, then checks
 * the camera targets, the dive animation and the toast. Each test opens the globe with OnGlobe,
 * pins the camera with Hold and asks OnScreen where a place is drawn under that camera, so presses
 * land on real pin positions. A tap on a pin first sets a fly-to target; a dive shows as
 * worldGlobeZoomAnim above zero and, some frames later, closes the globe on a chapter's map.
 */
#include <gtest/gtest.h>

#include "director/screens_test/GuiPointer.h"
#include "director/test/DirectorRig.h"
#include "rules/GameLocale.h"
#include "screens/WorldGlobe.h"

using namespace vestrel;

namespace {

class GlobeView : public ::testing::Test {
protected:
    void SetUp() override {
        test::StartEngine();
        Log::SetConsoleEnabled(false);
        // The toast test compares Korean text, so the language must be fixed.
        GameLocale::Set(AppLanguage::Ko, false);
    }
    void TearDown() override {
        Log::SetConsoleEnabled(true);
        Scene::Clear();
    }
    static FixedCourseDemo* OnGlobe() {
        FixedCourseDemo* director = test::CreateDirector();
        test::Frame();
        director->mapHub.OpenWorldTourHub(FixedCourseDemo::MapHubTab::Globe);
        test::Frame();
        return director;
    }
    static Rect MapRect(const FixedCourseDemo& d) { return d.mapHub.CurrentMapHubLayout().map; }
    static Rect Inner(const FixedCourseDemo& d) {
        // The globe is projected into the map less a border of 2 on each side; projecting into the
        // full rect would shift the points.
        Rect m = MapRect(d);
        return {m.x + 2, m.y + 2, m.width - 4, m.height - 4};
    }
    // Holds the view still at a centre and zoom.
    static void Hold(FixedCourseDemo& d, float lat, float lon, float zoom) {
        // Current and target values are set together, since the camera moves towards its target
        // over the following frames.
        globe::Camera& c = d.mapHub.state.worldGlobeCam;
        c.lat = c.targetLat = lat;
        c.lon = c.targetLon = lon;
        c.zoom = c.targetZoom = zoom;
    }
    static Vector2 OnScreen(const FixedCourseDemo& d, float lat, float lon, bool mustShow = true) {
        const globe::Camera& c = d.mapHub.state.worldGlobeCam;
        Vector2 p;
        // The place is passed latitude first, but the view centre longitude first.
        bool shown = globe::ProjectLatLonToGlobe(lat, lon, c.lon, c.lat, c.zoom, Inner(d), p);
        if (mustShow) { EXPECT_TRUE(shown); }
        return p;
    }
    static void Tap(Vector2 gui) { test::TapGui(gui); }
    static void RunFrames(int n) {
        for (int i = 0; i < n; ++i) test::Frame();
    }
};

TEST_F(GlobeView, OpensOnTheChaptersStartViewAndClearsTheToast) {
    FixedCourseDemo* d = OnGlobe();
    d->mapHub.state.worldGlobeToast = "old";
    d->mapHub.OpenWorldGlobeView();
    EXPECT_TRUE(d->mapHub.state.worldGlobeToast.empty());
    EXPECT_FLOAT_EQ(d->mapHub.state.worldGlobeCam.targetZoom, globe::KoreaZoom);
    EXPECT_NEAR(d->mapHub.state.worldGlobeCam.zoom, 0.78f * globe::KoreaZoom, 1e-4f);
    EXPECT_EQ(d->mapHub.state.worldGlobeLastTapTime, -10);
}

TEST_F(GlobeView, ATapOnBusanFliesAndASecondTapDivesIntoItsMap) {
    FixedCourseDemo* d = OnGlobe();
    // Start on the other chapter, so that ending on 1 proves the dive chose Busan's map.
    d->mapHub.state.mapChapter = 2;
    Hold(*d, 36.3f, 128.05f, globe::KoreaZoom);
    test::Frame();
    Vector2 busan = OnScreen(*d, 35.153f, 129.119f);
    Tap(busan);
    EXPECT_FLOAT_EQ(d->mapHub.state.worldGlobeCam.targetLat, 35.135f);
    EXPECT_FLOAT_EQ(d->mapHub.state.worldGlobeCam.targetZoom, globe::BusanZoom);
    EXPECT_EQ(d->mapHub.state.worldGlobeZoomAnim, 0);
    // The pin has moved a little with the flight; tap where it is now.
    Tap(OnScreen(*d, 35.153f, 129.119f));
    EXPECT_GT(d->mapHub.state.worldGlobeZoomAnim, 0);
    // Enough frames for the dive to finish; the globe stays open until then.
    RunFrames(40);
    EXPECT_FALSE(d->mapHub.state.worldGlobeOpen);
    EXPECT_EQ(d->mapHub.state.mapChapter, 1);
    EXPECT_TRUE(d->overlays.coursePickerOpen);
}

TEST_F(GlobeView, ThePresetAndZoomButtonsTakeAPressOverAPin) {
    FixedCourseDemo* d = OnGlobe();
    Rect m = MapRect(*d);
    bool wide = d->mapHub.CurrentMapHubLayout().wide;
    float bw = wide ? 56 : 48;
    // pinOffset is where the pin sits relative to the button's centre, with y growing downwards.
    // The minus button divides the zoom by 2.2, so 50 becomes about 22.7.
    struct Case {
        Vector2 button, pinOffset;
        float targetZoom;
    } cases[] = {{{m.x + 10 + bw / 2, m.y + 8 + 13}, {0, 20}, 1},                      // Earth preset
                 {{m.x + m.width - 70 + 14, m.y + m.height - 23}, {0, -14}, 50 / 2.2f}};  // minus
    for (const Case& c : cases) {
        // Search the centre that puts Busan right under the button.
        Hold(*d, 36.3f, 128.05f, 50);
        for (int it = 0; it < 80; ++it) {
            globe::Camera& cam = d->mapHub.state.worldGlobeCam;
            Vector2 p = OnScreen(*d, 35.153f, 129.119f, false);
            Vector2 off = c.button + c.pinOffset - p;
            // Moving the view east slides the pin left, and moving it north slides the pin down,
            // hence the opposite signs. A pin 100 short of its goal in x lowers the longitude by
            // 0.2 degrees, and repeating this shrinks the error.
            cam.lon = cam.targetLon = cam.lon - off.x * 0.002f;
            cam.lat = cam.targetLat = cam.lat + off.y * 0.002f;
        }
        // The pin's own tap area covers the button's centre.
        ASSERT_LT((OnScreen(*d, 35.153f, 129.119f) - c.button - c.pinOffset).magnitude(), 2);
        test::Frame();
        Tap(c.button);
        EXPECT_NEAR(d->mapHub.state.worldGlobeCam.targetZoom, c.targetZoom, 1e-3f) << "the pin under the button took its press";
        // A press that reached the pin could also start a dive, so this must stay at zero.
        EXPECT_EQ(d->mapHub.state.worldGlobeZoomAnim, 0);
    }
}

TEST_F(GlobeView, AComingSoonDistrictFliesCloseAndShowsItsToast) {
    FixedCourseDemo* d = OnGlobe();
    // Close enough in that Jongno's tap area no longer reaches Gangnam.
    Hold(*d, 37.5f, 127.03f, 120);
    test::Frame();
    Tap(OnScreen(*d, 37.498f, 127.028f));
    EXPECT_EQ(d->mapHub.state.worldGlobeToast, "강남 · 확장 예정 구역");
    // The view starts at 120, so this flight zooms out.
    EXPECT_FLOAT_EQ(d->mapHub.state.worldGlobeCam.targetZoom, 88) << "a fly-to stops at 88";
    EXPECT_EQ(d->mapHub.state.worldGlobeZoomAnim, 0);
    EXPECT_NEAR(d->mapHub.state.worldGlobeToastUntil - Time::unscaledTime(), 2.2f, 0.05f);
    // Reopening drops the toast even though its 2.2 seconds have not run out.
    d->mapHub.OpenWorldGlobeView();
    EXPECT_TRUE(d->mapHub.state.worldGlobeToast.empty());
}

TEST_F(GlobeView, PinchingOutDivesAndLiftingTheFingersTapsNothing) {
    FixedCourseDemo* d = OnGlobe();
    Hold(*d, 37.535f, 127.015f, 70);
    test::Frame();
    // Touches are fed in screen pixels while layout rects are in GUI units, hence the scale.
    Vector2 c = MapRect(*d).center() * FixedCourseDemo::GuiScale();
    auto fingers = [&](TouchPhase phase, float span) {
        Input::FeedTouch(21, phase, c - Vector2(span / 2, 0));
        Input::FeedTouch(22, phase, c + Vector2(span / 2, 0));
        test::Frame();
    };
    fingers(TouchPhase::Began, 100);
    // An unchanged span starts the pinch without changing the zoom, so 100 is the base for the 1.3
    // ratio that follows.
    fingers(TouchPhase::Moved, 100);
    EXPECT_TRUE(d->mapHub.state.worldGlobePinchActive);
    fingers(TouchPhase::Moved, 130);
    EXPECT_GT(d->mapHub.state.worldGlobeZoomAnim, 0) << "70 x 1.3 reaches 91, 78 from a start above 54";
    EXPECT_EQ(d->mapHub.state.worldGlobeCam.zoomChapter, 2);
    // The fingers lift while the dive is running; it must carry on to chapter 2 undisturbed.
    fingers(TouchPhase::Ended, 130);
    RunFrames(40);
    EXPECT_FALSE(d->mapHub.state.worldGlobeOpen);
    EXPECT_EQ(d->mapHub.state.mapChapter, 2);
}

}  // namespace
