// The home stage idle, the tap reactions and the signature idles, posed on
// the generated performer models.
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

namespace {

// Poses the performer models in their home stage idle and checks the smile, the hands, the tap
// reactions and the resting step. Tests spawn a performer with a chosen presence, sample her at
// fixed times and read back face channels, hand signs or bone transforms. A reaction is layered
// over the idle, so its effect is measured against an idle snapshot taken at the same two times.
// The pulse and drift tests need no model and use the functions alone. Nothing here advances a
// clock: the times passed in decide the pose.
class HomeStage : public vestrel::test::ModelTest {
protected:
    // Empties the static resource roots so that they do not outlast the test.
    void TearDown() override {
        ModelTest::TearDown();
        Resources::SetRoots({});
    }
    // The presence chooses the signature idle and the body chooses the model file, so the two can
    // be combined freely. Returns null after recording a failure when the model is missing.
    PerformerMotion* Spawn(const char* presence, const std::string& body = "Mina") {
        auto model = Model::Load("Performers/" + body);
        EXPECT_TRUE(model) << "the build writes Performers/" << body << ".glb into build/bin/assets";
        if (!model) return nullptr;
        PerformerMotion* m = PerformerMotion::AddTo(model->Instantiate(), *model);
        m->SetStagePresence(presence);
        return m;
    }
    // Lists rotations in depth-first order, so the same index is the same bone in two lists from
    // one performer. Positions are left out, so a movement that only shifts a bone would not be
    // noticed.
    static std::vector<Quaternion> Rotations(PerformerMotion* m) {
        std::vector<Quaternion> out;
        std::function<void(Transform*)> walk = [&](Transform* t) {
            out.push_back(t->localRotation());
            for (int i = 0; i < t->childCount(); ++i) walk(t->GetChild(i));
        };
        walk(m->transform());
        return out;
    }
    // Gives 1 - |dot| for the bone that differs most, with the absolute value because q and -q are
    // the same rotation. The limit of 1e-3 used below is about 5 degrees and 1e-6 about 0.16
    // degrees.
    static float Difference(const std::vector<Quaternion>& a, const std::vector<Quaternion>& b) {
        float worst = 0;
        for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, 1 - std::fabs(Quaternion::Dot(a[i], b[i])));
        return worst;
    }
};

}  // namespace

// Each idol smiles at her own phase of the 9.5 s cycle; the classic performer
// neither smiles nor gestures, and hands without an aim keep none.
TEST_F(HomeStage, JoyAtLiveTimeZeroAndTheSignatureHand) {
    struct Case {
        const char* id;
        float joy;
        bool gesture;
    } cases[] = {
        {"mina", 0.72f, true},        {"harin", 0.2981f, true},       {"cast-j", 0.55f, true},
        {"cast-l-snow", 0.30f, true}, {"cast-v-velvet", 0.30f, true}, {"cast-r-rose", 0.80f, true},
        {"someone-else", 0, false},
    };
    // Filled by the row without a gesture and needed after the loop, so that row has to stay in
    // the table.
    Vector3 classicWrist;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        PerformerMotion* m = Spawn(c.id);
        ASSERT_TRUE(m);
        m->SampleHomeIdle(0, 0, HomeReaction::None, 0);
        EXPECT_NEAR(m->FaceJoy, c.joy, 1e-3f);
        EXPECT_FLOAT_EQ(m->FaceEyesShut, 0);
        EXPECT_FALSE(m->IsLocomotionActive);
        ASSERT_TRUE(m->IdleClothTime.has_value());
        // Taken in her own space, because performers from earlier rows are still in the scene and
        // the heights are compared across them.
        Vector3 wrist = m->transform()->InverseTransformPoint(m->RigWristR()->position());
        if (!c.gesture) {
            classicWrist = wrist;
            // A zero vector means that the hand has no aim.
            EXPECT_EQ(m->RightFingerAim, Vector3::zero);
            EXPECT_EQ(m->LeftPalmAim, Vector3::zero);
        }
    }
    // The classic performer's right hand hangs where the home stance put it; Mina raises hers to the heart.
    PerformerMotion* mina = Spawn("mina");
    mina->SampleHomeIdle(0, 0, HomeReaction::None, 0);
    Vector3 heart = mina->transform()->InverseTransformPoint(mina->RigWristR()->position());
    EXPECT_GT(heart.y - classicWrist.y, 0.3f);
    EXPECT_EQ(mina->RightHandSign, HandSign::FingerHeart);
    EXPECT_EQ(mina->LeftFingerAim, Vector3::zero);
}

