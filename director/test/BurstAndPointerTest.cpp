#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "DirectorRig.h"
#include "audio_fx/BurstShockwaveFx.h"
#include "engine/core/Scene.h"
#include "engine/gui/test/GuiTestSupport.h"
#include "performers/PerformerMotion.h"
#include "performers/RunnerView.h"

using namespace vestrel;

namespace {

class RunMoments : public ::testing::Test {
protected:
    void TearDown() override { Scene::Clear(); }

    void Start(int count, const char* courseId) {
        test::StartEngine();
        Log::SetConsoleEnabled(false);
        director = test::CreateDirector();
        ASSERT_TRUE(test::BeginRunOn(*director, count, courseId));
        director->AdvancePresentation(FixedCourseDemo::OpeningDuration);
        scale = FixedCourseDemo::GuiScale();
        ASSERT_TRUE(director->IsLiveRun());
    }
    // An encounter run stepped until its burst is ready, with the automatic rule off.
    void ReadyBurst() {
        Start(3, "02-11");
        director->SetAutoBurst(false, false);
        for (int i = 0; i < 4000 && director->IsLiveRun() && !director->run->BurstReady(); ++i)
            director->AdvancePresentation(0.05);
        ASSERT_TRUE(director->IsLiveRun() && director->run->BurstReady());
    }
    // GUI events given in GUI units, fed in screen pixels as the window does.
    void Gui(std::vector<Event> events) {
        for (Event& e : events) e.mousePosition = e.mousePosition * scale;
        GuiLayer::RunFrame(events, [&] { director->OnGUI(); });
    }
    // Two fingers `span` pixels apart about the screen's centre, for one frame.
    void Fingers(float span, TouchPhase phase) {
        Vector2 c(Screen::width() / 2.0f, Screen::height() / 2.0f);
        Input::FeedTouch(11, phase, c - Vector2(span / 2, 0));
        Input::FeedTouch(12, phase, c + Vector2(span / 2, 0));
        test::Frame(0, false);
    }

