// The finish-line endings: choreography tables, the hit and wink curves, the
// pose stances, and the ending sampled on the generated performer models.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/model/Model.h"
#include "engine/model/test/ModelTestSupport.h"
#include "performers/PerformerMotion.h"

using namespace vestrel;
using Pose = PerformerMotion::EndingPose;
using Stance = PerformerMotion::EndingStance;

namespace {

// Checks the finish-line ending at two levels. The plain tests call the static tables and curves
// directly, or record the hand callbacks on a performer that has no model. The fixture tests load
// a real model, pose it with SampleEnding, and read the result back as snapshots of local
// transforms or as points in the performer's own space. Since a new sample replaces the pose, a
// test must take its snapshot or measurement before it samples again. The expected numbers are
// written for one clock, so a change in the timing of the hit shows up in several tests together.
void ExpectStance(const Stance& a, const Stance& b) {
    // The first pair is spelled out to give the list its element type; the braced pairs after it
    // convert to that type.
    for (auto [x, y] : {std::pair{a.hips, b.hips}, {a.pelvis, b.pelvis}, {a.torso, b.torso}, {a.lead, b.lead}, {a.back, b.back}})
        vestrel::test::ExpectNear(x, y);
    EXPECT_FLOAT_EQ(a.leadPitch, b.leadPitch);
    EXPECT_FLOAT_EQ(a.backPitch, b.backPitch);
}

class Ending : public vestrel::test::ModelTest {
protected:
    // The resource roots are static, so roots left in place would carry over into the next test.
    void TearDown() override {
        ModelTest::TearDown();
        Resources::SetRoots({});
    }
    // Records a failure and returns null when the model is missing, because gtest's ASSERT macros
    // cannot be used in a function that returns a value. Callers must therefore assert the pointer
    // before they use it.
    PerformerMotion* Spawn() {
        auto model = Model::Load("Performers/Mina");
        EXPECT_TRUE(model) << "the build writes Performers/Mina.glb into build/bin/assets";
        if (!model) return nullptr;
        PerformerMotion* m = PerformerMotion::AddTo(model->Instantiate(), *model);
        m->SetStagePresence("mina");
        return m;
    }
    // Walks the hierarchy depth first, parent before children, so index i means the same bone in
    // two snapshots as long as no child is added, removed or reordered between them.
    static std::vector<std::pair<Vector3, Quaternion>> Take(PerformerMotion* m) {
        std::vector<std::pair<Vector3, Quaternion>> out;
        // A std::function rather than an auto lambda, because the walk has to call itself by name.
        std::function<void(Transform*)> walk = [&](Transform* t) {
            out.emplace_back(t->localPosition(), t->localRotation());
            for (int i = 0; i < t->childCount(); ++i) walk(t->GetChild(i));
        };
        walk(m->transform());
        return out;
    }
    // Returns the largest single deviation, mixing metres of position with 1 - |dot| of rotation.
    // For a turn by angle t the latter is 1 - cos(t/2), so 1e-3 is about 5 degrees and 1e-5 about
    // half a degree. Both snapshots must have the same length, since b is indexed by the size of
    // a.
    static float Difference(const std::vector<std::pair<Vector3, Quaternion>>& a,
                            const std::vector<std::pair<Vector3, Quaternion>>& b) {
        float worst = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            worst = std::max(worst, (a[i].first - b[i].first).magnitude());
            // The absolute value matters: q and -q are the same rotation but have opposite signs
            // in the dot product.
            worst = std::max(worst, 1 - std::fabs(Quaternion::Dot(a[i].second, b[i].second)));
        }
        return worst;
    }
    // Measuring in root space keeps the result independent of where the performer stands and which
    // way her root faces.
    Vector3 Local(PerformerMotion* m, Transform* t) { return m->transform()->InverseTransformPoint(t->position()); }
};

}  // namespace

