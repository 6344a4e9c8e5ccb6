/*
 * Checks the income that builds up while the player is away, along with fans, funds, training and
 * the saved record behind them. Time comes from a test clock or is passed in as an argument, so
 * elapsed seconds are exact. Claims turn time into whole fans, funds and sticks and carry the
 * fractions over, and passing a fan milestone pays gems. Many tests load the record a second time,
 * to show that the change was saved and not just held in memory.
 */
#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/Json.h"
#include "engine/core/PlayerPrefs.h"
#include "rules/IdleEconomy.h"

using namespace vestrel;

namespace {
// Must match the key that IdleEconomy saves under, since the tests read and write the raw record
// through it.
const char* const Key = "vestrel.economy.idle.v1";
constexpr std::int64_t T0 = 1'800'000'000;

class IdleEconomyTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::UseMemory();
        // The lambda reads the member on every call, so a test moves the clock by assigning to
        // now. It points into the fixture, which is why TearDown must take it out before the
        // fixture is destroyed.
        Clock::SetUtcSource([this] { return now; });
    }
    void TearDown() override { Clock::ResetUtcSource(); }
    std::int64_t now = T0;
};
}  // namespace

TEST_F(IdleEconomyTest, FreshRecordWaitsWithTenMinutesOfIncome) {
    IdleEconomy e = IdleEconomy::Load();
    // Compares the whole text, so a renamed, added or reordered field fails here. The claim stamp
    // lies 600 s back, which gives a new player something to collect at once.
    EXPECT_EQ(PlayerPrefs::GetString(Key), "{\"credits\":0,\"battleData\":0,\"totalFans\":0,\"claimedMilestoneTier\":0,"
                            "\"lastClaimUtc\":" + std::to_string(T0 - 600) +
                            ",\"lastWipeoutUtc\":0,\"creditRemainder\":0.0,\"fanRemainder\":0.0,"
                            "\"stickRemainder\":0.0,\"runnerBonusXp\":[]}");

    EXPECT_EQ(e.PendingElapsedSeconds(now), 600);
    // Ten minutes at 14 fans and 24 funds a minute give 140 and 240. Peeking must leave the record
    // as it is, because the claim below expects the same amounts.
    IdleEconomy::Payout peek = e.PeekPendingFandom(1, 1, 1, now);
    EXPECT_EQ(peek.fans, 140);
    EXPECT_EQ(peek.funds, 240);
    EXPECT_EQ(peek.sticks, 0);

    IdleEconomy::Payout got;
    ASSERT_TRUE(e.ClaimIdleFandom(1, 1, 1, now, got));
    EXPECT_EQ(got.fans, 140);
    EXPECT_EQ(got.funds, 240);
    EXPECT_EQ(e.Funds(), 240);
    // One stick takes 1800 s, so 600 s leave a third of a stick to carry over.
    EXPECT_NEAR(e.stickRemainder, 1.0 / 3.0, 1e-12);
    EXPECT_EQ(e.lastClaimUtc, now);
    EXPECT_NEAR(IdleEconomy::Load().stickRemainder, 1.0 / 3.0, 1e-12);  // the fraction was saved
}

TEST_F(IdleEconomyTest, IncomeStopsAtTwelveHours) {
    IdleEconomy e = IdleEconomy::Load();
    // Twenty hours after the claim stamp, of which 12 hours, or 720 minutes, count.
    now = T0 - 600 + 20 * 3600;
    EXPECT_EQ(e.PendingElapsedSeconds(now), 43200);
    EXPECT_FLOAT_EQ(e.PendingFillFraction(now), 1.0f);
    IdleEconomy::Payout got;
    ASSERT_TRUE(e.ClaimIdleFandom(1, 1, 1, now, got));
    EXPECT_EQ(got.fans, 720 * 14);
    EXPECT_EQ(got.funds, 720 * 24);
    EXPECT_EQ(got.sticks, 24);
    // The 10,080 fans from this claim pass the first two milestones at once, and both are paid.
    EXPECT_EQ(got.milestoneGems, 150 + 200);
    // The stamp moves to the present, not to the end of the 12 hours, so the other eight hours are
    // lost.
    EXPECT_EQ(e.lastClaimUtc, now);
    EXPECT_EQ(e.PendingElapsedSeconds(now - 50), 0);  // a clock set back counts as no time
}

