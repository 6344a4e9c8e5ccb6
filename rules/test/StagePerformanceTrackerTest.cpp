/*
 * Checks how bursts in a run are judged against the beat of the music, and how the tally becomes a
 * score, a grade and a reward. RecordBurst adds points and hit counts to a tracker; FinalizeRun
 * combines those with the facts of the run. Most scoring tests set the counters directly, which
 * keeps them independent of the timing rules. Null items and lineup stand for a run without those
 * bonuses. Clock, preferences and resource roots are process-wide, so tests that use them set them
 * up first.
 */
#include <gtest/gtest.h>

#include "engine/core/PlayerPrefs.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "rules/GwangalliCourse.h"
#include "rules/RunSession.h"
#include "rules/SquadLineup.h"
#include "rules/SquadTacticsSummary.h"
#include "rules/StageItemInventory.h"
#include "rules/StagePerformanceTracker.h"

using namespace vestrel;

namespace {
// One burst and the callout it must produce; centerBeat goes into the tactics as the multiplier on
// the points.
struct Burst {
    float trackTime;
    bool manual;
    float centerBeat;
    const char* callout;
};
}  // namespace

TEST(StagePerformanceTracker, BurstJudgement) {
    // 120 bpm: a beat every 0.5 s; the chorus drop far away at 60 s.
    const Burst cases[] = {
        {0.2f, true, 1, "PERFECT BEAT! +1200"},  // lands on the beat after the 0.3 s lead
        {0.2f, false, 1, "ON BEAT +860"},
        {0.3f, true, 1, "PERFECT BEAT! +1200"},  // 0.1 s off
        {0.35f, true, 1, "GREAT BEAT +850"},     // 0.15 s off
        {0.35f, false, 1, "GREAT BEAT +680"},
        {0.35f, true, 1.25f, "GREAT BEAT +1062"},  // 1062.5 rounds half to even
        {0.45f, true, 1, "STAGE BURST +580"},      // a quarter beat off
        {0.45f, true, 0, "STAGE BURST +580"},      // no centre multiplier counts as 1
        {-1.0f, true, 1, "STAGE BURST +580"},      // no music timing
        {59.0f, true, 1, "CHORUS DROP! +1600"},
        {59.0f, false, 1.5f, "CHORUS SYNC! +1800"},
    };
    for (const auto& c : cases) {
        // Each case needs a new tracker, because a chorus hit counts once per run and would change
        // how the next case is judged.
        StagePerformanceTracker tracker;
        SquadTacticsSummary tactics;
        tactics.CenterBeatMult = c.centerBeat;
        // The lead of 0.3 s is added before judging: 0.35 becomes 0.65, which is 0.15 s from the
        // beat at 0.5. At 59.0 the burst lands at 59.3, close enough to the drop at 60 to count as
        // a chorus hit.
        tracker.RecordBurst(c.trackTime, 120, 60, false, c.manual, nullptr, nullptr, tactics);
        EXPECT_EQ(tracker.LastCalloutText, c.callout) << c.trackTime;
    }
}

TEST(StagePerformanceTracker, OneChorusHitPerRunAndBeatPointsCap) {
    Time::Reset();
    // Puts the frame clock at a known time, which the tracker must copy as the moment of the
    // callout.
    Time::BeginFrame(2.5);
    StagePerformanceTracker tracker;
    SquadTacticsSummary tactics;
    tactics.CenterChorusBonus = 100;
    // With the lead the burst lands at 30.5, half a second before the drop. The tactics bonus is
    // added to the points: 1600 + 100 = 1700.
    tracker.RecordBurst(30.2f, 120, 31, true, true, nullptr, nullptr, tactics);
    EXPECT_EQ(tracker.LastCalloutText, "CHORUS DROP! +1700");
    EXPECT_EQ(tracker.LastCalloutColor, Color(1, 0.84f, 0.34f, 1));
    EXPECT_FLOAT_EQ(tracker.LastCalloutAt, 2.5f);
    // Same moment as before, but the chorus hit is used up. Since 30.5 is also exactly on a beat
    // at 120 bpm, it now earns a perfect beat.
    tracker.RecordBurst(30.2f, 120, 31, false, true, nullptr, nullptr, tactics);
    EXPECT_EQ(tracker.LastCalloutText, "PERFECT BEAT! +1200");  // judged as a beat now
    EXPECT_EQ(tracker.chorusDropHits, 1);
    // The chorus hit counts as a perfect burst as well, hence two after one chorus and one beat.
    EXPECT_EQ(tracker.perfectBursts, 2);
    EXPECT_EQ(tracker.fullBurstTriggers, 1);
    tracker.RecordBurst(0.2f, 120, 31, false, true, nullptr, nullptr, tactics);
    // 1700 + 1200 + 1200 would be 4100; the beat points stop at 4000.
    EXPECT_EQ(tracker.beatPoints, 4000);

    tracker.Reset();
    EXPECT_EQ(tracker.beatPoints, 0);
    // Clearing this flag lets the next run score its own chorus hit.
    EXPECT_FALSE(tracker.chorusHitRecorded);
    EXPECT_EQ(tracker.LastCalloutText, "");
    EXPECT_FLOAT_EQ(tracker.LastCalloutAt, -10.0f);
    EXPECT_EQ(tracker.LastCalloutColor, Color(1, 0.56f, 0.86f, 1));  // the colour stays
    // Gives the shared clock back to the tests that follow.
    Time::Reset();
}