TEST(EndingChoreography, StepsSpinsAndHit) {
    // 1.68 / 0.48 is exactly 3.5 in single precision: ties to even give four steps.
    struct Steps {
        float travel;
        int steps;
    } steps[] = {{1.68f, 4}, {0.6f, 2}, {0.17f, 2}, {2.4f, 5}, {3.12f, 6}};
    // 0.6 / 0.48 is 1.25 and 0.17 / 0.48 is about 0.35, yet both give two, so short travel still
    // gets two steps. 3.12 / 0.48 is about 6.5 and must give six, where rounding halves up would
    // give seven.
    for (const Steps& s : steps) EXPECT_EQ(PerformerMotion::EndingSteps(s.travel), s.steps) << s.travel;

    struct Spin {
        Pose pose;
        float clock, degrees;
    } spins[] = {{Pose::Crown, 1.92f, 360}, {Pose::Crown, 1.49f, 0},     {Pose::FingerGun, 1.705f, 180},
                 {Pose::FingerGun, 3, 360}, {Pose::BigHeart, 1.7f, 0}, {Pose::DoubleV, 1.92f, 0}};
    // A finished turn stays at 360 and does not wrap to 0, as the finger gun at 3 s shows. Poses
    // without a spin read 0 even at clocks where another pose is turning.
    for (const Spin& s : spins) EXPECT_NEAR(PerformerMotion::EndingSpin(s.pose, s.clock), s.degrees, 0.05f) << s.clock;

    struct Hit {
        float clock, amount;
    } hits[] = {{1.9f, 0}, {1.95f, 0}, {2.08f, 1.0520f}, {2.15f, 1.07f}, {2.3f, 1}, {9, 1}};
    // The amount is 0 up to 1.95 s, overshoots to 1.07 at 2.15 s and is back at exactly 1 by 2.3
    // s, where it holds. Code that uses it as a weight must accept values above 1.
    for (const Hit& h : hits) EXPECT_NEAR(PerformerMotion::EndingHitAmount(h.clock), h.amount, 2e-3f) << h.clock;
}

TEST(EndingChoreography, Stances) {
    Stance chin = PerformerMotion::HeelPop;
    // The chin pose differs from the heel pop in its torso alone, so the expected stance is a copy
    // with that one field replaced.
    chin.torso = {8, 0, 0};
    ExpectStance(PerformerMotion::StanceFor(Pose::ChinV), chin);
    ExpectStance(PerformerMotion::StanceFor(Pose::FingerHeart), PerformerMotion::HipPop);
    // A pose value without a stance of its own gets the neutral one, not a neighbour's.
    ExpectStance(PerformerMotion::StanceFor(static_cast<Pose>(11)), Stance{});
    EXPECT_FLOAT_EQ(PerformerMotion::HeelPop.lead.y, 0.045f);
    EXPECT_FLOAT_EQ(PerformerMotion::HipPop.lead.z, 0.11f);
    // Scaling and adding must reach the pitches as well as the vectors, so one of each is checked
    // on the sum.
    Stance sum = PerformerMotion::HeelPop * 0.5f + PerformerMotion::HipPop;
    EXPECT_FLOAT_EQ(sum.leadPitch, 40);
    EXPECT_FLOAT_EQ(sum.pelvis.z, 7.5f);
}

TEST(EndingChoreography, WinkWindow) {
    struct Case {
        float age, value;
    } cases[] = {{0.4f, 0}, {0.45f, 0}, {0.57f, 0.85f}, {0.8f, 0.85f}, {0.95f, 0.85f}, {1.15f, 0}, {2.5f, 0},
                 {3.85f, 0}, {4.0f, 0.85f}};
    // The wink starts at 0.45 s, is shut to 0.85 by 0.57 s, holds to 0.95 s and is open by 1.15 s.
    // The next starts one period later at 0.45 + 3.4 = 3.85 s, so 4.0 s is 0.15 s into it and
    // already shut.
    for (const Case& c : cases) EXPECT_NEAR(PerformerMotion::Wink(c.age, 1, 0.45f, 3.4f), c.value, 1e-3f) << c.age;
    // The second argument scales the closing: 0.5 x 0.85 = 0.425.
    EXPECT_NEAR(PerformerMotion::Wink(0.8f, 0.5f, 0.45f, 3.4f), 0.425f, 1e-4f);
}

