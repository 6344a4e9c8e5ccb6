/*
 * Plays whole runs at a fixed time step and checks what a course record takes from them: clears,
 * cards, survival stamps and the best result. Helpers build lineups and step a run to completion,
 * because an unfinished run is not counted. The record is then compared with the run and, in the
 * first case, with a fresh load from the store. Later cases set record fields or stored text by
 * hand to reach limits and damaged data. The performer catalogue is shared state, so the case that
 * registers downloaded idols clears it before and after.
 */
#include <gtest/gtest.h>

#include "engine/core/PlayerPrefs.h"
#include "rules/CoastRunRecord.h"
#include "rules/RunSession.h"
#include "rules/RunnerCatalog.h"

using namespace vestrel;

namespace {

const std::string Key = CoastRunRecord::StorageKeyFor("07-13");

// Steps a run to its end at 60 Hz, firing every burst as soon as it is ready.
void RunToEnd(RunSession& run) {
    while (!run.Complete()) {
        if (run.BurstReady()) run.UseBurst();
        // The fixed step makes equal runs take equal time, which the best-result cases need when
        // they compare against a time measured on an earlier run.
        run.Advance(1.0 / 60);
    }
}

// An encounter course of 260 m (rail 40, warning 80, crossing 200) for a lineup.
RunSession EncounterRun(const SquadLineup& lineup) {
    return RunSession(lineup, CaptureScenario::CourseDefault, 260, 114, 40, 80, 200, 1, 1, 0, {}, 1);
}

// A negative number leaves that slot empty, so Lineup(-1, 5, -1) sends performer 5 alone in the
// centre.
SquadLineup Lineup(int vanguard, int centre, int anchor) {
    SquadLineup lineup;
    if (vanguard >= 0) lineup.Assign(0, vanguard);
    if (centre >= 0) lineup.Assign(1, centre);
    if (anchor >= 0) lineup.Assign(2, anchor);
    return lineup;
}

// Sets bit n when performer n finished, the same layout as the card mask. Performers 0 and 2
// finishing gives binary 101, which is 5.
unsigned FinisherBits(const RunSession& run) {
    unsigned bits = 0;
    for (const Runner& r : run.Runners())
        if (r.State() == RunnerState::Finished) bits |= 1u << r.Performer();
    return bits;
}

// Profiles made here differ only in the id, which also serves as the next argument, so two calls
// with different ids register two performers.
RunnerProfile Downloaded(const std::string& id) {
    return RunnerProfile(id, id, RunnerGrade::R, RunnerAccess::Featured, "", "", "", true, true, "Mina", "", "", 1, "",
                         RunnerRole::Striker);
}

}  // namespace

TEST(CoastRunRecord, RecordsAnEncounterRunOnce) {
    PlayerPrefs::UseMemory();
    CoastRunRecord record = CoastRunRecord::Load(Key);
    EXPECT_EQ(record.storageKey, Key);
    EXPECT_EQ(record.Clears(), 0);
    EXPECT_FALSE(PlayerPrefs::HasKey(Key));  // loading writes nothing

    RunSession run = EncounterRun(SquadLineup::Default(2));
    RunToEnd(run);
    ASSERT_TRUE(run.Encounter());
    // A run without a finisher would make the checks below meaningless, so the test stops here in
    // that case.
    ASSERT_GE(run.Finishers(), 1);
    unsigned finished = FinisherBits(run);

    // Record returns the bits of the cards newly gained, which on an empty record is the full set
    // of finishers.
    EXPECT_EQ(static_cast<unsigned>(record.Record(run)), finished);
    EXPECT_TRUE(run.Recorded());
    EXPECT_EQ(record.Clears(), 1);
    EXPECT_EQ(record.BestSurvivors(), run.Finishers());
    EXPECT_EQ(record.BestSeconds(), static_cast<float>(run.ElapsedSeconds()));
    for (int performer : {0, 1}) EXPECT_EQ(record.Stamped(performer), ((finished >> performer) & 1u) != 0);

    std::string saved = PlayerPrefs::GetString(Key);
    // Searching backwards from position 0 tests whether the text starts with this field.
    EXPECT_EQ(saved.rfind("{\"cardMask\":", 0), 0u) << saved;
    EXPECT_EQ(record.Record(run), 0);  // already recorded
    EXPECT_EQ(record.Clears(), 1);
    EXPECT_EQ(PlayerPrefs::GetString(Key), saved);

    CoastRunRecord again = CoastRunRecord::Load(Key);
    EXPECT_EQ(again.Clears(), 1);
    EXPECT_EQ(again.CardMask(), static_cast<int>(finished));
    // Compared exactly: the saved text must bring back the same float, not just a close one.
    EXPECT_EQ(again.BestSeconds(), record.BestSeconds());
    EXPECT_EQ(again.SurvivalFinishes(0), record.SurvivalFinishes(0));
}