TEST(StagePerformanceTracker, StageItemsWidenTheWindowAndRaiseThePoints) {
    PlayerPrefs::UseMemory();
    StageItemInventory items = StageItemInventory::Load();
    items.soundSystemLevel = 7;
    SquadLineup lineup = SquadLineup::Default(2);
    SquadTacticsSummary tactics;
    // The item bonus and the lineup bonus multiply for points but add up for the timing window.
    // The expected values come from the inventory's own queries, so this test checks that the
    // tracker applies them, not how large they are.
    const float m = items.BeatScoreMultiplier() * items.BeatScoreMultiplierFor(&lineup);
    const float window = items.PerfectWindowBonus() + items.PerfectWindowBonusFor(&lineup);
    StagePerformanceTracker tracker;
    tracker.RecordBurst(0.2f, 120, 60, false, true, &items, &lineup, tactics);
    // The burst lands exactly on the beat, so the points are the plain 1200 times the combined
    // multiplier, rounded the way the tracker rounds.
    EXPECT_EQ(tracker.beatPoints, static_cast<int>(std::nearbyint(1200.0f * m)));
    // Just outside the plain perfect window, inside the widened one.
    ASSERT_GT(window, 0.01f);
    EXPECT_GT(m, 1.1f);
    // Lands 0.115 s plus half the extra window after the beat. With the 0.076 of sound level 7
    // alone that is 0.153 s, which the plain table above would rate as GREAT.
    tracker.RecordBurst(0.2f + 0.115f + window * 0.5f, 120, 60, false, true, &items, &lineup, tactics);
    EXPECT_EQ(tracker.perfectBursts, 2);
}

namespace {
using Facts = StagePerformanceTracker::RunFacts;
using Kind = StagePerformanceTracker::CourseKind;

// Describes a run with an encounter, which is needed for a computed score. The health is the mean
// over the finishers, not over the whole squad.
Facts Stage(int count, int finishers, float health, int bursts) {
    Facts f;
    f.count = count;
    f.finishers = finishers;
    f.meanFinishedHealth = health;
    f.encounter = true;
    f.burstCount = bursts;
    return f;
}
}  // namespace

TEST(StageScore, TotalsAndGradeThresholds) {
    struct Case {
        int beatPoints, fullBursts;
        Facts run;
        int beat, survival, climax, total;
        StageGrade grade;
    } cases[] = {
        {3199, 2, Stage(3, 3, 1, 5), 3199, 3500, 2500, 9199, StageGrade::S},
        {3200, 2, Stage(3, 3, 1, 5), 3200, 3500, 2500, 9200, StageGrade::SPlus},
        {4000, 3, Stage(3, 3, 1, 9), 4000, 3500, 2500, 10000, StageGrade::SPlus},
        {499, 2, Stage(3, 3, 1, 5), 499, 3500, 2500, 6499, StageGrade::B},
        {500, 2, Stage(3, 3, 1, 5), 500, 3500, 2500, 6500, StageGrade::A},
        {0, 0, Stage(2, 2, 0.5f, 0), 1400, 2750, 600, 4750, StageGrade::B},   // no burst at all
        {900, 1, Stage(3, 1, 0.2f, 2), 900, 967, 1400, 3267, StageGrade::B},  // 666.7 + 300
    };
    // The neighbouring rows lie one point apart to fix the thresholds: 9199 is S and 9200 is S+,
    // 6499 is B and 6500 is A. Survival is 2000 times the share of finishers plus 1500 times their
    // health, so 1 of 3 at 0.2 gives 666.7 + 300, rounded to 967.
    for (const auto& c : cases) {
        StagePerformanceTracker tracker;
        tracker.beatPoints = c.beatPoints;
        tracker.fullBurstTriggers = c.fullBursts;
        StageScoreResult r = tracker.FinalizeRun(c.run, Kind::Stage, false, true, nullptr, nullptr, {});
        EXPECT_EQ(r.BeatScore, c.beat) << c.total;
        EXPECT_EQ(r.SurvivalScore, c.survival) << c.total;
        EXPECT_EQ(r.ClimaxScore, c.climax) << c.total;
        EXPECT_EQ(r.TotalScore, c.total);
        EXPECT_EQ(r.Grade, c.grade) << c.total;
        EXPECT_TRUE(r.Cleared);
        // No earlier best score is among the arguments, so FinalizeRun leaves this flag unset.
        EXPECT_FALSE(r.IsNewBestScore);
    }
}

