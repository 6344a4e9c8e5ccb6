/*
 * Checks the stage-gear rules: unlocking jewels, paying to craft and upgrade them, wearing them in
 * an idol's two slots, and turning their levels into combat numbers, stage effects and display
 * text. Tests start from an in-memory PlayerPrefs, so what one operation saves can be read back
 * through a second Load or as raw JSON. Levels, wearers and slot indices are parallel lists
 * indexed by StageGearId, and several tests write them directly to reach a state quickly. An
 * effect is worked out from the jewel's level first and then scaled by the wearer's place in the
 * formation.
 */
#include <gtest/gtest.h>

#include "engine/core/PlayerPrefs.h"
#include "rules/SquadLineup.h"
#include "rules/StageItemInventory.h"
#include "rules/IdleEconomy.h"

using namespace vestrel;

namespace {

// Sets only the credits, the balance that Funds() reports and that crafting draws from.
IdleEconomy Funded(std::int64_t funds) {
    IdleEconomy eco;
    eco.credits = funds;
    return eco;
}

using G = StageGearId;

// The PlayerPrefs entry holding the saved items; it is needed where a test looks at the stored
// JSON itself instead of loading it.
const char* const Key = "vestrel.items.jewelry.v3";

StageScoreResult Score(bool cleared, StageGrade grade) {
    StageScoreResult score;
    score.Cleared = cleared;
    score.Grade = grade;
    return score;
}

// Switches PlayerPrefs to memory before loading, because Load reads whatever store is active.
// Calling it again within a test starts over with nothing owned.
StageItemInventory FreshItems() {
    PlayerPrefs::UseMemory();
    return StageItemInventory::Load();
}

// Levels go in id order: necklace, earrings, ring, bracelet, tiara, with 0 meaning not owned. They
// are written to the object only, so the store does not hold them until an operation on the items
// saves.
StageItemInventory Owning(std::vector<int> levels) {
    StageItemInventory items = FreshItems();
    items.gearLevels = std::move(levels);
    return items;
}

// Returns the gear id shown in slot 0 and slot 1, with -1 for an empty slot. Both variables start
// at 0, which is the necklace's id, so an empty slot shows as -1 only because GetIdolSlots writes
// it.
std::pair<int, int> Slots(StageItemInventory& items, const std::string& runner) {
    int s0 = 0, s1 = 0;
    items.GetIdolSlots(runner, s0, s1);
    return {s0, s1};
}

}  // namespace

// RecordStageClear returns a bit mask of the jewels newly unlocked, bit n standing for gear id n:
// 4 is the ring (id 2) and 16 the tiara (id 4). By count alone the necklace comes at 1, the ring
// at 3 and the tiara at 5.
TEST(StageItemGear, StageClearsUnlockByCountAndGrade) {
    StageItemInventory items = FreshItems();
    EXPECT_EQ(items.RecordStageClear(Score(true, StageGrade::B), true), 1);  // necklace
    EXPECT_EQ(items.RecordStageClear(Score(true, StageGrade::B), false), 0);
    EXPECT_EQ(items.RecordStageClear(Score(false, StageGrade::SPlus), true), 4);  // ring by count; no grade without a clear
    EXPECT_EQ(items.RecordStageClear(Score(true, StageGrade::A), false), 0);      // grades count on encounter stages only
    EXPECT_EQ(items.RecordStageClear(Score(true, StageGrade::None), true), 16);   // tiara by count
    // All five calls are counted, including the one whose score was not cleared; that call is also
    // what brought the count to 3 for the ring.
    EXPECT_EQ(items.TotalStageClears(), 5);
    // Loading again proves the unlocks were saved. It has to happen before the next FreshItems,
    // which replaces the store.
    EXPECT_EQ(StageItemInventory::Load().gearLevels, (std::vector<int>{1, 0, 1, 0, 1}));

    StageItemInventory first = FreshItems();
    // 27 is 1 + 2 + 8 + 16: a first S+ clear brings everything except the ring, which needs the
    // count.
    EXPECT_EQ(first.RecordStageClear(Score(true, StageGrade::SPlus), true), 27);
    StageItemInventory graded = FreshItems();
    EXPECT_EQ(graded.RecordStageClear(Score(true, StageGrade::S), true), 1 | 2 | 8);
    EXPECT_EQ(graded.RecordStageClear(Score(true, StageGrade::A), true), 0);  // owned jewels are left alone
}

