// The infected's takes, face and palm on the generated encounter model, and
// what a malformed model does: bad takes are skipped, missing parts fall back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/model/ModelExtras.h"
#include "engine/model/test/ModelTestSupport.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "performers/InfectedMotion.h"
#include "performers/PerformerMath.h"

using namespace vestrel;
using vestrel::test::ExpectNear;

namespace {

class Infected : public vestrel::test::ModelTest {
protected:
    InfectedMotion* Spawn() {
        InfectedMotion* m = InfectedMotion::CreateContact("Crossing", "visitor", nullptr);
        EXPECT_TRUE(m) << "the build writes Encounters/Crossing-visitor.glb into build/bin/assets";
        return m;
    }
    // A two-bone take whose hips run along x, one frame per metre, and whose
    // second bone turns about y by 10 degrees a frame.
    static InfectedMotion::Take Ramp(int frames) {
        InfectedMotion::Take t;
        for (int f = 0; f < frames; ++f) {
            t.hips.push_back({static_cast<float>(f), 0, 0});
            t.rotations.push_back(Quaternion::identity);
            t.rotations.push_back(Quaternion::Euler(0, 10.0f * f, 0));
        }
        return t;
    }
};

}  // namespace

TEST_F(Infected, LoadsItsPartsAndAllFourTakes) {
    InfectedMotion* m = Spawn();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->transform()->parent()->gameObject()->name(), "Crossing contact");
    EXPECT_TRUE(m->leftFoot && m->rightFoot && m->grabbingHand && m->face);
    ASSERT_FALSE(m->bones.empty());
    EXPECT_EQ(m->bones[0]->gameObject()->name(), "hips");
    for (const auto* take : {&m->approach, &m->press, &m->withdraw, &m->recoil}) EXPECT_TRUE(take->Usable());
    EXPECT_EQ(m->approach.Frames(), 24);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    // The palm is on the hand, a little below its bone.
    ExpectNear(m->Palm(), m->grabbingHand->TransformPoint({0, -0.04f, 0.005f}));
}

TEST_F(Infected, FaceAndBlendWeightsAtThePhasesGiven) {
    InfectedMotion* m = Spawn();
    ASSERT_TRUE(m);
    using performer_math::Smooth;
    struct Case {
        float step, release, pressure;
        bool burst;
        float face;
    } cases[] = {
        {0.5f, 0, 0, false, 100 * Smooth(0.02f / 0.46f)},  // about 0.55
        {1, 0.1f, 0, true, 90},
        {1, 0, 0.5f, false, 79},
        {0, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        m->Pose(c.step, c.release, c.pressure, c.burst);
        EXPECT_NEAR(m->face->GetBlendShapeWeight(0), c.face, 1e-3f) << c.step << " " << c.release << " " << c.pressure;
    }
    EXPECT_NEAR(100 * Smooth(0.02f / 0.46f), 0.55f, 0.01f);

    // The recoil blends in by smoothstep(4 x release) over the finished approach.
    Transform* hips = m->bones[0];
    m->approach.Sample(m->bones, 1, 1);
    Vector3 reached = hips->localPosition();
    m->recoil.Sample(m->bones, 0.1f, 1);
    Vector3 recoiled = hips->localPosition();
    m->Pose(1, 0.1f, 0, true);
    EXPECT_NEAR(Smooth(0.4f), 0.352f, 1e-3f);
    ExpectNear(hips->localPosition(), Vector3::Lerp(reached, recoiled, Smooth(0.4f)), 1e-4f);
    // Half way through the approach plays half its frames: 11.5 of 0..23.
    m->Pose(0.5f, 0, 0, false);
    Vector3 half = hips->localPosition();
    m->approach.Sample(m->bones, 11.0f / 23, 1);
    Vector3 a = hips->localPosition();
    m->approach.Sample(m->bones, 12.0f / 23, 1);
    ExpectNear(half, Vector3::Lerp(a, hips->localPosition(), 0.5f), 1e-4f);
}

TEST_F(Infected, TakeSamplesLandOnFramesAndBlendByWeight) {
    std::vector<Transform*> bones = {GameObject::Create("hips")->transform(), GameObject::Create("back")->transform()};
    bones[1]->SetParent(bones[0], false);
    std::string why;
    struct Case {
        int frames;
        float phase, weight;
        float hipsX, backYaw;
    } cases[] = {
        {1, 0.7f, 1, 0, 0},      // one frame: that frame at every phase
        {5, 1, 1, 4, 40},        // phase 1 lands on the last frame
        {5, 1.6f, 1, 4, 40},     // and past it stays there
        {5, 0.5f, 1, 2, 20},
        {5, 0.625f, 1, 2.5f, 25},
        {5, 1, 0.5f, 2, 20},     // half weight from a rest at zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames at " + std::to_string(c.phase));
        InfectedMotion::Take take = Ramp(c.frames);
        ASSERT_TRUE(take.Prepare(bones.size(), why)) << why;
        bones[0]->SetLocalPosition(Vector3::zero);
        bones[1]->SetLocalRotation(Quaternion::identity);
        take.Sample(bones, c.phase, c.weight);
        EXPECT_NEAR(bones[0]->localPosition().x, c.hipsX, 1e-4f);
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, bones[1]->localRotation()), c.backYaw, 1e-2f);
    }
}

