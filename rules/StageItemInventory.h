#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Json.h"
#include "rules/StageScoreResult.h"

namespace vestrel {

class IdleEconomy;
class SquadLineup;

enum class StageProductionId { StageLighting = 0, SoundSystem = 1, StageEffects = 2 };
enum class StageGearId { PearlNecklace = 0, DiamondEarrings = 1, RoseRing = 2, CrystalBracelet = 3, EncoreTiara = 4 };

// The saved record of the stage items: the three production pillars bought with
// funds, the five gear jewels worn by idols, the stages cleared (which unlock
// jewels) and two counters of the old gift system awaiting conversion.
class StageItemInventory {
public:
    static constexpr int PillarCount = 3;
    static constexpr int GearCount = 5;
    static constexpr int MaxLevel = 9;
    static constexpr int MaxGearLevel = 9;
    static constexpr int MaxSlotsPerIdol = 2;
    static constexpr int MaxStageClears = 999999;
    static constexpr const char* StageLightingResourcePath = "GearIcons/stage_lighting";
    static constexpr const char* BouquetResourcePath = "GearIcons/rose_bouquet";
    static constexpr const char* CrownResourcePath = "GearIcons/encore_crown";

    // Saved fields, in the order of the saved record's keys.
    std::vector<int> gearLevels;
    std::vector<std::string> equippedRunners;
    std::vector<int> equippedSlotIndex;
    int bouquets = 0;
    int crowns = 0;
    bool migratedLegacyPillars = false;
    int stageLightingLevel = 0;
    int soundSystemLevel = 0;
    int stageEffectsLevel = 0;
    int totalStageClears = 0;

    // The saved record, repaired and written back; a fresh one when there is
    // none or it cannot be read (unreadable text is kept aside first).
    static StageItemInventory Load();
    bool Save();
    void EnsureArrays();
    void MigrateLegacyIfNeeded();

    OrderedJson ToJson() const;
    // `damaged` is set when a field has the wrong type (it then reads as its
    // default); older records with missing fields or short lists are not damaged.
    static StageItemInventory FromJson(const Json& record, bool& damaged);

    int DrainLegacyGiftsToSticks();

    void RecordStageClear();
    int TotalStageClears() const { return totalStageClears > 0 ? totalStageClears : 0; }

    // ---- production pillars
    int LevelOf(StageProductionId id) const;
    int StageLightingLevel() const { return ClampLevel(stageLightingLevel); }
    int SoundSystemLevel() const { return ClampLevel(soundSystemLevel); }
    int StageEffectsLevel() const { return ClampLevel(stageEffectsLevel); }
    void SetLevel(StageProductionId id, int lv);

    static std::int64_t UpgradeCostFunds(StageProductionId id, int currentLv);
    bool CanAfford(const IdleEconomy* eco, StageProductionId id) const;
    bool TryUpgrade(IdleEconomy* eco, StageProductionId id);
    bool HasAnyAffordableUpgrade(const IdleEconomy* eco) const;

    float StageLightingScoreMultiplier() const;
    float IdleFanRateMultiplier() const;
    int TeamBonusAtk() const;
    float BeatScoreMultiplier() const;
    float PerfectWindowBonus() const;
    int ChorusDropBonus() const;
    float FundRewardMultiplier() const;
    int TeamBonusHp() const;
    float TeamDefReduction() const;
    float TeamHealBonus() const;
    int ExtraCheerSticks() const;
    float ProductionLevelBonus() const;

    static std::string PillarName(StageProductionId id);
    static Color PillarAccent(StageProductionId id);
    static std::string PillarVisualTag(StageProductionId id, int lv);
    std::string PillarStatsLine(StageProductionId id) const;
    static std::string PillarNextHint(StageProductionId id, int currentLv);

    // Tier of a pillar or gear level: steps at 4 and 7.
    static int TierStepBonus(int lv);
    static std::string TierTag(int lv);
    static Color TierColor(int lv);

    // ---- gear jewels (the queries read damaged arrays safely; every change
    // repairs them first)
    int LevelOf(StageGearId id) const;
    int OwnedGearCount() const;
    int StoredGearCount() const;
    int EquippedCountFor(const std::string& runnerId) const;
    std::string EquippedRunnerId(StageGearId id) const;
    int EquippedRunnerIndex(StageGearId id) const;
    void GetIdolSlots(const std::string& runnerId, int& slot0Gear, int& slot1Gear) const;
    void EquipToSlot(StageGearId id, const std::string& runnerId, int slotIndex);
    void EquipTo(StageGearId id, const std::string& runnerId);
    void UnequipSlot(const std::string& runnerId, int slotIndex);