TEST(StageItemGear, CraftAndUpgradeCosts) {
    // Rows are gear ids and columns the current level, so column 0 is the crafting price, 180 x
    // (id + 1). The later columns are a step of 185 + 45 x id times 1, 2, 5, 6, 7, 10, 11, 12,
    // with larger jumps on leaving levels 3 and 6. Earrings at level 3 cost 230 x 5 = 1150.
    const std::int64_t table[5][9] = {
        {180, 185, 370, 925, 1110, 1295, 1850, 2035, 2220}, {360, 230, 460, 1150, 1380, 1610, 2300, 2530, 2760},
        {540, 275, 550, 1375, 1650, 1925, 2750, 3025, 3300}, {720, 320, 640, 1600, 1920, 2240, 3200, 3520, 3840},
        {900, 365, 730, 1825, 2190, 2555, 3650, 4015, 4380}};
    for (int g = 0; g < 5; ++g)
        for (int lv = 0; lv <= 8; ++lv)
            EXPECT_EQ(StageItemInventory::GearUpgradeFundCost(static_cast<G>(g), lv), table[g][lv]) << g << " " << lv;

    StageItemInventory items = FreshItems();
    // Exactly 360 + 230, so both purchases must succeed with nothing left over, and the third, at
    // 460, must fail.
    IdleEconomy funds = Funded(590);
    EXPECT_TRUE(items.TryCraftOrUpgradeGear(&funds, G::DiamondEarrings));
    EXPECT_TRUE(items.TryCraftOrUpgradeGear(&funds, G::DiamondEarrings));
    EXPECT_EQ(funds.Funds(), 0);  // craft 360, first upgrade only 230
    EXPECT_EQ(items.LevelOf(G::DiamondEarrings), 2);
    EXPECT_FALSE(items.CanAffordGearUpgrade(&funds, G::DiamondEarrings));
    EXPECT_FALSE(items.TryCraftOrUpgradeGear(&funds, G::DiamondEarrings));
    // The refused third purchase has left the saved level at 2.
    EXPECT_EQ(StageItemInventory::Load().gearLevels[1], 2);

    // Level 9 is the cap. With a million in funds, a refusal can only come from the cap or,
    // further down, from the id 5 lying past the last jewel.
    items.gearLevels[1] = 9;
    IdleEconomy rich = Funded(1000000);
    EXPECT_FALSE(items.CanAffordGearUpgrade(&rich, G::DiamondEarrings));
    EXPECT_FALSE(items.TryCraftOrUpgradeGear(&rich, G::DiamondEarrings));
    EXPECT_FALSE(items.TryCraftOrUpgradeGear(&rich, static_cast<G>(5)));
    EXPECT_FALSE(items.TryCraftOrUpgradeGear(nullptr, G::RoseRing));
    EXPECT_FALSE(items.TryCraftAndEquipToSlot(nullptr, G::RoseRing, "mina", 0));
    // None of the refused calls may take money.
    EXPECT_EQ(rich.Funds(), 1000000);
}

TEST(StageItemGear, CraftAndEquipInOneStep) {
    StageItemInventory items = FreshItems();
    IdleEconomy funds = Funded(1000);
    // With no runner named, the call still crafts and reports success, and the jewel goes into
    // storage, which counts owned jewels nobody wears.
    EXPECT_TRUE(items.TryCraftAndEquipToSlot(&funds, G::PearlNecklace, "", 0));
    EXPECT_EQ(items.StoredGearCount(), 1);
    EXPECT_TRUE(items.TryCraftAndEquipToSlot(&funds, G::RoseRing, "harin", 1));
    EXPECT_EQ(funds.Funds(), 1000 - 180 - 540);
    EXPECT_EQ(Slots(items, "harin"), std::make_pair(-1, 2));
    IdleEconomy poor = Funded(100);
    // The tiara costs 900, so crafting fails and the equip step must not run; harin's slots stay
    // as they were.
    EXPECT_FALSE(items.TryCraftAndEquipToSlot(&poor, G::EncoreTiara, "harin", 0));
    EXPECT_EQ(Slots(items, "harin"), std::make_pair(-1, 2));
}

