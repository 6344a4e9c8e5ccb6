/*
 * Checks the drawing of performers: prices, rates, guaranteed results, duplicates and the saved
 * collection. A pull spends gems, draws from a random generator and then grants the performer,
 * which can also pay sticks, funds and fans into the cheer and economy records when these are
 * passed in. Some tests use a seeded generator for repeatable draws, while others set the public
 * counters directly to reach a rare state. The runner catalog is shared static state, so the
 * fixture rebuilds it before each test.
 */
#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "rules/CheerFandomState.h"
#include "rules/IdleEconomy.h"
#include "rules/IdolCastingState.h"
#include "rules/RunnerCatalog.h"

using namespace vestrel;

namespace {
const char* const Key = "vestrel.casting.gems.v1";

// The id doubles as the first two arguments, so a result can be matched by the same short text.
RunnerProfile Downloaded(const char* id, RunnerGrade grade) {
    return RunnerProfile(id, id, grade, RunnerAccess::Featured, "", "", "", true, true, "Mina", "", "", 1, "",
                         RunnerRole::Striker);
}

// The four built-ins (three free R starters, the SR "noir") and one
// downloaded SSR, so every grade can be drawn.
class IdolCastingTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::UseMemory();
        Clock::SetUtcSource([] { return std::int64_t{1'800'000'000}; });
        RunnerCatalog::ClearOta();
        // The catalog returns the index of the new entry. Tests use it instead of a fixed number,
        // because it depends on what is already registered.
        ssrIndex = RunnerCatalog::RegisterOrUpdateOta(Downloaded("aurora", RunnerGrade::SSR));
    }
    void TearDown() override {
        RunnerCatalog::ClearOta();
        Clock::ResetUtcSource();
    }
    // The state draws straight from the caller's generator and is given just its address, so the
    // generator must be declared first and outlive the state.
    static IdolCastingState Seeded(Random& rng) {
        IdolCastingState s = IdolCastingState::Load();
        s.UseRandom(&rng);
        return s;
    }
    int ssrIndex = -1;
};

bool SrOrBetter(RunnerGrade g) { return g != RunnerGrade::R; }
}  // namespace

// A single pull costs 150 gems and five cost 700, so the 300 welcome gems pay for two singles and
// no five.
TEST_F(IdolCastingTest, WelcomeGemsPayForTwoSinglePulls) {
    Random rng(7);
    IdolCastingState s = Seeded(rng);
    EXPECT_EQ(PlayerPrefs::GetString(Key), R"({"starGems":300,"totalPulls":0,"pityCount":0,"scoutContracts":0,)"
                                           R"("unlockedRunners":[],"limitBreaks":[]})");
    EXPECT_TRUE(s.CanPull(1));
    EXPECT_FALSE(s.CanPull(5));
    EXPECT_EQ(s.PullsUntilGuaranteedSr(), 10);
    // A refused pull returns nothing and must leave the gems alone, as the next line checks. The
    // two null arguments stand for no economy and no cheer record.
    EXPECT_FALSE(s.PerformPull(5, nullptr, nullptr));
    EXPECT_EQ(s.StarGems(), 300);
    ASSERT_TRUE(s.PerformPull(1, nullptr, nullptr));
    // A count of 0 is treated as a single pull and charged as one.
    ASSERT_TRUE(s.PerformPull(0, nullptr, nullptr));
    EXPECT_FALSE(s.PerformPull(1, nullptr, nullptr));
    EXPECT_EQ(s.TotalPulls(), 2);
    // Each pull also adds one scout contract.
    EXPECT_EQ(s.ScoutContracts(), 2);
    EXPECT_EQ(IdolCastingState::Load().StarGems(), 0);  // saved after the pulls
}

TEST_F(IdolCastingTest, SeededFivePullsDrawInTheGivenOrder) {
    // Each draw takes the rate number first, then the pick within the grade.
    struct Case {
        std::uint64_t seed;
        const char* ids;
    } cases[] = {
        {1, "cast-j cast-j noir noir noir"},   {2, "mina aurora noir cast-j harin"},
        {3, "harin mina noir harin noir"},     {42, "cast-j harin noir noir cast-j"},
        {2026, "mina aurora mina noir harin"},
    };
    for (const auto& c : cases) {
        PlayerPrefs::UseMemory();
        Random rng(c.seed);
        IdolCastingState s = Seeded(rng);
        s.starGems = 700;
        // A request for 7 is drawn as 5 and costs 700, which leaves no gems.
        auto results = s.PerformPull(7, nullptr, nullptr);
        ASSERT_TRUE(results);
        ASSERT_EQ(results->size(), 5u);
        std::string ids;
        for (const auto& r : *results) ids += (ids.empty() ? "" : " ") + r.RunnerId;
        EXPECT_EQ(ids, c.ids) << c.seed;
        EXPECT_EQ(s.StarGems(), 0);

        // Exactly two numbers per draw: a twin generator replays the rates.
        Random twin(c.seed);
        for (const auto& r : *results) {
            float v = twin.Value();
            // The size of the pool for the drawn grade: one SSR, one SR and three R. Even a pool
            // of one must use up its random number, or the later draws would shift.
            int n = r.Grade == RunnerGrade::SSR ? 1 : r.Grade == RunnerGrade::SR ? 1 : 3;
            twin.Range(0, n);
            if (r.Grade == RunnerGrade::SSR) {
                // 0.28 is the SSR limit of a forced draw, the wider of the two, since the fifth
                // draw here may be forced. An R needs at least 0.34, the normal SSR and SR shares
                // of 0.10 and 0.24 together.
                EXPECT_LT(v, 0.28f);
            } else if (r.Grade == RunnerGrade::R) {
                EXPECT_GE(v, 0.34f);
            }
        }
        // Both generators must now give the same next number, which shows that the pulls used
        // neither more nor fewer than the replay.
        EXPECT_EQ(twin.NextUInt(), rng.NextUInt()) << c.seed;
    }
}

TEST_F(IdolCastingTest, RatesOverManyDraws) {
    Random rng(99);
    IdolCastingState s = Seeded(rng);
    constexpr int N = 60000;
    for (bool forced : {false, true}) {
        int counts[3] = {0, 0, 0};
        // RollSingle draws without charging gems, so this many draws need no top-up. The grade
        // serves as the index: R is 0, SR is 1 and SSR is 2.
        for (int i = 0; i < N; ++i) ++counts[static_cast<int>(s.RollSingle(forced, nullptr, nullptr).Grade)];
        const double ssr = counts[2] / double(N), sr = counts[1] / double(N), r = counts[0] / double(N);
        // Four standard deviations of a binomial share at most 0.008 here.
        EXPECT_NEAR(ssr, forced ? 0.28 : 0.10, 0.008) << forced;
        EXPECT_NEAR(sr, forced ? 0.72 : 0.24, 0.008) << forced;
        EXPECT_NEAR(r, forced ? 0.0 : 0.66, 0.008) << forced;
    }
    // The 120,000 draws above would each add a contract, but the counter stops at 9999.
    EXPECT_EQ(s.ScoutContracts(), 9999);
}

TEST_F(IdolCastingTest, PityForcesAnSrOrBetter) {
    Random rng(5);
    IdolCastingState s = Seeded(rng);
    for (int i = 0; i < 50; ++i) {
        s.starGems = 150;
        // Nine misses in a row make the next pull the guaranteed tenth. An unforced draw gives an
        // R about two times in three, so 50 rounds would soon show a missing guarantee.
        s.pityCount = 9;
        auto results = s.PerformPull(1, nullptr, nullptr);
        ASSERT_TRUE(results);
        EXPECT_TRUE(SrOrBetter(results->front().Grade));
        EXPECT_EQ(s.pityCount, 0);
        EXPECT_EQ(s.PullsUntilGuaranteedSr(), 10);
    }
    // An R result raises the counter instead.
    int rResults = 0;
    for (int i = 0; i < 20; ++i) {
        s.starGems = 150;
        s.pityCount = 3;
        // The 150 gems set just above make sure that the pull succeeds; without them there would
        // be no result to dereference.
        auto result = s.PerformPull(1, nullptr, nullptr)->front();
        if (result.Grade == RunnerGrade::R) {
            ++rResults;
            EXPECT_EQ(s.pityCount, 4);
        }
    }
    // Makes sure that the counter check in the loop ran at least once.
    EXPECT_GT(rResults, 0);
}

// The counter starts at 0 in a fresh record, so five pulls cannot reach the ten-pull guarantee,
// and a forced fifth comes from the five-pull rule alone. About 19 percent of the seeds (0.66 to
// the fourth power) should give four Rs first. The two totals at the end prove that both outcomes
// came up often enough to be tested.
TEST_F(IdolCastingTest, AFivePullForcesItsFifthOnlyAfterFourRs) {
    int forcedFifths = 0, plainFifthR = 0;
    for (std::uint64_t seed = 1; seed <= 3000; ++seed) {
        PlayerPrefs::UseMemory();
        Random rng(seed);
        IdolCastingState s = Seeded(rng);
        s.starGems = 700;
        auto results = *s.PerformPull(5, nullptr, nullptr);
        bool srInFirstFour = false;
        for (int i = 0; i < 4; ++i) srInFirstFour = srInFirstFour || SrOrBetter(results[i].Grade);
        if (!srInFirstFour) {
            ++forcedFifths;
            EXPECT_TRUE(SrOrBetter(results[4].Grade)) << seed;
        } else if (!SrOrBetter(results[4].Grade)) {
            // An SR or better among the first four lifts the guarantee, so the fifth may be an R
            // again.
            ++plainFifthR;
        }
    }
    EXPECT_GT(forcedFifths, 100);
    EXPECT_GT(plainFifthR, 100);
}

TEST_F(IdolCastingTest, LimitBreaksAndTheirPayments) {
    IdolCastingState s = IdolCastingState::Load();
    IdleEconomy eco = IdleEconomy::Load();
    CheerFandomState cheer = CheerFandomState::Load();

    CastingPullResult first = s.GrantPerformer(ssrIndex, &eco, &cheer);
    EXPECT_TRUE(first.IsNewUnlock);
    EXPECT_EQ(first.NewLimitBreak, 0);
    EXPECT_EQ(first.BonusSticks, 10);
    // A fresh cheer record starts with 5 sticks, and the 10 from the new SSR are added to it.
    EXPECT_EQ(cheer.Sticks(), 5 + 10);
    EXPECT_EQ(eco.Funds(), 350);
    EXPECT_EQ(eco.TotalFans(), 600);

    // Sets four limit breaks directly, so the next duplicate reaches the last one, the fifth.
    s.breakMap["aurora"] = 4;
    CastingPullResult fifth = s.GrantPerformer(ssrIndex, &eco, &cheer);
    EXPECT_FALSE(fifth.IsNewUnlock);
    EXPECT_EQ(fifth.NewLimitBreak, 5);
    EXPECT_FALSE(fifth.WasMaxed);
    EXPECT_EQ(fifth.BonusFans, 450);
    EXPECT_EQ(fifth.MilestoneGems, 150);  // 600 + 450 fans pass the first milestone
    // Milestone gems go to the casting record, although the fans that earned them are counted in
    // the economy. The grant itself costs no gems.
    EXPECT_EQ(s.StarGems(), 300 + 150);

    CastingPullResult maxed = s.GrantPerformer(ssrIndex, &eco, &cheer);
    EXPECT_EQ(maxed.NewLimitBreak, 5);
    // Past the fifth limit break the level stays, and the duplicate pays more instead: 700 fans
    // rather than 450.
    EXPECT_TRUE(maxed.WasMaxed);
    EXPECT_EQ(maxed.BonusSticks, 10);
    EXPECT_EQ(maxed.BonusFunds, 440);
    EXPECT_EQ(maxed.BonusFans, 700);
    EXPECT_FLOAT_EQ(s.LimitBreakStatMult("aurora"), 1.4f);

    // A free starter is always owned: drawing it is a duplicate.
    CastingPullResult starter = s.GrantPerformer(0, nullptr, nullptr);
    EXPECT_FALSE(starter.IsNewUnlock);
    EXPECT_EQ(starter.NewLimitBreak, 1);
    // The bonus is reported even though no cheer record was passed to receive it.
    EXPECT_EQ(starter.BonusSticks, 2);
    // An index outside the catalog gives a result with index -1 instead of reading past the end.
    EXPECT_EQ(s.GrantPerformer(99, nullptr, nullptr).PerformerIndex, -1);
}

TEST_F(IdolCastingTest, OwnershipAndTheFanRate) {
    IdolCastingState s = IdolCastingState::Load();
    EXPECT_TRUE(s.IsUnlocked(0));
    EXPECT_TRUE(s.IsUnlocked("harin"));
    EXPECT_FALSE(s.IsUnlocked(3));
    EXPECT_FALSE(s.IsUnlocked(-1));
    EXPECT_FALSE(s.IsUnlocked(""));
    EXPECT_EQ(s.OwnedCount(), 3);
    EXPECT_EQ(s.FirstLockedPerformerIndex(), 3);
    EXPECT_FLOAT_EQ(s.RosterFanRateMultiplier(), 1.0f);

    s.breakMap["mina"] = 2;
    s.EnsureUnlocked("noir");
    s.breakMap["noir"] = 1;
    EXPECT_FLOAT_EQ(s.RosterFanRateMultiplier(), 1.25f);
    // With noir owned, the search moves on to the next locked entry, the downloaded runner.
    EXPECT_EQ(s.FirstLockedPerformerIndex(), ssrIndex);

    s.EnsureUnlocked("removed-runner");  // owned even when it left the roster
    // Nothing calls Save here, so the reload shows that EnsureUnlocked saves, and that it also
    // stores the limit breaks put into the map beforehand.
    IdolCastingState back = IdolCastingState::Load();
    EXPECT_TRUE(back.IsUnlocked("removed-runner"));
    EXPECT_EQ(back.LimitBreakOf("mina"), 2);
    // The three starters and noir. The removed runner is owned but not counted, as she is no
    // longer in the catalog.
    EXPECT_EQ(back.OwnedCount(), 4);
}

// Only grants count as album cards: a free starter merely marked owned (as the
// squad's are at start-up) has none until a duplicate of her is drawn.
TEST_F(IdolCastingTest, GrantedCardsAreTheDrawnIdolsAlone) {
    IdolCastingState s = IdolCastingState::Load();
    s.EnsureUnlocked("mina");
    EXPECT_EQ(s.GrantedCardMask(), 0);
    s.GrantPerformer(1, nullptr, nullptr);  // a duplicate of the starter Harin
    s.GrantPerformer(3, nullptr, nullptr);  // noir, newly owned
    s.GrantPerformer(ssrIndex, nullptr, nullptr);
    // One bit per catalog index, so the mask depends on the order of the entries.
    int want = (1 << 1) | (1 << 3) | (1 << ssrIndex);
    EXPECT_EQ(s.GrantedCardMask(), want);
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(IdolCastingState::Load().GrantedCardMask(), want);
}

TEST_F(IdolCastingTest, ContractExchange) {
    IdolCastingState s = IdolCastingState::Load();
    CastingPullResult result;
    s.scoutContracts = 19;
    EXPECT_FALSE(s.TryExchangeContract(ssrIndex, nullptr, nullptr, result));
    s.scoutContracts = 45;
    // Count() is one past the last index. The refusal must not cost contracts: 45 are still there
    // for the exchange below, which leaves 25.
    EXPECT_FALSE(s.TryExchangeContract(RunnerCatalog::Count(), nullptr, nullptr, result));
    ASSERT_TRUE(s.TryExchangeContract(ssrIndex, nullptr, nullptr, result));
    EXPECT_TRUE(result.IsNewUnlock);
    EXPECT_EQ(result.RunnerId, "aurora");
    EXPECT_EQ(s.ScoutContracts(), 25);
    // An exchange is not a pull, so neither the total nor the guarantee counter moves.
    EXPECT_EQ(s.TotalPulls(), 0);
    EXPECT_EQ(s.pityCount, 0);
    ASSERT_TRUE(s.TryExchangeContract(ssrIndex, nullptr, nullptr, result));
    EXPECT_EQ(result.NewLimitBreak, 1);
    // Each exchange costs 20 and saves by itself, as no Save call comes before this reload.
    EXPECT_EQ(IdolCastingState::Load().ScoutContracts(), 5);
}

TEST(IdolCastingGems, StageClearGems) {
    struct Case {
        // A run that was not cleared pays nothing, even with every bonus flag set. On a repeated
        // encounter, grade A pays 35 against 20 for B.
        bool cleared, first, encounter, firstS;
        StageGrade grade;
        int gems;
    } cases[] = {
        {false, true, true, true, StageGrade::SPlus, 0},  {true, true, false, false, StageGrade::A, 40},
        {true, false, false, true, StageGrade::SPlus, 15}, {true, true, true, true, StageGrade::SPlus, 280},
        {true, false, true, false, StageGrade::B, 20},     {true, false, true, false, StageGrade::A, 35},
        {true, false, true, true, StageGrade::S, 140},     {true, true, true, false, StageGrade::None, 120},
    };
    for (const auto& c : cases) {
        StageScoreResult score;
        score.Cleared = c.cleared;
        score.Grade = c.grade;
        score.IsFirstSBonus = c.firstS;
        EXPECT_EQ(IdolCastingState::StageClearGems(score, c.first, c.encounter), c.gems);
    }
}

TEST_F(IdolCastingTest, LoadRepairsCountersAndKeepsWhatItCannotUse) {
    PlayerPrefs::SetString(Key, R"({"starGems":-8,"totalPulls":12,"pityCount":15,"scoutContracts":-1,)"
                                R"("unlockedRunners":["noir","",3],"limitBreaks":[{"id":"aurora","stars":9},)"
                                R"({"id":"mina","stars":0}]})");
    IdolCastingState s = IdolCastingState::Load();
    EXPECT_EQ(s.StarGems(), 0);
    EXPECT_EQ(s.TotalPulls(), 12);
    // The stored 15 is cut to 10, the length of the guarantee.
    EXPECT_EQ(s.pityCount, 10);
    EXPECT_EQ(s.ScoutContracts(), 0);
    // A good entry survives next to bad ones in the same list; the empty id and the number are
    // passed over.
    EXPECT_TRUE(s.IsUnlocked("noir"));
    EXPECT_TRUE(s.IsUnlocked("aurora"));  // a limit break implies ownership
    EXPECT_EQ(s.LimitBreakOf("aurora"), 5);
    // A limit break of 0 stars is the same as none.
    EXPECT_EQ(s.LimitBreakOf("mina"), 0);
    EXPECT_NE(PlayerPrefs::GetString(std::string(Key) + ".unreadable").find("\"noir\",\"\",3"), std::string::npos);

    s.AddGems(5000000);
    EXPECT_EQ(s.StarGems(), 999999);

    PlayerPrefs::SetString(Key, "{\"starGems\":");
    // Text that does not parse starts a new record with its welcome gems. The broken text replaces
    // what was set aside earlier under the same key.
    EXPECT_EQ(IdolCastingState::Load().StarGems(), 300);
    EXPECT_EQ(PlayerPrefs::GetString(std::string(Key) + ".unreadable"), "{\"starGems\":");
}