    // Counts a cleared run and unlocks jewels by clear count and, for a scored
    // encounter stage, by grade. Returns the bits (1 << id) of the jewels newly
    // unlocked.
    int RecordStageClear(const StageScoreResult& score, bool isEncounter);

    static std::int64_t GearUpgradeFundCost(StageGearId id, int currentLevel);
    bool CanAffordGearUpgrade(const IdleEconomy* eco, StageGearId id) const;
    bool TryCraftOrUpgradeGear(IdleEconomy* eco, StageGearId id);
    bool TryCraftAndEquipToSlot(IdleEconomy* eco, StageGearId id, const std::string& runnerId, int slotIndex);

    static int GearBonusHp(StageGearId id, int level);
    static int GearBonusAtk(StageGearId id, int level);
    static float GearDefReduction(StageGearId id, int level);
    static float GearBeatBonus(StageGearId id, int level);
    static float GearPerfectWindowBonus(StageGearId id, int level);
    static int GearChorusBonus(StageGearId id, int level);
    static float GearHealBonus(StageGearId id, int level);
    static int GearExtraSticks(StageGearId id, int level);
    static float GearRewardBonus(StageGearId id, int level);

    void GetEquippedCombatStats(const std::string& runnerId, int formationSlot, int& bonusHp, int& bonusAtk,
                                float& defReduction, float& healBonus) const;
    float EquippedGearLevelBonus(const std::string& runnerId) const;

    float StageGearResonanceFactor(StageGearId id, const SquadLineup* lineup) const;
    float BeatScoreMultiplierFor(const SquadLineup* lineup) const;
    float PerfectWindowBonusFor(const SquadLineup* lineup) const;
    int ChorusDropBonusFor(const SquadLineup* lineup) const;
    int ExtraCheerSticksFor(const SquadLineup* lineup) const;
    float FundRewardMultiplierFor(const SquadLineup* lineup) const;

    static std::string GearName(StageGearId id);
    static std::string GearSlotTag(StageGearId id);
    static std::string GearRoleTag(StageGearId id);
    static std::string GearUnlockHint(StageGearId id);
    static std::string GearResonanceHint(StageGearId id);
    static Color GearAccent(StageGearId id);
    static std::string GearResourcePath(StageGearId id);
    static std::string ActiveResonanceTag(StageGearId id, int formationSlot, int squadCount);
    static std::string GearCompactEffectAt(StageGearId id, int lv);
    static std::string GearSlotShortStatsAt(StageGearId id, int lv);
    std::string IdolActiveEffectsLine(const std::string& runnerId, int formationSlot, int squadCount) const;

private:
    static int ClampLevel(int lv) { return lv < 1 ? 1 : (lv > MaxLevel ? MaxLevel : lv); }
    static bool IsPillar(StageProductionId id) { return static_cast<int>(id) >= 0 && static_cast<int>(id) < PillarCount; }
    static bool IsGear(StageGearId id) { return static_cast<int>(id) >= 0 && static_cast<int>(id) < GearCount; }
    static int GearLevelCap(int level) { return level > MaxGearLevel ? MaxGearLevel : level; }

    int GearLevel(int gear) const;
    bool WornBy(int gear, const std::string& runnerId) const;
    // Safe on arrays not yet repaired: what is missing reads as not worn, slot 0.
    const std::string& RunnerOf(int gear) const;
    int RecordedSlot(int gear) const {
        return gear < static_cast<int>(equippedSlotIndex.size()) && equippedSlotIndex[gear] > 0 ? 1 : 0;
    }
    int ShownSlot(int gear) const;
    void TakeOff(int gear);
    // Unequips, in gear order, the jewels an idol wears beyond its two shown
    // slots; true when any were taken off.
    bool TakeOffJewelsBeyondSlots();
    // Unsaved steps of the public changes: wearing (no idol takes it off) and
    // crafting or upgrading a jewel, which spends the funds.
    void Wear(int gear, const std::string& runnerId, int slotIndex);
    bool CraftOrUpgrade(IdleEconomy& eco, StageGearId id);
    void CountStageClear();
    void UnlockGear(StageGearId id, int& mask);
};

}  // namespace vestrel
