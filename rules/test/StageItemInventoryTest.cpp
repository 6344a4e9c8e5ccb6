/*
 * Exercises the saved stage item record through its whole life: loading, repair and migration of
 * stored text, bonuses and prices derived from levels, spending, gift conversion and display
 * texts. PlayerPrefs is process-wide state, so a test that loads or saves first picks a memory or
 * file store. The storage tests then put raw JSON under Key, call Load and compare both the object
 * and the text that Load wrote back. The tests of level arithmetic build an inventory by hand or
 * call static functions and need no store.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "engine/core/FileUtil.h"
#include "engine/core/PlayerPrefs.h"
#include "rules/StageItemInventory.h"
#include "rules/CheerFandomState.h"
#include "rules/IdleEconomy.h"

using namespace vestrel;

namespace {

// Sets the raw balance directly; Funds() reports it and TryUpgrade draws from it.
IdleEconomy Funded(std::int64_t funds) {
    IdleEconomy eco;
    eco.credits = funds;
    return eco;
}

const char* const Key = "vestrel.items.jewelry.v3";

using P = StageProductionId;

// A file that can't be read comes back as an empty string, so callers must check for that before
// they store the text.
std::string Fixture(const char* name) {
    return FileUtil::ReadText(std::filesystem::path(VESTREL_TEST_DATA) / name).value_or("");
}

// Writes the raw fields with no clamping, which lets out-of-range levels such as -3 or 40 reach
// the queries.
StageItemInventory WithLevels(int lighting, int sound, int effects) {
    StageItemInventory items;
    items.stageLightingLevel = lighting;
    items.soundSystemLevel = sound;
    items.stageEffectsLevel = effects;
    return items;
}

}  // namespace

TEST(StageItemInventory, FreshRecordHasWelcomeValuesAndIsSavedAtOnce) {
    PlayerPrefs::UseMemory();
    // The store is empty here. Load builds the default record and writes it back by itself; no
    // save call follows.
    StageItemInventory items = StageItemInventory::Load();
    EXPECT_EQ(items.StageLightingLevel(), 1);
    EXPECT_EQ(items.SoundSystemLevel(), 1);
    EXPECT_EQ(items.StageEffectsLevel(), 1);
    EXPECT_TRUE(items.migratedLegacyPillars);
    EXPECT_EQ(items.OwnedGearCount(), 0);
    // Pins the stored format to the letter, including field names and their order. A renamed or
    // reordered field fails here before it can strand records that players already have.
    EXPECT_EQ(PlayerPrefs::GetString(Key),
              "{\"gearLevels\":[0,0,0,0,0],\"equippedRunners\":[\"\",\"\",\"\",\"\",\"\"],"
              "\"equippedSlotIndex\":[0,0,0,0,0],\"bouquets\":0,\"crowns\":0,\"migratedLegacyPillars\":true,"
              "\"stageLightingLevel\":1,\"soundSystemLevel\":1,\"stageEffectsLevel\":1,\"totalStageClears\":0}");
}

TEST(StageItemInventory, UnreadableTextIsKeptAsideAndReplaced) {
    PlayerPrefs::UseMemory();
    // The text breaks off inside an array, so none of it can be parsed and the whole record falls
    // back to defaults.
    PlayerPrefs::SetString(Key, "{\"gearLevels\":[9,9");
    StageItemInventory items = StageItemInventory::Load();
    EXPECT_EQ(items.OwnedGearCount(), 0);
    EXPECT_EQ(PlayerPrefs::GetString(std::string(Key) + ".unreadable"), "{\"gearLevels\":[9,9");
    // The main key now holds a complete new record, already marked as migrated, so the next load
    // has nothing left to repair.
    EXPECT_NE(PlayerPrefs::GetString(Key).find("\"migratedLegacyPillars\":true"), std::string::npos);

    // Fields of the wrong kind read as defaults; the original text is kept too.
    const char* damaged = "{\"gearLevels\":[1,\"x\",0,0,0],\"bouquets\":\"three\",\"migratedLegacyPillars\":true}";
    // The kind check works per element: the "x" becomes 0 while the 1 beside it survives. The new
    // damaged text also replaces the earlier copy under the .unreadable key.
    PlayerPrefs::SetString(Key, damaged);
    items = StageItemInventory::Load();
    EXPECT_EQ(items.gearLevels, (std::vector<int>{1, 0, 0, 0, 0}));
    EXPECT_EQ(items.bouquets, 0);
    EXPECT_EQ(PlayerPrefs::GetString(std::string(Key) + ".unreadable"), damaged);

    // Null runner ids are how older records wrote "not worn"; other kinds are damage.
    struct Case {
        const char* text;
        std::vector<std::string> runners;
        // True when Load met a value of the wrong kind and had to save the original text under the
        // .unreadable key.
        bool keptAside;
    };
    // In the last case the runners are simply absent, which is no damage; the number 1 in place of
    // a boolean is what gets the text kept.
    const Case cases[] = {
        {"{\"equippedRunners\":[\"mina\",null,\"\",null,\"harin\"],\"migratedLegacyPillars\":true}",
         {"mina", "", "", "", "harin"}, false},
        {"{\"equippedRunners\":[\"mina\",7,\"\",\"\",\"\"],\"migratedLegacyPillars\":true}",
         {"mina", "", "", "", ""}, true},
        {"{\"equippedRunners\":\"mina\",\"migratedLegacyPillars\":true}", {"", "", "", "", ""}, true},
        {"{\"migratedLegacyPillars\":1}", {"", "", "", "", ""}, true},
    };
    for (const Case& c : cases) {
        // Starts from an empty store again. A copy left by the previous case would otherwise make
        // HasKey true for a record that needs no copy.
        PlayerPrefs::UseMemory();
        PlayerPrefs::SetString(Key, c.text);
        items = StageItemInventory::Load();
        EXPECT_EQ(items.equippedRunners, c.runners) << c.text;
        EXPECT_EQ(PlayerPrefs::HasKey(std::string(Key) + ".unreadable"), c.keptAside) << c.text;
    }
}

// Runs records of three older shapes through Load and checks that the result is complete, in range
// and stable on a second load.
TEST(StageItemInventory, OlderRecordsMigrateOnce) {
    struct Case {
        const char* fixture;
        std::vector<int> gear, slots;
        // Levels expected after migration and clamping. In the first record sound ends at 5, the
        // second gear level, and effects at 4, the fourth one, while lighting stays at 1.
        int lighting, sound, effects, clears;
    };
    const Case cases[] = {
        // Before the pillars: the old item levels lift sound and effects.
        {"items-before-pillars.json", {2, 5, 3, 4, 1}, {0, 0, 0, 0, 0}, 1, 5, 4, 7},
        // Before the equip slots: slots rebuilt, stored levels clamped.
        {"items-before-slots.json", {3, 1, 0, 2, 0}, {0, 0, 0, 0, 0}, 4, 2, 9, 0},
        // Short arrays: copied, clamped and padded.
        {"items-short-arrays.json", {4, 9, 0, 0, 0}, {0, 1, 0, 0, 0}, 1, 3, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        PlayerPrefs::UseMemory();
        std::string text = Fixture(c.fixture);
        // An empty text would test something other than migration, so the test stops here if the
        // fixture is missing.
        ASSERT_FALSE(text.empty());
        PlayerPrefs::SetString(Key, text);
        StageItemInventory items = StageItemInventory::Load();
        EXPECT_EQ(items.gearLevels, c.gear);
        EXPECT_EQ(items.equippedSlotIndex, c.slots);
        // Checks the length alone: records with short or absent runner lists must still end up
        // with one entry per gear item.
        EXPECT_EQ(items.equippedRunners.size(), 5u);
        EXPECT_TRUE(items.migratedLegacyPillars);
        EXPECT_EQ(items.StageLightingLevel(), c.lighting);
        EXPECT_EQ(items.SoundSystemLevel(), c.sound);
        EXPECT_EQ(items.StageEffectsLevel(), c.effects);
        EXPECT_EQ(items.TotalStageClears(), c.clears);
        EXPECT_EQ(items.stageEffectsLevel, c.effects);  // clamped in the record, not only in the query

        // The second load reads the written-back record and changes nothing.
        std::string saved = PlayerPrefs::GetString(Key);
        StageItemInventory again = StageItemInventory::Load();
        EXPECT_EQ(PlayerPrefs::GetString(Key), saved);
        EXPECT_EQ(again.SoundSystemLevel(), c.sound);
    }
}

// Calls the migration directly, without the padding that a load gives. The gear list really has
// two entries here, and the migration must cope without reading past them: sound takes the second
// level, 2, effects the first, 6, and lighting stays at 1.
TEST(StageItemInventory, MigrationWithFewerThanFiveOldLevels) {
    StageItemInventory items;
    items.gearLevels = {6, 2};
    items.MigrateLegacyIfNeeded();
    EXPECT_EQ(items.soundSystemLevel, 2);
    EXPECT_EQ(items.stageEffectsLevel, 6);
    EXPECT_EQ(items.stageLightingLevel, 1);
    EXPECT_TRUE(items.migratedLegacyPillars);
}

// The price is a base of 240 or 210 times the level, with 2 added to the level for each tier step
// that the next level has reached. From level 3 the next is 4, the first SR level, so lighting
// costs 240 x (3 + 2) = 1200; from level 6 it costs 240 x (6 + 4) = 2400.
TEST(StageItemInventory, UpgradeCostsByLevel) {
    const std::int64_t lighting[] = {240, 480, 1200, 1440, 1680, 2400, 2640, 2880};
    const std::int64_t other[] = {210, 420, 1050, 1260, 1470, 2100, 2310, 2520};
    for (int lv = 1; lv <= 8; ++lv) {
        EXPECT_EQ(StageItemInventory::UpgradeCostFunds(P::StageLighting, lv), lighting[lv - 1]) << lv;
        EXPECT_EQ(StageItemInventory::UpgradeCostFunds(P::SoundSystem, lv), other[lv - 1]) << lv;
        EXPECT_EQ(StageItemInventory::UpgradeCostFunds(P::StageEffects, lv), other[lv - 1]) << lv;
    }
    // Levels are clamped before pricing: 0 costs the same as 1, and 40 is priced as 9, 240 x (9 +
    // 4) = 3120, although no upgrade can be bought from there.
    EXPECT_EQ(StageItemInventory::UpgradeCostFunds(P::StageLighting, 0), 240);
    EXPECT_EQ(StageItemInventory::UpgradeCostFunds(P::StageLighting, 40), 3120);
}

TEST(StageItemInventory, BonusesAtTierEdges) {
    struct Case {
        int lv;
        float score, fans;
        int atk;
        float beat, window;
        int chorus;
        float funds;
        int hp;
        float def, heal;
        int sticks;
    };
    // Rows sit on both sides of the tier steps at 4 and 7, where a bonus jumps by more than a
    // plain level. HP gains 75 per level above the first and 75 more per tier step: level 7 gives
    // (6 + 2) x 75 = 600, and level 6 gives (5 + 1) x 75 = 450.
    const Case cases[] = {
        {1, 1.00f, 1.00f, 0, 1.00f, 0.000f, 0, 1.000f, 0, 0.00f, 0.000f, 0},
        {3, 1.06f, 1.14f, 28, 1.06f, 0.020f, 110, 1.130f, 150, 0.04f, 0.090f, 2},
        {4, 1.10f, 1.27f, 56, 1.12f, 0.038f, 230, 1.235f, 300, 0.08f, 0.175f, 2},
        {6, 1.16f, 1.41f, 84, 1.18f, 0.058f, 340, 1.365f, 450, 0.12f, 0.265f, 3},
        {7, 1.20f, 1.54f, 112, 1.24f, 0.076f, 460, 1.470f, 600, 0.16f, 0.350f, 4},
        {9, 1.26f, 1.68f, 140, 1.30f, 0.096f, 570, 1.600f, 750, 0.20f, 0.440f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lv);
        StageItemInventory items = WithLevels(c.lv, c.lv, c.lv);
        EXPECT_FLOAT_EQ(items.StageLightingScoreMultiplier(), c.score);
        EXPECT_FLOAT_EQ(items.IdleFanRateMultiplier(), c.fans);
        EXPECT_EQ(items.TeamBonusAtk(), c.atk);
        EXPECT_FLOAT_EQ(items.BeatScoreMultiplier(), c.beat);
        // Uses an absolute tolerance because the expected values are small fractions or zero,
        // where a comparison in float steps would be far stricter than the rule needs.
        EXPECT_NEAR(items.PerfectWindowBonus(), c.window, 1e-6);
        EXPECT_EQ(items.ChorusDropBonus(), c.chorus);
        EXPECT_FLOAT_EQ(items.FundRewardMultiplier(), c.funds);
        EXPECT_EQ(items.TeamBonusHp(), c.hp);
        EXPECT_NEAR(items.TeamDefReduction(), c.def, 1e-6);
        EXPECT_NEAR(items.TeamHealBonus(), c.heal, 1e-6);
        EXPECT_EQ(items.ExtraCheerSticks(), c.sticks);
        // Sums the levels above 1 over the three pillars. With all three at 9 that is 24 levels,
        // so 0.14 x 24 = 3.36.
        EXPECT_NEAR(items.ProductionLevelBonus(), 0.14f * (3 * c.lv - 3), 1e-5);
    }
    // Stored levels out of range read clamped.
    EXPECT_FLOAT_EQ(WithLevels(0, -3, 40).StageLightingScoreMultiplier(), 1.0f);
    // Effects level 40 reads as 9, so the HP equals that of the level 9 row.
    EXPECT_EQ(WithLevels(0, -3, 40).TeamBonusHp(), 750);
}

// Tiers cover three levels each: R for 1 to 3, SR for 4 to 6, SSR for 7 to 9. Levels below 1 have
// the tag "-" and step 0, so they add no tier bonus.
TEST(StageItemInventory, TiersOfALevel) {
    struct Case {
        int lv, step;
        const char* tag;
    };
    const Case cases[] = {{-1, 0, "-"}, {0, 0, "-"}, {1, 0, "R"}, {3, 0, "R"}, {4, 1, "SR"},
                          {6, 1, "SR"}, {7, 2, "SSR"}, {9, 2, "SSR"}};
    for (const Case& c : cases) {
        EXPECT_EQ(StageItemInventory::TierStepBonus(c.lv), c.step) << c.lv;
        EXPECT_EQ(StageItemInventory::TierTag(c.lv), c.tag) << c.lv;
    }
    EXPECT_EQ(StageItemInventory::TierColor(7), Color(1, 0.84f, 0.34f, 1));
    EXPECT_EQ(StageItemInventory::TierColor(6), Color(1, 0.56f, 0.84f, 1));
    // A level without a tier still gets a colour, so a caller needs no special case for it.
    EXPECT_EQ(StageItemInventory::TierColor(0), Color(0.58f, 0.88f, 1, 1));
}

TEST(StageItemInventory, UpgradesSpendFundsAndStopAtNine) {
    PlayerPrefs::UseMemory();
    StageItemInventory items = StageItemInventory::Load();
    // One short of the 240 that the first lighting upgrade costs, yet enough for the 210 of sound.
    // This separates the per-pillar check from the check for any pillar.
    IdleEconomy poor = Funded(239);
    EXPECT_FALSE(items.CanAfford(&poor, P::StageLighting));
    EXPECT_TRUE(items.CanAfford(&poor, P::SoundSystem));
    EXPECT_TRUE(items.HasAnyAffordableUpgrade(&poor));
    EXPECT_FALSE(items.TryUpgrade(&poor, P::StageLighting));
    // A refused purchase must leave the balance as it was.
    EXPECT_EQ(poor.Funds(), 239);

    // Level 8 makes the next upgrade cost 2880, which leaves 120 of the 3000.
    items.SetLevel(P::StageLighting, 8);
    IdleEconomy funds = Funded(3000);
    EXPECT_TRUE(items.TryUpgrade(&funds, P::StageLighting));
    EXPECT_EQ(funds.Funds(), 120);
    EXPECT_EQ(items.StageLightingLevel(), 9);
    EXPECT_EQ(StageItemInventory::Load().StageLightingLevel(), 9);  // saved

    IdleEconomy rich = Funded(100000);
    // The balance would cover the 3120 quoted at level 9, so it is the level cap that refuses here
    // and not the price.
    EXPECT_FALSE(items.CanAfford(&rich, P::StageLighting));
    EXPECT_FALSE(items.TryUpgrade(&rich, P::StageLighting));
    // Ids outside the three pillars are refused without a charge, as the unchanged balance below
    // shows.
    EXPECT_FALSE(items.TryUpgrade(&rich, static_cast<P>(3)));
    EXPECT_FALSE(items.CanAfford(&rich, static_cast<P>(-1)));
    EXPECT_EQ(rich.Funds(), 100000);

    // No economy: costs still answer, nothing can be bought.
    EXPECT_FALSE(items.CanAfford(nullptr, P::SoundSystem));
    EXPECT_FALSE(items.TryUpgrade(nullptr, P::SoundSystem));
    EXPECT_FALSE(items.HasAnyAffordableUpgrade(nullptr));
    EXPECT_EQ(items.SoundSystemLevel(), 1);
}

TEST(StageItemInventory, ChangesReachTheFileAtOnce) {
    // The process id in the name keeps test processes that run side by side out of each other's
    // files.
    auto dir = std::filesystem::temp_directory_path() / ("vestrel-items-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto file = dir / "prefs.json";
    PlayerPrefs::OpenFile(file);
    StageItemInventory items = StageItemInventory::Load();
    IdleEconomy funds = Funded(1000);
    ASSERT_TRUE(items.TryUpgrade(&funds, P::SoundSystem));
    items.RecordStageClear();
    // A second store reads the file from disk. Values that sat only in the memory of the first
    // store would be missing here.
    PrefsStore onDisk(file);
    std::string saved = onDisk.GetString(Key);
    EXPECT_NE(saved.find("\"soundSystemLevel\":2"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"totalStageClears\":1"), std::string::npos) << saved;
    // The shared store must leave the file before its directory goes; otherwise later tests would
    // still be bound to the removed path.
    PlayerPrefs::UseMemory();
    std::filesystem::remove_all(dir);
}

TEST(StageItemInventory, LegacyGiftsDrainOnce) {
    PlayerPrefs::UseMemory();
    StageItemInventory items = StageItemInventory::Load();
    items.bouquets = 3;
    items.crowns = 1;
    // A bouquet is worth 10 sticks and a crown 25: 3 x 10 + 1 x 25 = 55. The counts drop to zero
    // in the same call, so the second drain yields nothing.
    EXPECT_EQ(items.DrainLegacyGiftsToSticks(), 55);
    EXPECT_EQ(items.DrainLegacyGiftsToSticks(), 0);
    // The emptied counts are saved too; a reload can't bring the gifts back to be drained again.
    EXPECT_EQ(StageItemInventory::Load().bouquets, 0);
    // A negative count is worth nothing and doesn't reduce the rest: the two crowns still give the
    // full 50.
    items.bouquets = -4;
    items.crowns = 2;
    EXPECT_EQ(items.DrainLegacyGiftsToSticks(), 50);
}

TEST(StageItemInventory, StageClearsAreCapped) {
    PlayerPrefs::UseMemory();
    StageItemInventory items = StageItemInventory::Load();
    items.totalStageClears = 999999;
    items.RecordStageClear();
    EXPECT_EQ(items.TotalStageClears(), 999999);

    // A stored count at the top of int must not wrap when one more clear comes.
    for (bool scored : {false, true}) {
        PlayerPrefs::SetString(Key, "{\"totalStageClears\":2147483647}");
        StageItemInventory stored = StageItemInventory::Load();
        // Both overloads keep their own path to the counter, so the cap is checked through each.
        if (scored) stored.RecordStageClear(StageScoreResult{}, false);
        else stored.RecordStageClear();
        EXPECT_EQ(stored.TotalStageClears(), 999999) << scored;
        // The capped count must also be what was stored, not just what the object in memory
        // reports.
        EXPECT_EQ(StageItemInventory::Load().TotalStageClears(), 999999) << scored;
    }
}

TEST(StageItemInventory, PillarTexts) {
    // Going from 3 to 4 enters SR, so the hint announces a promotion. Level 4 to 5 below stays
    // inside a tier and gets the plain text.
    EXPECT_EQ(StageItemInventory::PillarNextHint(P::StageLighting, 3), "[SR 승급!] 3D 바닥 스포트라이트 빔 해금 · 팬 유입↑");
    EXPECT_EQ(StageItemInventory::PillarNextHint(P::StageLighting, 6),
              "[SSR 승급!] 3D 멀티컬러 콘서트 레이저 해금 · 팬 유입↑");
    EXPECT_EQ(StageItemInventory::PillarNextHint(P::StageLighting, 4), "Lv.5: 무대 점수 & 방치 팬 유입 강화");
    EXPECT_EQ(StageItemInventory::PillarNextHint(P::SoundSystem, 1), "Lv.2: 팀 ATK · 코러스 점수 · 정산금 수익 증가");
    EXPECT_EQ(StageItemInventory::PillarNextHint(P::StageEffects, 6),
              "[SSR 승급!] Lv.7: 팀 HP · 피해 경감 · 힐 & 응원봉 보너스 증가");
    EXPECT_EQ(StageItemInventory::PillarNextHint(P::SoundSystem, 9), "★ SSR Lv.9 최고 단계 완성!");

    StageItemInventory top = WithLevels(9, 9, 9);
    // The figures are those of the level 9 row in the bonus table, turned into whole percentages:
    // a reduction of 0.20 shows as -20%.
    EXPECT_EQ(top.PillarStatsLine(P::StageEffects), "팀 HP +750 · 피격 -20% · 응원봉 +5");
    EXPECT_EQ(top.PillarStatsLine(P::SoundSystem), "팀 ATK +140 · 비트 +30% · 정산금 +60%");
    EXPECT_EQ(top.PillarStatsLine(P::StageLighting), "무대점수 +26% · 방치 팬 유입 +68%");
    // An unknown pillar has no figures and gives an empty line, while its name and visual tag
    // below fall back to general wording.
    EXPECT_EQ(top.PillarStatsLine(static_cast<P>(7)), "");
    // 1.065f - 1 lies just above 6.5 % in single precision, so it shows 7.
    EXPECT_EQ(WithLevels(1, 2, 1).PillarStatsLine(P::SoundSystem), "팀 ATK +14 · 비트 +3% · 정산금 +7%");

    EXPECT_EQ(StageItemInventory::PillarName(static_cast<P>(5)), "무대 설비");
    EXPECT_EQ(StageItemInventory::PillarVisualTag(P::StageLighting, 7), "3D 멀티컬러 콘서트 레이저 + 대형 오라");
    EXPECT_EQ(StageItemInventory::PillarVisualTag(static_cast<P>(5), 4), "무대 서포트 & 힐 앰프 강화");
}

TEST(StageItemInventory, LegacyGiftsOfAnyCountBecomeCappedSticks) {
    struct Case { int bouquets, crowns, sticks; } cases[] = {
        {3, 1, 55},
        {0, 0, 0},
        {-5, 2, 50},
        {INT_MAX, 0, CheerFandomState::MaxSticks},  // 10 x in int would wrap negative
        {INT_MAX, INT_MAX, CheerFandomState::MaxSticks},
    };
    for (const Case& c : cases) {
        PlayerPrefs::UseMemory();
        StageItemInventory items = StageItemInventory::Load();
        items.bouquets = c.bouquets;
        items.crowns = c.crowns;
        EXPECT_EQ(items.DrainLegacyGiftsToSticks(), c.sticks) << c.bouquets << " " << c.crowns;
        // The whole count is used up even when the sticks hit their cap; the surplus isn't left
        // for another drain.
        if (c.sticks > 0) { EXPECT_EQ(items.bouquets, 0); }
    }
}

TEST(StageItemInventory, AnIdolWearingMoreJewelsThanSlotsIsRepairedOnLoad) {
    PlayerPrefs::UseMemory();
    const std::string text =
        "{\"gearLevels\":[2,1,3,0,0],\"equippedRunners\":[\"mina\",\"mina\",\"mina\",\"\",\"\"],"
        "\"equippedSlotIndex\":[0,1,0,0,0],\"migratedLegacyPillars\":true}";
    // An idol can wear two jewels. The stored record gives "mina" three, and the third claims slot
    // 0, which the first already holds.
    PlayerPrefs::SetString(Key, text);
    StageItemInventory items = StageItemInventory::Load();
    EXPECT_EQ(items.EquippedCountFor("mina"), 2);
    // Starting at -1 shows that both outputs are really written by the call.
    int slot0 = -1, slot1 = -1;
    items.GetIdolSlots("mina", slot0, slot1);
    EXPECT_EQ(slot0, 0);
    EXPECT_EQ(slot1, 1);
    // The first two jewels keep their slots and the later one comes off, so the repair depends on
    // gear order.
    EXPECT_EQ(items.EquippedRunnerId(StageGearId::RoseRing), "");
    EXPECT_EQ(items.LevelOf(StageGearId::RoseRing), 3);  // still owned, only taken off
    // Taking a jewel off changes what was stored, so this repair keeps the original text just as
    // damaged fields do.
    EXPECT_EQ(PlayerPrefs::GetString(std::string(Key) + ".unreadable"), text);
}
