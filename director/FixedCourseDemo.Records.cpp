/*
 * Books a completed run into the player's progress and works out levels, cheer and counts from
 * what is stored. RecordCompletedRun notes the old values first, then updates the course record,
 * and then pays the rewards, because the results are shown as differences. The queries after it
 * keep no totals of their own: experience comes from recorded finishes plus the economy's bonus,
 * level from experience, and cheer from clears.
 */
#include <algorithm>
#include <climits>

#include "director/FixedCourseDemo.h"
#include "engine/core/PlayerPrefs.h"
#include "rules/RunnerCatalog.h"

namespace vestrel {
namespace {
int Bit(int performer) { return 1 << (performer % 32); }
}  // namespace

void FixedCourseDemo::RecordCompletedRun() {
    // The Recorded check keeps a run that is already booked from being paid a second time.
    if (!run || !activeCourse || !run->Complete() || run->Recorded()) return;
    const GwangalliCourse& course = *activeCourse;
    bool scenic = course.IsScenic();
    bool encounterRun = run->Encounter();
    if (!scenic && !encounterRun) return;

    runResult.revealElapsed = 0;
    // Team cheer, experience and levels are taken before the record changes; read later, they
    // would already include this run.
    runResult.prevCheer = TeamCheer();
    for (int slot = 0; slot < std::min(run->Count(), 3); ++slot) {
        int performer = RunPerformer(slot);
        runResult.prevXp[slot] = RunnerXp(performer);
        runResult.prevLevel[slot] = RunnerLevel(performer);
    }
    auto found = records.find(course.Id());
    if (found == records.end())
        found = records.emplace(course.Id(), CoastRunRecord::Load(CoastRunRecord::StorageKeyFor(course.Id()))).first;
    CoastRunRecord& record = found->second;

    // Stamps are compared with the record as it stood before this run, so this has to come before
    // record.Record.
    if (encounterRun)
        for (const Runner& runner : run->Runners())
            if (runner.State() == RunnerState::Finished && !record.Stamped(runner.Performer()))
                runResult.newStampMask |= Bit(runner.Performer());

    int clearsBefore = record.Clears();
    bool firstClear = clearsBefore == 0;
    // Above A means the course already had a top grade. It is read before RecordCoursePerformance
    // stores this run's score.
    bool alreadyHadS = cheerFandom && cheerFandom->BestGrade(course.Id()) > static_cast<int>(StageGrade::A);
    std::int64_t cheerBefore = course.EarnedCheer(clearsBefore);

    int cards = record.Record(*run);
    // Keeps the cards the album lacks: with cards 0110 and album 0010, the new mask is 0100 and
    // the album becomes 0110.
    runResult.newCardMask = cards & ~albumMask;
    // Cheer depends on the number of clears, so this run's share is the total after it minus the
    // total before.
    runResult.runCheer = course.EarnedCheer(record.Clears()) - cheerBefore;
    albumMask |= runResult.newCardMask;

    StageItemInventory* items = stageItems ? &*stageItems : nullptr;
    runResult.lastStageScore =
        stagePerformance.FinalizeRun(&*run, &course, firstClear, alreadyHadS, items, &activeLineup, activeTactics);
    bool encounterCourse = encounterRun && !scenic;
    bool finished = run->Finishers() > 0;
    // Item, cheer, fund and fan rewards need at least one finisher, though the run is scored
    // either way.
    if (finished && items) items->RecordStageClear(runResult.lastStageScore, encounterCourse);
    runResult.lastRunGems = IdolCastingState::StageClearGems(runResult.lastStageScore, firstClear, encounterCourse);
    if (finished && cheerFandom) {
        runResult.lastStageScore.IsNewBestScore = cheerFandom->RecordCoursePerformance(course.Id(), runResult.lastStageScore);
        if (runResult.lastStageScore.EarnedSticks > 0) cheerFandom->AddSticks(runResult.lastStageScore.EarnedSticks);
    }
    if (finished && economy) {
        IdleEconomy::Payout paid;
        economy->GrantRunClearReward(course.RecommendedLevel(), firstClear, scenic, runResult.lastStageScore.RewardMultiplier,
                                     CurrentFundRateMultiplier(), CurrentFanRateMultiplier(), paid);
        runResult.lastRunFunds = paid.funds;
        runResult.lastRunFans = paid.fans;
        // Milestone gems join the stage gems before the single AddGems call below, so the amount
        // shown and the amount paid agree.
        runResult.lastRunGems += paid.milestoneGems;
    } else {
        runResult.lastRunFunds = 0;
        runResult.lastRunFans = 0;
    }
    // The result cards show runResult.lastRunGems: without a casting state to pay them
    // into, nothing was earned, so nothing may be shown either.
    if (runResult.lastRunGems > 0 && idolCasting)
        idolCasting->AddGems(runResult.lastRunGems);
    else
        runResult.lastRunGems = 0;

    if (encounterRun) {
        // A run without finishers resets the streak to 0, and a longer one stops at
        // MaxClearStreak. Runs that are not encounters leave it untouched.
        clearStreak = finished ? std::min(clearStreak + 1, MaxClearStreak) : 0;
        PlayerPrefs::SetInt(StreakKey, clearStreak);
        PlayerPrefs::Save();
    }
}

// Adds up this performer's finishes over the records in memory. The bonus is looked up by roster
// id, hence the range check before the index is used.
std::int64_t FixedCourseDemo::RunnerXp(int performer) const {
    std::int64_t finishes = 0;
    for (const auto& [id, record] : records) finishes += record.SurvivalFinishes(performer);
    std::int64_t xp = CoastRunRecord::ClearXp * finishes;
    if (economy && performer >= 0 && performer < RunnerCatalog::Count())
        xp += economy->BonusXpFor(RunnerCatalog::All()[performer].Id());
    return xp;
}

int FixedCourseDemo::RunnerLevel(int performer) const {
    // Levels start at 1: one point short of XpPerLevel is still level 1, and exactly XpPerLevel is
    // level 2.
    std::int64_t level = RunnerXp(performer) / CoastRunRecord::XpPerLevel + 1;
    return static_cast<int>(std::min<std::int64_t>(level, INT_MAX));
}

// The weakest member sets the team's level, so 7, 3 and 5 give 3. INT_MAX marks that no member was
// found, and an empty lineup counts as 1.
int FixedCourseDemo::TeamLevel(const SquadLineup& lineup) const {
    int lowest = INT_MAX;
    for (int slot = 0; slot < SquadLineup::Slots; ++slot)
        if (int performer = lineup.Item(slot); performer >= 0) lowest = std::min(lowest, RunnerLevel(performer));
    return lowest == INT_MAX ? 1 : lowest;
}

// Levels come in party order without gaps for empty slots. A null or empty lineup gives no list at
// all, not an empty one.
std::optional<std::vector<int>> FixedCourseDemo::RunnerLevelsFor(const SquadLineup* lineup) const {
    if (!lineup || lineup->Count() == 0) return std::nullopt;
    std::vector<int> levels;
    for (int party = 0; party < lineup->Count(); ++party) levels.push_back(RunnerLevel(lineup->PerformerAt(party)));
    return levels;
}

std::int64_t FixedCourseDemo::TeamCheer() const {
    std::int64_t total = 0;
    for (const GwangalliCourse& course : courses) {
        auto it = records.find(course.Id());
        // A course with no record counts as zero clears.
        total += course.EarnedCheer(it == records.end() ? 0 : it->second.Clears());
    }
    return total;
}

float FixedCourseDemo::CurrentFundRateMultiplier() const {
    return stageItems ? stageItems->FundRewardMultiplier() : 1.0f;
}

float FixedCourseDemo::CurrentFanRateMultiplier() const {
    // The two rates multiply, so 1.2 and 1.5 give 1.8, and a missing source counts as 1.
    return (stageItems ? stageItems->IdleFanRateMultiplier() : 1.0f) *
           (idolCasting ? idolCasting->RosterFanRateMultiplier() : 1.0f);
}

int FixedCourseDemo::DistrictCourseCount() const {
    return static_cast<int>(std::count_if(courses.begin(), courses.end(), [](auto& c) { return !c.IsScenic(); }));
}

int FixedCourseDemo::RunnerStampCount(int performer) const {
    int count = 0;
    for (const GwangalliCourse& course : courses) {
        // Scenic courses are left out, as in DistrictCourseCount, so the stamp count cannot exceed
        // that number.
        if (course.IsScenic()) continue;
        auto it = records.find(course.Id());
        if (it != records.end() && it->second.Stamped(performer)) ++count;
    }
    return count;
}

int FixedCourseDemo::UnlockedCardCount() const {
    int count = 0;
    // The album is a mask of 32 bits, so the count covers at most the first 32 roster places.
    for (int i = 0; i < std::min(RunnerCatalog::Count(), 32); ++i) count += (albumMask >> i) & 1;
    return count;
}

}  // namespace vestrel
