// Counter strikes, the street kick and the burst moves on the generated
// performers: their weights and sides at the progress values that matter,
// where the boots end up, and that every one of them is undone exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/model/Model.h"
#include "engine/model/test/ModelTestSupport.h"
#include "performers/FootContact.h"
#include "performers/InfectedMotion.h"
#include "performers/PerformerMotion.h"
#include "performers/RunnerView.h"
#include "rules/GwangalliCourse.h"
#include "rules/Runner.h"

using namespace vestrel;
using vestrel::test::ExpectNear;

namespace {

// Tallies calls of the sync hook. The count runs across calls, so a test sets it back to 0 just
// before the step it measures.
int syncs = 0;
void CountSync(HumanoidMotionMirror&) { ++syncs; }

class Moves : public vestrel::test::ModelTest {
protected:
    void TearDown() override {
        // The hook is static and shared by every performer, so a test that set it would leave
        // CountSync running in the tests after it.
        PerformerMotion::SyncPoseHook = nullptr;
        ModelTest::TearDown();
    }
    // A performer in mid-stride; `rename` hides one bone from the rig search.
    PerformerMotion* Spawn(const std::string& body = "Mina", const std::string& rename = "") {
        auto model = Model::Load("Performers/" + body);
        EXPECT_TRUE(model) << "the build writes Performers/" << body << ".glb into build/bin/assets";
        // A gtest ASSERT cannot be used in a function that returns a value. A failed load
        // therefore records its failure here and returns null, and the callers stop with their own
        // ASSERT_TRUE.
        if (!model) return nullptr;
        GameObject* instance = model->Instantiate();
        // The bone is renamed before the motion component is added, so the component never meets
        // the old name. The match is by prefix and renames each bone it fits.
        if (!rename.empty()) {
            std::function<void(Transform*)> walk = [&](Transform* t) {
                if (t->gameObject()->name().starts_with(rename)) t->gameObject()->SetName("gone");
                for (int i = 0; i < t->childCount(); ++i) walk(t->GetChild(i));
            };
            walk(instance->transform());
        }
        PerformerMotion* m = PerformerMotion::AddTo(instance, *model);
        // This is the baseline pose. Tests repeat the same Sample(30, true) call whenever they
        // need to get back to it.
        m->Sample(30, true);
        return m;
    }
    // Flattens the rig depth first, with two entries per transform: its local rotation, then its
    // local position packed into a quaternion with w = 0. Two poses can be compared index by index
    // as long as the hierarchy is unchanged between them.
    static std::vector<Quaternion> Pose(PerformerMotion* m) {
        std::vector<Quaternion> out;
        std::function<void(Transform*)> walk = [&](Transform* t) {
            out.push_back(t->localRotation());
            out.push_back(Quaternion(t->localPosition().x, t->localPosition().y, t->localPosition().z, 0));
            for (int i = 0; i < t->childCount(); ++i) walk(t->GetChild(i));
        };
        walk(m->transform());
        return out;
    }
    // Returns the largest single component difference, so one moved bone is enough to show. The
    // loop runs over `a`, so `b` must be at least as long, and an empty `a` gives 0 whatever `b`
    // holds.
    static float Difference(const std::vector<Quaternion>& a, const std::vector<Quaternion>& b) {
        float worst = 0;
        for (size_t i = 0; i < a.size(); ++i)
            worst = std::max({worst, std::fabs(a[i].x - b[i].x), std::fabs(a[i].y - b[i].y), std::fabs(a[i].z - b[i].z),
                              std::fabs(std::fabs(a[i].w) - std::fabs(b[i].w))});
        return worst;
    }
    // A position in the performer's own space, where +z is in front and +x is the right side, so
    // the checks do not depend on where it stands.
    static Vector3 Local(PerformerMotion* m, Transform* t) { return m->transform()->InverseTransformPoint(t->position()); }
};

}  // namespace

