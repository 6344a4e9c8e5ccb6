#include <gtest/gtest.h>

#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "rules/SquadLineup.h"
#include "rules/SquadTacticsSummary.h"
#include "rules/StageItemInventory.h"
#include "rules/StagePerformanceTracker.h"

using namespace vestrel;

namespace {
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
        StagePerformanceTracker tracker;
        SquadTacticsSummary tactics;
        tactics.CenterBeatMult = c.centerBeat;
        tracker.RecordBurst(c.trackTime, 120, 60, false, c.manual, nullptr, nullptr, tactics);
        EXPECT_EQ(tracker.LastCalloutText, c.callout) << c.trackTime;
    }
}

TEST(StagePerformanceTracker, OneChorusHitPerRunAndBeatPointsCap) {
    Time::Reset();
    Time::BeginFrame(2.5);
    StagePerformanceTracker tracker;
    SquadTacticsSummary tactics;
    tactics.CenterChorusBonus = 100;
    tracker.RecordBurst(30.2f, 120, 31, true, true, nullptr, nullptr, tactics);
    EXPECT_EQ(tracker.LastCalloutText, "CHORUS DROP! +1700");
    EXPECT_EQ(tracker.LastCalloutColor, Color(1, 0.84f, 0.34f, 1));
    EXPECT_FLOAT_EQ(tracker.LastCalloutAt, 2.5f);
    tracker.RecordBurst(30.2f, 120, 31, false, true, nullptr, nullptr, tactics);
    EXPECT_EQ(tracker.LastCalloutText, "PERFECT BEAT! +1200");  // judged as a beat now
    EXPECT_EQ(tracker.chorusDropHits, 1);
    EXPECT_EQ(tracker.perfectBursts, 2);
    EXPECT_EQ(tracker.fullBurstTriggers, 1);
    tracker.RecordBurst(0.2f, 120, 31, false, true, nullptr, nullptr, tactics);
    EXPECT_EQ(tracker.beatPoints, 4000);

    tracker.Reset();
    EXPECT_EQ(tracker.beatPoints, 0);
    EXPECT_FALSE(tracker.chorusHitRecorded);
    EXPECT_EQ(tracker.LastCalloutText, "");
    EXPECT_FLOAT_EQ(tracker.LastCalloutAt, -10.0f);
    EXPECT_EQ(tracker.LastCalloutColor, Color(1, 0.56f, 0.86f, 1));  // the colour stays
    Time::Reset();
}

TEST(StagePerformanceTracker, StageItemsWidenTheWindowAndRaiseThePoints) {
    PlayerPrefs::UseMemory();
    StageItemInventory items = StageItemInventory::Load();
    items.soundSystemLevel = 7;
    SquadLineup lineup = SquadLineup::Default(2);
    SquadTacticsSummary tactics;
    const float m = items.BeatScoreMultiplier() * items.BeatScoreMultiplierFor(&lineup);
    const float window = items.PerfectWindowBonus() + items.PerfectWindowBonusFor(&lineup);
    StagePerformanceTracker tracker;
    tracker.RecordBurst(0.2f, 120, 60, false, true, &items, &lineup, tactics);
    EXPECT_EQ(tracker.beatPoints, static_cast<int>(std::nearbyint(1200.0f * m)));
    // Just outside the plain perfect window, inside the widened one.
    ASSERT_GT(window, 0.01f);
    EXPECT_GT(m, 1.1f);
    tracker.RecordBurst(0.2f + 0.115f + window * 0.5f, 120, 60, false, true, &items, &lineup, tactics);
    EXPECT_EQ(tracker.perfectBursts, 2);
}
