/*
 * Checks that a SwimFloat takes its rest pose when it is added and then bobs and rocks around it
 * on the scaled clock. Each test places a buoy first and adds the component afterwards, because
 * the pose it finds at that moment becomes its waterline, bearing and phase.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "audio_fx/SwimFloat.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

using namespace vestrel;

namespace {

// Resets the clock on both sides and restores the time scale, which one test sets to 0 and would
// otherwise pass on.
struct SwimFloatTest : ::testing::Test {
    void SetUp() override { Time::Reset(); }
    void TearDown() override {
        Scene::Clear();
        Time::Reset();
        Time::SetTimeScale(1);
    }
    static SwimFloat* Buoy(Vector3 at, float yaw) {
        GameObject* go = GameObject::Create("Swimming boundary float");
        go->transform()->SetLocalPositionAndRotation(at, Quaternion::Euler(0, yaw, 0));
        return go->AddComponent<SwimFloat>();
    }
    // One turn of the game loop; the clock moves first so that the updates see the new time.
    static void Frame(double seconds) {
        Time::BeginFrame(seconds);
        Scene::RunUpdate();
        Scene::RunLateUpdate();
    }
};

}  // namespace

// The phase is 0.19 times the z position: 0.19 * 50 = 9.5.
TEST_F(SwimFloatTest, TakesItsRestPoseWhenAdded) {
    SwimFloat* swim = Buoy({-45, -0.92f, 50}, 218);
    EXPECT_EQ(swim->waterline, Vector3(-45, -0.92f, 50));
    EXPECT_NEAR(Quaternion::Angle(swim->bearing, Quaternion::Euler(0, 218, 0)), 0, 1e-3f);
    EXPECT_NEAR(swim->phase, 9.5f, 1e-5f);
}

TEST_F(SwimFloatTest, BuoysTenMetresApartDifferInPhaseByOnePointNine) {
    EXPECT_NEAR(Buoy({0, 0, 20}, 0)->phase - Buoy({0, 0, 10}, 0)->phase, 1.9f, 1e-5f);
}

// Heave and the two small tilts follow the formulas at a known time, and
// only the height of the position changes.
TEST_F(SwimFloatTest, BobsAndRocksAroundItsRestPose) {
    SwimFloat* swim = Buoy({-37, -0.92f, -7}, 105);
    Frame(0.5);
    Frame(0.75);
    // Taken from the engine clock, not summed from the steps, so the expectation uses the same
    // time as the component.
    const float T = Time::time(), phase = 0.19f * -7;
    const float a = std::sin(1.42f * T + phase), b = std::sin(0.81f * T + phase);
    Vector3 p = swim->transform()->localPosition();
    EXPECT_FLOAT_EQ(p.x, -37);
    EXPECT_FLOAT_EQ(p.z, -7);
    EXPECT_NEAR(p.y, -0.92f + 0.022f * a + 0.028f * b, 1e-6f);
    Quaternion expected = Quaternion::Euler(0, 105, 0) * Quaternion::AngleAxis(2.6f * b, Vector3::right) *
                          Quaternion::AngleAxis(4.3f * a, Vector3::forward);
    EXPECT_NEAR(Quaternion::Angle(swim->transform()->localRotation(), expected), 0, 1e-3f);
}

// The motion runs on the scaled game time, so the burst slow motion slows it.
TEST_F(SwimFloatTest, SlowsWithTheGameTime) {
    SwimFloat* swim = Buoy({0, 0, 0}, 0);
    // With the clock stopped at 0 and a phase of 0, both sines are 0 and the buoy stays at its
    // waterline.
    Time::SetTimeScale(0);
    Frame(0.4);
    Frame(0.4);
    EXPECT_NEAR(swim->transform()->localPosition().y, 0, 1e-6f);
}
