/*
 * Drives the wind streaks and foot puffs frame by frame in a small scene and checks the numbers
 * they arrive at. The streaks hang from the fixture's camera and the puffs below its owner
 * transform, while Step feeds the effect time and up to two runners who stand still. Time mostly
 * advances in small steps, because a long frame is cut to 0.05 s, and the puff counter tells when
 * a puff was born and in which slot.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "audio_fx/RunSpeedFeelFx.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

using namespace vestrel;

namespace {

struct SpeedFeelTest : ::testing::Test {
    void SetUp() override {
        Resources::SetRoots({VESTREL_SOURCE_ASSETS});
        Screen::SetSize(1920, 1080);
        GameObject* eye = GameObject::Create("Eye");
        cam = eye->AddComponent<Camera>();
        owner = GameObject::Create("Director")->transform();
        fx = std::make_unique<RunSpeedFeelFx>(owner, cam);
    }
    void TearDown() override {
        // The effect goes before the scene, so its destructor can't run after the objects it works
        // with have been cleared.
        fx.reset();
        Scene::Clear();
        Resources::SetRoots({});
    }
    void Step(float dt, bool streaks, bool puffs, bool full, int runners = 2) {
        fx->Update(cam, dt, streaks, puffs, false, full, 1, positions, forwards, runners);
    }
    int Alive() const {
        int n = 0;
        for (int i = 0; i < RunSpeedFeelFx::PuffCount; ++i) n += fx->PuffAlive(i);
        return n;
    }
    Camera* cam = nullptr;
    Transform* owner = nullptr;
    std::unique_ptr<RunSpeedFeelFx> fx;
    std::array<Vector3, 2> positions{Vector3(0, 0, 0), Vector3(5, 0, 0)};
    std::array<Vector3, 2> forwards{Vector3::forward, Vector3::forward};
};

}  // namespace

TEST_F(SpeedFeelTest, BuildsItsStreaksAndPuffs) {
    auto mesh = RunSpeedFeelFx::BuildStreakMesh();
    EXPECT_EQ(mesh->name, "WK_WindStreakMesh");
    EXPECT_EQ(mesh->vertexCount(), 8);
    EXPECT_EQ(mesh->GetIndexCount(0), 24);
    EXPECT_EQ(mesh->vertices()[5], Vector3(0, 0.5f, -0.5f));
    EXPECT_EQ(fx->StreakRoot()->parent(), cam->transform());
    EXPECT_FALSE(fx->StreakRoot()->gameObject()->activeSelf());
    EXPECT_EQ(fx->Puff(0)->parent()->parent(), owner);
    EXPECT_EQ(fx->Streak(17)->gameObject()->name(), "Streak_17");
    EXPECT_EQ(fx->Puff(3)->gameObject()->name(), "Puff_3");
    // Streak 1 lies 0.6180339 of the way along the 1.17 span above 1.18, at about 1.903.
    EXPECT_NEAR(fx->StreakRadius(1), 1.18f + 0.6180339f * 1.17f, 1e-5f);
    EXPECT_NEAR(fx->StreakAngle(0), -0.14f + 0.37f / 18 * 2 * 3.14159265f, 1e-5f);
    ASSERT_TRUE(fx->StreakMaterial() && fx->PuffMaterial());
    EXPECT_EQ(fx->StreakMaterial()->shader(), Shader::Find("Vfx/BurstAdditive"));
    EXPECT_EQ(fx->PuffMaterial()->shader(), Shader::Find("Vfx/BurstAlpha"));
}

TEST_F(SpeedFeelTest, ALongFrameAdvancesOnlyTheClampedStep) {
    float before = fx->StreakDepth(1);
    Step(0.2f, true, false, false);
    // About 23.45 units per second, so the 0.2 s frame may move the streak by 0.05 * 23.45 = 1.17,
    // not by 4.69.
    float speed = 16.5f + (0.7320508f - std::floor(0.7320508f)) * 9.5f;  // streak 1's approach speed
    EXPECT_NEAR(before - fx->StreakDepth(1), 0.05f * speed, 1e-4f);
    // Nothing at all without time or camera.
    float now = fx->StreakDepth(1);
    Step(0, true, false, false);
    fx->Update(nullptr, 0.1f, true, false, false, false, 1, positions, forwards, 2);
    EXPECT_EQ(fx->StreakDepth(1), now);
}

TEST_F(SpeedFeelTest, PuffsAlternateRunnersAndFeet) {
    // One puff every 0.11 s: steps of 0.11 s spawn one each.
    std::array<int, 4> runner{};
    std::array<float, 4> side{};
    for (int k = 0; k < 4; ++k) {
        // The three steps add up to 0.111 s, just past the spawn interval, and none exceeds the
        // 0.05 s clamp, so each round yields one puff.
        Step(0.05f, false, true, false);
        Step(0.05f, false, true, false);
        Step(0.011f, false, true, false);
        ASSERT_EQ(fx->NextPuff(), k + 1);
        Vector3 p = fx->Puff(k)->position();
        // The runners stand at x 0 and 5, so 2.5 tells whose puff it is.
        runner[k] = p.x > 2.5f ? 1 : 0;
        side[k] = p.x - positions[runner[k]].x;
    }
    EXPECT_EQ(runner, (std::array<int, 4>{0, 1, 0, 1}));
    // The right-hand side of a runner facing +z is +x; drift has moved it a little.
    EXPECT_LT(side[0], -0.1f);
    // The foot changes only after both runners have had a puff: puffs 0 and 1 fall on the left, 2
    // and 3 on the right.
    EXPECT_LT(side[1], -0.1f);
    EXPECT_GT(side[2], 0.1f);
    EXPECT_GT(side[3], 0.1f);
}

TEST_F(SpeedFeelTest, PuffsLiveTheirLifeAndShowPuffsOnlyStopsNewOnes) {
    struct Case {
        bool full;
        float life;
    };
    for (Case c : {Case{true, 0.28f}, Case{false, 0.34f}}) {
        fx->HideAll();
        int spawned = fx->NextPuff();
        while (fx->NextPuff() == spawned) Step(0.01f, false, true, c.full, 1);
        // NextPuff is a running count, so its value before the spawn, modulo the pool size, gives
        // the slot used.
        int j = spawned % RunSpeedFeelFx::PuffCount;
        EXPECT_EQ(fx->PuffLife(j), c.life);
        Vector3 start = fx->Puff(j)->position();
        float age = fx->PuffAge(j);
        // Without new spawns the puff still drifts and fades until it dies.
        while (fx->PuffAlive(j)) {
            Step(0.01f, false, false, c.full, 1);
            age += 0.01f;
        }
        EXPECT_EQ(fx->NextPuff(), spawned + 1);
        // The tolerance is one step plus rounding, since the loop sees the puff's death only after
        // a whole step.
        EXPECT_NEAR(age, c.life, 0.011f);
        EXPECT_FALSE(fx->Puff(j)->gameObject()->activeSelf());
        EXPECT_GT((fx->Puff(j)->position() - start).magnitude(), 0.1f);
    }
}

TEST_F(SpeedFeelTest, ARunnerCountPastTheArraysIsLimitedToThem) {
    // Half a second at 0.11 s per puff is enough for four; rotating through seven runners, the
    // third would already read past the two-element arrays.
    for (int k = 0; k < 10; ++k) Step(0.05f, false, true, false, 7);
    EXPECT_GT(Alive(), 0);
    fx->HideAll();
    EXPECT_EQ(Alive(), 0);
}

TEST_F(SpeedFeelTest, PortraitScreensSpreadTheRingUpward) {
    struct Case {
        int w, h;
        float xs, ys;
    };
    for (Case c : {Case{540, 960, 0.72f, 1.18f}, Case{1920, 1080, 1.25f, 0.78f}}) {
        Screen::SetSize(c.w, c.h);
        Step(0.004f, true, false, false);
        for (int i : {0, 5}) {
            // Depth 1.15 gives u = 0 and 11.75 gives 1, so the ring widens from 0.76 to 1.28 times
            // the streak's own radius with depth. It is read after the step because the position
            // follows the updated depth.
            float u = std::clamp((fx->StreakDepth(i) - 1.15f) / 10.6f, 0.0f, 1.0f);
            float r = (0.76f + 0.52f * u) * fx->StreakRadius(i);
            Vector3 p = fx->Streak(i)->localPosition();
            EXPECT_NEAR(p.x, c.xs * r * std::cos(fx->StreakAngle(i)), 1e-4f);
            EXPECT_NEAR(p.y, c.ys * r * std::sin(fx->StreakAngle(i)), 1e-4f);
        }
    }
    EXPECT_TRUE(fx->StreakRoot()->gameObject()->activeSelf());
    EXPECT_NEAR(fx->Streak(0)->localScale().x, 0.0105f, 1e-6f);
}
