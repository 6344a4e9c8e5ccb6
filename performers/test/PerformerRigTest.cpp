// The performer rig on the generated performer models: run poses by
// distance, the layers over them, and the camera acknowledgement.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/model/Model.h"
#include "engine/model/test/ModelTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "performers/PerformerMotion.h"
#include "performers/RunnerView.h"
#include "rules/GwangalliCourse.h"
#include "rules/RunSession.h"

using namespace vestrel;

namespace {

// The generated models first, then the committed assets; warnings collected.
class PerformerRig : public vestrel::test::ModelTest {
protected:
    void TearDown() override {
        ModelTest::TearDown();
        Resources::SetRoots({});  // the capsule tests in this binary run without models
    }
    // EXPECT records a failure and carries on, since ASSERT needs a function that returns void. A
    // model that fails to load therefore gives null, and a test has to assert the pointer before
    // using it.
    PerformerMotion* Spawn(const std::string& body = "Mina") {
        auto model = Model::Load("Performers/" + body);
        EXPECT_TRUE(model) << "the build writes Performers/" << body << ".glb into build/bin/assets";
        if (!model) return nullptr;
        return PerformerMotion::AddTo(model->Instantiate(), *model);
    }

    // Every local transform under the performer, in hierarchy order.
    struct Snapshot {
        std::vector<Vector3> positions;
        std::vector<Quaternion> rotations;
    };
    // Walks parents before children, starting at the performer's own transform, so entry i of two
    // snapshots is the same node as long as the hierarchy has not changed in between. Scale is not
    // recorded.
    static Snapshot Take(PerformerMotion* m) {
        Snapshot s;
        // A std::function rather than auto, because the lambda calls itself by name.
        std::function<void(Transform*)> walk = [&](Transform* t) {
            s.positions.push_back(t->localPosition());
            s.rotations.push_back(t->localRotation());
            for (int i = 0; i < t->childCount(); ++i) walk(t->GetChild(i));
        };
        walk(m->transform());
        return s;
    }
    // The largest change at one node, mixing metres with 1 - |dot| for rotations. The absolute
    // value makes q and -q equal, as both are the same rotation. A turn by angle a adds 1 -
    // cos(a/2), so 10 degrees gives about 0.0038 and a limit of 1e-3 stands for about 5 degrees.
    // The length comes from a, so b must hold at least as many nodes.
    static float Difference(const Snapshot& a, const Snapshot& b) {
        float worst = 0;
        for (size_t i = 0; i < a.positions.size(); ++i) {
            worst = std::max(worst, (a.positions[i] - b.positions[i]).magnitude());
            worst = std::max(worst, 1 - std::fabs(Quaternion::Dot(a.rotations[i], b.rotations[i])));
        }
        return worst;
    }

};

}  // namespace

TEST_F(PerformerRig, FindsTheRigAndTheEditorValuesOnBothBodies) {
    for (const char* body : {"Mina", "Harin"}) {
        SCOPED_TRACE(body);
        PerformerMotion* m = Spawn(body);
        ASSERT_TRUE(m);
        m->EnsureRigCached();
        for (Transform* t : {m->RigPelvis(), m->RigTorso(), m->RigSpine(), m->RigHead(), m->RigClavL(), m->RigArmR(),
                             m->RigWristL(), m->RigThighL(), m->RigKneeR(), m->RigBootL(), m->RigBelt(), m->RigPonytail()})
            EXPECT_TRUE(t);
        EXPECT_TRUE(m->stride && m->rail && m->rest);
        EXPECT_EQ(m->lensEyes.size(), 2u);
        EXPECT_EQ(m->RigHead(), m->lensEyes[0]->transform()->parent());
        EXPECT_EQ(m->RigTorso()->gameObject()->name(), "Group_3");
        // In the performer's own space the right side is +x; a rig mirrored on import would put
        // this thigh at a negative x.
        EXPECT_GT(m->transform()->InverseTransformPoint(m->RigThighR()->position()).x, 0);
        EXPECT_FLOAT_EQ(m->StridePhaseOffset(), std::string(body) == "Harin" ? 0.3f : 0.0f);
        // The shin end is a point in the knee's space. It has to meet the boot before any clip is
        // sampled, because the leg checks further down use it as the place where the shin stops.
        EXPECT_LT((m->RigKneeR()->TransformPoint(m->ShinEndR()) - m->RigBootR()->position()).magnitude(), 1e-4f);
    }
}