TEST_F(Infected, MalformedTakesAreRefusedAndNeverRead) {
    std::vector<Transform*> bones = {GameObject::Create("hips")->transform(), GameObject::Create("back")->transform()};
    struct Case {
        const char* what;
        InfectedMotion::Take take;
    } cases[] = {
        {"no frames", {}},
        {"short rotations", [] {
             InfectedMotion::Take t = Ramp(3);
             t.rotations.pop_back();
             return t;
         }()},
        {"a zero rotation", [] {
             InfectedMotion::Take t = Ramp(2);
             t.rotations[1] = Quaternion(0, 0, 0, 0);
             return t;
         }()},
        {"a hips position that is not a number", [] {
             InfectedMotion::Take t = Ramp(2);
             t.hips[1].y = NAN;
             return t;
         }()},
    };
    for (Case& c : cases) {
        std::string why;
        EXPECT_FALSE(c.take.Prepare(bones.size(), why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        bones[0]->SetLocalPosition({1, 2, 3});
        c.take.Sample(bones, 0.5f, 1);
        ExpectNear(bones[0]->localPosition(), {1, 2, 3});
    }
    // A sound take does not pose a different bone list than it was prepared for.
    InfectedMotion::Take take = Ramp(2);
    std::string why;
    ASSERT_TRUE(take.Prepare(2, why));
    std::vector<Transform*> one = {bones[0]};
    take.Sample(one, 1, 1);
    ExpectNear(bones[0]->localPosition(), {1, 2, 3});
    // Unit rotations after preparing, however they were stored.
    InfectedMotion::Take loose = Ramp(1);
    loose.rotations[1] = Quaternion(0, 2, 0, 0);
    ASSERT_TRUE(loose.Prepare(2, why));
    EXPECT_FLOAT_EQ(loose.rotations[1].y, 1);
}

TEST_F(Infected, AModelWithBrokenPartsWarnsAndFallsBack) {
    GameObject* instance = GameObject::Create("Broken");
    GameObject* holder = GameObject::Create("Infected", instance->transform());
    GameObject::Create("hips", holder->transform());
    Json takes = {{"hips", {0, 0.9, 0}}, {"rotations", {0, 0, 0, 1}}};
    holder->AddComponent<ModelExtras>()->extras = {
        {"InfectedMotion",
         {{"bones", {"hips"}},
          {"approach", takes},
          {"press", {{"hips", Json::array()}, {"rotations", Json::array()}}},
          {"withdraw", {{"hips", {0, 1}}, {"rotations", {0, 0, 0, 1}}}},
          {"recoil", {{"hips", {0, 0.9, 0}}, {"rotations", Json::array()}}}}}};
    InfectedMotion* m = InfectedMotion::AddTo(instance, "Broken");
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->approach.Usable());
    for (const auto* take : {&m->press, &m->withdraw, &m->recoil}) EXPECT_FALSE(take->Usable());
    EXPECT_FALSE(m->face || m->grabbingHand || m->leftFoot);
    EXPECT_GE(warnings.size(), 7u);  // three takes, two feet, the hand and the face
    holder->transform()->SetPosition({2, 0, 1});
    ExpectNear(m->Palm(), {2, 0, 1});
    m->Pose(1, 0.5f, 0.5f, true);  // poses the approach alone, and no face
    ExpectNear(m->bones[0]->localPosition(), {0, 0.9f, 0});
    m->Ground();
    EXPECT_FALSE(m->grounding);
    // Without a skinned body the estimate is the answer.
    ExpectNear(m->ContactOnJacket({0.1f, 1.2f, 0.2f}), {0.1f, 1.2f, 0.2f});
    // With no values at all there is no motion.
    EXPECT_FALSE(InfectedMotion::AddTo(GameObject::Create("Plain"), "Plain"));
}

TEST_F(Infected, JacketContactIsTheNearestBodyVertexWeighingHeightMore) {
    InfectedMotion* m = Spawn();
    ASSERT_TRUE(m);
    m->Pose(0, 0, 0, false);
    Vector3 estimate(0, 1.25f, 0.4f);
    Vector3 contact = m->ContactOnJacket(estimate);
    // On the chest, in front of the back bone and near the estimate's height.
    EXPECT_GT(contact.z, 0.02f);
    EXPECT_NEAR(contact.y, estimate.y, 0.08f);
    EXPECT_LT((contact - estimate).magnitude(), 0.45f);
}