TEST_F(Moves, CounterStrikeWeightInsideItsWindowOnly) {
    PerformerMotion* m = Spawn();
    ASSERT_TRUE(m);
    // The expected weights take progress as 0.42 + metres / 3.4. The hit at 0 m is therefore 0.42,
    // -1.088 m is 0.1, and -0.5 m is about 0.273, just past the snap's end at 0.26. Progress 0 and
    // 1 fall at -1.428 m and 1.972 m.
    struct Case {
        float metres;
        bool punch;
        float weight;
    } cases[] = {
        {0, true, 1},                                            // progress 0.42: snap 0, drive 1
        {0, false, 1},
        {-3.4f * (0.42f - 0.1f), false, 0.85f * std::sin(3.14159265f * 0.1f / 0.26f)},  // the snap alone, about 0.795
        {-0.5f, true, PerformerMotion::Ease(0.42f - 0.5f / 3.4f, 0.16f, 0.35f)},  // the snap is over, the drive rising
    };
    for (const Case& c : cases) {
        m->Sample(30, true);
        m->SampleCounterStrike(c.metres, c.punch);
        EXPECT_NEAR(m->BasicAttackWeight, c.weight, 1e-4f) << c.metres;
        EXPECT_EQ(m->BasicAttackIsKick, !c.punch);
        // Punches use the left fist, side -1, and kicks the right boot, side 1.
        EXPECT_EQ(m->BasicAttackSide, c.punch ? -1 : 1);
    }
    EXPECT_NEAR(0.85f * std::sin(3.14159265f * 0.1f / 0.26f), 0.795f, 1e-3f);
    // Outside the window (before 1.428 m ahead, past 1.972 m beyond) nothing
    // is touched, not even the last weight.
    for (float metres : {-1.5f, -1.43f, 1.98f, 2.0f}) {
        m->Sample(30, true);
        // A punch at the hit leaves weight 1 and the kick flag false. The call under test then
        // asks for a kick, so a write to either field outside the window would show.
        m->SampleCounterStrike(0, true);
        auto before = Pose(m);
        m->SampleCounterStrike(metres, false);
        EXPECT_EQ(Difference(before, Pose(m)), 0) << metres;
        EXPECT_EQ(m->BasicAttackWeight, 1) << metres;
        EXPECT_FALSE(m->BasicAttackIsKick) << metres;
    }
}

TEST_F(Moves, StrikesAreUndoneAndEndsOfTheRangeOnlyReset) {
    PerformerMotion* m = Spawn();
    ASSERT_TRUE(m);
    PerformerMotion::SyncPoseHook = CountSync;
    m->AttachHumanoidOverlay(reinterpret_cast<HumanoidMotionMirror*>(m));  // counted, never read
    auto clip = Pose(m);
    for (bool kick : {false, true}) {
        m->ApplyBasicAttack(0.4f, kick, kick ? 1 : -1, false);
        EXPECT_GT(Difference(clip, Pose(m)), 1e-3f) << "the strike moves the rig";
        // Zeroed after the strike at 0.4, because only the call at 0.999 is being counted. That
        // call must clear the weight and restore the clip pose without a single sync, and the side
        // passed to it makes no difference.
        syncs = 0;
        m->ApplyBasicAttack(0.999f, kick, 1, false);
        EXPECT_EQ(syncs, 0);
        EXPECT_EQ(m->BasicAttackWeight, 0);
        EXPECT_LT(Difference(clip, Pose(m)), 1e-5f);
    }
    // Striking frame after frame never builds up: each strike starts from the clip pose.
    m->SampleStreetKick(0.3f);
    auto once = Pose(m);
    // No clip sample runs between these calls, so a strike added on top of the previous frame's
    // pose would drift further on each of the twenty rounds.
    for (int i = 0; i < 20; ++i) m->SampleStreetKick(0.3f);
    EXPECT_LT(Difference(once, Pose(m)), 1e-5f);
    m->Sample(30, true);
    EXPECT_LT(Difference(clip, Pose(m)), 1e-5f) << "the clip sample undoes it";
    m->SampleBurst(0.5f, BurstStyle::MartialPalm);
    m->Sample(30, true);
    EXPECT_LT(Difference(clip, Pose(m)), 1e-5f) << "and a burst move too";
    m->AttachHumanoidOverlay(nullptr);
}