// The poses' hands and faces, recorded through the hand operations.
TEST(EndingChoreography, PosesPlayTheirHands) {
    GameObject* go = GameObject::Create("performer");
    PerformerMotion* m = go->AddComponent<PerformerMotion>();
    struct Call {
        bool lead;
        HandSign sign;
    };
    std::vector<Call> calls;
    int heads = 0;
    // The recorder keeps just the side and the sign; the positions, weight and aims are dropped.
    PerformerMotion::EndingHand hand = [&](bool lead, Vector3, Vector3, HandSign sign, float, Vector3, Vector3) {
        calls.push_back({lead, sign});
    };
    // Forwards to the single-hand recorder, leading hand first, so a pose that moves both hands at
    // once leaves the same two entries as one that moves them separately.
    PerformerMotion::EndingBoth both = [&](Vector3 o, Vector3 p, HandSign s, float w, Vector3 f, Vector3 a) {
        hand(true, o, p, s, w, f, a);
        hand(false, o, p, s, w, f, a);
    };
    PerformerMotion::EndingHead head = [&](float, float, float, float) { ++heads; };
    struct Case {
        Pose pose;
        HandSign lead, other;
        float joy, shut;
    } cases[] = {
        {Pose::HairSweep, HandSign::Relaxed, HandSign::Relaxed, 0.35f, 0},
        {Pose::FingerGun, HandSign::FingerGun, HandSign::Relaxed, 1, 0.85f},  // its wink at 0.6 s
        {Pose::DoubleV, HandSign::Peace, HandSign::Peace, 1, 0.5f},
        {Pose::BigHeart, HandSign::Cupped, HandSign::Cupped, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.pose));
        calls.clear();
        heads = 0;
        m->ApplyEndingHands(c.pose, 0.6f, 1, hand, both, head);
        // Fatal on a mismatch, because the lines below index both entries.
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_TRUE(calls[0].lead);
        EXPECT_EQ(calls[0].sign, c.lead);
        EXPECT_FALSE(calls[1].lead);
        EXPECT_EQ(calls[1].sign, c.other);
        EXPECT_EQ(heads, 1);
        // The face does not go through the callbacks: its channels are read from the component
        // itself.
        EXPECT_NEAR(m->FaceJoy, c.joy, 1e-5f);
        EXPECT_NEAR(m->FaceEyesShut, c.shut, 1e-3f);
    }
    calls.clear();
    m->ApplyEndingHands(static_cast<Pose>(11), 0.6f, 1, hand, both, head);
    EXPECT_TRUE(calls.empty());
    // There is no fixture here to tidy up, so the test empties the scene itself.
    Scene::Clear();
}

// Before staging the finisher only idles, eased in from her finishing pose;
// a wait that goes back starts the blend again from wherever she stands.
TEST_F(Ending, UnstagedIdlesAndBlendsFromTheFinish) {
    PerformerMotion* m = Spawn();
    ASSERT_TRUE(m);
    m->Sample(40, true);
    auto finish = Take(m);
    m->SampleEnding(Pose::DoubleV, 0, -1, 0, false, 0);
    EXPECT_LT(Difference(Take(m), finish), 1e-5f) << "at wait 0 she still stands as she finished";
    // The finish is posed again so that the 0.2 s sample sets out from it. That wait lies inside
    // the 0.45 s blend, so the result must differ from both ends.
    m->Sample(40, true);
    m->SampleEnding(Pose::DoubleV, 0.2f, -1, 0, false, 0);
    auto midway = Take(m);
    m->SampleEnding(Pose::DoubleV, 1.3f, -1, 0, false, 0);
    auto settled = Take(m);
    // The settled pose is already saved, so the rig can be overwritten with the plain home idle
    // for the same times and compared with it.
    m->PoseHome(1.3f, 1.3f, HomeReaction::None, 0, false);
    EXPECT_LT(Difference(Take(m), settled), 1e-5f) << "past 0.45 s the pose is the home idle";
    EXPECT_GT(Difference(midway, settled), 1e-3f);
    EXPECT_GT(Difference(midway, finish), 1e-3f);

    m->Sample(80, true);
    auto again = Take(m);
    // The wait falls from 1.3 back to 0, which must capture a new starting pose. If the old start
    // were kept, she would jump back to the pose saved after Sample(40).
    m->SampleEnding(Pose::DoubleV, 0, -1, 0, false, 0);
    EXPECT_LT(Difference(Take(m), again), 1e-5f);
}