TEST_F(PerformerRig, StagePresenceStageInputsAndEase) {
    PerformerMotion* m = Spawn();
    ASSERT_TRUE(m);
    using P = PerformerMotion::StagePresence;
    // Ids are matched by case: "mina" has its own presence while "Mina" falls to Classic, and so
    // does "cast-m-velvet" although it contains a presence's name. The offset in metres is the
    // fraction times the cycle, so 0.62 of a 2.4 m cycle would be 1.488 m.
    struct Case {
        const char* id;
        P presence;
        float phase;  // fraction of the cycle
    } cases[] = {{"mina", P::Mina, 0}, {"noir", P::Velvet, 0.62f}, {"Mina", P::Classic, 0},
                 {"cast-j", P::J, 0.48f}, {"cast-m-velvet", P::Classic, 0}, {"cast-r-rose", P::Rose, 0.78f}};
    for (const Case& c : cases) {
        m->SetStagePresence(c.id);
        EXPECT_EQ(m->Presence(), c.presence) << c.id;
        EXPECT_FLOAT_EQ(m->PresenceStridePhaseMeters(), c.phase * m->cycle) << c.id;
    }
    // An empty interval gives 0 even for an input far beyond it, so its zero width is not divided
    // by. The midpoint below gives 0.5 for a straight ramp and a smoothstep alike, so it does not
    // fix the curve's shape.
    EXPECT_EQ(PerformerMotion::Ease(5, 1, 1), 0);
    EXPECT_FLOAT_EQ(PerformerMotion::Ease(1.5f, 1, 2), 0.5f);
}

TEST_F(PerformerRig, SignHandMirrorsTheLeftHandAndBlendsPartialSigns) {
    PerformerMotion* m = Spawn();
    ASSERT_TRUE(m);
    // At full weight the sign and the aim are replaced at once. Aims are passed as for the right
    // hand, and the left one stores x negated: 0.1 becomes -0.1.
    m->SignHand(true, HandSign::Peace, {0.1f, 1, 0}, {0, 0, 1}, 1);
    EXPECT_EQ(m->LeftHandSign, HandSign::Peace);
    EXPECT_EQ(m->LeftFingerAim, Vector3(-0.1f, 1, 0));
    EXPECT_EQ(m->LeftAimWeight, 1);

    // Below full weight the base sign stays Relaxed and the new one goes into the overlay slot. No
    // aim had any weight yet, so the first direction is taken whole while its weight goes half way
    // from 0 to 0.5.
    m->SignHand(false, HandSign::FingerHeart, {0, 1, 0}, {0, 0, 1}, 0.5f);
    EXPECT_EQ(m->RightHandSign, HandSign::Relaxed);
    EXPECT_EQ(m->RightSignOver, HandSign::FingerHeart);
    EXPECT_EQ(m->RightFingerAim, Vector3(0, 1, 0));
    EXPECT_FLOAT_EQ(m->RightAimWeight, 0.5f);
    // The weight closes half of what is left to 1: 0.5 + 0.5 * 0.5 = 0.75. The direction stays a
    // unit vector, so half way from up to right has x = 0.7071, not 0.5.
    m->SignHand(false, HandSign::FingerHeart, {1, 0, 0}, {0, 0, 1}, 0.5f);
    EXPECT_FLOAT_EQ(m->RightAimWeight, 0.75f);
    EXPECT_NEAR(m->RightFingerAim.x, std::sqrt(0.5f), 1e-4f) << "half way from up to right";
    // Zero aims fade the weight and keep the aims.
    m->SignHand(false, HandSign::Fist, Vector3::zero, {0, 0, 1}, 0.5f);
    // 0.75 * (1 - 0.5) = 0.375.
    EXPECT_FLOAT_EQ(m->RightAimWeight, 0.375f);
}

