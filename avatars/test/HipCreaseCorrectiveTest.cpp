/*
 * Tests a corrective that presses the front of the upper thigh inwards as the leg swings forward.
 * Shape computes the vertex offsets from plain arrays, Lift turns a leg's pose into a weight from
 * 0 to 100, and Bind and Update put the two to work on a renderer. Bind must come first, since it
 * swaps in a mesh with one blend shape per leg; Update then sets the weights of those shapes from
 * the current pose.
 */
#include <gtest/gtest.h>

#include "avatars/HipCreaseCorrective.h"
#include "avatars/test/RepairFixtures.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Scene.h"

using namespace vestrel;
using namespace vestrel::repairtest;
using H = HipCreaseCorrective;

namespace {

// Clearing on both sides keeps objects from reaching the next test, whichever runs first.
class HipCreaseTest : public ::testing::Test {
protected:
    void SetUp() override { Scene::Clear(); }
    void TearDown() override { Scene::Clear(); }
};

// Bones 0 thigh_l, 1 calf_l, 2 thigh_twist_01_l, 3 spine_01: the left thigh
// runs 40 cm straight down from (0.1, 0.95, 0); forward is +z.
TEST_F(HipCreaseTest, PushesTheFrontOfTheThighNearTheHipInwards) {
    Model m;
    m.Skeleton();
    m.Bone("thigh_twist_01_l", {0.1f, 0.8f, 0}, "thigh_l");
    std::vector<Transform*> bones = {m.bones["thigh_l"], m.bones["calf_l"], m.bones["thigh_twist_01_l"], m.bones["spine_01"]};
    std::vector<Matrix4x4> bind;
    // The vertices below are given in world space, so each bone's inverse world matrix serves as
    // its bind pose.
    for (Transform* b : bones) bind.push_back(b->worldToLocalMatrix());
    const Vector3 hip(0.1f, 0.95f, 0), front(0, 0, 1);
    struct Case {
        const char* what;
        // u is the fraction of the thigh's length below the hip, negative above it; dist is the
        // distance from the thigh's axis.
        float u, dist;
        Vector3 dir, normal;
        BoneWeight w;
        // The push peaks at 2.5 cm at u = 0.1 and fades to 0 at -0.06 and 0.34, so u = 0.22 gets
        // half. It is also capped at 0.33 of dist: at 8 cm the cap is 2.64 cm and does not bite,
        // at 6 cm it leaves 1.98 cm.
        float push;
    } cases[] = {
        {"10 % down, 8 cm out, at the front", 0.1f, 0.08f, front, front, On(0), 0.025f},
        {"6 cm out: capped at a third", 0.1f, 0.06f, front, front, On(0), 0.33f * 0.06f},
        {"halfway from the peak to the end", 0.22f, 0.08f, front, front, On(0), 0.0125f},
        {"on a twist bone", 0.1f, 0.08f, front, front, On(2), 0.025f},
        {"at the fold's start", -0.06f, 0.08f, front, front, On(0), 0},
        {"at the fold's end", 0.34f, 0.08f, front, front, On(0), 0},
        {"at the back", 0.1f, 0.08f, -front, -front, On(0), 0},
        {"a quarter on the thigh", 0.1f, 0.08f, front, front, On(0, 0.25f, 3, 0.75f), 0},
        {"facing inwards", 0.1f, 0.08f, front, -front, On(0), 0},
    };
    std::vector<Vector3> verts, normals;
    std::vector<BoneWeight> weights;
    for (const auto& c : cases) {
        // For u = 0.1 this is 4 cm below the hip, at y = 0.91, then dist outwards along dir.
        verts.push_back(hip + Vector3(0, -0.4f * c.u, 0) + c.dir * c.dist);
        normals.push_back(c.normal);
        weights.push_back(c.w);
    }
    int count = -1;
    auto deltas = H::Shape(bones, bind, weights, verts, normals, front, "_l", count);
    ASSERT_TRUE(deltas);
    int moved = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The offset points back towards the axis, against dir, and has no part along the thigh.
        EXPECT_NEAR((*deltas)[i].z, -cases[i].dir.z * cases[i].push, 1e-5f) << cases[i].what;
        EXPECT_NEAR((*deltas)[i].y, 0, 1e-6f) << cases[i].what;
        moved += cases[i].push > 0;
    }
    // The count covers only vertices that really move, here the four with a push above 0.
    EXPECT_EQ(count, moved);
    EXPECT_FALSE(H::Shape(bones, bind, weights, verts, normals, front, "_r", count)) << "no right thigh";
}