TEST(StageScore, CentreMultipliersRoundHalfToEven) {
    StagePerformanceTracker tracker;
    SquadTacticsSummary tactics;
    // A run without any burst still gets 1400 beat points, and the centre multiplier applies to
    // that too.
    tactics.CenterBeatMult = 1.25f;    // 1400 x 1.25 = 1750
    tactics.SquadScoreMult = 0.5f;     // (2000 + 0.75 x 1500) x 0.5 = 1562.5
    tactics.CenterClimaxMult = 1.25f;  // 600 x 1.25 = 750
    tactics.SquadRewardMult = 1.1f;
    tactics.CenterExtraSticks = 2;
    StageScoreResult r = tracker.FinalizeRun(Stage(2, 2, 0.75f, 0), Kind::Stage, true, false, nullptr, nullptr,
                                             tactics);
    EXPECT_EQ(r.BeatScore, 1750);
    // The exact value 1562.5 goes to the even neighbour, 1562; rounding halves up would give 1563.
    EXPECT_EQ(r.SurvivalScore, 1562);
    EXPECT_EQ(r.ClimaxScore, 750);
    EXPECT_EQ(r.Grade, StageGrade::B);
    EXPECT_FLOAT_EQ(r.RewardMultiplier, 1.1f);
    // 3 for grade B, 2 from the centre and 4 for the first clear.
    EXPECT_EQ(r.EarnedSticks, 3 + 2 + 4);
}

TEST(StageScore, SticksRewardAndFirstSBonus) {
    StagePerformanceTracker tracker;
    tracker.beatPoints = 2000;
    tracker.fullBurstTriggers = 2;
    tracker.perfectBursts = 3;
    tracker.chorusDropHits = 1;
    const Facts run = Stage(3, 3, 1, 4);  // 2000 + 3500 + 2500 = 8000: S
    StageScoreResult first = tracker.FinalizeRun(run, Kind::Stage, true, false, nullptr, nullptr, {});
    EXPECT_EQ(first.Grade, StageGrade::S);
    EXPECT_TRUE(first.IsFirstSBonus);
    // 8 for grade S, 4 for the first clear and 5 for the first S.
    EXPECT_EQ(first.EarnedSticks, 8 + 4 + 5);
    EXPECT_FLOAT_EQ(first.RewardMultiplier, 1.35f);
    EXPECT_EQ(first.PerfectBursts, 3);
    EXPECT_EQ(first.ChorusDropHits, 1);
    // Finalizing again gives the same grade, since the call leaves the tally in place. With the
    // flags swapped the one-time bonuses are gone and the 8 for the grade remain.
    StageScoreResult again = tracker.FinalizeRun(run, Kind::Stage, false, true, nullptr, nullptr, {});
    EXPECT_FALSE(again.IsFirstSBonus);
    EXPECT_EQ(again.EarnedSticks, 8);

    PlayerPrefs::UseMemory();
    StageItemInventory items = StageItemInventory::Load();
    items.stageLightingLevel = 9;
    items.stageEffectsLevel = 9;
    items.soundSystemLevel = 9;
    SquadLineup lineup = SquadLineup::Default(3);
    StageScoreResult lit = tracker.FinalizeRun(run, Kind::Stage, false, true, &items, &lineup, {});
    // Lighting level 9 multiplies by 1.26, and 8000 x 1.26 = 10080, so the cap of 10000 decides
    // and the grade rises to S+.
    EXPECT_EQ(lit.TotalScore,
              std::min(10000, static_cast<int>(std::nearbyint(items.StageLightingScoreMultiplier() * 8000.0f))));
    EXPECT_EQ(lit.EarnedSticks, (lit.Grade == StageGrade::SPlus ? 12 : 8) + items.ExtraCheerSticks() +
                                    items.ExtraCheerSticksFor(&lineup));
}