TEST_F(IdleEconomyTest, FractionsCarryOverShortClaims) {
    IdleEconomy e = IdleEconomy::Load();
    IdleEconomy::Payout got;
    ASSERT_TRUE(e.ClaimIdleFandom(1, 1, 1, now, got));
    const double sticksLeft = e.stickRemainder;

    EXPECT_FALSE(e.ClaimIdleFandom(1, 1, 1, now + 1, got));  // 0.23 fan, 0.4 fund: nothing whole
    EXPECT_EQ(got.fans + got.funds + got.sticks, 0);
    // A claim that pays nothing must not move the stamp. Otherwise frequent claims would throw
    // away the seconds in between.
    EXPECT_EQ(e.lastClaimUtc, now);

    ASSERT_TRUE(e.ClaimIdleFandom(1, 1, 1, now + 3, got));  // 0.7 fan, 1.2 funds
    EXPECT_EQ(got.fans, 0);
    EXPECT_EQ(got.funds, 1);
    EXPECT_NEAR(e.fanRemainder, 0.7, 1e-9);
    EXPECT_NEAR(e.creditRemainder, 0.2, 1e-9);
    EXPECT_NEAR(e.stickRemainder, sticksLeft + 3.0 / 1800.0, 1e-12);

    // Three more seconds have passed since the last claim. The saved 0.7 makes 1.4 fans: one is
    // paid and 0.4 stays.
    ASSERT_TRUE(e.ClaimIdleFandom(1, 1, 1, now + 6, got));  // 0.7 + 0.7 fans
    EXPECT_EQ(got.fans, 1);
    EXPECT_NEAR(e.fanRemainder, 0.4, 1e-9);
}

TEST_F(IdleEconomyTest, FanMilestonesPayOnceAndFansStopAtTheCap) {
    IdleEconomy e = IdleEconomy::Load();
    EXPECT_EQ(e.AddFans(0), 0);
    // A single call can pass several milestones and returns the sum of their gems. The later call
    // with 10 fans returns 0, as these are already marked as claimed.
    EXPECT_EQ(e.AddFans(100000), 150 + 200 + 300 + 450);
    EXPECT_EQ(e.AgencyRank(), 4);
    EXPECT_EQ(e.AgencyRankTitle(), "음방 1위 아이돌");
    EXPECT_EQ(e.AddFans(10), 0);
    EXPECT_EQ(e.NextMilestoneTarget(), 500000);
    EXPECT_EQ(e.NextMilestoneGemReward(), 600);
    // Progress counts from the last milestone reached, not from zero: 10 fans past 100,000, out of
    // the 400,000 up to the next.
    EXPECT_FLOAT_EQ(e.NextMilestoneFraction(), 10.0f / 400000.0f);

    // The largest possible amount must not overflow the sum. The total stops at its cap, and the
    // last two milestones are paid on the way.
    EXPECT_EQ(e.AddFans(INT64_MAX), 600 + 1000);
    EXPECT_EQ(e.TotalFans(), 999999999);
    EXPECT_FLOAT_EQ(e.NextMilestoneFraction(), 1.0f);
    // With no milestone left, the target stays at the last one and the reward drops to 0.
    EXPECT_EQ(e.NextMilestoneTarget(), 2000000);
    EXPECT_EQ(e.NextMilestoneGemReward(), 0);
    EXPECT_EQ(IdleEconomy::Load().claimedMilestoneTier, 6);
    EXPECT_EQ(IdleEconomy::AgencyRankTitleFor(-3), "광안리 버스킹 루키");
}

TEST_F(IdleEconomyTest, GuerrillaLiveAndItsCooldown) {
    IdleEconomy e = IdleEconomy::Load();
    IdleEconomy::Payout got;
    ASSERT_TRUE(e.ClaimGuerrillaLive(1, 1, 1, now, got));
    // The payout equals two hours of idle income: 120 minutes at 14 fans and 24 funds, and four
    // sticks.
    EXPECT_EQ(got.fans, 1680);
    EXPECT_EQ(got.funds, 2880);
    EXPECT_EQ(got.sticks, 4);
    EXPECT_EQ(got.milestoneGems, 150);
    EXPECT_EQ(e.PendingElapsedSeconds(now), 600);  // idle income untouched

    EXPECT_FALSE(e.ClaimGuerrillaLive(1, 1, 1, now + 71999, got));
    // got still held the first payout, so a refused claim must clear it. The wait is 72,000 s, and
    // 71,999 is one second short.
    EXPECT_EQ(got.fans + got.funds + got.sticks + got.milestoneGems, 0);
    EXPECT_EQ(e.GuerrillaCooldownRemaining(now + 70000), 2000);
    EXPECT_TRUE(e.CanGuerrillaLive(now + 72000));
    EXPECT_EQ(e.GuerrillaCooldownRemaining(now + 72000), 0);

    // A stamp saved more than 300 s ahead of the clock is cleared at load.
    now -= 301;
    EXPECT_EQ(IdleEconomy::Load().lastWipeoutUtc, 0);
}