TEST_F(HomeStage, ReactionLengthsAndAmounts) {
    struct Length {
        int reaction;
        float seconds;
    } lengths[] = {{0, 0}, {1, 2.2f}, {2, 2.0f}, {3, 2.4f}, {4, 2.0f}, {5, 1.6f}, {9, 2.0f}, {-1, 2.0f}};
    for (const Length& l : lengths)
        EXPECT_FLOAT_EQ(PerformerMotion::HomeReactionLength(static_cast<HomeReaction>(l.reaction)), l.seconds) << l.reaction;

    PerformerMotion* m = Spawn("mina");
    ASSERT_TRUE(m);
    m->SampleHomeIdle(3, 5, HomeReaction::None, 0);
    // The reference for the loop below, which samples the same times 3 and 5 so that a difference
    // can come from the reaction alone.
    const std::vector<Quaternion> idle = Rotations(m);
    struct Case {
        HomeReaction reaction;
        // At 2.0 s the wave has 0.2 s left of its 2.2 s. The amount 0.352 is smoothstep(0.4),
        // which fits a fade over the last 0.5 s. Surprise lasts 1.6 s, so at 1.7 s it is over.
        float age, amount;
        bool posed;
    } cases[] = {
        {HomeReaction::Wave, 0, 0, false},
        {HomeReaction::Wave, 0.28f, 1, true},
        {HomeReaction::Wave, 2.0f, 0.352f, true},
        {HomeReaction::Wave, 2.2f, 0, false},        // at its length it is over
        {HomeReaction::Surprise, 1.7f, 0, false},
        {HomeReaction::Shy, -0.1f, 0, false},
        {HomeReaction::None, 1, 0, false},
        {static_cast<HomeReaction>(9), 1, 1, false},  // times like a reaction but poses nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reaction));
        SCOPED_TRACE(c.age);
        // Lays down a plain idle first, so that SampleHomeReaction does not build on the pose left
        // by the previous row.
        m->SampleHomeIdle(3, 5, HomeReaction::None, 0);
        EXPECT_NEAR(m->SampleHomeReaction(c.reaction, c.age), c.amount, 1e-3f);
        // Samples again through the full path, which rewrites the pose, so the comparison covers
        // what a caller of the idle would see.
        m->SampleHomeIdle(3, 5, c.reaction, c.age);
        if (c.posed) EXPECT_GT(Difference(Rotations(m), idle), 1e-3f);
        else EXPECT_LT(Difference(Rotations(m), idle), 1e-6f);
    }
}

TEST_F(HomeStage, ReactionFaces) {
    PerformerMotion* m = Spawn("cast-j");
    ASSERT_TRUE(m);
    struct Case {
        HomeReaction reaction;
        // The joy listed is the reaction's own share. Early in a surprise it is 0, and the smile
        // of the idle shows through.
        float age, shut, joy;
    } cases[] = {
        // The peace sign's wink: shut from 0.35 to 0.5 s, open again from 1.1 to 1.3 s.
        {HomeReaction::Peace, 0.35f, 0, 1},      {HomeReaction::Peace, 0.5f, 0.85f, 1},
        {HomeReaction::Peace, 1.1f, 0.85f, 1},   {HomeReaction::Peace, 1.3f, 0, 1},
        {HomeReaction::Shy, 0.4f, 1, 1},         {HomeReaction::Surprise, 0.2f, 0, 0},
        {HomeReaction::Surprise, 0.8f, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reaction));
        SCOPED_TRACE(c.age);
        m->SampleHomeIdle(1, 2, c.reaction, c.age);
        EXPECT_NEAR(m->FaceEyesShut, c.shut, 1e-4f);
        // J's own smile sits under a reaction's joy.
        EXPECT_NEAR(m->FaceJoy, std::max(c.joy, m->HomeSmile(2)), 1e-4f);
    }
    // A reaction lifts the lens face; the ending's base pose (no sync) leaves the face alone.
    ASSERT_FALSE(m->lensEyes.empty());
    m->SampleHomeIdle(1, 2, HomeReaction::Wave, 1);
    EXPECT_TRUE(m->Responding());
    // The same reaction at the same times, with the last argument false: the lens face must let go
    // of the response the previous call gave it.
    m->PoseHome(1, 2, HomeReaction::Wave, 1, false);
    EXPECT_FALSE(m->Responding());
    EXPECT_NEAR(m->FaceJoy, 1, 1e-5f) << "the channels are still written";
}

TEST(SignatureIdle, PulseShapes) {
    struct Case {
        float t, value;
    } gesture[] = {{4.5f, 0}, {4.66f, 1}, {4.9f, 0.5f}, {5.21f, 0}, {10.1f, 0}};
    for (const Case& c : gesture) {
        // With a period of 5.6 and an offset of 1.1 the pulse starts at 5.6 - 1.1 = 4.5 s, is full
        // 0.16 s later at 4.66 and gone 0.55 s after that at 5.21. The next start is 4.5 + 5.6 =
        // 10.1 s.
        float v = PerformerMotion::GesturePulse(c.t, 5.6f, 1.1f, 0.16f, 0.55f);
        // The float comparison is exact on purpose: both sides are the same literal. This row
        // checks a band, so the shape of the fall can change without breaking the test.
        if (c.t == 4.9f) EXPECT_TRUE(v > 0.2f && v < 0.8f) << v;  // relaxing
        else EXPECT_NEAR(v, c.value, 1e-3f) << c.t;
    }
    for (float phase : {0.0f, 0.05f, 0.1f, 0.15f, 0.2f, 0.5f, 0.95f}) {
        // Adding 14, two whole periods of 7 s, shows that the pulse depends on the phase alone. It
        // is a bump over the first fifth of the cycle and zero at both of its edges.
        float v = PerformerMotion::SettlePulse(phase * 7 + 14, 7, 0);
        if (phase > 0 && phase < 0.2f) EXPECT_GT(v, 0.5f) << phase;
        else EXPECT_NEAR(v, 0, 1e-3f) << phase;
    }
    // The peak is at a tenth of the period: 0.1 x 7 = 0.7 s.
    EXPECT_NEAR(PerformerMotion::SettlePulse(0.7f, 7, 0), 1, 1e-5f);
}