TEST_F(Moves, TheLowKickLiftsTheBootToItsFixedHeight) {
    for (const char* body : {"Mina", "Harin"}) {
        SCOPED_TRACE(body);
        PerformerMotion* m = Spawn(body);
        ASSERT_TRUE(m);
        m->SampleStreetKick(0.45f);  // full extension, chamber over
        EXPECT_EQ(m->BasicAttackSide, 1);
        EXPECT_TRUE(m->BasicAttackIsKick);
        // Both bodies must meet the same numbers. The height is measured from the performer's
        // origin, while the reach is measured from the right thigh, so only the reach follows the
        // hip.
        EXPECT_NEAR(Local(m, m->RigBootR()).y, 0.48f, 0.01f);
        EXPECT_NEAR(Local(m, m->RigBootR()).z - Local(m, m->RigThighR()).z, 0.51f, 0.01f);
        // The leg stays whole: the boot hangs at the end of its shin.
        ExpectNear(m->RigBootR()->position(), m->RigKneeR()->TransformPoint(m->ShinEndR()), 1e-4f);
    }
}

TEST_F(Moves, StrikePointsAreMeasuredOrFixedOnTheStrikingSide) {
    for (bool punch : {true, false}) {
        PerformerMotion* m = Spawn(punch ? "Harin" : "Mina");
        ASSERT_TRUE(m);
        // The point comes back in the performer's local space. The rig is left in the hit pose,
        // which is why the wrist or boot can be read straight afterwards and the weight is still
        // 1.
        Vector3 p = m->MeasureStrike(punch);
        // At the fist or the boot, well in front, at the hit's pose.
        EXPECT_LT((p - Local(m, punch ? m->RigWristL() : m->RigBootR())).magnitude(), 0.15f);
        EXPECT_GT(p.z, 0.3f) << "in front";
        EXPECT_NEAR(m->BasicAttackWeight, 1, 1e-5f);
    }
    // Without the measured bone: a fixed point on the same side, and one warning.
    for (auto [punch, bone] : {std::pair<bool, const char*>{true, "wrist_L_"}, {false, "RightBoot_"}}) {
        // Cleared before the spawn, so the single warning expected below covers the spawn and both
        // measurements of this round.
        warnings.clear();
        PerformerMotion* m = Spawn(punch ? "Harin" : "Mina", bone);
        ASSERT_TRUE(m);
        Vector3 p = m->MeasureStrike(punch);
        EXPECT_EQ(p.x < 0, punch) << bone;
        EXPECT_GT(p.z, 0.2f) << bone;
        // The second measurement takes the same fallback again and must add no further warning.
        m->MeasureStrike(punch);
        EXPECT_EQ(warnings.size(), 1u) << bone;
    }
}