TEST_F(IdleEconomyTest, RunClearReward) {
    // The first row shows bases of 1300 funds and 1200 fans, as 1560 and 1440 are 1.2 times these.
    // The next two rows show limits: a grade factor of 3.0 pays 2.5 times the base, and a fund
    // multiplier of 4 pays 3 times, without touching the fans.
    struct Case {
        int level;
        bool first, scenic;
        float grade, fundMult, fanMult;
        std::int64_t funds, fans;
    } cases[] = {
        {5, true, false, 1.2f, 1, 1, 1560, 1440},
        {5, true, false, 3.0f, 1, 1, 3250, 3000},
        {5, true, false, 1.0f, 4, 1, 3900, 1200},
        {0, false, false, 1.0f, 1, 1, 115, 95},
        {9, true, true, 1.35f, 1, 1, 176, 148},  // 175.5 and 148.5 rounded half to even
        {9, false, true, 0.5f, 0.2f, 1, 65, 45},
    };
    for (const auto& c : cases) {
        // Each row starts from an empty store, so the balance at the end is that row's reward
        // alone.
        PlayerPrefs::UseMemory();
        IdleEconomy e = IdleEconomy::Load();
        IdleEconomy::Payout got;
        e.GrantRunClearReward(c.level, c.first, c.scenic, c.grade, c.fundMult, c.fanMult, got);
        EXPECT_EQ(got.funds, c.funds) << c.level << " " << c.grade;
        EXPECT_EQ(got.fans, c.fans) << c.level << " " << c.grade;
        EXPECT_EQ(IdleEconomy::Load().Funds(), c.funds);
    }
}

TEST_F(IdleEconomyTest, FundsAndFansPaidTogetherAreSavedTogether) {
    IdleEconomy e = IdleEconomy::Load();
    // Exactly 1000 fans reach the first milestone. The return value is the gems, not the funds or
    // fans.
    EXPECT_EQ(e.AddFundsAndFans(500, 1000), 150);
    IdleEconomy back = IdleEconomy::Load();
    EXPECT_EQ(back.Funds(), 500);
    EXPECT_EQ(back.TotalFans(), 1000);
    EXPECT_EQ(back.claimedMilestoneTier, 1);
}

TEST_F(IdleEconomyTest, FundsSpendingAndTraining) {
    IdleEconomy e = IdleEconomy::Load();
    e.AddFunds(-5);
    EXPECT_EQ(e.Funds(), 0);
    // A negative cost succeeds but must not add funds; the refused spend of 401 below would
    // succeed if it had left 10 behind.
    EXPECT_TRUE(e.TrySpendFunds(-10));
    e.AddFunds(400);
    EXPECT_FALSE(e.TrySpendFunds(401));
    EXPECT_EQ(IdleEconomy::UpgradeFundCost(0), 160);
    EXPECT_EQ(IdleEconomy::UpgradeFundCost(1), 160);
    EXPECT_EQ(IdleEconomy::UpgradeFundCost(3), 390);
    EXPECT_FALSE(e.TryLevelUpRunner("", 1));
    // Training from level 2 costs 275, between the 160 and 390 checked above, and leaves 125 of
    // the 400.
    EXPECT_TRUE(e.TryLevelUpRunner("mina", 2));
    EXPECT_EQ(e.Funds(), 125);
    EXPECT_FALSE(e.CanAffordLevelUp(1));
    EXPECT_FALSE(e.TryLevelUpRunner("mina", 1));
    // Still 200: the refused second training added no XP.
    EXPECT_EQ(e.BonusXpFor("mina"), 200);

    IdleEconomy back = IdleEconomy::Load();
    EXPECT_EQ(back.BonusXpFor("mina"), 200);
    EXPECT_EQ(back.BonusXpFor("nobody"), 0);

    e.AddFunds(INT64_MAX);
    EXPECT_EQ(e.Funds(), IdleEconomy::CounterCap);
}