TEST(SignatureIdle, OffHandDriftWithoutReachIsMillimetresOfNoise) {
    GameObject* go = GameObject::Create("performer");
    PerformerMotion* m = go->AddComponent<PerformerMotion>();
    m->SetStagePresence("harin");
    for (float t = 0; t < 30; t += 0.37f) {
        Vector3 v = m->OffHandDrift(t, 0);
        // The drift is centred on a constant offset of 7 mm in x, not on zero, so the limit is
        // measured from there.
        EXPECT_LT((v - Vector3(0.007f, 0, 0)).magnitude(), 0.0175f) << t;
    }
    float widest = 0;
    // Subtracting the drift without reach at the same instant removes what the two share. The step
    // of 0.05 s is finer than above so that the short settle is not stepped over.
    for (float t = 0; t < 30; t += 0.05f) widest = std::max(widest, (m->OffHandDrift(t, 1) - m->OffHandDrift(t, 0)).magnitude());
    EXPECT_GT(widest, 0.02f) << "the settle reaches out once a cycle";
    Scene::Clear();
}

// The rig's boot does not hang under the knee: the step must still land the
// boot on its goal, and a goal out of reach keeps the foot on the circle of
// the leg's length at the goal's height.
TEST_F(HomeStage, StepAtRestLandsTheBoot) {
    // Two short steps and one of about 1.08 m along the floor. The check below picks its branch
    // from the measured leg, so the offsets need no labels of their own.
    for (Vector3 offset : {Vector3(0.08f, 0, 0.065f), Vector3(-0.015f, 0, -0.09f), Vector3(0.9f, 0, 0.6f)}) {
        SCOPED_TRACE(offset.x);
        PerformerMotion* m = Spawn("mina");
        ASSERT_TRUE(m);
        m->SampleHomeIdle(0);
        Transform *thigh = m->RigThighR(), *knee = m->RigKneeR(), *boot = m->RigBootR();
        // Where the boot sits in the knee's space before the step. Carried through the knee
        // afterwards, it tells whether the bent shin still ends at the boot.
        Vector3 shin = knee->InverseTransformPoint(boot->position());
        // Computed before StepAtRest, which moves the boot. The offset is given in the performer's
        // space and has to be turned into the world.
        Vector3 goal = boot->position() + m->transform()->TransformDirection(offset);
        // Thigh plus shin, less 1 mm, so a leg at full reach stays just short of straight.
        float length = (thigh->position() - knee->position()).magnitude() + shin.magnitude() - 0.001f;
        m->StepAtRest(offset);
        EXPECT_LT((knee->TransformPoint(shin) - boot->position()).magnitude(), 1e-4f) << "the boot ends the shin";
        if ((goal - thigh->position()).magnitude() < length) {
            EXPECT_LT((boot->position() - goal).magnitude(), 1e-3f);
        } else {
            // Out of reach, the height of the goal is kept and the distance along the floor gives
            // way, so the foot does not lift or sink.
            EXPECT_NEAR(boot->position().y, goal.y, 1e-3f);
            EXPECT_NEAR((boot->position() - thigh->position()).magnitude(), length, 1e-3f);
        }
        Scene::Clear();
    }
}

// The signature idles on both bodies keep every bone finite over a long stay.
TEST_F(HomeStage, EveryIdolIdlesOnBothBodies) {
    for (const char* body : {"Mina", "Harin"})
        for (const char* id : {"mina", "harin", "cast-j", "cast-l-snow", "cast-v-velvet", "cast-r-rose", "x"}) {
            PerformerMotion* m = Spawn(id, body);
            ASSERT_TRUE(m);
            for (float t : {0.0f, 3.3f, 47.9f, 1000.25f}) {
                // The remainder by 2.4 gives reaction ages of 0, 0.9, 2.3 and about 1.85 s, so the
                // heart is caught at its start, midway and late even when the idle time is 1000 s.
                m->SampleHomeIdle(t, t + 7.3f, HomeReaction::BigHeart, std::fmod(t, 2.4f));
                // These bones lie far down their chains, so a value that is not finite in a
                // parent's transform would reach them.
                for (Transform* b : {m->RigWristL(), m->RigWristR(), m->RigBootR(), m->RigHead()}) {
                    Vector3 p = b->position();
                    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << body << " " << id << " " << t;
                }
            }
            // Cleared for each pairing, so that fourteen performers do not pile up in the scene.
            Scene::Clear();
        }
}
