/*
 * Drives single runners and whole run sessions through chosen time steps and compares position,
 * health, burst state and timestamps with values worked out by hand. Tests on one runner call
 * AdvanceSlice directly, so a hold at the stop point can be cut at an exact moment. The others
 * step a RunSession with Advance and press UseBurst once the charge is full. Order matters in
 * both: a runner has to reach its stop before a hold can be measured, and a burst chain has to be
 * continued before its window runs out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/ArgumentError.h"
#include "rules/RunSession.h"

using namespace vestrel;

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();

// A lone runner at 5 m/s, stopping at 10 m of a 20 m course; with a ramp when
// `ramped` (a swipe whose lane misses the alley).
Runner HeldRunner(int pressureDamage, bool ramped = false, Runner::Blockers blockers = nullptr) {
    std::optional<AlleySwipe> swipe;
    if (ramped) swipe = AlleySwipe(1000, 0);
    // The expected values below rest on these numbers: 1000 health, 5 m/s and a full hold of 0.8
    // s, over which the whole of pressureDamage is drained.
    return Runner(5, 10, 20, 0, 1, 0, 1000, 100, pressureDamage, 1, swipe, std::move(blockers), 0);
}

// Steps until the runner stands at its stop point.
void ReachStop(Runner& r) {
    while (r.State() == RunnerState::Running) r.AdvanceSlice(r.TimeToDistance(r.StopAt()), false, false, false);
    // A failed ASSERT returns from this helper alone; the calling test would go on with a runner
    // that is not blocked.
    ASSERT_EQ(r.State(), RunnerState::Blocked);
}

// Ends at the first step that reaches `until`, so the clock can land past it: 0.1 s steps towards
// 7.55 end at 7.6. The 1e-12 keeps rounding in the summed time from adding one more step.
void Step(RunSession& s, double dt, double until) {
    while (!s.Complete() && s.ElapsedSeconds() < until - 1e-12) s.Advance(dt);
}

// An encounter course of 260 m: rail at 40, warning 80, crossing 200; squad level 1.
RunSession Encounter(int count, int level = 1, double parkour = 40, double crossing = 200, double length = 260) {
    return RunSession(SquadLineup::Default(count), CaptureScenario::CourseDefault, length, 114, parkour, 80, crossing,
                      1, level, 0, {}, 1);
}

}  // namespace

TEST(RunStep, PlainRunFinishesAtTheLastFinisherTime) {
    RunSession s(3, CaptureScenario::ClearStreet);
    double firstFinish = -1;
    while (!s.Complete()) {
        s.Advance(0.1);
        EXPECT_EQ(s.Charge(), 0);
        EXPECT_FALSE(s.BurstReady());
        if (firstFinish < 0 && s.Item(0).State() == RunnerState::Finished) firstFinish = s.ElapsedSeconds();
    }
    EXPECT_NEAR(firstFinish, 36.3, 1e-9);  // 174 / 4.8 = 36.25, seen at the end of that frame
    // 174 / 4.64 is 37.5 s. The clock rests there once the run is complete, so the extra
    // Advance(1) below must not move it.
    EXPECT_NEAR(s.ElapsedSeconds(), 174 / 4.64, 1e-9);
    EXPECT_EQ(s.Finishers(), 3);
    EXPECT_FALSE(s.UseBurst());
    s.Advance(1);
    EXPECT_NEAR(s.ElapsedSeconds(), 174 / 4.64, 1e-9);
}

TEST(RunStep, EncounterRunnerRampsUpFromRest) {
    for (double t : {0.1, 0.35, 0.7, 1.0, 3.0}) {
        auto s = Encounter(1);
        s.Advance(t);
        double v = s.Item(0).Speed();
        // During the 0.7 s ramp the speed grows evenly, which gives v * t * t / 1.4. Afterwards
        // the runner is 0.35 s behind a full-speed start; at 0.7 s both formulas give 0.35 * v.
        double expected = t < 0.7 ? v * t * t / 1.4 : v * (t - 0.35);
        EXPECT_NEAR(s.Item(0).Distance(), expected, 1e-9) << t;
    }
}

TEST(RunStep, HoldCatchesOrFrees) {
    struct Case { int pressure; bool shielded; RunnerState state; double held; int health; };
    // Pressure drains evenly over the 0.8 s hold, so 1200 uses up 1000 health after 0.8 * 1000 /
    // 1200 = 0.667 s. 900 leaves 100 and frees the runner; 1000 reaches zero just as the hold
    // ends, and that still counts as a catch.
    const Case cases[] = {
        {1200, false, RunnerState::Caught, 0.8 * 1000 / 1200, 0},
        {900, false, RunnerState::Running, 0.8, 100},
        {1200, true, RunnerState::Running, 0.8, 0},  // shield decides the catch on 780, drain stays 1200
        {1000, false, RunnerState::Caught, 0.8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressure);
        Runner r = HeldRunner(c.pressure);
        ReachStop(r);
        // Stops 0.01 s short of the decision to show that nothing is settled early; the next slice
        // crosses it.
        double used = r.AdvanceSlice(c.held - 0.01, false, false, c.shielded);
        EXPECT_EQ(r.State(), RunnerState::Blocked);
        EXPECT_DOUBLE_EQ(used, c.held - 0.01);
        used = r.AdvanceSlice(1.0, false, false, c.shielded);
        EXPECT_EQ(r.State(), c.state);
        EXPECT_EQ(r.Health(), c.health);
        // A catch ends the slice, so the return value is the 0.01 s used and not the 1.0 s asked
        // for. A freed runner spends the rest of the slice running.
        if (c.state == RunnerState::Caught) {
            EXPECT_NEAR(used, 0.01, 1e-12);
        } else {
            EXPECT_DOUBLE_EQ(used, 1.0);
            // The ramp costs half its length, 0.15 s, so 0.99 s of running covers 5 * 0.84 = 4.2
            // m.
            EXPECT_DOUBLE_EQ(r.Ramp(), 0.3);
            EXPECT_NEAR(r.Distance(), 10 + 5 * (0.99 - 0.15), 1e-9);  // 0.99 s after release, 0.3 s ramp
            EXPECT_TRUE(r.CrossingCleared());
            EXPECT_DOUBLE_EQ(r.ReleasedPressure(), 1.0);
        }
    }
}

TEST(RunStep, DamageNeverRaisesHealth) {
    auto blockers = std::make_shared<std::vector<BlockerBeat>>();
    // The vector is shared with the runner, which writes its hits into it; that is how RemainingHp
    // can be read back below as 1000 - 100.
    blockers->push_back({12, 1000, 1000, 200});
    blockers->push_back({14, 1000, 1000, 200});
    Runner r = HeldRunner(1200, false, blockers);
    ReachStop(r);
    // With the shield up, 1200 pressure frees the runner at zero health. From there a floor of 1
    // in the blocker damage would raise its health, which must not happen.
    r.AdvanceSlice(1.0, false, false, true);
    ASSERT_EQ(r.Health(), 0);
    while (r.Distance() < 15) r.AdvanceSlice(0.25, false, false, false);  // past both blockers
    EXPECT_EQ(r.NextBlockerIndex(), 2);
    EXPECT_EQ(r.BaseHealth(), 0);
    EXPECT_EQ(r.Health(), 0);
    EXPECT_EQ((*blockers)[0].RemainingHp, 900);

    Runner hurt = HeldRunner(100, false, blockers);  // a runner with health left still floors at 1
    // 3 s at 5 m/s is 15 m, beyond the stop at 10 and both blockers at 12 and 14.
    hurt.AdvanceSlice(3.0, true, false, false);      // an opening lifts its stop point
    EXPECT_EQ(hurt.State(), RunnerState::Running);
    EXPECT_EQ(hurt.BaseHealth(), 1000 - 200 - 200);
}

TEST(RunStep, OpeningsLiftStopsAndReleaseWithoutRamp) {
    Runner passing = HeldRunner(900, true);
    // The second argument is the opening. While it is set the stop at 10 m does not hold the
    // runner, so no blocked time builds up.
    passing.AdvanceSlice(2.5, true, false, false);
    EXPECT_EQ(passing.State(), RunnerState::Running);
    EXPECT_GT(passing.Distance(), 10);
    EXPECT_EQ(passing.BlockedSeconds(), 0);

    Runner freed = HeldRunner(900, true);
    ReachStop(freed);
    // Half of the 0.8 s hold has passed when the opening comes, so the released pressure is 0.5
    // and 900 * 0.5 = 450 health is gone.
    freed.AdvanceSlice(0.4, false, false, false);
    freed.AdvanceSlice(0.2, true, false, false);
    EXPECT_EQ(freed.State(), RunnerState::Running);
    EXPECT_NEAR(freed.Distance(), 11, 1e-9);  // full speed at once
    EXPECT_NEAR(freed.ReleasedPressure(), 0.5, 1e-12);
    EXPECT_EQ(freed.Health(), 1000 - 450);

    Runner held = HeldRunner(900, true);
    ReachStop(held);
    // The hold takes 0.8 s and leaves 0.2 s inside the ramp: 0.333 m, where the runner freed by an
    // opening covers 1 m in the same time.
    held.AdvanceSlice(0.8 + 0.2, false, false, false);
    EXPECT_NEAR(held.Distance(), 10 + 5 * 0.2 * 0.2 / 0.6, 1e-9);  // 0.3 s ramp after a completed hold
}

TEST(RunStep, ThreeRunnerChainAndLabels) {
    auto s = Encounter(3);
    EXPECT_EQ(s.NextBurstLabel(), "");
    while (!s.BurstReady()) s.Advance(1.0 / 60);
    EXPECT_EQ(s.NextBurstLabel(), "B-I");
    EXPECT_EQ(s.NextBurstRunnerIndex(), 0);
    ASSERT_TRUE(s.UseBurst());
    EXPECT_EQ(s.BurstStage(), 1);
    // Both waits of 3.9 s stay just inside the 4 s window. The second press starts the window
    // again, or the third, 7.8 s after the first, would come too late.
    EXPECT_DOUBLE_EQ(s.ChainRemaining(), 4);
    EXPECT_DOUBLE_EQ(s.Opening(), 2.5);
    EXPECT_EQ(s.NextBurstLabel(), "B-II");
    s.Advance(3.9);
    ASSERT_TRUE(s.UseBurst());
    EXPECT_EQ(s.BurstStage(), 2);
    EXPECT_DOUBLE_EQ(s.ShieldRemaining(), 4);
    EXPECT_EQ(s.NextBurstLabel(), "B-III");
    EXPECT_EQ(s.NextBurstRunnerIndex(), 2);
    s.Advance(3.9);
    ASSERT_TRUE(s.UseBurst());
    EXPECT_TRUE(s.FullBurstActive());
    EXPECT_DOUBLE_EQ(s.FullBurstRemaining(), 8);
    EXPECT_DOUBLE_EQ(s.ShieldRemaining(), 8);
    EXPECT_EQ(s.NextBurstLabel(), "FULL");
    EXPECT_EQ(s.NextBurstStage(), 0);
    EXPECT_FALSE(s.UseBurst());
    // The three presses count as one burst, and the charge reads full while the full burst lasts.
    EXPECT_EQ(s.BurstCount(), 1);
    EXPECT_EQ(s.Charge(), 1);
    // Uses up the 8 s exactly. The new charge is then measured from where the lead runner stands.
    s.Advance(8);
    EXPECT_FALSE(s.FullBurstActive());
    EXPECT_DOUBLE_EQ(s.ChargeAnchor(), s.LeadDistance());
    EXPECT_EQ(s.Charge(), 0);
    EXPECT_DOUBLE_EQ(s.ChargeSpan(), 56);
}

TEST(RunStep, LapsedChainRestartsTheCharge) {
    auto s = Encounter(2);
    while (!s.BurstReady()) s.Advance(1.0 / 60);
    EXPECT_EQ(s.NextBurstLabel(), "B-I");
    ASSERT_TRUE(s.UseBurst());
    // With two runners the middle stage is skipped, so the second press is already the last one.
    EXPECT_EQ(s.NextBurstLabel(), "B-III");
    EXPECT_EQ(s.NextBurstRunnerIndex(), 1);
    // One frame past the 4 s window. The charge starts over at the lapse and may already hold what
    // that frame gained, hence a small bound below and not zero.
    s.Advance(4.0 + 1.0 / 60);
    EXPECT_EQ(s.BurstStage(), 0);
    EXPECT_DOUBLE_EQ(s.ChainRemaining(), 0);
    EXPECT_FALSE(s.BurstReady());
    EXPECT_DOUBLE_EQ(s.ChargeSpan(), 56);
    EXPECT_LT(s.Charge(), 0.02);
    EXPECT_LE(s.ChargeAnchor(), s.LeadDistance());
}

TEST(RunStep, SingleRunnerBurstsStraightToFull) {
    auto s = Encounter(1);
    while (!s.BurstReady()) s.Advance(0.05);
    EXPECT_EQ(s.NextBurstLabel(), "BURST");
    // A lone runner has no chain: one press starts the full burst, 5 s long against 8 s for three
    // runners, and the stage stays at 0.
    ASSERT_TRUE(s.UseBurst());
    EXPECT_DOUBLE_EQ(s.FullBurstRemaining(), 5);
    EXPECT_DOUBLE_EQ(s.Opening(), 5);
    EXPECT_EQ(s.BurstStage(), 0);
}

TEST(RunStep, BurstFreesTheHeldRunnerAndHeals) {
    // Level 3 course: the alley hurts the last runner, and the crossing holds it for about half a second.
    auto s = Encounter(3, 3);
    while (s.Threatened().State() != RunnerState::Blocked) s.Advance(1.0 / 60);
    s.Advance(0.3);
    ASSERT_EQ(s.Threatened().State(), RunnerState::Blocked);
    ASSERT_TRUE(s.BurstReady());
    // Health() already includes what the hold has drained so far. Release carries that drain over
    // into BaseHealth(), so the heal is counted from this value.
    int drained = s.Threatened().Health();
    int pulses = s.HealPulseCount();
    ASSERT_TRUE(s.UseBurst());
    EXPECT_EQ(s.Threatened().State(), RunnerState::Running);
    EXPECT_TRUE(s.Threatened().CrossingCleared());
    // Makes sure there is room for the whole 300 below the 1000 maximum; otherwise the exact sum
    // in the next check would prove nothing.
    ASSERT_LT(drained + 300, 1000);
    EXPECT_EQ(s.Threatened().BaseHealth(), drained + 300);  // a healer is on the squad
    EXPECT_EQ(s.HealPulseCount(), pulses + 1);
    EXPECT_DOUBLE_EQ(s.LastHealAt(), s.ElapsedSeconds());
    EXPECT_DOUBLE_EQ(s.BurstDistance(), 200);
}

TEST(RunStep, ChargeDrainsOncePerHurtSliceAndNeverPassesTheLead) {
    auto s = Encounter(2, 12);  // level 12 blockers hurt the level-1 squad
    int drains = 0;
    double lastDrain = s.LastChargeDrainAt();
    while (!s.Complete() && s.BurstCount() == 0 && s.ElapsedSeconds() < 30) {
        int before = s.Item(0).Health() + s.Item(1).Health();
        s.Advance(1.0 / 120);
        EXPECT_LE(s.ChargeAnchor(), s.LeadDistance() + 1e-12);
        // A drain is recognised by its new timestamp, so several within one step count once. The
        // summed health must have dropped in that same step.
        if (s.LastChargeDrainAt() != lastDrain) {
            ++drains;
            lastDrain = s.LastChargeDrainAt();
            EXPECT_LT(s.Item(0).Health() + s.Item(1).Health(), before);
        }
    }
    EXPECT_GE(drains, 3);  // two clashes and the alley, at least one frame each
}

TEST(RunStep, HealerPulseRetriesAndCountsFromNow) {
    auto s = Encounter(3, 1, 60);  // nobody is hurt before the alley at 70 m
    Step(s, 0.1, 7.55);
    // The pulse due at 7.5 s finds nobody hurt, so it is not counted and is tried again half a
    // second later, at 8.0.
    EXPECT_NEAR(s.NextHealerPulseAt(), 8.0, 1e-6);
    EXPECT_EQ(s.HealPulseCount(), 0);
    while (s.Threatened().Health() == s.Threatened().MaxHealth()) s.Advance(0.1);
    int hurtAt = s.HealPulseCount();
    // Slightly more than one retry interval of 0.5 s, so the waiting pulse has to land within it.
    Step(s, 0.1, s.ElapsedSeconds() + 0.55);
    EXPECT_EQ(s.HealPulseCount(), hurtAt + 1);
    EXPECT_NEAR(s.NextHealerPulseAt(), s.LastHealAt() + 7.5, 1e-9);

    // One long frame: the next pulse is due 7.5 s after it, not at the old due time.
    auto once = Encounter(3, 12);
    once.Advance(30);
    EXPECT_GE(once.NextHealerPulseAt(), once.ElapsedSeconds());
}

TEST(RunStep, TimeLimitEndsAnEncounterRun) {
    auto s = Encounter(2, 1, 40, 560, 800);
    s.Advance(89.99);
    EXPECT_FALSE(s.Complete());
    // Just 0.01 s of this step is used: the clock stops at the 90 s limit, long before 800 m can
    // be covered.
    s.Advance(5);
    EXPECT_TRUE(s.Complete());
    EXPECT_EQ(s.ElapsedSeconds(), 90);
    for (const auto& r : s.Runners()) EXPECT_EQ(r.State(), RunnerState::TimedOut);
    EXPECT_EQ(s.Finishers(), 0);
    EXPECT_FALSE(s.UseBurst());
}

TEST(RunStep, BadStepTimesAreRefused) {
    auto s = Encounter(2);
    // Zero is a valid step that changes nothing. Negative, infinite and NaN steps throw before the
    // clock moves.
    s.Advance(0);
    EXPECT_EQ(s.ElapsedSeconds(), 0);
    EXPECT_EQ(s.Item(0).Distance(), 0);
    for (double bad : {-0.01, -Inf, Inf, std::numeric_limits<double>::quiet_NaN()}) {
        try {
            s.Advance(bad);
            ADD_FAILURE() << bad;
        } catch (const ArgumentError& e) {
            EXPECT_EQ(e.ParamName(), "seconds");
        }
    }
    EXPECT_EQ(s.ElapsedSeconds(), 0);
}

TEST(RunStep, OnCourseFromCyclesFromTheStartIndex) {
    auto s = Encounter(3, 12);
    EXPECT_EQ(s.OnCourseFrom(1), 1);
    // A start index beyond the squad wraps round: 5 % 3 = 2. When no runner is left on the course
    // the answer is -1.
    EXPECT_EQ(s.OnCourseFrom(5), 2);
    Step(s, 0.5, 90);
    EXPECT_EQ(s.OnCourseFrom(0), -1);
}