TEST_F(Moves, BurstEnvelopesAtTheProgressValuesGiven) {
    // In each row the weight is the larger of wind-up and strike. The wind-up peaks at 0.24, the
    // two cross at 0.417 when progress is 0.3, and by 0.5 only the strike is left. The share is 0
    // while there is no strike and already 1 at the crossing.
    struct Case {
        float progress, windUp, strike, weight, share;
    } cases[] = {
        {0.2f, 0.9534f, 0, 0.9534f, 0},  // the arms hold their wind-up reach
        {0.24f, 1, 0, 1, 0},
        {0.3f, 0.417f, 0.417f, 0.417f, 1},  // the share is full as soon as the strike dominates
        {0.5f, 0, 1, 1, 1},
        {0.99f, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto e = PerformerMotion::BurstEnvelopeAt(c.progress);
        EXPECT_NEAR(e.windUp, c.windUp, 1e-3f) << c.progress;
        EXPECT_NEAR(e.strike, c.strike, 1e-3f) << c.progress;
        EXPECT_NEAR(e.weight, c.weight, 1e-3f) << c.progress;
        EXPECT_NEAR(e.share, c.share, 1e-3f) << c.progress;
    }
}

TEST_F(Moves, BurstChannelsAndUnknownStylesStomp) {
    PerformerMotion* m = Spawn();
    ASSERT_TRUE(m);
    struct Case {
        int style;
        bool kick;
    } cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {7, true}, {-2, true}};
    // Filled by the style 0 case, which must stay first in the list. With an empty vector
    // Difference returns 0, so the kick cases would pass without comparing anything and the others
    // would fail.
    std::vector<Quaternion> stomp;
    for (const Case& c : cases) {
        m->Sample(30, true);
        m->SampleBurst(0.5f, static_cast<BurstStyle>(c.style));
        EXPECT_EQ(m->BasicAttackIsKick, c.kick) << c.style;
        EXPECT_EQ(m->BasicAttackSide, 1) << c.style;
        EXPECT_FLOAT_EQ(m->BasicAttackWeight, 1) << c.style;
        if (c.style == 0) stomp = Pose(m);
        if (c.kick) {
            EXPECT_LT(Difference(stomp, Pose(m)), 1e-6f) << c.style << " poses the heel stomp";
        } else {
            EXPECT_GT(Difference(stomp, Pose(m)), 1e-3f) << c.style;
        }
    }
}

TEST_F(Moves, TheStompLiftsTheKneeThenDrivesTheHeelDown) {
    PerformerMotion* m = Spawn();
    ASSERT_TRUE(m);
    // At 0.24 the wind-up is 1 and the strike 0, so this pose is the knee lift alone.
    m->SampleBurst(0.24f, BurstStyle::HeelStomp);
    Vector3 h = Local(m, m->RigThighR());
    // The boot sits 0.34 m below the thigh but never under 0.42 m. A thigh at 0.9 m puts it at
    // 0.56 m, while one at 0.7 m would give 0.36 m and is held at 0.42 m.
    ExpectNear(Local(m, m->RigBootR()), {h.x + 0.14f, std::max(h.y - 0.34f, 0.42f), h.z + 0.38f}, 0.01f);
    // The heel drives down in front, as far as the leg reaches.
    m->Sample(30, true);
    m->SampleBurst(0.5f, BurstStyle::HeelStomp);
    // Read again because the goal is relative to the thigh in the current pose, not the one from
    // the wind-up.
    h = Local(m, m->RigThighR());
    // The goal is 0.035 m above the ground and may lie beyond the leg's reach. The test therefore
    // checks the direction from thigh to boot, within 2 degrees, and only an upper limit on the
    // boot's height.
    Vector3 toGoal = Vector3(h.x + 0.11f, 0.035f, h.z + 0.32f) - h, toBoot = Local(m, m->RigBootR()) - h;
    EXPECT_LT(Vector3::Angle(toGoal, toBoot), 2.0f);
    EXPECT_LT(Local(m, m->RigBootR()).y, 0.15f);
    ExpectNear(m->StompFootWorldPosition(), m->RigBootR()->position());
    // Without a right boot the stomp lands at the performer itself.
    PerformerMotion* lame = Spawn("Mina", "RightBoot_");
    ASSERT_TRUE(lame);
    // Moved off the origin so that the performer's own position cannot be confused with a zero
    // vector.
    lame->transform()->SetPosition({3, 0, 4});
    ExpectNear(lame->StompFootWorldPosition(), {3, 0, 4});
}