// Gathering, the double V crouches 3.5 cm on planted feet, the knees bending
// so the shins still end at the boots; at the hit it hops: 11 cm of hips and
// 8 cm of both feet.
TEST_F(Ending, DoubleVGathersOnPlantedFeetThenHops) {
    PerformerMotion* m = Spawn();
    ASSERT_TRUE(m);
    // The offset from the end of the shin to the boot, in root space. It need not be zero; what
    // counts is that it does not change when the knee bends.
    auto shinGap = [&] {
        return Local(m, m->RigBootL()) - m->transform()->InverseTransformPoint(m->RigKneeL()->TransformPoint(m->ShinEndL()));
    };
    // The baseline is the unstaged idle at the same wait of 3 s as the samples below, so the
    // idle's own movement cancels out of the differences.
    m->SampleEnding(Pose::DoubleV, 3, -1, 0, false, 0);
    Vector3 pelvis = Local(m, m->RigPelvis()), bootL = Local(m, m->RigBootL()), bootR = Local(m, m->RigBootR());
    Vector3 gap = shinGap();

    m->SampleEnding(Pose::DoubleV, 3, 1.91f, 0, false, 0);
    EXPECT_NEAR(Local(m, m->RigPelvis()).y - pelvis.y, -0.035f, 0.001f);
    EXPECT_LT((Local(m, m->RigBootL()) - bootL).magnitude(), 1e-4f);
    EXPECT_LT((Local(m, m->RigBootR()) - bootR).magnitude(), 1e-4f);
    EXPECT_LT((shinGap() - gap).magnitude(), 1e-3f) << "the knee bends to keep the shin on the boot";

    // The heights are still taken from the idle baseline. Measured from the crouch, the hips have
    // risen 0.11 + 0.035 = 0.145 m.
    m->SampleEnding(Pose::DoubleV, 3, PerformerMotion::EndingHit + 0.17f, 0, false, 0);
    EXPECT_NEAR(Local(m, m->RigPelvis()).y - pelvis.y, 0.11f, 0.004f);
    EXPECT_NEAR(Local(m, m->RigBootL()).y - bootL.y, 0.08f, 1e-4f);
    EXPECT_NEAR(Local(m, m->RigBootR()).y - bootR.y, 0.08f, 1e-4f);
}

// A mirrored runner performs the same pose with the other hand.
TEST_F(Ending, MirroredRunnerLeadsWithTheLeftHand) {
    for (bool mirror : {false, true}) {
        SCOPED_TRACE(mirror);
        PerformerMotion* m = Spawn();
        ASSERT_TRUE(m);
        // Clock 3 is past the finger gun's full turn and past the settling of the hit, so the arm
        // is at rest in its final place.
        m->SampleEnding(Pose::FingerGun, 4, 3, 1.2f, mirror, mirror ? -5 : 5);
        float right = Local(m, m->RigWristR()).z, left = Local(m, m->RigWristL()).z;
        EXPECT_GT(mirror ? left - right : right - left, 0.2f) << "the finger gun points forward";
        EXPECT_EQ(mirror ? m->LeftHandSign : m->RightHandSign, HandSign::FingerGun);
        EXPECT_FLOAT_EQ(m->FaceJoy, 1);
        Scene::Clear();
    }
}