// The weight rises in a straight line from 0 at a forward share of 0.2 to 100 at 0.8 and is
// clamped outside: (0.5 - 0.2) / 0.6 gives 50.
TEST_F(HipCreaseTest, ShapeWeightFollowsTheThighsForwardSwing) {
    Transform* thigh = GameObject::Create("thigh")->transform();
    Transform* calf = GameObject::Create("calf", thigh)->transform();
    const std::pair<float, float> cases[] = {{0, 0}, {0.2f, 0}, {0.5f, 50}, {0.8f, 100}, {0.95f, 100}};
    for (auto [forward, weight] : cases) {
        // Keeps the calf at distance 1 from the thigh, so forward is exactly the z part of the
        // leg's direction; 0.8 goes with y = -0.6.
        calf->SetPosition({0, -std::sqrt(1 - forward * forward), forward});
        EXPECT_NEAR(H::Lift(thigh, calf, {0, 0, 1}), weight, 1e-3f) << forward;
    }
}

// Both legs as tubes 7 cm round from the hip to the knee, in one body mesh.
std::shared_ptr<Mesh> Legs() {
    Geometry g;
    for (auto [x, bone] : {std::pair{0.1f, 3}, std::pair{-0.1f, 5}}) {
        Geometry leg = Tube(0.07f, 0.55f, 0.99f, 0.02f, 16, On(bone));
        // Moves each tube sideways onto its own leg, left at positive x.
        for (Vector3& v : leg.verts) v += Vector3(x, 0, 0);
        Append(g, leg);
    }
    return MakeMesh("legs", g);
}

TEST_F(HipCreaseTest, BindsBodiesOnceAndDrivesTheirShapes) {
    Model m;
    m.Skeleton();
    auto* body = m.Skinned("Body", Legs(), Hips::BodyBones);
    auto source = body->sharedMesh;
    auto& b = m.bones;
    H crease;
    LogCapture log;
    crease.Bind(m.T(), b["pelvis"], b["thigh_l"], b["calf_l"], b["thigh_r"], b["calf_r"], {0, 0, 1}, true);
    ASSERT_TRUE(crease.Active());
    auto corrective = body->sharedMesh;
    EXPECT_EQ(corrective->name, "legs hip crease");
    EXPECT_EQ(corrective->GetBlendShapeIndex(H::ShapeL), 0);
    EXPECT_EQ(corrective->GetBlendShapeIndex(H::ShapeR), 1);
    EXPECT_EQ(log.Count("WK_HIP_CREASE legs foldedL="), 1);
    EXPECT_EQ(source->blendShapeCount(), 0) << "the source is not touched";

    // Swings the straight leg forward to a share of sin 60°, about 0.87, which is past the end of
    // the ramp.
    b["thigh_l"]->SetRotation(Quaternion::Euler(-60, 0, 0));
    crease.Update(true);
    float left = H::Lift(b["thigh_l"], b["calf_l"], {0, 0, 1});
    EXPECT_GT(left, 50);
    EXPECT_FLOAT_EQ(body->GetBlendShapeWeight(0), left);
    EXPECT_FLOAT_EQ(body->GetBlendShapeWeight(1), 0);
    // The thigh is still bent here, so passing false must reset the weight whatever the pose.
    crease.Update(false);
    EXPECT_FLOAT_EQ(body->GetBlendShapeWeight(0), 0);

    // Bound again: found among the correctives made, nothing built.
    crease.Bind(m.T(), b["pelvis"], b["thigh_l"], b["calf_l"], b["thigh_r"], b["calf_r"], {0, 0, 1}, true);
    EXPECT_EQ(body->sharedMesh, corrective);
    // Binding again must not list the same body twice.
    EXPECT_EQ(crease.Targets().size(), 1u);
    EXPECT_EQ(log.Count("WK_HIP_CREASE"), 1);

    // A destroyed renderer is skipped.
    GameObject::DestroyImmediate(body->gameObject());
    // Passes by not crashing, as the target list still has an entry for the destroyed body.
    crease.Update(true);
}

// All leg transforms exist in the first Bind, but the renderer's own bone list lacks calf_r, and
// that alone rules the body out. The second Bind fails on a null calf instead.
TEST_F(HipCreaseTest, StaysInactiveWithoutBothLegsOrABone) {
    Model m;
    m.Skeleton();
    std::vector<std::string> noRightCalf = {"pelvis", "thigh_l", "calf_l", "thigh_r"};
    auto* body = m.Skinned("BODY_main", Legs(), noRightCalf);
    auto source = body->sharedMesh;
    auto& b = m.bones;
    H crease;
    crease.Bind(m.T(), b["pelvis"], b["thigh_l"], b["calf_l"], b["thigh_r"], b["calf_r"], {0, 0, 1}, false);
    EXPECT_FALSE(crease.Active());
    EXPECT_EQ(body->sharedMesh, source);
    crease.Bind(m.T(), b["pelvis"], b["thigh_l"], nullptr, b["thigh_r"], b["calf_r"], {0, 0, 1}, false);
    EXPECT_FALSE(crease.Active());
}

}  // namespace