TEST_F(Moves, RunnerViewMeasuresGroundsAndLiftsTheBloom) {
    GameObject* world = GameObject::Create("world");
    RunnerView view(world->transform(), 0);
    ASSERT_TRUE(view.Performer());
    EXPECT_GT(view.StrikePoint.x, 0) << "Mina kicks with the right leg";
    ASSERT_TRUE(view.Grounding());
    EXPECT_EQ(view.Grounding()->Floor()->parent(), view.Root());
    // The bloom raises the root by 0.085 m at progress 0.5. At 0.27 it is halfway there, 0.0425 m,
    // and at 0.1 and 0.96 the root is on the ground.
    struct Case {
        float progress, lift;
    } cases[] = {{0.5f, 0.085f}, {0.96f, 0}, {0.1f, 0}, {0.27f, 0.0425f}};
    for (const Case& c : cases) {
        // Each round starts from the ground, so a lift left by the previous case cannot count
        // towards this one.
        view.Root()->SetLocalPosition(Vector3::zero);
        view.ApplyBurst(c.progress, BurstStyle::HealBloom);
        EXPECT_NEAR(view.Root()->localPosition().y, c.lift, 1e-4f) << c.progress;
    }
    view.Root()->SetLocalPosition(Vector3::zero);
    view.ApplyBurst(0.5f, BurstStyle::HeelStomp);
    // The heel stomp must leave the root exactly where it was; the lift belongs to the bloom.
    EXPECT_EQ(view.Root()->localPosition().y, 0);
    Vector3 stomp = view.StompGroundPosition();
    EXPECT_NEAR(stomp.x, view.Performer()->RigBootR()->position().x, 1e-5f);
    // The stomp position takes its x from the right boot but lies on the ground, whatever the
    // height of the boot.
    EXPECT_EQ(stomp.y, 0);
}

// Outside encounter runs a held runner is closed in on by an infected from
// behind, which is hidden again once the runner runs on.
TEST_F(Moves, AHeldRunnerIsPursuedFromBehind) {
    GameObject* world = GameObject::Create("world");
    RunnerView view(world->transform(), 0);
    ASSERT_TRUE(view.Performer());
    const GwangalliCourse& course = GwangalliCourse::Scenic();
    Runner runner(5, 10, 100, 0, 0, 0, 100, 10, 40, 1, std::nullopt, std::make_shared<std::vector<BlockerBeat>>(), 0);
    // Posing a runner that is still running must not create the pursuer.
    view.Pose(runner, 0, course, false, false, 1, std::nullopt);
    EXPECT_FALSE(view.Pursuer()) << "made on the first hold only";
    while (runner.State() == RunnerState::Running) runner.AdvanceSlice(0.01, false, false, false);
    // Forty slices of 0.01 after the hold begins bring the capture to one half, which is the
    // progress the pursuer's distance below depends on.
    for (int i = 0; i < 40; ++i) runner.AdvanceSlice(0.01, false, false, false);
    ASSERT_EQ(runner.State(), RunnerState::Blocked);
    ASSERT_NEAR(runner.CaptureProgress(), 0.5, 1e-6);
    view.Pose(runner, 0, course, false, false, 1, std::nullopt);
    InfectedMotion* pursuer = view.Pursuer();
    ASSERT_TRUE(pursuer);
    EXPECT_TRUE(pursuer->gameObject()->activeInHierarchy());
    EXPECT_TRUE(pursuer->transform()->IsChildOf(view.Root()));
    // Negative z is behind the runner: at half capture the infected is still 1.675 m back.
    ExpectNear(pursuer->transform()->localPosition(), {0, 0, -1.675f});
    EXPECT_TRUE(pursuer->grounding) << "grounded as it comes";
    // The same pose in an encounter run leaves the pursuing to the crossing's infected.
    view.Pose(runner, 0, course, true, false, 1, std::nullopt);
    // The pursuer is switched off and not destroyed, so the pointer taken earlier can still be
    // used here.
    EXPECT_FALSE(pursuer->gameObject()->activeSelf());
}