TEST(StageScore, FixedCardsAndEmptyRuns) {
    StagePerformanceTracker tracker;
    // A full beat tally must have no effect on the fixed cards below, which report 2400.
    tracker.beatPoints = 4000;
    Facts plain = Stage(2, 1, 1, 0);
    // Without an encounter even a stage course gets the fixed card.
    plain.encounter = false;
    for (auto [run, kind] : {std::pair{Stage(2, 1, 1, 3), Kind::Scenic}, std::pair{Stage(2, 1, 1, 3), Kind::None},
                             std::pair{plain, Kind::Stage}}) {
        StageScoreResult r = tracker.FinalizeRun(run, kind, true, false, nullptr, nullptr, {});
        EXPECT_EQ(r.TotalScore, 7500);
        EXPECT_EQ(r.BeatScore, 2400);
        EXPECT_EQ(r.Grade, StageGrade::A);
        EXPECT_EQ(r.EarnedSticks, 4);
        EXPECT_TRUE(r.Cleared);
    }
    // The same card gives 2 sticks instead of 4 when it isn't the first clear.
    EXPECT_EQ(tracker.FinalizeRun(plain, Kind::Scenic, false, false, nullptr, nullptr, {}).EarnedSticks, 2);

    // With no finisher the score is zero and the run is not cleared, whatever the tally holds.
    StageScoreResult none = tracker.FinalizeRun(Stage(3, 0, 0, 2), Kind::Stage, true, false, nullptr, nullptr, {});
    EXPECT_EQ(none.TotalScore, 0);
    EXPECT_EQ(none.Grade, StageGrade::None);
    EXPECT_FLOAT_EQ(none.RewardMultiplier, 1.0f);
    EXPECT_FALSE(none.Cleared);
    // The cast selects the overload that takes a session; a null session gives an uncleared
    // result.
    EXPECT_FALSE(tracker.FinalizeRun(static_cast<const RunSession*>(nullptr), Kind::Stage, true, false, nullptr,
                                     nullptr, {}).Cleared);
    EXPECT_EQ(StageScoreResult::GradeLabel(StageGrade::SPlus), "S+");
    EXPECT_EQ(StageScoreResult::GradeLabel(static_cast<StageGrade>(8)), "-");
}

TEST(StageScore, ReadsAFinishedRunSession) {
    RunSession run(2, CaptureScenario::ClearStreet);
    // The bound of 4000 steps is 200 s of run time, so a run that never completes fails the
    // assertion instead of hanging the test.
    for (int i = 0; i < 4000 && !run.Complete(); ++i) run.Advance(0.05);
    ASSERT_TRUE(run.Complete());
    Facts facts = Facts::Of(run);
    EXPECT_EQ(facts.count, 2);
    EXPECT_EQ(facts.finishers, run.Finishers());
    EXPECT_FALSE(facts.encounter);
    EXPECT_GE(facts.meanFinishedHealth, 0.0f);
    EXPECT_LE(facts.meanFinishedHealth, 1.0f);
    StagePerformanceTracker tracker;
    StageScoreResult r = tracker.FinalizeRun(&run, Kind::Stage, false, false, nullptr, nullptr, {});
    // This scenario has no encounter, so the total can only be the fixed card or zero.
    EXPECT_EQ(r.TotalScore, run.Finishers() > 0 ? 7500 : 0);
}

TEST(StageScore, CourseDecidesWhetherARunIsAStage) {
    EXPECT_EQ(StagePerformanceTracker::KindOf(nullptr), Kind::None);
    EXPECT_EQ(StagePerformanceTracker::KindOf(&GwangalliCourse::Scenic()), Kind::Scenic);
    // Loading needs the asset root. The roots are emptied straight after, and the loaded courses
    // are used without them.
    Resources::SetRoots({VESTREL_SOURCE_DIR "/assets"});
    auto courses = GwangalliCourse::LoadAll();
    Resources::SetRoots({});
    // Guards the loop below, which would prove little with an empty or single-entry list.
    ASSERT_GT(courses.size(), 1u);
    for (const GwangalliCourse& course : courses) {
        EXPECT_EQ(StagePerformanceTracker::KindOf(&course), course.IsScenic() ? Kind::Scenic : Kind::Stage) << course.Id();
    }
}