    FixedCourseDemo* director = nullptr;
    float scale = 1;
};

TEST(BurstSlowMotion, FactorOverTheSnap) {
    struct Case {
        float elapsed;
        bool simple;
        double factor;
    };
    const Case cases[] = {
        {0.05f, false, 0.32}, {0.279f, false, 0.32}, {0.28f, false, 0.13},  {0.57f, false, 0.13},
        {0.91f, false, 0.565}, {1.24f, false, 1.0},  {1.45f, false, 1.0},  {0.05f, true, 1.0},
        {0.3f, true, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RunBursts::BurstSlowMotion(c.elapsed, c.simple), c.factor, 1e-5)
            << c.elapsed << (c.simple ? " simple" : "");
}

TEST(AutoBurstTiming, HoldForTheDropAndTheBeat) {
    struct Case {
        const char* what;
        float trackTime, bpm, drop;
        int stage;
        bool hold, onBeat;
    };
    const Case cases[] = {
        {"no music timing", -1, 120, 40, 0, false, false},
        {"drop 2 s ahead, no chain open", 37.9f, 120, 40, 0, true, false},
        {"drop 2 s ahead, a chain stage open", 37.9f, 120, 40, 1, false, false},
        {"drop within 0.08 s", 39.6f, 97, 40, 0, false, true},
        // At 30 bpm the beat is taken as a second, so 10 s into the look-ahead is on it.
        {"slow music floors at 60 bpm", 10.66f, 30, 100, 0, false, true},
        {"between beats", 10.16f, 60, 100, 0, false, false},
    };
    for (const Case& c : cases) {
        RunBursts::AutoBurstTiming t = RunBursts::AutoBurstTimingAt(c.trackTime, c.bpm, c.drop, c.stage);
        EXPECT_EQ(t.hold, c.hold) << c.what;
        EXPECT_EQ(t.onBeat, c.onBeat) << c.what;
    }
}

// The impact lands once, at the first step past its moment; the snap ends at
// its duration with the cooldown; the run slows by the factor meanwhile.
TEST_F(RunMoments, SnapImpactAndEndInBothEffectModes) {
    struct Case {
        bool simple;
        float impactAt, duration;
    };
    for (Case c : {Case{false, 0.34f, 1.46f}, Case{true, 0.16f, 0.68f}}) {
        ReadyBurst();
        director->simpleBurstVfx = c.simple;
        ASSERT_TRUE(director->TryBurst());
        ASSERT_TRUE(director->bursts.IsBurstSnapActive());
        const float dt = 0.02f;
        float impactedAt = -1, endedAt = -1;
        for (int i = 1; i <= 100 && endedAt < 0; ++i) {
            double before = director->run->ElapsedSeconds();
            float e = director->bursts.state.snapElapsed + dt;
            director->AdvancePresentation(dt);
            if (director->run->Complete()) break;
            EXPECT_NEAR(director->run->ElapsedSeconds() - before, dt * RunBursts::BurstSlowMotion(e, c.simple),
                        1e-6);
            if (impactedAt < 0 && director->bursts.state.snapImpacted) impactedAt = e;
            if (director->bursts.state.snapElapsed < 0) endedAt = e;
        }
        EXPECT_GE(impactedAt, c.impactAt);
        EXPECT_LT(impactedAt, c.impactAt + dt);
        EXPECT_GE(endedAt, c.duration);
        EXPECT_LT(endedAt, c.duration + dt);
        EXPECT_FLOAT_EQ(director->bursts.state.autoCooldown, RunBursts::BurstAutoCooldownSeconds);
        Scene::Clear();
    }
}

// The impact lands the effect in the performer's own style at the bursting
// runner; a healing burst adds a small bloom at every mate on the course.
TEST_F(RunMoments, TheImpactSpawnsTheEffectInThePerformersStyle) {
    ReadyBurst();
    ASSERT_TRUE(director->TryBurst());
    EXPECT_EQ(director->bursts.state.snapStyle, BurstShockwaveFx::StyleForPerformer(director->bursts.state.snapPerformer));
    while (!director->bursts.state.snapImpacted && director->bursts.IsBurstSnapActive()) director->AdvancePresentation(0.02);
    std::vector<BurstShockwaveFx*> effects = Scene::FindObjectsOfType<BurstShockwaveFx>();
    ASSERT_FALSE(effects.empty());
    int mates = 0;
    for (int slot = 0; slot < director->run->Count(); ++slot) {
        RunnerState state = director->run->Item(slot).State();
        mates += slot != director->bursts.state.snapRunner && (state == RunnerState::Running || state == RunnerState::Blocked);
    }
    bool heal = director->bursts.state.snapStyle == BurstStyle::HealBloom;
    EXPECT_EQ(static_cast<int>(effects.size()), heal ? 1 + mates : 1);
    std::string expected = std::string("BurstFantasyFx_") + BurstShockwaveFx::StyleName(director->bursts.state.snapStyle);
    for (BurstShockwaveFx* fx : effects) {
        EXPECT_EQ(fx->gameObject()->name(), expected);
        EXPECT_EQ(fx->Style(), director->bursts.state.snapStyle);
    }
}

// The orb or B inside a snap would restart it before its impact; they are
// ignored until it ends, and the next snap performs on the other side.
TEST_F(RunMoments, ASecondBurstWaitsForTheSnapAndSwingsToTheOtherSide) {
    ReadyBurst();
    ASSERT_TRUE(director->TryBurst());
    EXPECT_EQ(director->bursts.burstSnapSide, -1) << "the first snap of the program";
    int bursts = director->run->BurstCount();
    director->AdvancePresentation(0.1);
    if (!director->run->BurstReady()) GTEST_SKIP() << "this course opens no chain stage";
    EXPECT_FALSE(director->TryBurst());
    EXPECT_EQ(director->run->BurstCount(), bursts);
    EXPECT_NEAR(director->bursts.state.snapElapsed, 0.1f, 1e-6);
    for (int i = 0; i < 20 && director->bursts.IsBurstSnapActive(); ++i) director->AdvancePresentation(0.1);
    ASSERT_FALSE(director->bursts.IsBurstSnapActive());
    EXPECT_TRUE(director->TryBurst());
    EXPECT_EQ(director->bursts.burstSnapSide, 1);
}

// After a snap the automatic rule sits out the cooldown, keeping how long the
// burst has been ready, and then fires without music 0.52 s into watching.
TEST_F(RunMoments, TheAutomaticRuleWaitsOutTheCooldown) {
    ReadyBurst();
    ASSERT_TRUE(director->TryBurst());
    director->SetAutoBurst(true, false);
    while (director->bursts.IsBurstSnapActive()) director->AdvancePresentation(0.02);
    if (!director->run->BurstReady()) GTEST_SKIP() << "this course opens no chain stage";
    director->bursts.state.readyElapsed = 0.2f;
    director->AdvancePresentation(0.2);
    EXPECT_NEAR(director->bursts.state.autoCooldown, 0.18f, 1e-5);
    EXPECT_FLOAT_EQ(director->bursts.state.readyElapsed, 0.2f) << "held back, the ready time is kept";
    director->bursts.state.readyElapsed = 0;
    bool blocked = false;
    for (int i = 0; i < 5; ++i) director->AdvancePresentation(0.1);  // cooldown over, 0.3 s watched
    for (const Runner& r : director->run->Runners()) blocked |= r.State() == RunnerState::Blocked;
    if (!blocked) { EXPECT_FALSE(director->bursts.IsBurstSnapActive()); }
    for (int i = 0; i < 3; ++i) director->AdvancePresentation(0.1);
    EXPECT_TRUE(director->bursts.IsBurstSnapActive()) << "fired by the rule";
}

// The fan service is the runner's gesture for the camera, not only the
// camera's turn: it poses that runner alone, and stops posing when it ends.
TEST_F(RunMoments, FanServicePosesTheTappedRunnersGesture) {
    Start(2, "02-03");
    auto joy = [&](int slot) { return director->RunView(slot)->Performer()->RunFanSignWeight; };
    ASSERT_TRUE(director->RunView(1) && director->RunView(1)->Performer());
    director->TriggerRunFanService(1);
    ASSERT_EQ(director->bursts.state.fanServiceRunner, 1);
    director->AdvancePresentation(0.6);
    EXPECT_GT(joy(1), 0.5f) << "the gesture is up by 0.6 s";
    EXPECT_EQ(joy(0), 0) << "the other runner keeps running";
    for (int i = 0; i < 20; ++i) director->AdvancePresentation(0.1);
    EXPECT_EQ(director->bursts.state.fanServiceRunner, -1);
    EXPECT_EQ(joy(1), 0) << "over after 2.25 s";
}

TEST_F(RunMoments, DoubleTapInsideItsWindowStartsFanService) {
    struct Case {
        float gap;
        bool fan;
    };
    for (Case c : {Case{0.4f, true}, Case{0.45f, false}}) {
        Start(3, "02-03");
        director->controls.HandleRunnerTapWithDoubleTap(2);
        EXPECT_EQ(director->subject, 2) << "the first tap follows the runner";
        test::Frame(c.gap, false);
        director->controls.HandleRunnerTapWithDoubleTap(2);
        EXPECT_EQ(director->bursts.state.fanServiceRunner, c.fan ? 2 : -1) << c.gap;
        if (c.fan) {
            EXPECT_EQ(director->bursts.runFanServiceStyle, 1) << "the first fan service has style 1";
            EXPECT_EQ(director->controls.state.lastRunTapRunner, -1) << "the double tap is forgotten";
        }
        Scene::Clear();
    }
}

// A drag of 7 units is still a tap on release (the lone runner's, remembered
// for a double tap); 9 units orbit the camera.
TEST_F(RunMoments, DragThresholdBetweenTapAndOrbit) {
    for (float length : {7.0f, 9.0f}) {
        Start(1, "02-03");
        double yaw = director->look.Yaw;
        Gui({test::Pointer(EventType::MouseDown, 195, 300)});
        Event drag = test::Pointer(EventType::MouseDrag, 195 + length, 300);
        drag.delta = Vector2(length * scale, 0);
        Gui({drag});
        Gui({test::Pointer(EventType::MouseUp, 195 + length, 300)});
        bool orbit = length > FixedCourseDemo::DragThreshold;
        EXPECT_EQ(director->controls.state.lastRunTapRunner, orbit ? -1 : 0) << length;
        EXPECT_EQ(director->look.Yaw != yaw, orbit) << length;
        Scene::Clear();
    }
}

// Spreading and closing the fingers far enough meets the limits: 0.85 m and
// 100 m of camera distance, within 0.45 to 2.6 times the directed distance.
TEST_F(RunMoments, PinchZoomKeepsItsLimits) {
    Start(1, "02-03");
    Fingers(200, TouchPhase::Began);
    EXPECT_TRUE(director->pinchOwnsPointer);
    EXPECT_FLOAT_EQ(director->zoomDistanceScale, 1) << "fingers that just landed never zoom";
    float span = 200;
    for (int i = 0; i < 12; ++i) Fingers(span *= 1.5f, TouchPhase::Moved);
    ASSERT_TRUE(director->pinchReferenceDistance.has_value());
    float r = *director->pinchReferenceDistance;
    EXPECT_FLOAT_EQ(director->zoomDistanceScale, std::max(RunCamera::MinRunZoomDistance / r, 0.45f));
    for (int i = 0; i < 24; ++i) Fingers(span /= 1.5f, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(director->zoomDistanceScale, std::min(RunCamera::MaxRunZoomDistance / r, 2.6f));

    Fingers(span, TouchPhase::Ended);
    test::Frame(0, false);
    EXPECT_FALSE(director->pinchOwnsPointer) << "released once no finger remains";
    EXPECT_EQ(director->suppressPointerFrame, Time::frameCount()) << "and the release is no tap";
    // A camera preset clears the zoom: no reference distance left to scale.
    director->controls.ResetCameraZoom();
    EXPECT_FALSE(director->pinchReferenceDistance.has_value());
    EXPECT_FLOAT_EQ(director->zoomDistanceScale, 1);
}

TEST_F(RunMoments, APinchWithTheCameraMenuOpenDoesNothing) {
    Start(1, "02-03");
    // The first finger also presses as a mouse, which would close the menu.
    director->cameraMenuOpen = true;
    Fingers(200, TouchPhase::Began);
    for (float span : {300.0f, 400.0f}) {
        director->cameraMenuOpen = true;
        Fingers(span, TouchPhase::Moved);
    }
    EXPECT_FALSE(director->pinchOwnsPointer);
    EXPECT_FLOAT_EQ(director->zoomDistanceScale, 1);
}

// Losing focus mid-pinch frees the pointer, but the next frame's mouse
// events are still the fingers' and are swallowed.
TEST_F(RunMoments, FocusLossDuringAPinchSwallowsTheNextPointerFrame) {
    Start(3, "02-11");
    Fingers(200, TouchPhase::Began);
    Fingers(260, TouchPhase::Moved);
    ASSERT_TRUE(director->pinchOwnsPointer);
    FrameLoop::SetFocus(false);
    EXPECT_FALSE(director->pinchOwnsPointer);
    FrameLoop::SetFocus(true);
    Input::BeginFrame();  // the cancelled fingers are gone by the next frame
    int before = director->subject;
    int other = (before + 1) % 3;
    // A tap on the other runner's cell of the HUD bar.
    FixedCourseDemo::RunControlLayout layout(GuiKit::NativeSafeRect(GuiKit::NativeUiScale()), 3, true);
    float cw = (layout.Hud.width - 16 - 16) / 3;
    Vector2 cell(layout.Hud.x + 8 + (cw + 8) * other + cw / 2, layout.Hud.y + 25 + (layout.Hud.height - 30) / 2);
    auto tap = [&] {
        Input::FeedMouseButton(0, true, cell * scale);
        Input::FeedMouseButton(0, false, cell * scale);
        test::Frame(0);
    };
    tap();
    EXPECT_EQ(director->subject, before) << "swallowed in the frame after the focus loss";
    tap();
    tap();
    EXPECT_EQ(director->subject, other);
}

}  // namespace