TEST_F(PerformerRig, StridePeriodFollowsTheTempoAndIsFlooredWithAndWithoutMusic) {
    PerformerMotion* m = Spawn();
    ASSERT_TRUE(m);
    // The period is the cycle times a stretch between 1.05 and 1.35. At 120 bpm the stretch is
    // 1.2, so 2.4 gives 2.88; 60 bpm gets the same 1.26 as no tempo at all, 3.024. A zero or
    // negative cycle ends at the floor of 0.01, which keeps a division by the period finite.
    struct Case {
        float cycle, bpm, period;
    } cases[] = {
        {2.4f, 120, 2.88f}, {2.4f, 60, 3.024f}, {2.4f, 0, 3.024f},
        {2.4f, 300, 2.52f},  // clamped to 1.05 cycles
        {2.4f, 70, 3.24f},   // and to 1.35
        {0, 120, 0.01f},     {-1, 120, 0.01f}, {0, 0, 0.01f},
    };
    for (const Case& c : cases) {
        m->cycle = c.cycle;
        m->SetStagePerformance(c.bpm, 0.5f, false, 0.5f, 3, false);
        EXPECT_FLOAT_EQ(m->StridePeriod(), c.period) << c.cycle << " m at " << c.bpm << " bpm";
    }
    // A broken cycle stands at the stride's first frame, finite, and says so once.
    m->cycle = 0;
    // Chorus, pre-chorus, pulse and burst are all at full here, so the accents run on the broken
    // cycle as well.
    m->SetStagePerformance(120, 1, true, 1, 3, true);
    for (float d : {3.0f, 7.5f, 11.0f}) {
        m->Sample(d, true);
        for (Transform* t : {m->RigPelvis(), m->RigArmL(), m->RigHead()}) {
            EXPECT_TRUE(std::isfinite(t->localPosition().y));
            EXPECT_TRUE(std::isfinite(t->localRotation().w));
        }
    }
    // Three samples and one warning in total, which also rules out a warning of another kind.
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(PerformerRig, ClipDistanceFollowsTheFirstRailThenTheSecondByWholeCycles) {
    PerformerMotion* m = Spawn();
    ASSERT_TRUE(m);
    float clearance = 0;
    // The clip has its own rail at 67 m. With the course's first rail there too and 0 for the
    // second, course and clip distance are the same.
    for (float d : {0.0f, 30.0f, 67.0f, 120.0f}) EXPECT_FLOAT_EQ(m->ClipDistance(d, 67, 0, clearance), d);

    const float first = 40, second = 90;
    // The first rail shifts the course by 67 - 40 = 27 m, which puts this rail on the clip's.
    EXPECT_FLOAT_EQ(m->ClipDistance(40, first, second, clearance), 67);
    EXPECT_LT(clearance, 0) << "inside the first window";
    // Where the second window begins, c is a whole number of cycles from the second rail's clip distance.
    float secondStart = m->railStart + second - 67;
    // One millimetre before the switch the first rail's mapping still holds, with its drift all
    // but complete. The two mappings differ by 50 m; a 2.4 m cycle would fit 20.83 times, so the
    // drift would add 0.4 m to make it 21 whole cycles, and the switch would land on the same
    // stride phase.
    float before = m->ClipDistance(secondStart - 1e-3f, first, second, clearance);
    float whole = (before - (67 - second + secondStart - 1e-3f)) / m->cycle;
    EXPECT_NEAR(whole, std::round(whole), 1e-3f);
    // The drift is linear between the windows, less than half a cycle in all.
    float firstEnd = m->railEnd + first - 67;
    float mid = m->ClipDistance((firstEnd + secondStart) / 2, first, second, clearance);
    // Half way between the windows, half of the whole drift has been added.
    EXPECT_NEAR(mid - (67 - first + (firstEnd + secondStart) / 2), (before - (67 - first + secondStart)) / 2, 1e-3f);
    EXPECT_LE(std::fabs(before - (67 - first + secondStart)), m->cycle / 2 + 1e-4f);
    // Past the switch there is no drift left, just the second rail's own shift of 67 - 90 = -23 m.
    EXPECT_FLOAT_EQ(m->ClipDistance(secondStart + 0.5f, first, second, clearance), 67 - second + secondStart + 0.5f);
    // Rails a whole number of cycles apart: no drift at all.
    float apart = first + 20 * m->cycle;
    // The midpoint between the first window's end and the second one's start, where a drift that
    // should not exist would be half grown.
    float d = (firstEnd + m->railStart + apart - 67) / 2;
    EXPECT_NEAR(m->ClipDistance(d, first, apart, clearance), 67 - first + d, 1e-3f);
}

TEST_F(PerformerRig, NegativeClipDistancesStillStride) {
    PerformerMotion* m = Spawn();
    ASSERT_TRUE(m);
    // Clamping at zero would give -0.3 and -1.2 the same frame, so the two poses have to differ.
    m->Sample(-0.3f, true);
    Snapshot a = Take(m);
    m->Sample(-1.2f, true);
    EXPECT_GT(Difference(a, Take(m)), 1e-3f);
    // Two periods back (the accents repeat every four steps) is the same frame.
    m->Sample(-0.3f - 2 * m->StridePeriod(), true);
    // The limit is looser than for a frame sampled twice, since the phase is reached here by a
    // different sum.
    EXPECT_LT(Difference(a, Take(m)), 2e-3f);
}

TEST_F(PerformerRig, OpeningAndHoldBlendsTowardTheStandingPose) {
    PerformerMotion* m = Spawn();
    ASSERT_TRUE(m);
    // The standing, running and opening poses are each sampled alone first, because SampleCourse
    // overwrites the same transforms and the blends are checked against these references.
    m->Sample(0, false);
    Vector3 standing = m->RigPelvis()->localPosition();
    m->Sample(0.8f, true, 0.8f - m->railStart);
    Vector3 running = m->RigPelvis()->localPosition();
    // 0.8 m in: half opening (the home idle, its hips shifted aside), half run.
    m->SampleOpening(0);
    Vector3 opening = m->RigPelvis()->localPosition();
    EXPECT_GT((opening - standing).magnitude(), 1e-3f);
    m->SampleCourse(0.8, true, 67, 0, 0, 0);
    // The pelvis has to lie on the straight line between the two references, at its middle.
    EXPECT_LT((m->RigPelvis()->localPosition() - Vector3::Lerp(running, opening, 0.5f)).magnitude(), 1e-4f);
    // Far into the course and held at 0.6: 60 % toward standing, lowered onto the feet, which stay put.
    m->Sample(300, true, 300 - m->railEnd);
    Vector3 run = m->RigPelvis()->localPosition();
    Vector3 boot = m->RigBootL()->position();
    m->SampleCourse(300, true, 67, 0, 0.6f, 0);
    Vector3 held = m->RigPelvis()->localPosition();
    // smoothstep(0.6) = 0.36 * (3 - 1.2) = 0.648, so the pelvis sinks by about 0.089 m.
    const float drop = -0.138f * 0.648f;  // the brace's drop times smoothstep(0.6)
    // The pose goes toward standing by the plain hold of 0.6, while the drop follows the eased
    // 0.648. Using one factor for both would miss the 1e-4 limit.
    EXPECT_NEAR(held.y, run.y + (standing.y - run.y) * 0.6f + drop, 1e-4f);
    // A coarse bound on how far the boot travels; the tight one is the next check, where shin and
    // boot have to meet within a millimetre.
    EXPECT_LT((m->RigBootL()->position() - boot).magnitude(), 0.3f);
    EXPECT_LT((m->RigKneeL()->TransformPoint(m->ShinEndL()) - m->RigBootL()->position()).magnitude(), 1e-3f)
        << "the leg is re-aimed to reach its boot";
}

TEST_F(PerformerRig, AimLegReachesOrStraightensTowardTheAnkle) {
    GameObject* hipObject = GameObject::Create("hip");
    Transform* hip = hipObject->transform();
    Transform* knee = GameObject::Create("knee", hip)->transform();
    knee->SetLocalPosition({0, -0.43f, 0});
    // The ankle is not a child of the knee, so turning the leg does not move the target it is
    // aimed at.
    Transform* ankle = GameObject::Create("ankle")->transform();
    const Vector3 shin(0, -0.45f, 0);
    // The hip stays at the origin, so the length of a world position is its distance from the hip.
    // The first ankle is 0.735 m away, within the leg's 0.88 m. The second is 1.58 m away, so the
    // leg ends at 0.879 m, the last millimetre kept back from full stretch.
    struct Case {
        Vector3 ankle;
        float reach;  // where the shin end ends up from the hip
    } cases[] = {
        {{0.1f, -0.7f, 0.2f}, Vector3(0.1f, -0.7f, 0.2f).magnitude()},
        {{0.3f, -1.5f, 0.4f}, 0.43f + 0.45f - 0.001f},  // out of reach: straight along the target
    };
    for (const Case& c : cases) {
        // Each case starts from a straight leg, so its result does not depend on the case before.
        hip->SetLocalRotation(Quaternion::identity);
        knee->SetLocalRotation(Quaternion::identity);
        ankle->SetPosition(c.ankle);
        PerformerMotion::AimLeg(hip, knee, ankle, shin, Vector3::forward);
        Vector3 end = knee->TransformPoint(shin);
        EXPECT_NEAR(end.magnitude(), c.reach, 1e-4f);
        EXPECT_NEAR(Vector3::Dot(end.normalized(), c.ankle.normalized()), 1, 1e-5f);
        EXPECT_NEAR((knee->position()).magnitude(), 0.43f, 1e-5f) << "the thigh keeps its length";
    }
    // A bent leg bends toward the pole.
    hip->SetLocalRotation(Quaternion::identity);
    // At 0.6 m the 0.88 m leg must bend. The triangle puts the knee about 0.32 m off the line from
    // hip to ankle, so z > 0.1 mainly tells forward from backward.
    ankle->SetPosition({0, -0.6f, 0});
    PerformerMotion::AimLeg(hip, knee, ankle, shin, Vector3::forward);
    EXPECT_GT(knee->position().z, 0.1f);
}

TEST_F(PerformerRig, AimTwoBoneAtWeightZeroLeavesTheArm) {
    PerformerMotion* m = Spawn();
    ASSERT_TRUE(m);
    m->Sample(10, true);
    Quaternion arm = m->RigArmR()->localRotation(), elbow = m->RigForearmR()->localRotation();
    PerformerMotion::AimTwoBone(m->RigArmR(), m->RigForearmR(), m->RigWristR(), {0.2f, 0.2f, 0.3f}, {1, -1, 0}, 0);
    // Compared exactly: weight 0 may not even leave a rounding difference in the rotations.
    EXPECT_EQ(m->RigArmR()->localRotation(), arm);
    EXPECT_EQ(m->RigForearmR()->localRotation(), elbow);
    Vector3 goal = m->RigArmR()->position() + Vector3(0.1f, 0.2f, 0.3f);
    // The target is an offset from the shoulder, not a world position, so the arm's position is
    // subtracted from the goal.
    PerformerMotion::AimTwoBone(m->RigArmR(), m->RigForearmR(), m->RigWristR(), goal - m->RigArmR()->position(), {1, -1, 0}, 1);
    EXPECT_LT((m->RigWristR()->position() - goal).magnitude(), 1e-3f);
}

TEST(PerformerMotionAccent, StepAccentPeaksOncePerFourSteps) {
    // With the peak at step 2 the accent rises over 0.52 steps and falls over 0.82. Half way up is
    // 1.74 and half way down is 2.41. Steps 6 and -2 are four away from the peak and count as on
    // it, so the wrap has to handle negative steps too.
    struct Case {
        float step, peak, value;
    } cases[] = {{2, 2, 1}, {1.48f, 2, 0}, {2.82f, 2, 0}, {6, 2, 1}, {-2, 2, 1}, {1.74f, 2, 0.5f}, {2.41f, 2, 0.5f}};
    for (const Case& c : cases) EXPECT_NEAR(PerformerMotion::StepAccent(c.step, c.peak), c.value, 1e-5f) << c.step;
}

TEST_F(PerformerRig, MusicAccentsVanishAtTheRailsButTheBaseSwayStays) {
    PerformerMotion* m = Spawn();
    ASSERT_TRUE(m);
    // The stride clip at one distance, then the layer by hand at a chosen dance weight.
    auto pose = [&](float chorus, bool pre, float pulse, bool burst, float dance) {
        // Tempo 0 in each pose keeps the stride period the same, so differences come from the
        // accents and not from another stride phase.
        m->SetStagePerformance(0, chorus, pre, pulse, 5.2f, burst);
        // Sample would otherwise add the layer itself, at a weight of its own choosing, and the
        // call by hand would then add it twice.
        m->expressiveStride = false;
        m->Sample(20, true, 100);
        m->expressiveStride = true;
        // A negative dance weight skips the layer altogether and leaves the bare clip; 0 still
        // runs it.
        if (dance >= 0) m->ApplyExpressiveStride(20 / m->StridePeriod(), dance);
        return Take(m);
    };
    Snapshot plain = pose(0, false, 0, false, -1);
    Snapshot quiet = pose(0, false, 0, false, 0);
    EXPECT_GT(Difference(plain, quiet), 1e-3f) << "sway, bounce and arm swing remain";
    // All the music inputs at full have to give the quiet pose, because the dance weight scales
    // each of them.
    EXPECT_LT(Difference(quiet, pose(1, true, 1, true, 0)), 1e-6f) << "no music accent at dance weight 0";
    Snapshot chorus = pose(1, false, 0, false, 1);
    EXPECT_GT(Difference(quiet, chorus), 1e-3f);
    // A full burst counts as a full chorus; only its own lift of the accents differs.
    Snapshot burst = pose(0, false, 0, true, 1);
    EXPECT_GT(Difference(quiet, burst), 1e-3f);
    // The burst has to be nearer to the chorus than to the quiet pose; the two are not expected to
    // match.
    EXPECT_LT(Difference(chorus, burst), Difference(quiet, burst));
}

TEST_F(PerformerRig, ContactReactionIsUndoneExactly) {
    PerformerMotion* m = Spawn();
    ASSERT_TRUE(m);
    m->SampleCourse(77, true, 67, 0, 0, 0.02f);
    Snapshot clip = Take(m);
    Vector3 palm = m->transform()->TransformPoint({0.25f, 1.3f, 0.3f});
    m->ReactToContact(0.6f, 0.4f, 0.8f, 0.5f, palm);
    EXPECT_GT(Difference(clip, Take(m)), 1e-3f);
    // Zero amounts and no palm take back the previous reaction. Without that, a reaction applied
    // each frame would pile up on the last one.
    m->ReactToContact(0, 0, 0, 0, std::nullopt);
    Snapshot undone = Take(m);
    // Positions come back bit for bit; rotations to the last bit the engine's
    // normalisation on every write leaves.
    EXPECT_EQ(undone.positions, clip.positions);
    EXPECT_LT(Difference(clip, undone), 1e-6f);
}

TEST_F(PerformerRig, GuardHandReachesForANearPalmOnly) {
    PerformerMotion* m = Spawn();
    ASSERT_TRUE(m);
    struct Case {
        float distance;
        bool reaches;
    } cases[] = {{0.3f, true}, {1.0f, false}};
    for (const Case& c : cases) {
        // The arm is posed afresh, since the previous case left it reaching.
        m->Sample(30, true);
        Vector3 shoulder = m->RigArmR()->position();
        Vector3 out = m->transform()->TransformDirection(Vector3(0.9f, 0, 0.4f).normalized());
        // The hand aims 0.055 m short of the palm along the performer's forward. Adding that here
        // makes c.distance the exact length from shoulder to the wrist's goal.
        Vector3 palm = shoulder + 0.055f * m->transform()->forward() + out * c.distance;
        m->GuardHand(m->RigArmR(), m->RigForearmR(), m->RigWristR(), 1, palm);
        Vector3 hand = m->RigWristR()->position();
        Vector3 toward = palm - 0.055f * m->transform()->forward();
        if (c.reaches) {
            EXPECT_LT((hand - toward).magnitude(), 1e-3f);
        } else {
            // A palm 1 m away is out of reach, so the wrist goes to a guard point about 0.32 m
            // from the shoulder instead of stretching toward it.
            Vector3 guard = shoulder + m->transform()->TransformDirection({-0.07f, -0.12f, 0.29f});
            EXPECT_LT((hand - guard).magnitude(), 1e-3f);
        }
    }
}

TEST_F(PerformerRig, LensResponseAtThePartsTimes) {
    PerformerMotion* m = Spawn();
    ASSERT_TRUE(m);
    m->Sample(10, true);
    // Both ends of the response lie outside it: at exactly 0 and exactly 2 seconds nothing is
    // shown.
    for (float e : {0.0f, 2.0f}) {
        m->SampleLensResponse(e);
        EXPECT_FALSE(m->Responding()) << e;
        EXPECT_EQ(m->EyeAttention(), 0) << e;
    }
    m->SampleLensResponse(0.5f);
    ASSERT_TRUE(m->Responding());
    EXPECT_FLOAT_EQ(m->EyeAttention(), 1);
    ASSERT_FALSE(m->ExpressionSurfaces().empty());
    const auto& face = m->ExpressionSurfaces()[0];
    float lid = 0.625f * 0.625f * (3 - 2 * 0.625f);  // smoothstep(0.625) = 0.68
    // The lid travels from the shape's own starting weight toward 100, so a face that starts at 0
    // would reach about 68.
    EXPECT_NEAR(face.skin->GetBlendShapeWeight(face.wink), face.originalWink + lid * (100 - face.originalWink), 1e-3f);
    MaterialPropertyBlock eye;
    m->lensEyes[0]->GetPropertyBlock(eye);
    EXPECT_FLOAT_EQ(eye.GetFloat("_LensAttention"), 1);
    // A renderer with no block before gets none back; the face shapes return to where they were.
    m->Sample(10, true);
    EXPECT_FALSE(m->lensEyes[0]->HasPropertyBlock());
    EXPECT_FLOAT_EQ(face.skin->GetBlendShapeWeight(face.wink), face.originalWink);
    EXPECT_FALSE(face.skin->HasPropertyBlock());
}

TEST_F(PerformerRig, FanServiceAmountsAndGestures) {
    PerformerMotion* m = Spawn();
    ASSERT_TRUE(m);
    // The amount eases in over 0.24 s: 0.1 / 0.24 = 0.4167, smoothed to 0.376. The signs fit the
    // size of the style's remainder by 3: 3 leaves 0, Peace; -4 and INT_MAX leave 1, FingerHeart;
    // 2 and INT_MIN leave 2, Relaxed. INT_MIN has no positive counterpart in int, so the remainder
    // must be taken before the sign is dropped.
    struct Case {
        float age;
        int style;
        float amount;
        HandSign sign;
    } cases[] = {
        {0.1f, -4, 0.4167f * 0.4167f * (3 - 2 * 0.4167f), HandSign::FingerHeart},
        {1.0f, 3, 1, HandSign::Peace},
        {2.08f, 2, 0.5f, HandSign::Relaxed},  // half way through the last 0.34 s
        {1.0f, INT_MIN, 1, HandSign::Relaxed},
        {1.0f, INT_MAX, 1, HandSign::FingerHeart},
    };
    for (const Case& c : cases) {
        m->Sample(10, true);
        // Fist is wanted by none of the cases, so a sign left unwritten cannot pass as the right
        // one.
        m->RightSignOver = HandSign::Fist;
        m->SampleRunFanService(c.age, 2.25f, c.style);
        EXPECT_NEAR(m->RunFanSignWeight, c.amount, 1e-3f) << c.age << " " << c.style;
        EXPECT_NEAR(m->FaceJoy, c.amount, 1e-3f);
        // As with SignHand, a full amount sets the hand's own sign and a partial one goes to the
        // overlay slot.
        EXPECT_EQ(c.amount >= 0.999f ? m->RightHandSign : m->RightSignOver, c.sign) << c.style;
    }
    // An age before the start or exactly at the duration gives nothing.
    for (float age : {-0.1f, 2.25f}) {
        m->Sample(10, true);
        m->SampleRunFanService(age, 2.25f, 0);
        EXPECT_EQ(m->RunFanSignWeight, 0) << age;
    }
}

TEST_F(PerformerRig, MissingClipsSampleNothingAndWarnOnce) {
    PerformerMotion* m = Spawn();
    ASSERT_TRUE(m);
    m->stride = nullptr;
    m->rest = nullptr;
    for (int i = 0; i < 3; ++i) {
        m->Sample(10 + i, true);
        m->Sample(0, false);
    }
    // Six samples, one warning for each missing clip: running needs the stride, standing needs the
    // rest.
    EXPECT_EQ(warnings.size(), 2u);
    for (const std::string& w : warnings) EXPECT_NE(w.find("clip"), std::string::npos) << w;
}

TEST_F(PerformerRig, AFrameRepeatedAfterManyOthersPosesTheSame) {
    PerformerMotion* m = Spawn("Harin");
    ASSERT_TRUE(m);
    m->SetStagePresence("harin");
    GameObject* cam = GameObject::Create("Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    cam->transform()->SetPosition(m->transform()->TransformPoint({0.4f, 1.6f, 3}));
    Vector3 palm = m->transform()->TransformPoint({0.2f, 1.3f, 0.4f});
    // Each input follows from d and age, the song time too (55 / 2.765 = 19.9 s), so equal
    // arguments must give an equal pose. The course is sampled first because the reaction and the
    // gesture are layered over it.
    auto frame = [&](float d, float age) {
        m->SetStagePerformance(125, 0.7f, false, 0.6f, d / 2.765f, false);
        m->SampleCourse(d, true, 40, 90, 0, 0.03f);
        m->ReactToContact(0.3f, 0.2f, 0.5f, 0, palm);
        m->SampleRunFanService(age, 2.25f, 1);
    };
    frame(55, 0.8f);
    Snapshot first = Take(m);
    // Runs from 55 m to 84.9 m, between the rails at 40 and 90, while the gesture starts over
    // every 45 frames.
    for (int i = 0; i < 300; ++i) frame(55 + 0.1f * i, std::fmod(0.05f * i, 2.25f));
    frame(55, 0.8f);
    // A layer that left even a tiny remainder behind would have added it up 300 times by now.
    EXPECT_LT(Difference(first, Take(m)), 1e-5f);
}

TEST_F(PerformerRig, RunnerViewsPoseTheirPerformerOnTheCourse) {
    GameObject* world = GameObject::Create("world");
    struct Case {
        int index;
        const char* body;
        bool punch;
    } cases[] = {{0, "Mina", false}, {1, "Harin", true}};
    for (const Case& c : cases) {
        RunnerView view(world->transform(), c.index);
        ASSERT_TRUE(view.Performer()) << c.body;
        EXPECT_EQ(view.Performer()->gameObject()->name(), c.body);
        EXPECT_EQ(view.Punch, c.punch);
        EXPECT_EQ(view.Head(), view.Performer()->RigHead());
        EXPECT_EQ(view.Performer()->gameObject()->layer(), RunnerView::IgnoreRaycastLayer());
        const GwangalliCourse& course = GwangalliCourse::Scenic();
        RunSession run = course.Start(SquadLineup::Default(1), CaptureScenario::ClearStreet, 1);
        run.Advance(3);
        view.Pose(run.Item(0), 0.5f, course, false, false, 1, std::nullopt);
        EXPECT_TRUE(view.Performer()->IsLocomotionActive);
        // The framing point sits at the eyes' height.
        EXPECT_NEAR(view.FramingFace().y, view.Performer()->lensEyes[0]->transform()->position().y, 1e-5f);
    }
}

TEST_F(PerformerRig, AFinishedRunnersEndingBlendsInFromItsLastStride) {
    GameObject* world = GameObject::Create("world");
    RunnerView view(world->transform(), 0);
    ASSERT_TRUE(view.Performer());
    const GwangalliCourse& course = GwangalliCourse::Scenic();
    RunSession run = course.Start(SquadLineup::Default(1), CaptureScenario::ClearStreet, 1);
    // Posing comes before advancing, so the last pose shown is one of a runner still running. The
    // loop relies on the run reaching another state.
    while (run.Item(0).State() == RunnerState::Running) {
        view.Pose(run.Item(0), 0.5f, course, false, false, 1, std::nullopt);
        run.Advance(0.1);
    }
    ASSERT_EQ(run.Item(0).State(), RunnerState::Finished);
    Snapshot stride = Take(view.Performer());
    view.Pose(run.Item(0), 0.5f, course, false, false, 1, std::nullopt);
    EXPECT_LT(Difference(stride, Take(view.Performer())), 1e-5f) << "the finished runner keeps its stride";
    // At time 0 the ending has no weight yet. A jump here would show as a snap on the finish line.
    view.ShowEnding(PerformerMotion::EndingPose::FingerHeart, 0, -1, 0, false, 0);
    EXPECT_LT(Difference(stride, Take(view.Performer())), 1e-5f) << "the ending's first frame is the stride";
    view.ShowEnding(PerformerMotion::EndingPose::FingerHeart, 0.6f, -1, 0, false, 0);
    EXPECT_GT(Difference(stride, Take(view.Performer())), 0.01f) << "and blends away from it";
}

TEST(RunnerViewBeat, ContactBeatRisesHoldsAndFalls) {
    // Zero up to the first bound, full between the second and third, zero from the fourth. -1.25
    // is the middle of the rise from -2.3 to -0.2, and 1.275 the middle of the fall from 0.25 to
    // 2.3.
    struct Case {
        float x, value;
    } cases[] = {{-3, 0}, {-2.3f, 0}, {-1.25f, 0.5f}, {-0.2f, 1}, {0, 1}, {0.25f, 1}, {1.275f, 0.5f}, {2.3f, 0}, {9, 0}};
    for (const Case& c : cases) EXPECT_NEAR(RunnerView::ContactBeat(c.x, -2.3f, -0.2f, 0.25f, 2.3f), c.value, 1e-5f) << c.x;
    EXPECT_EQ(RunnerView::ContactBeat(1, 1, 1, 2, 2), 0) << "empty intervals";
}