TEST(StageItemGear, EquipToggleFillsTheFreeSlot) {
    // The bracelet's level is 0, so it is the one jewel here that cannot be worn.
    StageItemInventory items = Owning({1, 1, 1, 0, 1});
    items.EquipTo(G::PearlNecklace, "mina");
    EXPECT_EQ(Slots(items, "mina"), std::make_pair(0, -1));
    items.EquipTo(G::DiamondEarrings, "mina");  // slot 0 taken, slot 1 free
    EXPECT_EQ(Slots(items, "mina"), std::make_pair(0, 1));
    items.EquipTo(G::RoseRing, "mina");  // both taken: replaces slot 0
    EXPECT_EQ(Slots(items, "mina"), std::make_pair(2, 1));
    EXPECT_EQ(items.EquippedRunnerId(G::PearlNecklace), "");
    items.EquipTo(G::RoseRing, "mina");  // again: takes it off
    EXPECT_EQ(Slots(items, "mina"), std::make_pair(-1, 1));
    EXPECT_EQ(items.EquippedCountFor("mina"), 1);

    items.EquipTo(G::CrystalBracelet, "mina");  // not owned
    EXPECT_EQ(items.EquippedCountFor("mina"), 1);

    // Equipping another idol's jewel moves it.
    items.EquipToSlot(G::DiamondEarrings, "harin", 0);
    EXPECT_EQ(items.EquippedRunnerId(G::DiamondEarrings), "harin");
    // The earrings were mina's last jewel, in slot 1. Moving them to harin must clear that slot
    // too, since a jewel has a single wearer.
    EXPECT_EQ(Slots(items, "mina"), std::make_pair(-1, -1));
    items.UnequipSlot("harin", 0);
    EXPECT_EQ(items.StoredGearCount(), 4);
    // Reads the stored text to show that taking a jewel off is saved at once, with an empty name
    // for a jewel without a wearer.
    EXPECT_NE(PlayerPrefs::GetString(Key).find("\"equippedRunners\":[\"\",\"\",\"\",\"\",\"\"]"), std::string::npos);
}

TEST(StageItemGear, SlotsOfAnOlderRecordFollowWhatIsShown) {
    // Records from before the slots put every jewel in slot 0.
    StageItemInventory items = Owning({3, 1, 2, 0, 0});
    items.equippedRunners = {"mina", "mina", "", "", ""};
    items.equippedSlotIndex = {0, 0, 0, 0, 0};
    // Two jewels claim slot 0, so the lower id keeps it and the other is shown in slot 1. Equip
    // and unequip must act on these shown positions, not on the recorded indices.
    EXPECT_EQ(Slots(items, "mina"), std::make_pair(0, 1));

    items.EquipToSlot(G::RoseRing, "mina", 1);  // replaces the earrings shown in slot 1
    EXPECT_EQ(Slots(items, "mina"), std::make_pair(0, 2));
    EXPECT_EQ(items.EquippedCountFor("mina"), 2);

    // Puts the clashing record back, which also takes the ring off, so that unequipping is tested
    // from the same start.
    items.equippedRunners = {"mina", "mina", "", "", ""};
    items.equippedSlotIndex = {0, 0, 0, 0, 0};
    // Slot 1 shows the earrings although their recorded index is 0. Matching on the recorded index
    // would find nothing in slot 1 and leave them on.
    items.UnequipSlot("mina", 1);
    EXPECT_EQ(Slots(items, "mina"), std::make_pair(0, -1));
}