TEST(CoastRunRecord, BestResultPrefersSurvivorsThenTime) {
    PlayerPrefs::UseMemory();
    // This run supplies the reference time t. The cases place their old best a few seconds to
    // either side of it, so they do not depend on how long the course takes.
    RunSession pair(2, CaptureScenario::ClearStreet);  // plain run: every runner finishes
    RunToEnd(pair);
    ASSERT_EQ(pair.Finishers(), 2);
    float t = static_cast<float>(pair.ElapsedSeconds());

    struct Case {
        int survivors;
        float seconds;
        int expectSurvivors;
        float expectSeconds;
    };
    const Case cases[] = {
        {2, t + 10, 2, t},      // same survivors, slower best: improved
        {2, t - 1, 2, t - 1},   // same survivors, faster best: kept
        {1, t - 20, 2, t},      // fewer survivors before: improved even though slower
        {3, t + 50, 3, t + 50}, // more survivors before: kept
    };
    for (const Case& c : cases) {
        // A run can be recorded once, so each case needs its own.
        RunSession run(2, CaptureScenario::ClearStreet);
        RunToEnd(run);
        CoastRunRecord record = CoastRunRecord::Load(Key);
        // Later passes load what the previous one saved. Overwriting these three fields sets the
        // starting point again, and 4 clears must become 5 whether or not the best result
        // improves.
        record.clears = 4;
        record.bestSurvivors = c.survivors;
        record.bestSeconds = c.seconds;
        record.Record(run);
        EXPECT_EQ(record.BestSurvivors(), c.expectSurvivors) << c.survivors << " " << c.seconds;
        EXPECT_FLOAT_EQ(record.BestSeconds(), c.expectSeconds) << c.survivors << " " << c.seconds;
        EXPECT_EQ(record.Clears(), 5);
    }
}

TEST(CoastRunRecord, PlainRunAddsCardsButNoStamps) {
    PlayerPrefs::UseMemory();
    CoastRunRecord record = CoastRunRecord::Load(Key);
    RunSession run(SquadLineup::Default(3), CaptureScenario::ClearStreet);
    RunToEnd(run);
    ASSERT_FALSE(run.Encounter());
    // Performers 0, 1 and 2 all finish, so their three bits are new.
    EXPECT_EQ(record.Record(run), 0b111);
    EXPECT_EQ(record.Clears(), 1);
    for (int performer = 0; performer < 3; ++performer) EXPECT_FALSE(record.Stamped(performer));

    // A second run of the same idols adds no new cards.
    RunSession second(SquadLineup::Default(3), CaptureScenario::ClearStreet);
    RunToEnd(second);
    // Zero here means no new cards, not a refused run: the clear is still counted.
    EXPECT_EQ(record.Record(second), 0);
    EXPECT_EQ(record.Clears(), 2);

    RunSession unfinished(1, CaptureScenario::ClearStreet);
    EXPECT_EQ(record.Record(unfinished), 0);  // not complete
    EXPECT_EQ(record.Clears(), 2);
}

