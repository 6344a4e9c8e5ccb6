/*
 * Pins down the numbers of the run camera: which runner it follows, the angle of each shot,
 * distance, field of view, obstacle avoidance, gimbal sway and the look of light and grade. Most
 * tests start a run through the fixture, advance it to a lead distance, write the camera or burst
 * state they need, and call one camera step directly. DirectRun eases the shot choice, while
 * UpdateCamera(true) places the camera at once, so snapped results can be compared with exact
 * distances. Rules that need no director are tested as static functions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "DirectorRig.h"
#include "director/CameraMath.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/PostProcessSettings.h"
#include "engine/render/RenderSettings.h"
#include "performers/RunnerView.h"
#include "rules/GraphicsQuality.h"

using namespace vestrel;

namespace {

// Tolerance for values computed in a few float steps. Distances taken back from world positions
// use 1e-3 instead, since subtracting positions loses more precision.
constexpr float Eps = 1e-4f;

// A one-piece straight course file round with the given stations.
GwangalliCourse MakeCourse(double length, double parkour, double secondVault, double gate, double crossing) {
    // The buffer must hold the whole filled-in JSON, as snprintf cuts off what does not fit and
    // the course would then fail to parse. The warning is always placed 40 m before the gate, 92
    // for a gate at 132, and the single piece is as long as the course.
    char text[640];
    std::snprintf(text, sizeof text,
                  R"({"rounds":[{"id":"t-01","round":"1-1","from":"A","to":"B","railLook":"Coast","alleyLook":"Coast",)"
                  R"("crossingLook":"Coast","chapter":1,"length":%g,"parkour":%g,"secondVault":%g,"gate":%g,)"
                  R"("warning":%g,"crossing":%g,"recommendedLevel":1,)"
                  R"("pieces":[{"start":0,"length":%g,"x":0,"z":-8,"yaw":0,"curvature":0}]}]})",
                  length, parkour, secondVault, gate, gate - 40, crossing, length);
    std::vector<GwangalliCourse> rounds = GwangalliCourse::ReadRounds(text, "test");
    EXPECT_EQ(rounds.size(), 1u);
    // If parsing gave no course the expectation above has already failed the test; the scenic
    // course is returned so that the caller does not index an empty list.
    return rounds.empty() ? GwangalliCourse::Scenic() : rounds[0];
}

class RunCameraTest : public ::testing::Test {
protected:
    // Batch mode with a 16:9 screen is the starting point of each test. Tests that change the
    // screen do so after this, and those that build a director per loop pass clear the scene
    // themselves at the end of the pass.
    void SetUp() override { test::StartEngine(true, 1600, 900); }
    void TearDown() override { Scene::Clear(); }

    // Scenario, squad and course are all set before BeginRun, which builds the run from them. The
    // default is a clear street on the scenic course, so nothing holds the runners up unless a
    // test asks for it.
    FixedCourseDemo* Start(int count, const std::string& courseId = "02-03",
                           CaptureScenario scenario = CaptureScenario::ClearStreet) {
        FixedCourseDemo* director = test::CreateDirector();
        director->scenario = scenario;
        director->squad = SquadLineup::Default(count);
        auto it = std::find_if(director->courses.begin(), director->courses.end(),
                               [&](const GwangalliCourse& c) { return c.Id() == courseId; });
        EXPECT_NE(it, director->courses.end()) << courseId;
        director->AdvanceSelectedCourse(&*it);
        director->BeginRun();
        return director;
    }
    // Steps the run by 0.02 s until the lead reaches the distance, so it can overshoot by up to
    // one step. It gives up after 4000 steps, 80 seconds of run, or when the run completes; a test
    // that needs the run still going has to assert that itself.
    static void AdvanceTo(FixedCourseDemo& director, double lead) {
        for (int i = 0; i < 4000 && director.run->LeadDistance() < lead && !director.run->Complete(); ++i)
            director.AdvancePresentation(0.02);
    }
    // A 6 x 6 m board 0.2 m thick across `dir`, its centre `at` metres from `aim`.
    static GameObject* Wall(Vector3 aim, Vector3 dir, float at, int layer = 0) {
        GameObject* wall = GameObject::Create("Wall");
        wall->SetLayer(layer);
        // LookRotation turns the board's thin z axis along the direction, so its near face is 0.1
        // m closer to the aim than its centre.
        wall->transform()->SetPositionAndRotation(aim + dir * at, Quaternion::LookRotation(dir));
        wall->AddComponent<BoxCollider>()->SetSize({6, 6, 0.2f});
        return wall;
    }
    static Vector3 CameraPosition(const FixedCourseDemo& director) {
        return director.followCamera->transform()->position();
    }
};

// ---- The broadcast director ----

struct AngleCase {
    // One row of the shot table: the lead distance in metres, whether the followed runner is a
    // puncher, and the yaw and elevation in degrees expected there.
    const char* name;
    bool scenic;
    double distance;
    bool punch;
    float yaw, elevation;
};

TEST_F(RunCameraTest, TheShotListByLeadDistanceAndCourseKind) {
    FixedCourseDemo* director = Start(1);
    // A plain course with its rail at 60 m: the approach band ends at 54 m.
    GwangalliCourse plain = MakeCourse(240, 60, 0, 132, 200);
    // Rows sit on both sides of each boundary because a band includes its start and excludes its
    // end: 27.9 is still the opening shot and 28 is already the close one. The approach eases in
    // smoothly from 50 to 58. At 52, t is 0.25 and the smooth step 0.15625, so yaw goes from -24
    // toward -70 by 46 x 0.15625 to -31.1875. A puncher is filmed from the other side, toward +70,
    // giving -9.3125.
    const AngleCase cases[] = {
        {"start", true, 0, false, 32, 15},
        {"just before the close band", true, 27.9, false, 32, 15},
        {"close band opens at 28", true, 28, false, -24, 12},
        {"approach starts flat at 50", true, 50, false, -24, 12},
        {"approach done by 58, scenic swings right", true, 58, false, 70, 6.5f},
        {"past the scenic rail approach", true, 62, false, 76, 10},
        {"tower shot opens", true, 76, false, 73, 11},
        {"tower shot halfway (landscape: no crown aim)", true, 89, false, 62, 9},
        {"after the tower", true, 102, false, -18, 10},
        {"pier", true, 122, false, -54, 14},
        {"home stretch", true, 158, false, 20, 13},
        {"plain approach part way", false, 52, false, -31.1875f, 11.140625f},
        {"plain approach with a puncher", false, 52, true, -9.3125f, 11.140625f},
        {"approach left at rail - 6, vault shot", false, 54, false, -53, 10},
        {"vault shot of a puncher", false, 54, true, 58, 10},
        {"vault shot ends 8 m past the rail", false, 68, false, 32, 15},
        {"plain cruising", false, 100, false, 32, 15},
    };
    for (const AngleCase& c : cases) {
        // The course and the punch flag are swapped in place without restarting the run. That
        // works because BroadcastAngle is given the distance and does not need the run to have got
        // there.
        director->activeCourse = c.scenic ? GwangalliCourse::Scenic() : plain;
        director->RunView(director->subject)->Punch = c.punch;
        float yaw = 0, elevation = 0;
        director->camera.BroadcastAngle(c.distance, yaw, elevation);
        EXPECT_NEAR(yaw, c.yaw, Eps) << c.name;
        EXPECT_NEAR(elevation, c.elevation, Eps) << c.name;
    }
}

// On a tall screen the tower shot turns onto the line from the crown through the runner.
TEST_F(RunCameraTest, TheTowerShotAimsAtTheCrownOnlyOnTallScreens) {
    FixedCourseDemo* director = Start(1);
    float landscapeYaw = 0, elevation = 0;
    director->camera.BroadcastAngle(95, landscapeYaw, elevation);
    Screen::SetSize(390, 844);
    float portraitYaw = 0, portraitElevation = 0;
    director->camera.BroadcastAngle(95, portraitYaw, portraitElevation);
    EXPECT_NEAR(portraitElevation, 6.8f, Eps);
    // The angles are compared through SignedAngle, which takes the short way round, so two yaws on
    // either side of the wrap are not mistaken for far apart.
    EXPECT_GT(std::abs(camera_math::SignedAngle(landscapeYaw, portraitYaw)), 1);
}

TEST_F(RunCameraTest, TourModeSubjectByDistanceAndBlockedRunner) {
    // The subject is the centre plus a step chosen by distance, wrapped over the squad. From 30 m
    // the step is one and from 39 m it is two, so centre 1 at 45 gives (1 + 2) % 3 = 0 and centre
    // 2 at 30 gives (2 + 1) % 3 = 0. By 50 m the camera is back on the centre runner.
    RunSession three(3, CaptureScenario::ClearStreet);
    struct Case {
        int center;
        double distance;
        int subject;
    } cases[] = {{0, 27.9, 0}, {0, 30, 1}, {0, 38.9, 1}, {0, 39, 2}, {0, 45, 2}, {0, 50, 0}, {1, 45, 0}, {2, 30, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(RunCamera::BroadcastSubject(three, c.center, c.distance), c.subject)
            << c.center << " at " << c.distance;
    RunSession two(2, CaptureScenario::ClearStreet);
    EXPECT_EQ(RunCamera::BroadcastSubject(two, 0, 45), 1);  // the +2 step needs three runners

    // The lead is held at the gate: the camera goes to it, even in the close band.
    RunSession held(3, CaptureScenario::LeadAtGate);
    // The loop can also end by running out of steps, so the blocked state is asserted before
    // anything is concluded from it. The two distances below would otherwise give a step of one
    // and of two.
    for (int i = 0; i < 4000 && held.Item(0).State() != RunnerState::Blocked; ++i) held.Advance(0.02);
    ASSERT_EQ(held.Item(0).State(), RunnerState::Blocked);
    EXPECT_EQ(RunCamera::BroadcastSubject(held, 1, 30), 0);
    EXPECT_EQ(RunCamera::BroadcastSubject(held, 2, 45), 0);
}

TEST_F(RunCameraTest, CruisingShotWindows) {
    const GwangalliCourse& scenic = GwangalliCourse::Scenic();  // window 126..156
    EXPECT_NEAR(RunCamera::CruisingShotWeight(scenic, 120), 0, Eps);
    // The weight climbs over the first 5 m of a window, so 2.5 m past the start at 126 it is half
    // way.
    EXPECT_NEAR(RunCamera::CruisingShotWeight(scenic, 128.5f), 0.5f, Eps);
    EXPECT_NEAR(RunCamera::CruisingShotWeight(scenic, 140), 1, Eps);
    EXPECT_NEAR(RunCamera::CruisingShotWeight(scenic, 156), 0, Eps);

    // The crossing window of a 13 m span: up over 5 m, 3 m held, down over 5 m.
    GwangalliCourse span13 = MakeCourse(243, 48, 0, 132, 200);  // window 212..225
    struct Case {
        float at, weight;
    } cases[] = {{212, 0}, {214.5f, 0.5f}, {217, 1}, {218.5f, 1}, {220, 1}, {222.5f, 0.5f}, {225, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(RunCamera::CruisingShotWeight(span13, c.at), c.weight, Eps) << c.at;
    // Ten centimetres less course leave a window of 12.9 m, shorter than the 5 + 3 + 5 m that the
    // two ramps and the hold need. The shot is then dropped altogether instead of peaking early,
    // which is why the weight is exactly 0 at every sampled point.
    GwangalliCourse span129 = MakeCourse(242.9, 48, 0, 132, 200);
    for (float at = 210; at < 228; at += 0.5f) EXPECT_EQ(RunCamera::CruisingShotWeight(span129, at), 0) << at;
    // The rail window still runs on both: 66..92.
    EXPECT_NEAR(RunCamera::CruisingShotWeight(span129, 79), 1, Eps);
}

TEST_F(RunCameraTest, PortraitCoastWeightByAspect) {
    FixedCourseDemo* director = test::CreateDirector();
    // The weight depends on width over height. It is 0 from 1.15 upward and 1 from 0.51 downward,
    // and 0.83 is the middle of that span.
    struct Case {
        int width, height;
        float weight;
    } cases[] = {{1600, 900, 0}, {1150, 1000, 0}, {830, 1000, 0.5f}, {510, 1000, 1}, {390, 844, 1}};
    for (const Case& c : cases) {
        Screen::SetSize(c.width, c.height);
        EXPECT_NEAR(director->camera.PortraitCoastWeight(), c.weight, Eps) << c.width << "x" << c.height;
    }
}

TEST_F(RunCameraTest, DirectorFreezesWhilePausedDraggingOrInTheMenu) {
    const std::function<void(FixedCourseDemo&)> holds[] = {
        [](FixedCourseDemo& d) { d.paused = true; }, [](FixedCourseDemo& d) { d.dragging = true; },
        [](FixedCourseDemo& d) { d.cameraMenuOpen = true; }, [](FixedCourseDemo& d) { d.autoCamera = false; },
        [](FixedCourseDemo& d) { d.camera.HoldCurrentView(); }};
    for (const auto& hold : holds) {
        FixedCourseDemo* director = Start(3);
        // At 35 m the close band is open, so a director that was not held would be easing its
        // weights and yaw during the second of steps below. Exact equality is asked for because a
        // held director must not write these values at all.
        AdvanceTo(*director, 35);
        hold(*director);
        double yaw = director->look.Yaw;
        float close = director->camera.state.broadcastClose, formation = director->camera.state.broadcastFormation;
        for (int i = 0; i < 10; ++i) director->camera.DirectRun(0.1f);
        EXPECT_EQ(director->look.Yaw, yaw);
        EXPECT_EQ(director->camera.state.broadcastClose, close);
        EXPECT_EQ(director->camera.state.broadcastFormation, formation);
        Scene::Clear();
    }
}

TEST_F(RunCameraTest, TheManualHoldLastsTwoPointEightSeconds) {
    FixedCourseDemo* director = Start(1);
    director->camera.HoldCurrentView();
    EXPECT_TRUE(director->camera.InManualHold());
    // After 27 frames 2.7 s have passed and the hold still stands. Two more frames take it to 2.9
    // s; the spare one keeps the test from hanging on how ten-to-the-second steps add up at
    // exactly 2.8.
    for (int i = 0; i < 27; ++i) test::Frame(0.1, false);
    EXPECT_TRUE(director->camera.InManualHold());
    test::Frame(0.1, false);
    test::Frame(0.1, false);
    EXPECT_FALSE(director->camera.InManualHold());
}

// The director eases its shot weights, but a subject switch cuts: the weights
// reach their targets in that frame.
TEST_F(RunCameraTest, ASubjectSwitchCutsTheWeightsToTheirTargets) {
    FixedCourseDemo* director = Start(3);
    EXPECT_EQ(director->camera.state.broadcastFormation, 1);  // a three-runner squad starts wide
    // At 30 m the close band has opened and tour mode would also pick the next runner. The first
    // small step is taken with tour mode off, so the subject stays and the weight only creeps up.
    // Switching the mode on then changes the subject, and a step of the same length must give
    // exactly 1 and 0.
    AdvanceTo(*director, 30);
    director->camera.DirectRun(0.016f);
    EXPECT_GT(director->camera.state.broadcastClose, 0);
    EXPECT_LT(director->camera.state.broadcastClose, 0.1f);  // eased, not cut

    director->camera.state.tourMembersMode = true;
    int start = director->DefaultRunSubject;
    director->camera.DirectRun(0.016f);
    EXPECT_EQ(director->subject, director->run->OnCourseFrom(start + 1));
    EXPECT_EQ(director->camera.state.broadcastClose, 1);
    EXPECT_EQ(director->camera.state.broadcastFormation, 0);
}

TEST_F(RunCameraTest, TheLastMetresLookAcrossToTheNextRunner) {
    for (int count : {1, 2}) {
        FixedCourseDemo* director = Start(count);
        AdvanceTo(*director, director->activeCourse->Length() - 8);
        ASSERT_FALSE(director->run->Complete());
        // DirectRun moves only the camera's choices, not the run, so forty steps of one second let
        // the yaw settle while the runners stay 8 m before the finish.
        for (int i = 0; i < 40; ++i) director->camera.DirectRun(1);
        if (count == 1) {
            EXPECT_NEAR(director->look.Yaw, 20, 0.01);  // the home-stretch shot, no look across
        } else {
            int s = director->subject, next = director->run->OnCourseFrom(s + 1);
            ASSERT_NE(next, s);
            // The sign of the 20 degrees follows the lane of the next runner, so that the camera
            // looks across the followed one toward the other. 340 is -20 after wrapping into 0 to
            // 360.
            float want = director->run->Item(next).Lane() > director->run->Item(s).Lane() ? 340 : 20;
            EXPECT_NEAR(director->look.Yaw, want, 0.01);
        }
        Scene::Clear();
    }
}

TEST_F(RunCameraTest, FanServiceTakesTheCameraWithoutTheShotList) {
    FixedCourseDemo* director = Start(3);
    AdvanceTo(*director, 10);
    // The state is written by hand: runner 2 is half a second into her fan service, in the opening
    // stretch where the shot list would stay wide.
    director->bursts.state.fanServiceRunner = 2;
    director->bursts.state.fanServiceElapsed = 0.5f;
    director->camera.state.portrait = true;
    int lastFocus = director->camera.state.lastFocusSubject;
    director->camera.DirectRun(0.1f);
    // The weights ease at 6.5 per second, so one step of 0.1 s covers 1 - exp(-0.65), about 0.478,
    // of the way. Close starts at 0 and reaches that, and formation falls from 1 to 0.522. Had the
    // change of subject been treated as a cut, they would be 1 and 0.
    float a = 1 - std::exp(-0.65f);
    EXPECT_EQ(director->subject, 2);
    EXPECT_FALSE(director->camera.state.portrait);
    EXPECT_NEAR(director->camera.state.broadcastClose, a, Eps);
    EXPECT_NEAR(director->camera.state.broadcastFormation, 1 - a, Eps);
    EXPECT_EQ(director->camera.state.lastFocusSubject, lastFocus);  // no snap
    director->bursts.state.fanServiceElapsed = 2.25f;  // over: the shot list is back
    director->camera.DirectRun(0.1f);
    EXPECT_NE(director->camera.state.broadcastClose, 0);
}

// The waving idol's close-up keeps her head and shoulders across the screen:
// the given distances hold on a landscape screen and a 3:4 tablet, and a
// phone stands back until a shoulder-wide band fits its width.
TEST_F(RunCameraTest, FanServiceCloseUpKeepsTheShouldersInView) {
    // The phone distances come from half a band of 0.34 m filling half the screen width at a 28
    // degree field of view: 0.34 / (tan 14 x aspect). For 1080 x 1920 that is 0.34 / (0.2493 x
    // 0.5625) = 2.424. At 3:4 the same formula gives only 1.82, so the tablet keeps its 2.15.
    struct Case {
        int width, height;
        float distance;
    } cases[] = {{1600, 900, 1.78f}, {1536, 2048, 2.15f}, {1080, 1920, 2.4243f}, {390, 844, 2.9511f}};
    for (const Case& c : cases) {
        Screen::SetSize(c.width, c.height);
        FixedCourseDemo* director = Start(1);
        AdvanceTo(*director, 10);
        float d = director->camera.DirectedDistance(0, 0, 1, true);
        EXPECT_NEAR(d, c.distance, 2e-3f) << c.width << "x" << c.height;
        float aspect = float(c.width) / float(c.height);
        if (aspect < 0.85f) {
            // This is the visible half width at that distance. The limit is a hair below 0.34 so
            // that float rounding on the phone rows does not fail it.
            EXPECT_GE(d * std::tan(14 * 3.14159265f / 180) * aspect, 0.339f) << c.width << "x" << c.height;
        }
        Scene::Clear();
    }
}

// ---- The camera rig ----

TEST(CameraRigMath, FocalLengthForFov) {
    // The length is 12 / tan(fov / 2), so 90 degrees gives 12 mm. The field of view is first held
    // between 10 and 90, which is why 120 gives the same as 90 and 2 the same as 10.
    struct Case {
        float fov, mm;
    } cases[] = {{40, 32.9697f}, {28, 48.1294f}, {90, 12}, {120, 12}, {10, 137.1606f}, {2, 137.1606f}};
    for (const Case& c : cases) EXPECT_NEAR(RunCamera::FocalLengthForFov(c.fov), c.mm, 1e-3f) << c.fov;
}

// A screen size and a choice of front or overhead shot, with the distance and field of view the
// first frame must show. The name becomes part of the test's name, so it may hold only letters,
// digits and underscores.
struct FirstFrameCase {
    const char* name;
    int width, height;
    bool overhead;
    float distance, fov;
};

class RigFirstFrame : public RunCameraTest, public ::testing::WithParamInterface<FirstFrameCase> {};

// A one-runner scenic run on its first (snapped) frame.
TEST_P(RigFirstFrame, DistanceAndFieldOfView) {
    const FirstFrameCase& c = GetParam();
    Screen::SetSize(c.width, c.height);
    FixedCourseDemo* director = Start(1);
    // Start has already placed the front shot, so the overhead view needs another snapped update
    // before anything is measured.
    if (c.overhead) {
        director->look.Overhead();
        director->camera.UpdateCamera(true);
    }
    EXPECT_NEAR(director->camera.state.directedRunDistance, c.distance, Eps);
    EXPECT_NEAR(director->lastCamDist, c.distance, Eps);
    EXPECT_NEAR(director->followCamera->fieldOfView, c.fov, Eps);
    Transform* root = director->RunView(director->subject)->Root();
    Vector3 aim = director->camera.state.focus;
    if (!c.overhead) {
        EXPECT_NEAR((aim - (root->position() + Vector3(0, 1, 0))).magnitude(), 0, Eps);
    }
    EXPECT_NEAR((CameraPosition(*director) - aim).magnitude(), c.distance, 1e-3f);
    // Yaw and elevation are relative to the runner, so the orbit direction is turned by the
    // runner's own rotation before it is compared with the world direction the camera used.
    Vector3 want = root->rotation() * camera_math::OrbitDirection(static_cast<float>(director->look.Yaw),
                                                                 static_cast<float>(director->look.Elevation));
    EXPECT_NEAR((director->lastCamDir - want).magnitude(), 0, Eps);
    EXPECT_NEAR(director->followCamera->transform()->right().y, 0, Eps);  // the horizon is level
    // No gimbal, follow lag or burst camera on the snap.
    EXPECT_EQ(director->camera.state.gimbalRollSmoothed, 0);
    EXPECT_EQ(director->camera.state.gimbalFovOffsetSmoothed, 0);
}

INSTANTIATE_TEST_SUITE_P(Shots, RigFirstFrame,
                         ::testing::Values(FirstFrameCase{"front_16x9", 1600, 900, false, 3.65f, 36},
                                           // narrow screens pull back, at most 55 %
                                           FirstFrameCase{"front_portrait", 390, 844, false, 3.65f * 1.55f, 36},
                                           FirstFrameCase{"front_square", 1000, 1000, false, 3.65f, 36},
                                           FirstFrameCase{"overhead_16x9", 1600, 900, true, 45, 43}),
                         [](const auto& info) { return std::string(info.param.name); });

// The burst snap camera swings in close on the bursting subject, but not
// on the overhead shot, in simple mode or for another runner.
TEST_F(RunCameraTest, TheBurstSnapCameraMovesInOnlyForTheFollowedRunnersFullSnap) {
    struct Case {
        const char* name;
        bool overhead, simple;
        int runnerAfterSubject;
        float distance;
    } cases[] = {{"front", false, false, 0, 2.9f},
                 {"overhead", true, false, 0, 45},
                 {"simple", false, true, 0, 3.65f},
                 {"another runner", false, false, 1, 3.65f}};
    for (const Case& c : cases) {
        FixedCourseDemo* director = Start(2);
        if (c.overhead) director->look.Overhead();
        // The formation weight is cleared so that the base distance is the single-runner 3.65 in
        // spite of the squad of two. The snap runner is then the followed one or, with an offset
        // of 1, the other of the two.
        director->camera.state.broadcastFormation = 0;
        director->bursts.state.snapSimple = c.simple;
        director->bursts.state.snapRunner = (director->subject + c.runnerAfterSubject) % 2;
        director->bursts.state.snapElapsed = 0.5f;  // snap weight 1
        director->camera.UpdateCamera(true);
        EXPECT_NEAR(director->lastCamDist, c.distance, Eps) << c.name;
        Scene::Clear();
    }
}

// A wall across the camera's path: the camera stops short of it, outside it.
TEST_F(RunCameraTest, TheCameraStopsShortOfAWallAndNeverInsideIt) {
    FixedCourseDemo* director = Start(1);
    Vector3 aim = director->camera.state.focus;
    Vector3 dir = director->lastCamDir;
    // The wall's near face is at - 0.1 and the camera keeps a further 0.26 + 0.12 from it, but
    // never comes closer than 0.3 to the aim. At 1.2 that leaves 0.72 and at 3.0 it leaves 2.52;
    // at 0.5 only 0.02 would remain, so 0.3 applies, still in front of the face at 0.4.
    for (float at : {0.5f, 1.2f, 2.0f, 3.0f}) {
        GameObject* wall = Wall(aim, dir, at);
        director->camera.UpdateCamera(true);
        Vector3 eye = CameraPosition(*director);
        float distance = (eye - aim).magnitude();
        EXPECT_NEAR(distance, std::max(at - 0.1f - 0.26f - 0.12f, 0.3f), 1e-3f) << at;
        EXPECT_FALSE(Physics::CheckSphere(eye, 0.05f)) << "camera inside the wall at " << at;
        // The wall has to be gone before the next pass places its own, or the nearest one left
        // over would decide the distance.
        GameObject::DestroyImmediate(wall);
    }
    // Nothing in the way: the full distance again, and the runners' own layer never blocks.
    Wall(aim, dir, 1.5f, LayerMask::NameToLayer("Ignore Raycast"));
    director->camera.UpdateCamera(true);
    EXPECT_NEAR((CameraPosition(*director) - aim).magnitude(), 3.65f, 1e-3f);
}

TEST_F(RunCameraTest, TheCameraKeepsThirtyCentimetresWhenAWallTouchesTheFocus) {
    FixedCourseDemo* director = Start(1);
    Vector3 aim = director->camera.state.focus, dir = director->lastCamDir;
    // With the centre at 0.4 the near face is 0.3 from the focus, exactly where the minimum
    // distance puts the camera. The minimum wins over the clearance here, so only the distance is
    // checked and not the space around the camera.
    Wall(aim, dir, 0.4f);
    director->camera.UpdateCamera(true);
    EXPECT_NEAR((CameraPosition(*director) - aim).magnitude(), 0.3f, 1e-3f);
}

// The overhead shot is lifted out of a roof from above instead of being pulled in.
TEST_F(RunCameraTest, TheOverheadCameraRisesOutOfARoof) {
    FixedCourseDemo* director = Start(1);
    director->look.Overhead();
    director->camera.UpdateCamera(true);
    Vector3 eye = CameraPosition(*director);
    GameObject* roof = GameObject::Create("Roof");
    roof->transform()->SetPosition(eye - Vector3(0, 1, 0));
    // The box is 4 m high and centred 1 m below the camera, so it reaches from 3 m below to 1 m
    // above and the camera starts inside it. The lift ends 0.32 m over the top and must leave x
    // and z alone, or the overhead framing would shift.
    roof->AddComponent<BoxCollider>()->SetSize({8, 4, 8});  // top 1 m above the camera
    director->camera.UpdateCamera(true);
    Vector3 lifted = CameraPosition(*director);
    EXPECT_NEAR(lifted.y, eye.y + 1 + 0.32f, 1e-3f);
    EXPECT_NEAR(lifted.x, eye.x, 1e-3f);
    EXPECT_NEAR(lifted.z, eye.z, 1e-3f);
}

// Before the ending is staged a finished run frames its finishers as a
// group; one finisher gives the nearest framing, 3.6 m, right of centre on a
// wide screen.
TEST_F(RunCameraTest, AFinishedRunFramesTheFinisherRightOfCentre) {
    FixedCourseDemo* director = Start(1);
    test::RunToEnd(*director);
    ASSERT_TRUE(director->IsResultScreen());
    ASSERT_EQ(director->run->Item(0).State(), RunnerState::Finished);
    director->camera.UpdateCamera(true);
    EXPECT_EQ(director->followCamera->fieldOfView, 40);
    EXPECT_NEAR(director->lastCamDist, 3.6f, Eps);
    Transform* root = director->RunView(0)->Root();
    EXPECT_NEAR(director->camera.state.focus.y, root->position().y + 1, Eps);
    // The viewport runs from 0 to 1 across the screen, so the check asks for the finisher to be
    // clearly right of the middle and still in the picture.
    Vector3 seen = director->followCamera->WorldToViewportPoint(root->position() + Vector3(0, 1, 0));
    EXPECT_GT(seen.x, 0.55f);
    EXPECT_LT(seen.x, 1);
    // Later frames ease from the last placed camera instead of cutting.
    director->look.Drag(90, 0);
    test::Frame(1.0 / 60, false);
    Vector3 dir = director->lastCamDir;
    // The drag asks for yaw 32 + 90 = 122 at an elevation of 15. After a single frame the camera
    // must still be more than a degree short of that direction; a snap would have put it there at
    // once.
    EXPECT_GT(Vector3::Angle(dir, root->rotation() * camera_math::OrbitDirection(122, 15)), 1);
}

TEST_F(RunCameraTest, FieldOfViewOfTheShotWeightsAndThePinch) {
    FixedCourseDemo* director = Start(1);
    // Each row raises one weight alone, so the value is the full field of view of that shot,
    // starting from the plain 36. The last column before it is the survey weight, which is passed
    // as an argument and not kept in the state.
    struct Case {
        float close, tracking, coast, sw, fov;
    } cases[] = {{0, 0, 0, 0, 36}, {1, 0, 0, 0, 28}, {0, 1, 0, 0, 34}, {0, 0, 1, 0, 48}, {0, 0, 0, 1, 43}};
    for (const Case& c : cases) {
        director->camera.state.broadcastClose = c.close;
        director->camera.state.broadcastTracking = c.tracking;
        director->camera.state.broadcastCoast = c.coast;
        EXPECT_NEAR(director->camera.ComputeCinematicFov(c.sw, 0, 0, 0, 0, 0), c.fov, Eps);
    }
    // A pinch in progress replaces the blended value, even with the survey weight at 1. Portrait
    // in turn beats the pinch, which is still set when the last line expects 40.
    director->pinchReferenceDistance = 3;
    director->camera.state.pinchFieldOfView = 31;
    EXPECT_EQ(director->camera.ComputeCinematicFov(1, 0, 0, 0, 0, 0), 31);
    director->camera.state.portrait = true;
    EXPECT_EQ(director->camera.ComputeCinematicFov(0, 0, 0, 0, 0, 0), 40);
}

TEST_F(RunCameraTest, HeadClearanceOnlyForAFaceBehindACompanion) {
    Camera& camera = *test::CreateDirector()->followCamera;
    Vector3 face(0, 1.6f, 0), dir(0, 0, 1);
    // A companion's head right on the sight line, 1 m toward a camera 3 m away.
    Vector3 blocked = RunCamera::ManualFramingOffset(face, dir, 3, camera, face, face + Vector3(0, 0, 1));
    EXPECT_NEAR(blocked.y, 0.58f, Eps);
    EXPECT_NEAR(blocked.x, 0, Eps);
    struct Clear {
        const char* name;
        Vector3 companion;
    } clear[] = {{"behind the face", {0, 0, -1}}, {"at the camera", {0, 0, 2.9f}}, {"well aside", {1, 0, 1}},
                 {"far below", {0, -0.6f, 1}}};
    for (const Clear& c : clear)
        EXPECT_EQ(RunCamera::ManualFramingOffset(face, dir, 3, camera, face, face + c.companion), Vector3::zero)
            << c.name;
}

// ---- The gimbal ----

TEST_F(RunCameraTest, GimbalSwaysOnlyWhileTheDirectorIsInCharge) {
    // Each entry gives one reason to stop the sway and is tried on a fresh run, so each has to
    // work by itself. The survey weight is an argument of the rig and not part of the director,
    // hence the second parameter.
    const std::pair<const char*, std::function<void(FixedCourseDemo&, float&)>> stops[] = {
        {"manual camera", [](FixedCourseDemo& d, float&) { d.autoCamera = false; }},
        {"paused", [](FixedCourseDemo& d, float&) { d.paused = true; }},
        {"dragging", [](FixedCourseDemo& d, float&) { d.dragging = true; }},
        {"orbiting", [](FixedCourseDemo& d, float&) { d.orbiting = true; }},
        {"portrait", [](FixedCourseDemo& d, float&) { d.camera.state.portrait = true; }},
        {"manual hold", [](FixedCourseDemo& d, float&) { d.camera.HoldCurrentView(); }},
        {"fan service",
         [](FixedCourseDemo& d, float&) {
             d.bursts.state.fanServiceRunner = 0;
             d.bursts.state.fanServiceElapsed = 1;
         }},
        {"survey weight 0.1", [](FixedCourseDemo&, float& sw) { sw = 0.1f; }},
    };
    for (const auto& [name, stop] : stops) {
        FixedCourseDemo* director = Start(1);
        AdvanceTo(*director, 20);
        test::Frame(1.0 / 60, false);
        Vector3 aim(1, 2, 3), dir(0, 0.2f, 0.98f);
        float distance = 4, roll = 0, sw = 0;
        director->camera.ApplyLiveGimbalRig(aim, dir, distance, roll, false, sw, 0, 0, 0);
        float clock = director->camera.state.gimbalClock;
        EXPECT_GT(clock, 0) << name;
        // Roll and yaw are given large leftovers before the stop, so that the test sees them die
        // away and not merely stay at zero. Aim and direction are copied only now, because the
        // live call above may already have moved them.
        director->camera.state.gimbalRollSmoothed = 3;
        director->camera.state.gimbalYawSmoothed = 2;
        stop(*director, sw);
        Vector3 aim0 = aim, dir0 = dir;
        for (int i = 0; i < 60; ++i) director->camera.ApplyLiveGimbalRig(aim, dir, distance, roll, false, sw, 0, 0, 0);
        // The clock must stand still and not restart, so the sway can go on from the same phase
        // when the director takes over again.
        EXPECT_EQ(director->camera.state.gimbalClock, clock) << name;
        EXPECT_LT(std::abs(roll), 0.001f) << name;
        EXPECT_LT(std::abs(director->camera.state.gimbalYawSmoothed), 0.001f) << name;
        EXPECT_EQ(aim, aim0) << name;
        EXPECT_EQ(dir, dir0) << name;
        EXPECT_EQ(distance, 4) << name;
        Scene::Clear();
    }
}

TEST_F(RunCameraTest, GimbalSnapClearsAtOnce) {
    FixedCourseDemo* director = Start(1);
    director->camera.state.gimbalRollSmoothed = 3;
    director->camera.state.gimbalFovOffsetSmoothed = 2;
    director->camera.state.gimbalImpactImpulse = 1;
    Vector3 aim, dir(0, 0, 1);
    float distance = 4, roll = 7;
    // The fifth argument is the snap. It must clear the smoothed values in this one call and also
    // overwrite the roll passed in, whereas the previous test lets them fade over many calls.
    director->camera.ApplyLiveGimbalRig(aim, dir, distance, roll, true, 0, 0, 0, 0);
    EXPECT_EQ(roll, 0);
    EXPECT_EQ(director->camera.state.gimbalRollSmoothed, 0);
    EXPECT_EQ(director->camera.state.gimbalFovOffsetSmoothed, 0);
    EXPECT_EQ(director->camera.state.gimbalImpactImpulse, 0);
}

TEST_F(RunCameraTest, GimbalDistanceOffsetIsLeftToThePinch) {
    FixedCourseDemo* director = Start(1);
    AdvanceTo(*director, 20);
    director->pinchReferenceDistance = 3;
    // Without the pinch this offset would pull the camera in from 4. The pinch owns the distance
    // while its reference is set, but the rest of the gimbal stays alive, as the moved aim shows.
    director->camera.state.gimbalDistOffsetSmoothed = -0.3f;
    Vector3 aim(0, 1, 0), dir(0, 0.2f, 0.98f);
    float distance = 4, roll = 0;
    director->camera.ApplyLiveGimbalRig(aim, dir, distance, roll, false, 0, 0, 0, 0);
    EXPECT_EQ(distance, 4);
    EXPECT_NE(aim, Vector3(0, 1, 0));  // the stride bob still moves the focus
}

TEST(GimbalTargets, StrikesPushTowardTheirSideAndTheRollStaysWithin4Point5) {
    using G = RunCamera::GimbalInputs;
    // Sway parked at clock 0, no freedom: only the strike acts.
    RunCamera::GimbalPose kick = RunCamera::GimbalTargets(G{0, 0, 0, 0, 0, 1, true, 1, 0, 0});
    EXPECT_NEAR(kick.yaw, 8.2f, Eps);
    EXPECT_NEAR(kick.pitch, -6.2f, Eps);
    EXPECT_NEAR(kick.fov, 4.8f, Eps);
    RunCamera::GimbalPose punch = RunCamera::GimbalTargets(G{0, 0, 0, 0, 0, 1, false, -1, 0, 0});
    EXPECT_NEAR(punch.yaw, -4.2f, Eps);
    EXPECT_NEAR(punch.roll, -1.7f, Eps);
    // Everything leaning one way at once still rolls no more than 4.5 degrees.
    for (float side : {1.0f, -1.0f}) {
        RunCamera::GimbalPose all =
            RunCamera::GimbalTargets(G{0.75f, 1, 1, 1, 0, 1, true, side, 2.2f * side, 1});
        // Exact equality holds because the sum lies beyond the limit on both sides and the clamp
        // returns the limit itself.
        EXPECT_EQ(all.roll, 4.5f * side);
    }
}

TEST_F(RunCameraTest, AStrikeKnocksTheCameraOnceAndTheKnockDiesAway) {
    FixedCourseDemo* director = Start(1);
    const float dt = 1.0f / 60;
    for (bool kick : {true, false}) {
        director->camera.state.gimbalPrevAttackW = 0;
        director->camera.state.gimbalImpactImpulse = 0;
        // The previous strike weight is 0, so a weight of 0.6 counts as the start of a strike. The
        // knock already decays within that step, so it reads a little under its peak of 1 for a
        // kick or 0.58 for a punch. A later 0.9 is the same strike going on, and half a second of
        // steps brings the knock below 0.01.
        director->camera.StepStrikeImpulse(0.6f, kick, dt);
        float first = director->camera.state.gimbalImpactImpulse;
        float peak = kick ? 1 : 0.58f;
        EXPECT_LT(first, peak);
        EXPECT_GT(first, 0.8f * peak);
        director->camera.StepStrikeImpulse(0.9f, kick, dt);  // still striking: no second knock
        EXPECT_LT(director->camera.state.gimbalImpactImpulse, first);
        for (int i = 0; i < 30; ++i) director->camera.StepStrikeImpulse(0.9f, kick, dt);
        EXPECT_LT(director->camera.state.gimbalImpactImpulse, 0.01f);
    }
}

// ---- The look ----

TEST_F(RunCameraTest, BurstShutterEnvelopeAtTheSnapTimes) {
    FixedCourseDemo* director = test::CreateDirector();
    // A full burst flashes to 0.75, has dropped to half of that at 0.30 s, then holds 1 from 0.40
    // to 0.48 and is gone by 1.45. The simple one has a single flash scaled by 0.28: at 0.09 s it
    // is 0.75 x 0.28 = 0.21. A negative elapsed time means no burst and gives 0.
    struct Case {
        bool simple;
        float elapsed, envelope;
    } cases[] = {
        {false, -0.01f, 0},  {false, 0, 0},        {false, 0.09f, 0.75f}, {false, 0.30f, 0.375f},
        {false, 0.40f, 1},   {false, 0.48f, 1},    {false, 1.45f, 0},     {false, 1.46f, 0},
        {true, 0.09f, 0.21f}, {true, 0.26f, 0.28f}, {true, 0.68f, 0},
    };
    for (const Case& c : cases) {
        director->bursts.state.snapSimple = c.simple;
        director->bursts.state.snapElapsed = c.elapsed;
        EXPECT_NEAR(director->bursts.ComputeBurstShutterEnvelope(), c.envelope, Eps)
            << (c.simple ? "simple " : "") << c.elapsed;
    }
}

TEST_F(RunCameraTest, TheOverheadRunLookHasNoDepthOfFieldVeilOrSpot) {
    FixedCourseDemo* director = Start(1);
    // The tier is raised first because depth of field depends on it; the assert below makes sure
    // the later inactive state comes from the overhead view and not from a tier that never had the
    // effect.
    director->SetGraphicsTier(GraphicsTier::Ultra, false);
    director->camera.UpdateCamera(true);
    ASSERT_TRUE(GraphicsQuality::ValuesOf(director->graphicsTier).HomeDof);
    EXPECT_TRUE(director->homeDof->active);  // the front shot of a run
    EXPECT_NEAR(director->homeDof->focalLength, RunCamera::FocalLengthForFov(36), Eps);
    director->look.Overhead();
    director->camera.UpdateCamera(true);
    EXPECT_FALSE(director->homeDof->active);
    EXPECT_EQ(director->camera.grade.cinematicSunVeil, 0);
    EXPECT_NEAR(RenderSettings::Current().fogDensity, 0.0041f, Eps);
    EXPECT_EQ(director->runnerSpotFillLight->intensity, 0);
    EXPECT_FALSE(director->runnerSpotFillLight->enabled());
}

TEST_F(RunCameraTest, ASimpleBurstFlashesTheRimLightlyAndDoesNotSwell) {
    FixedCourseDemo* director = Start(1);
    director->bursts.state.snapSimple = true;
    director->bursts.state.snapElapsed = 0.26f;
    director->bursts.state.snapPerformer = 0;
    director->camera.UpdateCamera(true);
    // 0.28 is the peak of the simple envelope, reached at 0.26 s. It gives a rim of 0.11 + 0.35 x
    // 0.28 x 0.56 = 0.165, a vignette of 0.168 and a contrast of 15.68.
    float env = 0.28f;
    EXPECT_NEAR(director->homeRimLight->intensity, 0.11f + 0.35f * env * 0.56f, Eps);
    EXPECT_NEAR(director->runtimeVignette->intensity, 0.14f + (0.24f - 0.14f) * env, Eps);
    EXPECT_NEAR(director->runtimeColorAdj->contrast, 14 + 6 * env, Eps);  // no swell term
}

TEST_F(RunCameraTest, TheGradeIsAppliedOncePerDistrictChange) {
    FixedCourseDemo* director = test::CreateDirector();
    director->camera.SyncAtmosphereGrade(true);
    EXPECT_EQ(director->runtimeWhiteBalance->temperature, -4.5f);
    EXPECT_EQ(director->runtimeSplitToning->balance, -4);
    // 99 is planted as a mark: it survives a second call for the same district, which shows that
    // the grade is not written again. Passing the other district then overwrites it.
    director->runtimeWhiteBalance->temperature = 99;
    director->camera.SyncAtmosphereGrade(true);
    EXPECT_EQ(director->runtimeWhiteBalance->temperature, 99);
    director->camera.SyncAtmosphereGrade(false);
    EXPECT_EQ(director->runtimeWhiteBalance->temperature, 4.5f);
    EXPECT_EQ(director->runtimeSmh->shadows, Vector4(0.93f, 0.96f, 1.03f, -0.02f));
}

// The home framing ends with the home look: rim and fill for the stage, the base fog.
TEST_F(RunCameraTest, TheHomeLook) {
    FixedCourseDemo* director = test::CreateDirector();
    ASSERT_TRUE(director->IsHome);
    // A fog value unlike the base one is set beforehand, so the check below proves that the home
    // frame writes the fog and does not just find it right.
    RenderSettings::Current().fogDensity = 0.02f;
    test::Frame(1.0 / 60, false);
    EXPECT_NEAR(director->homeRimLight->intensity, 0.58f, Eps);
    EXPECT_TRUE(director->beautyFillLight->enabled());
    EXPECT_NEAR(director->beautyFillLight->intensity, 0.12f, Eps);
    EXPECT_NEAR(RenderSettings::Current().fogDensity, 0.0056f, Eps);
    EXPECT_NEAR(director->runtimeColorAdj->contrast, 17, Eps);
    EXPECT_EQ(director->runnerSpotFillLight->gameObject()->name(), "Runner local beauty spot");
    EXPECT_TRUE(director->runnerSpotFillLight->enabled());
}

}  // namespace