TEST(StageItemGear, PerLevelValues) {
    struct Case {
        G id;
        int level;
        int hp, atk;
        float def, beat, window;
        int chorus;
        float heal;
        int sticks;
        float reward;
    };
    // Health and attack are the level-1 value times 1, 2, 3, 4, 5, 6 at levels 1, 3, 4, 6, 7, 9,
    // so the necklace gives 90, 270, 450, 540. A zero column means the jewel lacks that effect.
    // The last two rows require zeros for level 0 and for an id outside the range.
    const Case cases[] = {
        {G::PearlNecklace, 1, 90, 0, 0.04f, 0, 0, 0, 0, 0, 0},
        {G::PearlNecklace, 4, 270, 0, 0.105f, 0, 0, 0, 0, 0, 0},
        {G::PearlNecklace, 7, 450, 0, 0.17f, 0, 0, 0, 0, 0, 0},
        {G::PearlNecklace, 9, 540, 0, 0.20f, 0, 0, 0, 0, 0, 0},
        {G::DiamondEarrings, 1, 0, 16, 0, 0.05f, 0, 0, 0, 0, 0},
        {G::DiamondEarrings, 3, 0, 32, 0, 0.09f, 0, 0, 0, 0, 0},
        {G::DiamondEarrings, 4, 0, 48, 0, 0.13f, 0, 0, 0, 0, 0},
        {G::DiamondEarrings, 9, 0, 96, 0, 0.25f, 0, 0, 0, 0, 0},
        {G::RoseRing, 1, 0, 10, 0, 0, 0.015f, 100, 0, 0, 0},
        {G::RoseRing, 4, 0, 30, 0, 0, 0.047f, 295, 0, 0, 0},
        {G::RoseRing, 6, 0, 40, 0, 0, 0.063f, 385, 0, 0, 0},
        {G::RoseRing, 7, 0, 50, 0, 0, 0.079f, 490, 0, 0, 0},
        {G::RoseRing, 9, 0, 60, 0, 0, 0.095f, 580, 0, 0, 0},
        {G::CrystalBracelet, 1, 60, 0, 0, 0, 0, 0, 0.08f, 1, 0},
        {G::CrystalBracelet, 4, 180, 0, 0, 0, 0, 0, 0.21f, 2, 0},
        {G::CrystalBracelet, 7, 300, 0, 0, 0, 0, 0, 0.34f, 4, 0},
        {G::CrystalBracelet, 9, 360, 0, 0, 0, 0, 0, 0.40f, 5, 0},
        {G::EncoreTiara, 1, 70, 12, 0, 0, 0, 0, 0, 0, 0.08f},
        {G::EncoreTiara, 7, 350, 60, 0, 0, 0, 0, 0, 0, 0.38f},
        {G::EncoreTiara, 9, 420, 72, 0, 0, 0, 0, 0, 0, 0.48f},
        {G::EncoreTiara, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {static_cast<G>(9), 5, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.id) << " level " << c.level);
        EXPECT_EQ(StageItemInventory::GearBonusHp(c.id, c.level), c.hp);
        EXPECT_EQ(StageItemInventory::GearBonusAtk(c.id, c.level), c.atk);
        EXPECT_NEAR(StageItemInventory::GearDefReduction(c.id, c.level), c.def, 1e-6);
        EXPECT_NEAR(StageItemInventory::GearBeatBonus(c.id, c.level), c.beat, 1e-6);
        EXPECT_NEAR(StageItemInventory::GearPerfectWindowBonus(c.id, c.level), c.window, 1e-6);
        EXPECT_EQ(StageItemInventory::GearChorusBonus(c.id, c.level), c.chorus);
        EXPECT_NEAR(StageItemInventory::GearHealBonus(c.id, c.level), c.heal, 1e-6);
        EXPECT_EQ(StageItemInventory::GearExtraSticks(c.id, c.level), c.sticks);
        EXPECT_NEAR(StageItemInventory::GearRewardBonus(c.id, c.level), c.reward, 1e-6);
    }
}

TEST(StageItemGear, CombatStatsByFormationSlot) {
    StageItemInventory items = Owning({9, 3, 0, 9, 0});
    items.EquipToSlot(G::PearlNecklace, "harin", 0);
    items.EquipToSlot(G::CrystalBracelet, "harin", 1);
    items.EquipToSlot(G::DiamondEarrings, "mina", 0);
    struct Case {
        const char* runner;
        int slot, hp, atk;
        float def, heal;
    };
    const Case cases[] = {
        {"harin", 2, 810 + 540, 0, 0.30f, 0.40f},  // anchor: necklace and bracelet health x1.5, defence x1.5
        {"harin", 1, 540 + 360, 0, 0.20f, 0.56f},  // centre: heal x1.4
        {"harin", -1, 540 + 360, 0, 0.20f, 0.40f},
        {"mina", 0, 0, 48, 0, 0},  // vanguard: 32 x 1.5
        {"mina", 1, 0, 32, 0, 0},
        {"", 2, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.runner << " slot " << c.slot);
        // Starting at -1 makes an output that was never written fail even where 0 is expected.
        int hp = -1, atk = -1;
        float def = -1, heal = -1;
        items.GetEquippedCombatStats(c.runner, c.slot, hp, atk, def, heal);
        EXPECT_EQ(hp, c.hp);
        EXPECT_EQ(atk, c.atk);
        EXPECT_NEAR(def, c.def, 1e-6);
        EXPECT_NEAR(heal, c.heal, 1e-6);
    }
    // The bonus is 0.16 per level summed over the worn jewels, here 9 + 9 = 18; formation plays no
    // part.
    EXPECT_FLOAT_EQ(items.EquippedGearLevelBonus("harin"), 0.16f * 18);
    EXPECT_FLOAT_EQ(items.EquippedGearLevelBonus(""), 0.0f);
}

