/*
 * Judges each burst of a run against the beat and the chorus drop, then turns the collected points
 * and the run's outcome into a graded score card with rewards. RecordBurst picks one verdict per
 * burst and passes it to Callout, which stores the HUD text and adds to beatPoints. FinalizeRun
 * reads those counters together with the facts taken from the run session and changes none of
 * them. Reset has to come before the first burst of a new run, or points and the spent chorus hit
 * carry over.
 */
#include "rules/StagePerformanceTracker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "rules/GwangalliCourse.h"
#include "rules/Rounding.h"
#include "rules/RunSession.h"
#include "rules/SquadTacticsSummary.h"
#include "rules/StageItemInventory.h"

namespace vestrel {

namespace {
// Treats a multiplier of zero or less as not set, so a summary holding zeros leaves the score
// unchanged instead of wiping it out.
float PositiveOr(float value, float fallback) { return value > 0 ? value : fallback; }

// Thresholds are inclusive and tested from the top down: 8000 gives S, 7999 gives A. B is the
// floor for a scored run, even at a total of 0.
StageGrade GradeFor(int total) {
    if (total >= 9200) return StageGrade::SPlus;
    if (total >= 8000) return StageGrade::S;
    if (total >= 6500) return StageGrade::A;
    return StageGrade::B;
}

// The card for runs that are not scored as a stage. The three parts add up to the total (2400 +
// 3500 + 1600 = 7500), which GradeFor would also grade A, so keep them in step when changing one.
// Tactics and items have no effect here.
StageScoreResult FixedCard(bool firstClear) {
    StageScoreResult r;
    r.BeatScore = 2400;
    r.SurvivalScore = 3500;
    r.ClimaxScore = 1600;
    r.TotalScore = 7500;
    r.Grade = StageGrade::A;
    r.RewardMultiplier = 1;
    r.EarnedSticks = firstClear ? 4 : 2;
    r.Cleared = true;
    return r;
}
}  // namespace

void StagePerformanceTracker::Reset() {
    LastCalloutText.clear();
    beatPoints = 0;
    perfectBursts = 0;
    chorusDropHits = 0;
    fullBurstTriggers = 0;
    chorusHitRecorded = false;
    LastCalloutAt = -10.0f;
}

void StagePerformanceTracker::RecordBurst(float trackTime, float bpm, float chorusDropAt, bool fullBurst,
                                          bool manualInput, const StageItemInventory* items, const SquadLineup* lineup,
                                          const SquadTacticsSummary& tactics) {
    if (fullBurst) ++fullBurstTriggers;
    // Seconds per beat, with the tempo floored at 60 BPM: 120 BPM gives 0.5 s, and a tempo of 0
    // gives 1 s instead of a division by zero.
    const float beat = 60.0f / std::max(60.0f, bpm);
    // These defaults stand when there is no music timing. The distance of 99 s keeps the chorus
    // out of reach, and at 120 BPM the phase of 0.25 s lies exactly between two beats.
    float phase = 0.25f;
    float dropDistance = 99.0f;
    if (trackTime >= 0) {
        // Bursts land a little after the tap; judge where the move will hit.
        const float t = trackTime + 0.3f;
        phase = std::clamp(t - beat * std::floor(t / beat), 0.0f, beat);
        dropDistance = std::fabs(t - chorusDropAt);
    }
    // Distance to the nearest beat, whether early or late. At 120 BPM a burst at 9.8 s is judged
    // at 10.1 s, so the phase and the offset are both 0.1 s; a phase of 0.42 s gives an offset of
    // 0.08 s.
    const float beatOffset = std::min(phase, beat - phase);

    float m = PositiveOr(tactics.CenterBeatMult, 1.0f);
    float window = 0.0f;
    int chorusBonus = 0;
    if (items) {
        m = m * items->BeatScoreMultiplier() * items->BeatScoreMultiplierFor(lineup);
        window = items->PerfectWindowBonus() + items->PerfectWindowBonusFor(lineup);
        chorusBonus = items->ChorusDropBonus() + items->ChorusDropBonusFor(lineup);
    }

    // Tested before the beat windows, so a burst near the drop counts even when it is off the
    // beat. The flag allows one such hit until Reset. An item window of 0.05 s widens the reach
    // from 1.35 s to 1.45 s on either side.
    if (!chorusHitRecorded && dropDistance <= 2.0f * window + 1.35f) {
        chorusHitRecorded = true;
        ++perfectBursts;
        ++chorusDropHits;
        const int base = manualInput ? 1600 : 1200;
        // Bonuses join the base before the multiplier applies: a manual hit with item bonus 200,
        // center bonus 100 and multiplier 1.1 earns 1.1 * 1900 = 2090.
        const int points = Rounding::HalfEven(m * static_cast<float>(chorusBonus + base + tactics.CenterChorusBonus));
        Callout(manualInput ? "CHORUS DROP! +" : "CHORUS SYNC! +", points, Color(1, 0.84f, 0.34f, 1));
    } else if (beatOffset <= window + 0.115f) {
        ++perfectBursts;
        const int points = Rounding::HalfEven((manualInput ? 1200.0f : 860.0f) * m);
        Callout(manualInput ? "PERFECT BEAT! +" : "ON BEAT +", points, Color(1, 0.56f, 0.86f, 1));
    } else if (beatOffset <= window + 0.2f) {
        const int points = Rounding::HalfEven((manualInput ? 850.0f : 680.0f) * m);
        Callout("GREAT BEAT +", points, Color(0.36f, 0.92f, 1, 1));
    } else {
        Callout("STAGE BURST +", Rounding::HalfEven(m * 580.0f), Color(0.84f, 0.92f, 1, 1));
    }
}

void StagePerformanceTracker::Callout(const char* text, int points, Color color) {
    LastCalloutText = text + std::to_string(points);
    LastCalloutColor = color;
    // The text shows the full award while the stored sum stops at the cap: 3500 plus 1200 displays
    // 1200 and stores 4000. Adding in long long keeps the sum from overflowing before the cap
    // applies.
    beatPoints = static_cast<int>(std::min<long long>(MaxBeatPoints, static_cast<long long>(beatPoints) + points));
    LastCalloutAt = Time::unscaledTime();
}

StagePerformanceTracker::RunFacts StagePerformanceTracker::RunFacts::Of(const RunSession& run) {
    RunFacts facts;
    facts.count = run.Count();
    facts.finishers = run.Finishers();
    facts.encounter = run.Encounter();
    facts.burstCount = run.BurstCount();
    float health = 0;
    int finished = 0;
    for (const Runner& runner : run.Runners()) {
        if (runner.State() != RunnerState::Finished) continue;
        health += std::clamp(runner.HealthRatio(), 0.0f, 1.0f);
        ++finished;
    }
    // Runners who did not finish are left out of the mean, and no finishers gives 0 rather than a
    // division by zero.
    facts.meanFinishedHealth = finished > 0 ? health / static_cast<float>(finished) : 0.0f;
    return facts;
}

StagePerformanceTracker::CourseKind StagePerformanceTracker::KindOf(const GwangalliCourse* course) {
    if (!course) return CourseKind::None;
    return course->IsScenic() ? CourseKind::Scenic : CourseKind::Stage;
}

StageScoreResult StagePerformanceTracker::FinalizeRun(const RunSession* run, CourseKind course, bool firstClear,
                                                      bool alreadyHadS, const StageItemInventory* items,
                                                      const SquadLineup* lineup,
                                                      const SquadTacticsSummary& tactics) const {
    if (!run) return StageScoreResult{};
    return FinalizeRun(RunFacts::Of(*run), course, firstClear, alreadyHadS, items, lineup, tactics);
}

StageScoreResult StagePerformanceTracker::FinalizeRun(const RunFacts& run, CourseKind course, bool firstClear,
                                                      bool alreadyHadS, const StageItemInventory* items,
                                                      const SquadLineup* lineup,
                                                      const SquadTacticsSummary& tactics) const {
    // Without a finisher the default result comes back, with grade None and Cleared false.
    if (run.finishers <= 0) return StageScoreResult{};
    if (course != CourseKind::Stage || !run.encounter) return FixedCard(firstClear);

    StageScoreResult r;
    // A run without bursts gets a base of 1400 points in place of the tracker's sum, scaled by the
    // center multiplier.
    r.BeatScore =
        run.burstCount == 0 ? Rounding::HalfEven(1400.0f * PositiveOr(tactics.CenterBeatMult, 1.0f)) : beatPoints;
    r.BeatScore = std::clamp(r.BeatScore, 0, MaxBeatPoints);

    const float finishedShare = static_cast<float>(run.finishers) / static_cast<float>(std::max(1, run.count));
    // With 3 of 4 finished at a mean health of 0.8 this is 1500 + 1200 = 2700 before multipliers.
    // The weights already reach the 3500 cap at full marks, so multipliers help only an imperfect
    // run.
    const float survival = (finishedShare * 2000.0f + run.meanFinishedHealth * 1500.0f) *
                           PositiveOr(tactics.SquadScoreMult, 1.0f) * PositiveOr(tactics.CenterLiveMult, 1.0f);
    r.SurvivalScore = std::clamp(Rounding::HalfEven(survival), 0, 3500);

    float climax = fullBurstTriggers <= 0 ? 0.0f : (fullBurstTriggers == 1 ? 1400.0f : 1900.0f);
    if (run.finishers >= run.count) climax += 600.0f;
    r.ClimaxScore = std::clamp(Rounding::HalfEven(climax * PositiveOr(tactics.CenterClimaxMult, 1.0f)), 0, 2500);

    const float lighting = items ? items->StageLightingScoreMultiplier() : 1.0f;
    const int sum = r.BeatScore + r.SurvivalScore + r.ClimaxScore;
    // The caps of the parts (4000, 3500 and 2500) add up to 10000, so the lighting multiplier
    // cannot lift a perfect run any higher.
    r.TotalScore = std::clamp(Rounding::HalfEven(lighting * static_cast<float>(sum)), 0, 10000);
    r.Grade = GradeFor(r.TotalScore);

    float reward = items ? items->FundRewardMultiplier() * items->FundRewardMultiplierFor(lineup) : 1.0f;
    // Both tables are indexed by the numeric value of the grade, so their order must follow
    // StageGrade, and a new grade needs an entry in each.
    static const float GradeReward[] = {1.0f, 1.0f, 1.15f, 1.35f, 1.6f};
    static const int GradeSticks[] = {0, 3, 5, 8, 12};
    reward *= GradeReward[static_cast<int>(r.Grade)];
    r.RewardMultiplier = PositiveOr(tactics.SquadRewardMult, 1.0f) * reward;

    r.IsFirstSBonus = (r.Grade == StageGrade::S || r.Grade == StageGrade::SPlus) && !alreadyHadS;
    int sticks = GradeSticks[static_cast<int>(r.Grade)];
    if (items) sticks += items->ExtraCheerSticks() + items->ExtraCheerSticksFor(lineup);
    // The one-time bonuses stack: a first clear that is also the first S or S+ adds 9 sticks.
    sticks += tactics.CenterExtraSticks + (firstClear ? 4 : 0) + (r.IsFirstSBonus ? 5 : 0);
    r.EarnedSticks = sticks;

    r.PerfectBursts = perfectBursts;
    r.ChorusDropHits = chorusDropHits;
    r.Cleared = true;
    return r;
}

}  // namespace vestrel