TEST(CoastRunRecord, DownloadedIdolGrowsTheExtraStamps) {
    PlayerPrefs::UseMemory();
    RunnerCatalog::ClearOta();
    // The indices 4 and 5 hold only if no other downloaded idol is registered, hence the clearing
    // above.
    ASSERT_EQ(RunnerCatalog::RegisterOrUpdateOta(Downloaded("guest-a")), 4);
    ASSERT_EQ(RunnerCatalog::RegisterOrUpdateOta(Downloaded("guest-b")), 5);
    CoastRunRecord record = CoastRunRecord::Load(Key);
    RunSession run = EncounterRun(Lineup(-1, 5, -1));
    RunToEnd(run);
    ASSERT_EQ(run.Finishers(), 1);
    EXPECT_EQ(record.Record(run), 1 << 5);
    // Performers 0 to 2 have counters of their own, so the list starts at performer 3. Performer 5
    // lands at index 5 - 3 = 2, and the two places before it are filled with zeros.
    EXPECT_EQ(record.extraSurvivalFinishes, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(record.SurvivalFinishes(5), 1);
    EXPECT_EQ(record.SurvivalFinishes(4), 0);
    // An index past the end of the list, or a negative one, reads as 0.
    EXPECT_EQ(record.SurvivalFinishes(9), 0);
    EXPECT_EQ(record.SurvivalFinishes(-1), 0);
    EXPECT_EQ(record.CardMask(), 1 << 5);

    // Once the downloaded idols are gone their cards no longer show.
    RunnerCatalog::ClearOta();
    EXPECT_EQ(record.CardMask(), 0);
    // The getter hides cards of performers the catalogue does not know, while the stored field
    // keeps the bit.
    EXPECT_EQ(record.cardMask, 1 << 5);
}

TEST(CoastRunRecord, CountersStopAtTheLargestInteger) {
    PlayerPrefs::UseMemory();
    CoastRunRecord record = CoastRunRecord::Load(Key);
    // Both counters start at the limit, so one more clear and one more finish would overflow if
    // they were simply added.
    record.clears = INT32_MAX;
    record.minaSurvivalFinishes = INT32_MAX;
    record.bestSurvivors = 1;
    record.bestSeconds = 10;
    RunSession run = EncounterRun(Lineup(-1, 0, -1));
    RunToEnd(run);
    ASSERT_EQ(run.Finishers(), 1);
    record.Record(run);
    EXPECT_EQ(record.Clears(), INT32_MAX);
    EXPECT_EQ(record.SurvivalFinishes(0), INT32_MAX);
}

TEST(CoastRunRecord, ImplausibleOrUnreadableRecordsLoadFreshAndAreKeptAside) {
    // In order: no survivors, four survivors in a squad of three, a time of zero, best results
    // without a clear, text in place of a number, a time beyond the float range of about 3.4e38,
    // and JSON that breaks off.
    const char* texts[] = {
        "{\"cardMask\":3,\"clears\":2,\"bestSurvivors\":0,\"bestSeconds\":40}",
        "{\"cardMask\":3,\"clears\":2,\"bestSurvivors\":4,\"bestSeconds\":40}",
        "{\"cardMask\":3,\"clears\":2,\"bestSurvivors\":2,\"bestSeconds\":0}",
        "{\"cardMask\":3,\"clears\":0,\"bestSurvivors\":2,\"bestSeconds\":40}",
        "{\"cardMask\":3,\"clears\":2,\"bestSurvivors\":2,\"bestSeconds\":\"fast\"}",
        "{\"cardMask\":3,\"clears\":2,\"bestSurvivors\":2,\"bestSeconds\":1e39}",
        "{\"cardMask\":3,",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // A new store for each text, so a backup left by the previous one cannot satisfy the
        // check.
        PlayerPrefs::UseMemory();
        PlayerPrefs::SetString(Key, text);
        CoastRunRecord record = CoastRunRecord::Load(Key);
        EXPECT_EQ(record.Clears(), 0);
        EXPECT_EQ(record.CardMask(), 0);
        EXPECT_EQ(record.storageKey, Key);
        EXPECT_EQ(PlayerPrefs::GetString(Key + ".unreadable"), text);
        EXPECT_EQ(PlayerPrefs::GetString(Key), text);  // untouched until the next recorded run
    }

    PlayerPrefs::UseMemory();
    // A negative stamp count alone does not reject the record: it reads as 0, the other values
    // stay and no backup is made. Card mask 5 is performers 0 and 2.
    PlayerPrefs::SetString(Key, "{\"cardMask\":5,\"clears\":2,\"minaSurvivalFinishes\":-3,\"harinSurvivalFinishes\":1,"
                                "\"starterJSurvivalFinishes\":0,\"extraSurvivalFinishes\":[],\"bestSurvivors\":2,"
                                "\"bestSeconds\":58.1}");
    CoastRunRecord record = CoastRunRecord::Load(Key);
    EXPECT_EQ(record.Clears(), 2);
    EXPECT_EQ(record.CardMask(), 5);
    EXPECT_EQ(record.SurvivalFinishes(0), 0);
    EXPECT_TRUE(record.Stamped(1));
    EXPECT_FLOAT_EQ(record.BestSeconds(), 58.1f);
    EXPECT_FALSE(PlayerPrefs::HasKey(Key + ".unreadable"));
    // The time must be written in its short form. Widening the float 58.1 to double would
    // otherwise print a long tail of digits.
    EXPECT_NE(record.ToJson().dump().find("\"bestSeconds\":58.1}"), std::string::npos);
}