TEST(StageItemGear, Texts) {
    EXPECT_EQ(StageItemInventory::GearName(G::RoseRing), "로즈골드 반지");
    // An unknown id gets a neutral name and an empty hint, while the icon path falls back to the
    // necklace's.
    EXPECT_EQ(StageItemInventory::GearName(static_cast<G>(6)), "장비");
    EXPECT_EQ(StageItemInventory::GearUnlockHint(static_cast<G>(6)), "");
    EXPECT_EQ(StageItemInventory::GearResourcePath(static_cast<G>(-1)), "GearIcons/pearl_necklace");
    EXPECT_EQ(StageItemInventory::GearResonanceHint(G::CrystalBracelet), "앵커 HP ×1.5 · 센터 힐 ×1.4 · 응원봉 ×1.6");

    EXPECT_EQ(StageItemInventory::ActiveResonanceTag(G::RoseRing, 0, 3), "선봉 ATK ×1.5");
    EXPECT_EQ(StageItemInventory::ActiveResonanceTag(G::RoseRing, 0, 1), "선봉 ATK ×1.5");
    EXPECT_EQ(StageItemInventory::ActiveResonanceTag(G::CrystalBracelet, 2, 1), "앵커 HP ×1.5");
    EXPECT_EQ(StageItemInventory::ActiveResonanceTag(G::CrystalBracelet, 1, 3), "센터 힐 ×1.4 · 응원봉 ×1.6");
    // With 1 as the last argument the idol performs alone, so slot 0 earns the tiara's centre
    // bonus. The ring keeps its vanguard tag in the same situation, and slot -1 has no tag at all.
    EXPECT_EQ(StageItemInventory::ActiveResonanceTag(G::EncoreTiara, 0, 1), "센터 정산금 ×1.6");
    EXPECT_EQ(StageItemInventory::ActiveResonanceTag(G::PearlNecklace, 1, 3), "");
    EXPECT_EQ(StageItemInventory::ActiveResonanceTag(G::EncoreTiara, -1, 1), "");

    EXPECT_EQ(StageItemInventory::GearCompactEffectAt(G::RoseRing, 4), "ATK +30 · 판정 +47ms · 코러스 +295");
    // Levels are clamped to 1 through 9 for this text: level 0 previews the level-1 values, and
    // level 12 further down shows those of level 9.
    EXPECT_EQ(StageItemInventory::GearCompactEffectAt(G::PearlNecklace, 0), "HP +90 · 피해감소 +4%");
    EXPECT_EQ(StageItemInventory::GearCompactEffectAt(G::EncoreTiara, 9), "ATK +72 · HP +420 · 정산금 +48%");
    EXPECT_EQ(StageItemInventory::GearCompactEffectAt(G::CrystalBracelet, 12), "HP +360 · 회복 +40% · 응원봉 +5");
    EXPECT_EQ(StageItemInventory::GearSlotShortStatsAt(G::DiamondEarrings, 9), "ATK+96 · BEAT+25%");
    EXPECT_EQ(StageItemInventory::GearSlotShortStatsAt(G::EncoreTiara, 1), "ATK+12 · 정산+8%");
    EXPECT_EQ(StageItemInventory::GearSlotShortStatsAt(static_cast<G>(8), 1), "");
}

