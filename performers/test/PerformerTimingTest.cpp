/*
 * Checks the arithmetic of the endings and a runner's place on the course without loading a model.
 * The ending tests call static functions with tables of inputs, so they need no scene. The
 * RunnerView test builds a view in the scene, advances a one-runner session and poses the view
 * from it, then compares the root with the course's own pose at that distance. It expects no
 * performer, so it depends on the resource roots being empty when it runs.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "performers/PerformerMotion.h"
#include "performers/RunnerView.h"
#include "rules/GwangalliCourse.h"
#include "rules/RunSession.h"

using namespace vestrel;
using Formation = PerformerMotion::EndingFormation;

TEST(PerformerMotion, EndingWalkTimingTurnsInPlaceOrWalksWithinTheGather) {
    struct Case {
        float travel, start, end, turn;
    } cases[] = {
        {0, 0, 0, 0.65f},
        {0.16f, 0, 0, 0.65f},
        {0.2f, 0.05f, 0.55f, 0.82f},                        // the walk is never shorter than 0.5 s
        {1.0f, 0.05f, 1.0f / 1.35f + 0.28f + 0.05f, 0},     // turn checked below
        {2.0f, 0.05f, 1.18f, 1.45f},
        {5.0f, 0.05f, 1.18f, 1.45f},                        // long walks are capped, the turn at the gather
    };
    for (const Case& c : cases) {
        // No case expects -1, so an output left unwritten fails.
        float start = -1, end = -1, turn = -1;
        PerformerMotion::EndingWalkTiming(c.travel, start, end, turn);
        EXPECT_FLOAT_EQ(start, c.start) << c.travel;
        EXPECT_FLOAT_EQ(end, c.end) << c.travel;
        EXPECT_FLOAT_EQ(turn, c.turn > 0 ? c.turn : std::min(c.end + 0.27f, 1.45f)) << c.travel;
    }
    EXPECT_FLOAT_EQ(PerformerMotion::StrikeOffset(true), 4.0026f);
    EXPECT_FLOAT_EQ(PerformerMotion::StrikeOffset(false), 2.5f);
}

TEST(PerformerMotion, FormationSpots) {
    struct Case {
        Formation formation;
        int slot, count;
        Vector4 spot;
    } cases[] = {
        {Formation::Line, 0, 1, {0, 0, 0, 0}},        {Formation::Line, 0, 2, {0, 0, 0, 0}},
        {Formation::Line, -1, 2, {-0.52f, 0, 0, 8}},  {Formation::Line, 0, 3, {0, 0, 0, 0}},
        {Formation::Line, 1, 3, {1.02f, 0, 0, 6}},    {Formation::Vee, 0, 3, {0, 0, 0.32f, 0}},
        {Formation::Huddle, -1, 2, {-0.4f, 0, 0, 16}}, {Formation::Diagonal, -1, 3, {-0.92f, 0, -0.42f, 0}},
        {static_cast<Formation>(9), 1, 2, {0.52f, 0, 0, 8}}, {static_cast<Formation>(9), 1, 3, {0.64f, 0, -0.08f, 18}},
    };
    for (const Case& c : cases) {
        Vector4 got = PerformerMotion::FormationSpot(c.formation, c.slot, c.count);
        EXPECT_FLOAT_EQ(got.x, c.spot.x);
        EXPECT_FLOAT_EQ(got.z, c.spot.z);
        EXPECT_FLOAT_EQ(got.w, c.spot.w);
    }
    EXPECT_EQ(PerformerMotion::FormationFor(PerformerMotion::EndingFor(&GwangalliCourse::Scenic())), Formation::Line);
    EXPECT_EQ(PerformerMotion::EndingFor(nullptr), PerformerMotion::EndingPose::DoubleV);
}

TEST(RunnerView, StandsOnTheCourseOnTheIgnoreRaycastLayer) {
    GameObject* world = GameObject::Create("world");
    RunnerView view(world->transform(), 1);
    EXPECT_EQ(view.Root()->gameObject()->name(), "Runner 2");
    EXPECT_EQ(view.Root()->gameObject()->layer(), 2);
    EXPECT_TRUE(view.TapTarget()->isTrigger());
    EXPECT_FLOAT_EQ(view.TapTarget()->height(), 1.9f);
    // With no model to load the view has no performer, yet the root, the tap target and the
    // framing point still have to work.
    EXPECT_EQ(view.Performer(), nullptr);

    const GwangalliCourse& course = GwangalliCourse::Scenic();
    RunSession run = course.Start(SquadLineup::Default(1), CaptureScenario::ClearStreet, 1);
    run.Advance(3);
    view.Pose(run.Item(0), 0.5f, course, false, false, 1, std::nullopt);
    CoursePose want = course.At(run.Item(0).Distance(), 0.5f);
    EXPECT_NEAR((view.Root()->position() - want.position).magnitude(), 0, 1e-4f);
    Vector3 face = view.FramingFace();
    // Without eyes to measure, the framing point is a fixed 1.6 m above the root.
    EXPECT_NEAR(face.y - view.Root()->position().y, 1.6f, 1e-4f);
    Scene::Clear();
}
