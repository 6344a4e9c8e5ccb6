#include "engine/model/SpringBone.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"

using namespace vestrel;

namespace {

// A pivot on a parent, its tip sticking out forward so that gravity has a lever.
struct Rig {
    GameObject* parent = GameObject::Create("SpringParent");
    GameObject* pivot = GameObject::Create("SpringPivot", parent->transform());
    SpringManager manager;
    Rig(float stiffness, float drag) {
        SpringBone b;
        b.pivot = pivot->transform();
        b.tipLocal = {0, 0, 0.25f};
        b.stiffness = stiffness;
        b.drag = drag;
        manager.bones.push_back(b);
        manager.Initialize();
    }
    ~Rig() { GameObject::DestroyImmediate(parent); }
    float Pitch() const {  // downward swing of the tip, degrees
        Vector3 d = pivot->transform()->rotation() * Vector3::forward;
        return std::asin(Mathf::Clamp(-d.y, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
};

}  // namespace

TEST(AngularSpring, SettlesOnItsTargetAndNeverExplodesAtTheLongestFrame) {
    // The stiffest avatar springs, at the longest frame the avatars allow.
    struct Case { float k, c; } cases[] = {{150, 10.8f}, {38, 12.4f}, {46, 12}, {24, 9.6f}, {114, 7.6f}};
    for (const Case& c : cases) {
        AngularSpring s;
        float peak = 0;
        for (int i = 0; i < 400; ++i) {
            s.Step(10, c.k, c.c, 0.04f, -90, 90);
            peak = std::fmax(peak, std::fabs(s.angle));
        }
        EXPECT_NEAR(s.angle, 10, 0.01f) << c.k;
        EXPECT_LT(peak, 20) << c.k;
    }
}

TEST(AngularSpring, ClampsTheAngleButKeepsTheVelocity) {
    AngularSpring s;
    s.Step(50, 100, 0, 0.04f, -5, 5);
    EXPECT_FLOAT_EQ(s.angle, 5);
    EXPECT_FLOAT_EQ(s.velocity, 200);
    s.Place(-30, -5, 5);
    EXPECT_FLOAT_EQ(s.angle, -5);
}

TEST(SpringManager, StepsAtAFixedRateAndDropsTimeBeyondTheBudget) {
    Rig rig(0.1f, 0.5f);
    struct Case { float dt; int steps; } cases[] = {
        {0.008f, 0}, {0.009f, 1}, {1.0f / 30, 2}, {1.0f, SpringManager::MaxSteps}, {0.0f, 0}, {-1.0f, 0}, {NAN, 0}};
    for (const Case& c : cases) EXPECT_EQ(rig.manager.Update(c.dt), c.steps) << c.dt;
}

TEST(SpringManager, SagsUnderGravityToAStillRestAndSwingsBackWithout) {
    Rig rig(0.05f, 0.4f);
    float previous = 0;
    for (int i = 0; i < 600; ++i) {
        previous = rig.Pitch();
        rig.manager.Update(0.04f);
        ASSERT_TRUE(std::isfinite(rig.Pitch()));
    }
    EXPECT_GT(rig.Pitch(), 0.5f);   // sagged
    EXPECT_LT(rig.Pitch(), 60.0f);  // held up by its stiffness
    EXPECT_NEAR(rig.Pitch(), previous, 0.01f);
    rig.manager.gravity = Vector3::zero;
    for (int i = 0; i < 600; ++i) rig.manager.Update(0.04f);
    EXPECT_NEAR(rig.Pitch(), 0, 0.05f);
}

TEST(SpringManager, TrailsAMovingParentAndKeepsTheTipLength) {
    Rig rig(0.05f, 0.4f);
    rig.manager.gravity = Vector3::zero;
    for (int i = 0; i < 5; ++i) {
        rig.parent->transform()->SetPosition({0, 0.05f * (i + 1), 0});  // the parent rises
        rig.manager.Update(1.0f / 60);
    }
    EXPECT_GT(rig.Pitch(), 1.0f);  // the tip lags below
    const SpringBone& b = rig.manager.bones[0];
    EXPECT_NEAR((b.tip - rig.pivot->transform()->position()).magnitude(), 0.25f, 1e-4f);
}

TEST(SpringManager, AngleLimitsHoldTheSwing) {
    Rig rig(0.0f, 0.4f);
    SpringBone& b = rig.manager.bones[0];
    b.limitY = b.limitZ = true;  // the tip points along z: y limits its sideways swing
    b.minY = -8, b.maxY = 8;
    rig.manager.gravity = {-30, 0, 0};  // shove it sideways
    for (int i = 0; i < 120; ++i) rig.manager.Update(1.0f / 60);
    Vector3 d = rig.pivot->transform()->rotation() * Vector3::forward;
    EXPECT_NEAR(std::atan2(d.x, d.z) * Mathf::Rad2Deg, -8, 0.05f);
}

TEST(SpringManager, LimitSwingMeasuresTurnsAsTheEngineTurns) {
    // +90 about up takes forward onto right, so a swing toward +x is positive.
    struct Case { Vector3 dir; float lo, hi; float expectX; } cases[] = {
        {{1, 0, 1}, -10, 10, std::sin(10 * Mathf::Deg2Rad)},
        {{-1, 0, 1}, -10, 10, -std::sin(10 * Mathf::Deg2Rad)},
        {{0.1f, 0, 1}, -10, 10, 0.1f / std::sqrt(1.01f)},  // inside: untouched
    };
    for (const Case& c : cases) {
        Vector3 out = SpringManager::LimitSwing(c.dir.normalized(), Vector3::forward, Vector3::up, c.lo, c.hi);
        EXPECT_NEAR(out.x, c.expectX, 1e-4f);
        EXPECT_NEAR(out.magnitude(), 1, 1e-5f);
    }
    // A direction along the axis has no swing to limit.
    EXPECT_EQ(SpringManager::LimitSwing(Vector3::up, Vector3::forward, Vector3::up, -1, 1), Vector3::up);
}