TEST(StageItemGear, ActiveEffectsLineOfAnIdol) {
    StageItemInventory items = Owning({9, 9, 9, 9, 9});
    EXPECT_EQ(items.IdolActiveEffectsLine("mina", 1, 3), "장비를 착용하면 전투 수치와 무대 효과가 적용됩니다");
    EXPECT_EQ(items.IdolActiveEffectsLine("", 1, 3), "");
    items.EquipToSlot(G::CrystalBracelet, "mina", 0);
    items.EquipToSlot(G::RoseRing, "mina", 1);
    // Centre scales stage effects by 1.6 and healing by 1.4: 95 ms becomes 152, 580 becomes 928,
    // 40% becomes 56% and 5 sticks become 8. Health and attack are left out of this line.
    EXPECT_EQ(items.IdolActiveEffectsLine("mina", 1, 3), "판정 +152ms · 코러스 +928 · 회복 +56% · 응원봉 +8");
    // Away from the centre the stage factor is 0.7, so 5 sticks give 3.5, shown as 4, while
    // healing keeps its plain 40%. Slot -1 below applies no factor.
    EXPECT_EQ(items.IdolActiveEffectsLine("mina", 0, 3), "판정 +66ms · 코러스 +406 · 회복 +40% · 응원봉 +4");
    EXPECT_EQ(items.IdolActiveEffectsLine("mina", -1, 3), "판정 +95ms · 코러스 +580 · 회복 +40% · 응원봉 +5");
    items.EquipToSlot(G::PearlNecklace, "harin", 0);
    // The anchor's 1.5 raises the necklace's 20% to 30%.
    EXPECT_EQ(items.IdolActiveEffectsLine("harin", 2, 2), "피해감소 +30%");
}

TEST(StageItemGear, StageEffectsFollowTheWearersPlaceInTheLineup) {
    StageItemInventory items = Owning({0, 9, 9, 9, 9});
    items.EquipToSlot(G::DiamondEarrings, "mina", 0);  // roster 0
    SquadLineup solo = SquadLineup::Default(1);          // mina in the centre
    SquadLineup trio;
    trio.Assign(0, 0);
    trio.Assign(1, 1);
    trio.Assign(2, 2);
    SquadLineup soloVanguard;
    soloVanguard.Assign(0, 0);
    SquadLineup withoutMina;
    withoutMina.Assign(1, 1);

    EXPECT_FLOAT_EQ(items.BeatScoreMultiplierFor(&solo), 1.4f);
    // A lone idol counts as the centre whatever slot she holds: 1 + 1.6 x 0.25 = 1.4. In the trio
    // the same slot gives 1 + 0.7 x 0.25 = 1.175.
    EXPECT_FLOAT_EQ(items.BeatScoreMultiplierFor(&soloVanguard), 1.4f);
    EXPECT_FLOAT_EQ(items.BeatScoreMultiplierFor(&trio), 1.175f);
    // A lineup without the wearer, or no lineup at all, gives the neutral multiplier of 1.
    EXPECT_FLOAT_EQ(items.BeatScoreMultiplierFor(&withoutMina), 1.0f);
    EXPECT_FLOAT_EQ(items.BeatScoreMultiplierFor(nullptr), 1.0f);

    // A level-9 bracelet on the centre idol.
    items.EquipToSlot(G::CrystalBracelet, "harin", 1);  // roster 1, centre of the trio
    EXPECT_EQ(items.ExtraCheerSticksFor(&trio), 8);
    int hp, atk;
    float def, heal;
    items.GetEquippedCombatStats("harin", 1, hp, atk, def, heal);
    EXPECT_NEAR(heal, 0.56f, 1e-6);

    items.EquipToSlot(G::RoseRing, "cast-j", 0);  // roster 2, anchor of the trio
    EXPECT_NEAR(items.PerfectWindowBonusFor(&trio), 0.7f * 0.095f, 1e-6);
    EXPECT_EQ(items.ChorusDropBonusFor(&trio), 406);  // 0.7 x 580
    EXPECT_FLOAT_EQ(items.FundRewardMultiplierFor(&trio), 1.0f);  // tiara not worn

    // A wearer who is no longer in the roster adds nothing.
    items.EquipToSlot(G::EncoreTiara, "gone-idol", 0);
    EXPECT_EQ(items.EquippedRunnerIndex(G::EncoreTiara), -1);
    EXPECT_EQ(items.StageGearResonanceFactor(G::EncoreTiara, &withoutMina), 0.0f);
    items.EquipToSlot(G::EncoreTiara, "harin", 0);
    EXPECT_FLOAT_EQ(items.FundRewardMultiplierFor(&trio), 1.0f + 1.6f * 0.48f);

    // Jewels not owned give the neutral values.
    StageItemInventory none = FreshItems();
    EXPECT_FLOAT_EQ(none.BeatScoreMultiplierFor(&trio), 1.0f);
    EXPECT_EQ(none.ChorusDropBonusFor(&trio), 0);
    EXPECT_EQ(none.ExtraCheerSticksFor(&trio), 0);
}