TEST_F(IdleEconomyTest, LoadRepairsAndKeepsWhatItCannotUse) {
    PlayerPrefs::SetString(Key, R"({"credits":-50,"battleData":70,"totalFans":-1,"claimedMilestoneTier":9,)"
                                R"("lastClaimUtc":)" + std::to_string(T0 + 301) +
                                R"(,"lastWipeoutUtc":5,"creditRemainder":0.5,"fanRemainder":-2,)"
                                R"("stickRemainder":"x","runnerBonusXp":[{"id":"a","xp":30},{"id":"","xp":9},)"
                                R"({"id":"b","xp":-4},{"id":"a","xp":40},7]})");
    IdleEconomy e = IdleEconomy::Load();
    // Negative credits count as 0, and the 70 from battleData move into credits, leaving that
    // field at 0.
    EXPECT_EQ(e.credits, 70);
    EXPECT_EQ(e.battleData, 0);
    EXPECT_EQ(e.totalFans, 0);
    EXPECT_EQ(e.claimedMilestoneTier, 6);
    // One second over the 300 s allowed ahead of the clock, so the stamp is pulled back to the
    // present.
    EXPECT_EQ(e.lastClaimUtc, T0);
    EXPECT_EQ(e.lastWipeoutUtc, 5);
    EXPECT_DOUBLE_EQ(e.creditRemainder, 0.5);
    EXPECT_DOUBLE_EQ(e.fanRemainder, 0);
    EXPECT_DOUBLE_EQ(e.stickRemainder, 0);
    EXPECT_EQ(e.BonusXpFor("a"), 40);
    // Entries with an empty id, a negative amount or no object at all are dropped, and the two
    // entries for "a" become one with 40.
    EXPECT_EQ(e.bonusXpMap.size(), 1u);
    // The text held a field of the wrong type and a stray element: kept aside.
    EXPECT_NE(PlayerPrefs::GetString(std::string(Key) + ".unreadable").find("\"stickRemainder\":\"x\""),
              std::string::npos);
    EXPECT_EQ(Json::parse(PlayerPrefs::GetString(Key))["credits"], 70);  // repaired record saved back

    PlayerPrefs::SetString(Key, "{not json");
    IdleEconomy fresh = IdleEconomy::Load();
    EXPECT_EQ(fresh.lastClaimUtc, T0 - 600);
    EXPECT_EQ(PlayerPrefs::GetString(std::string(Key) + ".unreadable"), "{not json");

    // Funds saved above the cap by an older build are neither cut nor raised.
    PlayerPrefs::SetString(Key, R"({"credits":1500000000})");
    IdleEconomy rich = IdleEconomy::Load();
    rich.AddFunds(5);
    EXPECT_EQ(rich.Funds(), 1500000000);
}

TEST(IdleEconomyFormat, CompactNumbersAndDurations) {
    struct Case {
        // The unit is picked before rounding, so 999,999 becomes 999.999 thousand and prints as
        // "1000.0K" rather than "1.0M". Negative values get no unit, only digit grouping.
        std::int64_t value;
        const char* text;
    } compact[] = {{0, "0"},         {999, "999"},          {1000, "1.0K"},  {1234, "1.2K"},
                   {999999, "1000.0K"}, {1000000, "1.0M"},  {2500000, "2.5M"}, {-1234567, "-1,234,567"}};
    for (const auto& c : compact) EXPECT_EQ(IdleEconomy::FormatCompact(c.value), c.text) << c.value;
    EXPECT_EQ(IdleEconomy::FormatDuration(3725), "01:02:05");
    EXPECT_EQ(IdleEconomy::FormatDuration(-5), "00:00:00");
    EXPECT_EQ(IdleEconomy::FormatDuration(360000), "100:00:00");
}

TEST(IdleEconomyRates, BuzzAndRates) {
    EXPECT_EQ(IdleEconomy::BuzzLevelFor(0, 0), 1);
    EXPECT_EQ(IdleEconomy::BuzzLevelFor(-4, -2), 1);
    // Level 1 plus both inputs: 1 + 3 + 2. Negative inputs add nothing.
    EXPECT_EQ(IdleEconomy::BuzzLevelFor(3, 2), 6);
    EXPECT_DOUBLE_EQ(IdleEconomy::FansPerMinute(6, 2.0), (14 + 45) * 2.0);
    // The multiplier is held between 1 and 5: 9.0 counts as 5, and below 0.5 counts as 1. NaN also
    // counts as 1, so it cannot spread into the saved amounts.
    EXPECT_DOUBLE_EQ(IdleEconomy::FansPerMinute(1, 9.0), 14 * 5.0);
    EXPECT_DOUBLE_EQ(IdleEconomy::FundsPerMinute(1, 0.5), 24.0);
    EXPECT_DOUBLE_EQ(IdleEconomy::FundsPerMinute(1, std::nan("")), 24.0);
    EXPECT_DOUBLE_EQ(IdleEconomy::SticksPerHour(3), 2.9);
}
