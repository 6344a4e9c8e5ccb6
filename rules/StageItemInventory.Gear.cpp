// The five gear jewels of the stage-items record: ownership, equipping to an
// idol's two slots, unlocks by stage clears, crafting and the per-level values.
#include <algorithm>
#include <cmath>

#include "rules/IdleEconomy.h"
#include "rules/Rounding.h"
#include "rules/RunnerCatalog.h"
#include "rules/SquadLineup.h"
#include "rules/StageItemInventory.h"

namespace vestrel {

namespace {

// The jewel arrays and loops use plain int indexes, so the enum values are converted once here for
// comparing with a loop index.
constexpr int Necklace = static_cast<int>(StageGearId::PearlNecklace);
constexpr int Earrings = static_cast<int>(StageGearId::DiamondEarrings);
constexpr int Ring = static_cast<int>(StageGearId::RoseRing);
constexpr int Bracelet = static_cast<int>(StageGearId::CrystalBracelet);
constexpr int Tiara = static_cast<int>(StageGearId::EncoreTiara);
using G = StageGearId;

constexpr int AnchorSlot = SquadLineup::AnchorSlot;
constexpr int CentreSlot = SquadLineup::CentreSlot;
constexpr int VanguardSlot = SquadLineup::VanguardSlot;

// Display only: turns an already scaled value, such as a percentage or milliseconds, into text
// without decimals.
std::string Whole(float v) { return std::to_string(Rounding::HalfEven(v)); }

}  // namespace

// ---- ownership

int StageItemInventory::GearLevel(int gear) const {
    // An index outside the array reads as level 0, which the other methods treat as not owned.
    // Stored values are clamped on reading, so a record with a negative or oversized level can't
    // reach the formulas.
    if (gear < 0 || gear >= static_cast<int>(gearLevels.size())) return 0;
    return std::clamp(gearLevels[gear], 0, MaxGearLevel);
}

// Returns a reference, so a bad index needs an empty string that outlives the call; hence the
// static. For a valid index the reference points into equippedRunners and sees later changes, such
// as TakeOff clearing the entry.
const std::string& StageItemInventory::RunnerOf(int gear) const {
    static const std::string none;
    return gear >= 0 && gear < static_cast<int>(equippedRunners.size()) ? equippedRunners[gear] : none;
}

// The test for wearing that the slot and bonus methods share. An empty id never matches, otherwise
// every stored jewel would count as worn by nobody, and a jewel of level 0 isn't worn even if a
// wearer is recorded.
bool StageItemInventory::WornBy(int gear, const std::string& runnerId) const {
    return !runnerId.empty() && GearLevel(gear) > 0 && RunnerOf(gear) == runnerId;
}

int StageItemInventory::LevelOf(StageGearId id) const {
    return IsGear(id) ? GearLevel(static_cast<int>(id)) : 0;
}

int StageItemInventory::OwnedGearCount() const {
    int count = 0;
    for (int g = 0; g < GearCount; ++g) count += GearLevel(g) > 0;
    return count;
}

int StageItemInventory::StoredGearCount() const {
    int count = 0;
    for (int g = 0; g < GearCount; ++g) count += GearLevel(g) > 0 && RunnerOf(g).empty();
    return count;
}

int StageItemInventory::EquippedCountFor(const std::string& runnerId) const {
    int count = 0;
    for (int g = 0; g < GearCount; ++g) count += WornBy(g, runnerId);
    return count;
}

std::string StageItemInventory::EquippedRunnerId(StageGearId id) const {
    if (!IsGear(id)) return "";
    int g = static_cast<int>(id);
    return GearLevel(g) > 0 ? RunnerOf(g) : "";
}

// -1 when the jewel isn't owned or nobody wears it; otherwise the wearer's index as RunnerCatalog
// finds it.
int StageItemInventory::EquippedRunnerIndex(StageGearId id) const {
    std::string runner = EquippedRunnerId(id);
    return runner.empty() ? -1 : RunnerCatalog::FindIndex(runner);
}

// ---- equipping

void StageItemInventory::GetIdolSlots(const std::string& runnerId, int& slot0Gear, int& slot1Gear) const {
    // Jewels are placed in index order: each takes its recorded slot if free, otherwise the other
    // one. Two jewels both recorded in slot 0 thus show the lower index in slot 0 and the higher
    // in slot 1. A third finds both taken and is left out. RecordedSlot must give 0 or 1, as it
    // indexes the pair.
    slot0Gear = slot1Gear = -1;
    if (runnerId.empty()) return;
    int* slots[2] = {&slot0Gear, &slot1Gear};
    for (int g = 0; g < GearCount; ++g) {
        if (!WornBy(g, runnerId)) continue;
        int recorded = RecordedSlot(g);
        if (*slots[recorded] == -1) *slots[recorded] = g;
        else if (*slots[1 - recorded] == -1) *slots[1 - recorded] = g;
    }
}

// The slot a worn jewel is shown in. Records from before the slots existed put
// every jewel in slot 0, so the shown slot can differ from the recorded one.
int StageItemInventory::ShownSlot(int gear) const {
    // Runs the whole placement for the wearer, since where one jewel lands depends on the others.
    // -1 means it is not worn or found no free slot.
    int slot0 = -1, slot1 = -1;
    GetIdolSlots(RunnerOf(gear), slot0, slot1);
    return slot0 == gear ? 0 : (slot1 == gear ? 1 : -1);
}

// Clears the wearer of each jewel that GetIdolSlots could not place, and reports whether there
// were such jewels. It doesn't save, so the caller has to when the result is true.
bool StageItemInventory::TakeOffJewelsBeyondSlots() {
    std::vector<int> extra;
    for (int g = 0; g < GearCount; ++g)
        if (WornBy(g, RunnerOf(g)) && ShownSlot(g) < 0) extra.push_back(g);
    for (int g : extra) TakeOff(g);
    return !extra.empty();
}

// Changes memory only and checks no bounds: the index must be valid in both arrays. The slot goes
// back to 0 with the wearer, so a stored jewel keeps no old slot.
void StageItemInventory::TakeOff(int gear) {
    equippedRunners[gear].clear();
    equippedSlotIndex[gear] = 0;
}

void StageItemInventory::EquipToSlot(StageGearId id, const std::string& runnerId, int slotIndex) {
    // Runs before the arrays are written by index in Wear. An unknown or unowned jewel then
    // returns without saving; an empty runner id is accepted and takes the jewel off.
    EnsureArrays();
    if (!IsGear(id)) return;
    int gear = static_cast<int>(id);
    if (GearLevel(gear) <= 0) return;
    Wear(gear, runnerId, slotIndex);
    Save();
}

// Shared by EquipToSlot and TryCraftAndEquipToSlot, which check the id and ownership first and
// save afterwards. An empty runner id means take off.
void StageItemInventory::Wear(int gear, const std::string& runnerId, int slotIndex) {
    if (runnerId.empty()) {
        TakeOff(gear);
        return;
    }
    // Folds any number into the two slots: 1 and above is slot 1, the rest slot 0.
    int slot = slotIndex > 0 ? 1 : 0;
    // Decide what leaves before changing anything, so the shown slots are read
    // from one consistent state.
    std::vector<int> leaving;
    // A jewel leaves if it is recorded or shown in the target slot. Say two jewels are both
    // recorded in slot 0, the second shown in slot 1. Filling slot 1 removes the second, because
    // it is shown there. Filling slot 0 removes both, because the second would still be recorded
    // there and compete with the new jewel for the place.
    for (int g = 0; g < GearCount; ++g)
        if (g != gear && WornBy(g, runnerId) && (RecordedSlot(g) == slot || ShownSlot(g) == slot)) leaving.push_back(g);
    for (int g : leaving) TakeOff(g);
    // A jewel has one wearer entry, so overwriting it also takes the jewel from any previous idol.
    equippedRunners[gear] = runnerId;
    equippedSlotIndex[gear] = slot;
}

void StageItemInventory::EquipTo(StageGearId id, const std::string& runnerId) {
    EnsureArrays();
    if (!IsGear(id) || GearLevel(static_cast<int>(id)) <= 0) return;
    int gear = static_cast<int>(id);
    // Works as a toggle: naming the idol who already wears the jewel takes it off, as does an
    // empty id.
    if (runnerId.empty() || WornBy(gear, runnerId)) {
        TakeOff(gear);
        Save();
        return;
    }
    int slot0 = -1, slot1 = -1;
    GetIdolSlots(runnerId, slot0, slot1);
    // Slot 1 is chosen only when slot 0 is filled and slot 1 is free. With both filled, slot 0 is
    // the one replaced. EquipToSlot does the saving.
    EquipToSlot(id, runnerId, slot0 != -1 && slot1 == -1 ? 1 : 0);
}

void StageItemInventory::UnequipSlot(const std::string& runnerId, int slotIndex) {
    EnsureArrays();
    if (runnerId.empty()) return;
    int slot = slotIndex > 0 ? 1 : 0;
    std::vector<int> leaving;
    // The wearer is compared directly rather than through WornBy, so a leftover entry on a jewel
    // of level 0 is cleared too when its recorded slot matches. The list is complete before
    // TakeOff runs, because each removal can move the shown slots of the rest.
    for (int g = 0; g < GearCount; ++g)
        if (equippedRunners[g] == runnerId && (RecordedSlot(g) == slot || ShownSlot(g) == slot)) leaving.push_back(g);
    for (int g : leaving) TakeOff(g);
    Save();
}

// ---- unlocks, crafting and upgrades

void StageItemInventory::UnlockGear(StageGearId id, int& mask) {
    int g = static_cast<int>(id);
    // An owned jewel keeps its level and leaves the mask alone, so the mask names only jewels
    // gained by this call. A jewel with value 2 adds bit 4.
    if (gearLevels[g] > 0) return;
    gearLevels[g] = 1;
    mask |= 1 << g;
}

int StageItemInventory::RecordStageClear(const StageScoreResult& score, bool isEncounter) {
    EnsureArrays();
    // Has to come before the thresholds below, which read totalStageClears.
    CountStageClear();
    int mask = 0;
    // The thresholds use >= rather than equality, so a record already past one still receives a
    // missing jewel on its next call. These unlocks don't look at the score.
    if (totalStageClears >= 1) UnlockGear(StageGearId::PearlNecklace, mask);
    if (totalStageClears >= 3) UnlockGear(StageGearId::RoseRing, mask);
    if (totalStageClears >= 5) UnlockGear(StageGearId::EncoreTiara, mask);
    // Grade unlocks need a cleared encounter and build on each other: SPlus passes all three
    // tests. The tiara can come from here or from five clears; whichever is first wins, since
    // UnlockGear skips an owned jewel.
    if (isEncounter && score.Cleared) {
        int grade = static_cast<int>(score.Grade);
        if (grade >= static_cast<int>(StageGrade::A)) UnlockGear(StageGearId::DiamondEarrings, mask);
        if (grade >= static_cast<int>(StageGrade::S)) UnlockGear(StageGearId::CrystalBracelet, mask);
        if (grade >= static_cast<int>(StageGrade::SPlus)) UnlockGear(StageGearId::EncoreTiara, mask);
    }
    Save();
    return mask;
}

// Crafting and upgrading are priced differently, and the step makes the price jump after levels 2
// and 5. For a jewel with value 0, crafting costs 180, level 1 costs 185 * 1 = 185, level 2 costs
// 370, level 3 costs 185 * (3 + 2) = 925 and level 6 costs 185 * (6 + 4) = 1850. The 64-bit rank
// keeps the products in 64 bits.
std::int64_t StageItemInventory::GearUpgradeFundCost(StageGearId id, int currentLevel) {
    std::int64_t rank = static_cast<int>(id) + 1;
    if (currentLevel <= 0) return rank * 180;
    int step = currentLevel <= 2 ? 0 : (currentLevel <= 5 ? 2 : 4);
    return (rank * 45 + 140) * (currentLevel + step);
}

bool StageItemInventory::CanAffordGearUpgrade(const IdleEconomy* eco, StageGearId id) const {
    if (!eco || !IsGear(id)) return false;
    int level = LevelOf(id);
    // Uses the same level and price as CraftOrUpgrade, so a change to one condition belongs in
    // both. It spends nothing.
    return level < MaxGearLevel && eco->Funds() >= GearUpgradeFundCost(id, level);
}

bool StageItemInventory::CraftOrUpgrade(IdleEconomy& eco, StageGearId id) {
    int level = LevelOf(id);
    // The order matters: the level limit is tested first, so a jewel at MaxGearLevel never reaches
    // the spending call. The level rises only after the payment succeeds. Callers must have
    // checked the id, sized the arrays and must save.
    if (level >= MaxGearLevel || !eco.TrySpendFunds(GearUpgradeFundCost(id, level))) return false;
    gearLevels[static_cast<int>(id)] = level + 1;
    return true;
}

bool StageItemInventory::TryCraftOrUpgradeGear(IdleEconomy* eco, StageGearId id) {
    if (!eco || !IsGear(id)) return false;
    EnsureArrays();
    if (!CraftOrUpgrade(*eco, id)) return false;
    Save();
    return true;
}

// Crafting and wearing are one change, saved once.
bool StageItemInventory::TryCraftAndEquipToSlot(IdleEconomy* eco, StageGearId id, const std::string& runnerId,
                                                int slotIndex) {
    if (!eco || !IsGear(id)) return false;
    EnsureArrays();
    const int gear = static_cast<int>(id);
    // Read before the purchase, which changes the level. An owned jewel is neither charged nor
    // upgraded here, only moved, and a failed purchase leaves without wearing or saving.
    const bool crafting = GearLevel(gear) <= 0;
    if (crafting && !CraftOrUpgrade(*eco, id)) return false;
    // A jewel just made with no idol named goes to the store.
    if (!crafting || !runnerId.empty()) Wear(gear, runnerId, slotIndex);
    Save();
    return true;
}

// ---- per-level values

int StageItemInventory::GearBonusHp(StageGearId id, int level) {
    // The base is multiplied by capped level plus tier step plus 1. With a capped level of 3 and a
    // tier step of 0, the necklace gives 45 * 4 = 180. Jewels not listed have base 0 and give
    // nothing.
    if (level <= 0) return 0;
    int base = id == StageGearId::PearlNecklace ? 45
             : id == StageGearId::CrystalBracelet ? 30
             : id == StageGearId::EncoreTiara ? 35 : 0;
    return base * (GearLevelCap(level) + TierStepBonus(level) + 1);
}

int StageItemInventory::GearBonusAtk(StageGearId id, int level) {
    if (level <= 0) return 0;
    int base = id == StageGearId::DiamondEarrings ? 8
             : id == StageGearId::RoseRing ? 5
             : id == StageGearId::EncoreTiara ? 6 : 0;
    return base * (GearLevelCap(level) + TierStepBonus(level) + 1);
}

float StageItemInventory::GearDefReduction(StageGearId id, int level) {
    if (level <= 0 || id != StageGearId::PearlNecklace) return 0.0f;
    // A fraction, not a percentage: capped level 1 without a tier step gives 0.04. The limit of
    // 0.22 applies before the anchor scale in GetEquippedCombatStats, so an anchor can reach 0.33.
    return std::min(0.22f, 0.015f * (GearLevelCap(level) - 1) + 0.04f + 0.02f * TierStepBonus(level));
}

float StageItemInventory::GearBeatBonus(StageGearId id, int level) {
    if (level <= 0 || id != StageGearId::DiamondEarrings) return 0.0f;
    // Capped level 3 without a tier step gives 0.04 + 0.05 = 0.09, shown as 9%.
    return 0.02f * (GearLevelCap(level) - 1) + 0.05f + 0.02f * TierStepBonus(level);
}

float StageItemInventory::GearPerfectWindowBonus(StageGearId id, int level) {
    if (level <= 0 || id != StageGearId::RoseRing) return 0.0f;
    // In seconds, as the display multiplies by 1000 for milliseconds. The 0.11 limit holds before
    // resonance, which can raise it to 0.176.
    return std::min(0.11f, 0.008f * (GearLevelCap(level) - 1) + 0.015f + 0.008f * TierStepBonus(level));
}

int StageItemInventory::GearChorusBonus(StageGearId id, int level) {
    if (level <= 0 || id != StageGearId::RoseRing) return 0;
    // Indexed by TierStepBonus, which must therefore stay within 0 to 2. Capped level 1 at tier
    // step 0 gives 55 + 45 = 100.
    static const int byTier[3] = {0, 60, 120};
    int l = GearLevelCap(level);
    return 55 + 45 * l + byTier[TierStepBonus(l)];
}

float StageItemInventory::GearHealBonus(StageGearId id, int level) {
    if (level <= 0 || id != StageGearId::CrystalBracelet) return 0.0f;
    return 0.03f * (GearLevelCap(level) - 1) + 0.08f + 0.04f * TierStepBonus(level);
}

int StageItemInventory::GearExtraSticks(StageGearId id, int level) {
    if (level <= 0 || id != StageGearId::CrystalBracelet) return 0;
    // Integer division adds one stick every second level: levels 1 and 2 give 1, levels 3 and 4
    // give 2, as long as they are below MaxGearLevel, which gives 5.
    return level >= MaxGearLevel ? 5 : (level - 1) / 2 + 1;
}

float StageItemInventory::GearRewardBonus(StageGearId id, int level) {
    if (level <= 0 || id != StageGearId::EncoreTiara) return 0.0f;
    return 0.05f * (GearLevelCap(level) - 1) + 0.08f;
}

// ---- aggregates

void StageItemInventory::GetEquippedCombatStats(const std::string& runnerId, int formationSlot, int& bonusHp,
                                                int& bonusAtk, float& defReduction, float& healBonus) const {
    // The outputs are reset first, so an idol without jewels yields zeros and old values in the
    // caller's variables don't add up.
    bonusHp = bonusAtk = 0;
    defReduction = healBonus = 0.0f;
    for (int g = 0; g < GearCount; ++g) {
        if (!WornBy(g, runnerId)) continue;
        auto id = static_cast<StageGearId>(g);
        int level = GearLevel(g);
        // The slot scales reward a jewel's matching position: necklace and bracelet HP at anchor,
        // earrings and ring ATK at vanguard. The tiara has no scale here. Each jewel is rounded on
        // its own before adding, so summing first could give a different total.
        float hpScale = (g == Necklace || g == Bracelet) && formationSlot == AnchorSlot ? 1.5f : 1.0f;
        float atkScale = (g == Earrings || g == Ring) && formationSlot == VanguardSlot ? 1.5f : 1.0f;
        bonusHp += Rounding::HalfEven(GearBonusHp(id, level) * hpScale);
        bonusAtk += Rounding::HalfEven(GearBonusAtk(id, level) * atkScale);
        if (g == Necklace) defReduction += (formationSlot == AnchorSlot ? 1.5f : 1.0f) * GearDefReduction(id, level);
        // Healing follows the centre slot while the bracelet's HP follows the anchor slot, so one
        // placement never gets both.
        if (g == Bracelet) healBonus += (formationSlot == CentreSlot ? 1.4f : 1.0f) * GearHealBonus(id, level);
    }
}

float StageItemInventory::EquippedGearLevelBonus(const std::string& runnerId) const {
    int levels = 0;
    for (int g = 0; g < GearCount; ++g)
        if (WornBy(g, runnerId)) levels += GearLevel(g);
    // Each level of each worn jewel adds 0.16; jewels of levels 3 and 2 give 0.8.
    return 0.16f * levels;
}

// ---- stage effects of a lineup

float StageItemInventory::StageGearResonanceFactor(StageGearId id, const SquadLineup* lineup) const {
    // The factor is 0 unless the wearer is in the lineup, which makes each stage effect below
    // vanish: sums become 0 and multipliers exactly 1. A wearer in the centre, or alone in the
    // lineup, gets 1.6 and any other member 0.7.
    if (!lineup) return 0.0f;
    int performer = EquippedRunnerIndex(id);
    if (performer < 0) return 0.0f;
    int slot = lineup->SlotOf(performer);
    if (slot < 0) return 0.0f;
    return slot == CentreSlot || lineup->Count() == 1 ? 1.6f : 0.7f;
}

float StageItemInventory::BeatScoreMultiplierFor(const SquadLineup* lineup) const {
    // A beat bonus of 0.05 becomes 1 + 1.6 * 0.05 = 1.08 with a centre wearer and 1.035 with
    // another member.
    return 1.0f + StageGearResonanceFactor(G::DiamondEarrings, lineup) * GearBeatBonus(G::DiamondEarrings, LevelOf(G::DiamondEarrings));
}

float StageItemInventory::PerfectWindowBonusFor(const SquadLineup* lineup) const {
    return StageGearResonanceFactor(G::RoseRing, lineup) * GearPerfectWindowBonus(G::RoseRing, LevelOf(G::RoseRing));
}

int StageItemInventory::ChorusDropBonusFor(const SquadLineup* lineup) const {
    // Rounded after resonance: a bonus of 100 becomes 160 in the centre and 70 elsewhere.
    return Rounding::HalfEven(StageGearResonanceFactor(G::RoseRing, lineup) *
                              GearChorusBonus(G::RoseRing, LevelOf(G::RoseRing)));
}

int StageItemInventory::ExtraCheerSticksFor(const SquadLineup* lineup) const {
    // Rounding decides small counts: 1 stick becomes 1.6, so 2, in the centre, and 0.7, so 1,
    // elsewhere.
    return Rounding::HalfEven(StageGearResonanceFactor(G::CrystalBracelet, lineup) *
                              GearExtraSticks(G::CrystalBracelet, LevelOf(G::CrystalBracelet)));
}

float StageItemInventory::FundRewardMultiplierFor(const SquadLineup* lineup) const {
    return 1.0f + StageGearResonanceFactor(G::EncoreTiara, lineup) * GearRewardBonus(G::EncoreTiara, LevelOf(G::EncoreTiara));
}

// ---- display

namespace {

struct GearTexts {
    const char* name;
    const char* slotTag;
    const char* roleTag;
    const char* unlockHint;
    const char* resonanceHint;
    const char* resourcePath;
    Color accent;
};

// Rows must follow the numeric order of StageGearId, because TextsOf uses the id as the index.
// Each jewel needs its row: a missing one would leave null pointers, which the accessors can't
// turn into strings. The multipliers written in the hints repeat those in the code and must be
// changed together with them.
const GearTexts Vocabulary[StageItemInventory::GearCount] = {
    {"진주 초커 목걸이", "목걸이", "방어·생존", "1회 완주 또는 정산금 제작", "앵커 배치 시 HP·DEF ×1.5",
     "GearIcons/pearl_necklace", {0.94f, 0.92f, 1.0f, 1.0f}},
    {"다이아 귀걸이", "귀걸이", "공격·리듬", "A등급 달성 또는 정산금 제작", "선봉 ATK ×1.5 · 센터 BEAT ×1.6",
     "GearIcons/diamond_earrings", {0.46f, 0.92f, 1.0f, 1.0f}},
    {"로즈골드 반지", "반지", "공격·판정", "3회 완주 또는 정산금 제작", "선봉 ATK ×1.5 · 센터 판정·코러스 ×1.6",
     "GearIcons/rose_ring", {1.0f, 0.62f, 0.78f, 1.0f}},
    {"크리스탈 팔찌", "팔찌", "치유·응원", "S등급 달성 또는 정산금 제작",
     "앵커 HP ×1.5 · 센터 힐 ×1.4 · 응원봉 ×1.6", "GearIcons/crystal_bracelet", {0.48f, 0.96f, 0.78f, 1.0f}},
    {"앙코르 티아라", "티아라", "올라운드·정산", "5회 완주 / S+ 또는 정산금 제작", "센터 배치 시 정산금 ×1.6",
     "GearIcons/encore_tiara", {1.0f, 0.82f, 0.36f, 1.0f}},
};

// Returns null for an id outside the table; the accessors below then use their fallback text,
// colour or path.
const GearTexts* TextsOf(StageGearId id) {
    int g = static_cast<int>(id);
    return g >= 0 && g < StageItemInventory::GearCount ? &Vocabulary[g] : nullptr;
}

}  // namespace

std::string StageItemInventory::GearName(StageGearId id) { return TextsOf(id) ? TextsOf(id)->name : "장비"; }
std::string StageItemInventory::GearSlotTag(StageGearId id) { return TextsOf(id) ? TextsOf(id)->slotTag : "장비"; }
std::string StageItemInventory::GearRoleTag(StageGearId id) { return TextsOf(id) ? TextsOf(id)->roleTag : "장비"; }
std::string StageItemInventory::GearUnlockHint(StageGearId id) { return TextsOf(id) ? TextsOf(id)->unlockHint : ""; }
std::string StageItemInventory::GearResonanceHint(StageGearId id) {
    return TextsOf(id) ? TextsOf(id)->resonanceHint : "";
}
Color StageItemInventory::GearAccent(StageGearId id) { return TextsOf(id) ? TextsOf(id)->accent : Color::white; }
std::string StageItemInventory::GearResourcePath(StageGearId id) {
    return TextsOf(id) ? TextsOf(id)->resourcePath : "GearIcons/pearl_necklace";
}

std::string StageItemInventory::ActiveResonanceTag(StageGearId id, int formationSlot, int squadCount) {
    if (formationSlot < 0) return "";
    // The position bonuses are tested before the centre and solo case, so they win for a lone
    // idol: earrings at vanguard show the ATK tag although the 1.6 beat factor applies as well.
    // The necklace has no centre effect and ends with an empty tag.
    if ((id == StageGearId::DiamondEarrings || id == StageGearId::RoseRing) && formationSlot == VanguardSlot)
        return "선봉 ATK ×1.5";
    if (id == StageGearId::PearlNecklace && formationSlot == AnchorSlot) return "앵커 HP·DEF ×1.5";
    if (id == StageGearId::CrystalBracelet && formationSlot == AnchorSlot) return "앵커 HP ×1.5";
    if (formationSlot == CentreSlot || squadCount == 1) {
        switch (id) {
            case StageGearId::DiamondEarrings: return "센터 BEAT ×1.6";
            case StageGearId::RoseRing: return "센터 판정·코러스 ×1.6";
            case StageGearId::CrystalBracelet: return "센터 힐 ×1.4 · 응원봉 ×1.6";
            case StageGearId::EncoreTiara: return "센터 정산금 ×1.6";
            default: return "";
        }
    }
    return "";
}

std::string StageItemInventory::GearCompactEffectAt(StageGearId id, int lv) {
    // The level is clamped once, so all numbers in the line describe the same level. These are
    // base values without slot scale or resonance.
    int l = ClampLevel(lv);
    std::string hp = std::to_string(GearBonusHp(id, l));
    std::string atk = std::to_string(GearBonusAtk(id, l));
    switch (id) {
        case StageGearId::PearlNecklace:
            return "HP +" + hp + " · 피해감소 +" + Whole(GearDefReduction(id, l) * 100.0f) + "%";
        case StageGearId::DiamondEarrings:
            return "ATK +" + atk + " · 비트점수 +" + Whole(GearBeatBonus(id, l) * 100.0f) + "%";
        case StageGearId::RoseRing:
            return "ATK +" + atk + " · 판정 +" + Whole(GearPerfectWindowBonus(id, l) * 1000.0f) + "ms · 코러스 +" +
                   std::to_string(GearChorusBonus(id, l));
        case StageGearId::CrystalBracelet:
            return "HP +" + hp + " · 회복 +" + Whole(GearHealBonus(id, l) * 100.0f) + "% · 응원봉 +" +
                   std::to_string(GearExtraSticks(id, l));
        case StageGearId::EncoreTiara:
            return "ATK +" + atk + " · HP +" + hp + " · 정산금 +" + Whole(GearRewardBonus(id, l) * 100.0f) + "%";
    }
    // Reached only by a value that matches no listed jewel.
    return "";
}

std::string StageItemInventory::GearSlotShortStatsAt(StageGearId id, int lv) {
    int l = ClampLevel(lv);
    std::string hp = std::to_string(GearBonusHp(id, l));
    std::string atk = std::to_string(GearBonusAtk(id, l));
    switch (id) {
        case StageGearId::PearlNecklace: return "HP+" + hp + " · DEF+" + Whole(GearDefReduction(id, l) * 100.0f) + "%";
        case StageGearId::DiamondEarrings: return "ATK+" + atk + " · BEAT+" + Whole(GearBeatBonus(id, l) * 100.0f) + "%";
        case StageGearId::RoseRing:
            return "ATK+" + atk + " · 판정+" + Whole(GearPerfectWindowBonus(id, l) * 1000.0f) + "ms";
        case StageGearId::CrystalBracelet: return "HP+" + hp + " · 힐+" + Whole(GearHealBonus(id, l) * 100.0f) + "%";
        case StageGearId::EncoreTiara: return "ATK+" + atk + " · 정산+" + Whole(GearRewardBonus(id, l) * 100.0f) + "%";
    }
    return "";
}

std::string StageItemInventory::IdolActiveEffectsLine(const std::string& runnerId, int formationSlot, int squadCount) const {
    if (runnerId.empty()) return "";
    // Mirrors StageGearResonanceFactor with one difference: an idol outside the formation gets 1
    // here instead of 0, so the line shows plain values. A chorus bonus of 100 reads 100 unplaced,
    // 160 in the centre or alone, and 70 otherwise.
    float r = formationSlot < 0 ? 1.0f : (formationSlot == CentreSlot || squadCount == 1 ? 1.6f : 0.7f);
    std::string line;
    // Puts the separator before every piece except the first.
    auto add = [&line](const std::string& piece) { line += (line.empty() ? "" : " · ") + piece; };
    for (int g = 0; g < GearCount; ++g) {
        if (!WornBy(g, runnerId)) continue;
        auto id = static_cast<StageGearId>(g);
        int level = GearLevel(g);
        switch (id) {
            case StageGearId::PearlNecklace:
                // Damage reduction and healing use the combat scales of GetEquippedCombatStats,
                // not r, so the line matches what the idol gets there.
                add("피해감소 +" + Whole((formationSlot == AnchorSlot ? 1.5f : 1.0f) * GearDefReduction(id, level) * 100.0f) +
                    "%");
                break;
            case StageGearId::DiamondEarrings: add("비트 +" + Whole(r * GearBeatBonus(id, level) * 100.0f) + "%"); break;
            case StageGearId::RoseRing:
                add("판정 +" + Whole(r * GearPerfectWindowBonus(id, level) * 1000.0f) + "ms · 코러스 +" +
                    Whole(r * GearChorusBonus(id, level)));
                break;
            case StageGearId::CrystalBracelet:
                add("회복 +" + Whole((formationSlot == CentreSlot ? 1.4f : 1.0f) * GearHealBonus(id, level) * 100.0f) +
                    "% · 응원봉 +" + Whole(r * GearExtraSticks(id, level)));
                break;
            case StageGearId::EncoreTiara: add("정산금 +" + Whole(r * GearRewardBonus(id, level) * 100.0f) + "%"); break;
        }
    }
    return line.empty() ? "장비를 착용하면 전투 수치와 무대 효과가 적용됩니다" : line;
}

}  // namespace vestrel
