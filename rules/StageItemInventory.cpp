/*
 * Holds the saved record of the three stage pillars and turns their levels into costs, bonuses and
 * display text. Load parses the stored JSON, repairs list sizes, migrates older levels and writes
 * the result back, so callers start from a repaired record. Every change that saves goes through
 * Save, which repairs the lists and clamps the pillar levels first. The bonus methods read levels
 * through clamping accessors, so even an unrepaired level stays in 1 to 9. Levels fall into three
 * bands, 1-3, 4-6 and 7-9, which drive the tier tags, the visuals and the extra steps in most
 * bonuses.
 */
#include "rules/StageItemInventory.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/PlayerPrefs.h"
#include "rules/CheerFandomState.h"
#include "rules/IdleEconomy.h"
#include "rules/RecordFields.h"
#include "rules/Rounding.h"
#include "rules/SavedRecord.h"

namespace vestrel {

namespace {

// Load, Save and the copies kept aside all use this one key; changing it would leave existing
// records unread.
const char* const PrefKey = "vestrel.items.jewelry.v3";

// The result indexes three-entry tables, so it must stay within 0 to 2. Zero and negative levels
// fall into band 0.
int BandOf(int lv) { return lv <= 3 ? 0 : (lv <= 6 ? 1 : 2); }

}  // namespace

// ---- record

StageItemInventory StageItemInventory::Load() {
    StageItemInventory items;
    if (auto record = SavedRecord::Load(PrefKey)) {
        bool damaged = false;
        items = FromJson(*record, damaged);
        // The raw text has to be set aside before the Save at the end, which overwrites the same
        // key with the repaired values.
        if (damaged) SavedRecord::KeepUnreadable(PrefKey, PlayerPrefs::GetString(PrefKey), "fields of the wrong kind");
        items.EnsureArrays();
        items.MigrateLegacyIfNeeded();
        items.totalStageClears = std::max(0, items.totalStageClears);
        // An idol wearing more jewels than it has slots would get every
        // jewel's bonus while only two are shown.
        if (items.TakeOffJewelsBeyondSlots())
            SavedRecord::KeepUnreadable(PrefKey, PlayerPrefs::GetString(PrefKey),
                                        "an idol wore more jewels than it has slots");
    } else {
        items.stageLightingLevel = items.soundSystemLevel = items.stageEffectsLevel = 1;
        // A new record has nothing to inherit. Without this mark a later load would take its new
        // jewel levels for old item levels and raise the pillars for free.
        items.migratedLegacyPillars = true;
        items.EnsureArrays();
    }
    // Written back even when nothing needed repair, so a migration and its mark are stored
    // together and do not run again on the next load.
    items.Save();
    return items;
}

// Only reads the fields; sizes and ranges are left to EnsureArrays and the callers. A `damaged`
// already true on entry stays true.
StageItemInventory StageItemInventory::FromJson(const Json& record, bool& damaged) {
    StageItemInventory items;
    RecordFields fields(record);
    items.gearLevels = fields.IntList("gearLevels");
    items.equippedRunners = fields.StringList("equippedRunners");
    items.equippedSlotIndex = fields.IntList("equippedSlotIndex");
    items.bouquets = fields.Int("bouquets", 0);
    items.crowns = fields.Int("crowns", 0);
    items.migratedLegacyPillars = fields.Bool("migratedLegacyPillars", false);
    items.stageLightingLevel = fields.Int("stageLightingLevel", 0);
    items.soundSystemLevel = fields.Int("soundSystemLevel", 0);
    items.stageEffectsLevel = fields.Int("stageEffectsLevel", 0);
    items.totalStageClears = fields.Int("totalStageClears", 0);
    damaged = damaged || fields.HasProblems();
    return items;
}

OrderedJson StageItemInventory::ToJson() const {
    OrderedJson record;
    record["gearLevels"] = gearLevels;
    record["equippedRunners"] = equippedRunners;
    record["equippedSlotIndex"] = equippedSlotIndex;
    record["bouquets"] = bouquets;
    record["crowns"] = crowns;
    record["migratedLegacyPillars"] = migratedLegacyPillars;
    record["stageLightingLevel"] = stageLightingLevel;
    record["soundSystemLevel"] = soundSystemLevel;
    record["stageEffectsLevel"] = stageEffectsLevel;
    record["totalStageClears"] = totalStageClears;
    return record;
}

// Not const, because it repairs the object before writing: what is in memory afterwards matches
// what was sent to storage. Returns the result of the write.
bool StageItemInventory::Save() {
    EnsureArrays();
    stageLightingLevel = ClampLevel(stageLightingLevel);
    soundSystemLevel = ClampLevel(soundSystemLevel);
    stageEffectsLevel = ClampLevel(stageEffectsLevel);
    return SavedRecord::Save(PrefKey, ToJson());
}

// Brings the three gear lists to one entry per jewel, so they can be indexed by jewel id. Entries
// that exist are kept and new ones start at level 0, no wearer and slot 0. A list of {2, 12}
// becomes {2, 9, 0, 0, 0}.
void StageItemInventory::EnsureArrays() {
    if (gearLevels.size() != GearCount) {
        std::vector<int> levels(GearCount, 0);
        for (std::size_t i = 0; i < std::min<std::size_t>(gearLevels.size(), GearCount); ++i)
            levels[i] = std::clamp(gearLevels[i], 0, MaxGearLevel);
        gearLevels = std::move(levels);
    }
    if (equippedRunners.size() != GearCount) equippedRunners.resize(GearCount);
    if (equippedSlotIndex.size() != GearCount) {
        std::vector<int> slots(GearCount, 0);
        for (std::size_t i = 0; i < std::min<std::size_t>(equippedSlotIndex.size(), GearCount); ++i)
            slots[i] = equippedSlotIndex[i] > 0 ? 1 : 0;
        equippedSlotIndex = std::move(slots);
    }
}

// Records from before the pillars kept the levels of five older items in
// gearLevels; the pillars inherit the best of the items they replace.
void StageItemInventory::MigrateLegacyIfNeeded() {
    // A pillar starts at level 1, so a missing or zero level is raised even when the record was
    // migrated before.
    for (int* level : {&stageLightingLevel, &soundSystemLevel, &stageEffectsLevel})
        if (*level <= 0) *level = 1;
    if (migratedLegacyPillars || gearLevels.empty()) return;
    // With old levels {2, 5, 0, 1, 7}, sound takes the best of 5, 0 and 7, which is 7, and effects
    // the best of 2 and 1, which is 2. Lighting inherits nothing, and gearLevels itself stays
    // unchanged.
    auto old = [&](std::size_t i) { return i < gearLevels.size() ? gearLevels[i] : 0; };
    int sound = std::max({1, old(1), old(2), old(4)});
    int effects = std::max({1, old(0), old(3)});
    // The outer max keeps a pillar level that is already higher than the inherited one; migration
    // never lowers a pillar.
    soundSystemLevel = std::min(MaxLevel, std::max(soundSystemLevel, sound));
    stageEffectsLevel = std::min(MaxLevel, std::max(stageEffectsLevel, effects));
    migratedLegacyPillars = true;
}

// Counted wide and capped: a large saved count must not wrap into negative
// sticks while the gifts are zeroed.
int StageItemInventory::DrainLegacyGiftsToSticks() {
    // A bouquet is worth 10 sticks and a crown 25: 3 bouquets and 2 crowns give 80. Negative
    // counts add nothing.
    const std::int64_t wide = 10 * std::int64_t{std::max(0, bouquets)} + 25 * std::int64_t{std::max(0, crowns)};
    if (wide <= 0) return 0;
    const int sticks = static_cast<int>(std::min<std::int64_t>(wide, CheerFandomState::MaxSticks));
    // Zeroed and saved before returning, so a second call yields 0. The sticks are not stored
    // here: the caller must credit the returned number, or they are lost.
    bouquets = crowns = 0;
    Save();
    return sticks;
}

void StageItemInventory::RecordStageClear() {
    CountStageClear();
    Save();
}

// Counted wide: a stored count may sit at the top of int, beyond the cap.
void StageItemInventory::CountStageClear() {
    // A stored 2147483647 becomes 2147483648 in 64 bits and is then capped to 999999; in plain int
    // the addition would overflow.
    const std::int64_t count = std::int64_t{std::max(0, totalStageClears)} + 1;
    totalStageClears = static_cast<int>(std::min<std::int64_t>(MaxStageClears, count));
}

// ---- pillar levels and costs

int StageItemInventory::LevelOf(StageProductionId id) const {
    switch (id) {
        case StageProductionId::StageLighting: return StageLightingLevel();
        case StageProductionId::SoundSystem: return SoundSystemLevel();
        case StageProductionId::StageEffects: return StageEffectsLevel();
    }
    return 1;
}

// Clamps the level but does not save; an id outside the enum changes nothing.
void StageItemInventory::SetLevel(StageProductionId id, int lv) {
    switch (id) {
        case StageProductionId::StageLighting: stageLightingLevel = ClampLevel(lv); break;
        case StageProductionId::SoundSystem: soundSystemLevel = ClampLevel(lv); break;
        case StageProductionId::StageEffects: stageEffectsLevel = ClampLevel(lv); break;
    }
}

// Price of going from currentLv to the next level. The step grows at 3 and 6, the purchases that
// enter the next band. Lighting at level 3 costs (3 + 2) * 240 = 1200, the other pillars (3 + 2) *
// 210 = 1050. At level 9 it still returns a price, so callers check MaxLevel themselves.
std::int64_t StageItemInventory::UpgradeCostFunds(StageProductionId id, int currentLv) {
    int level = ClampLevel(currentLv);
    int step = level <= 2 ? 0 : (level <= 5 ? 2 : 4);
    std::int64_t unit = id == StageProductionId::StageLighting ? 240 : 210;
    return (level + step) * unit;
}

bool StageItemInventory::CanAfford(const IdleEconomy* eco, StageProductionId id) const {
    if (!eco || !IsPillar(id)) return false;
    int level = LevelOf(id);
    return level < MaxLevel && eco->Funds() >= UpgradeCostFunds(id, level);
}

bool StageItemInventory::TryUpgrade(IdleEconomy* eco, StageProductionId id) {
    if (!eco || !IsPillar(id)) return false;
    int level = LevelOf(id);
    // The level cap is tested first, so a finished pillar never spends funds. The level rises only
    // once the spending has succeeded.
    if (level >= MaxLevel || !eco->TrySpendFunds(UpgradeCostFunds(id, level))) return false;
    SetLevel(id, level + 1);
    Save();
    return true;
}

bool StageItemInventory::HasAnyAffordableUpgrade(const IdleEconomy* eco) const {
    // Relies on the enum values running from 0 to PillarCount - 1 without gaps.
    for (int i = 0; i < PillarCount; ++i)
        if (CanAfford(eco, static_cast<StageProductionId>(i))) return true;
    return false;
}

// ---- bonuses

float StageItemInventory::StageLightingScoreMultiplier() const {
    // One entry for each level; the clamped accessor keeps the index within 0 to 8. Raising
    // MaxLevel needs new entries here, as the rest would read as 0.
    static const float byLevel[MaxLevel] = {1.00f, 1.03f, 1.06f, 1.10f, 1.13f, 1.16f, 1.20f, 1.23f, 1.26f};
    return byLevel[StageLightingLevel() - 1];
}

float StageItemInventory::IdleFanRateMultiplier() const {
    int level = StageLightingLevel();
    // Entering a new band adds 0.06 on top of the steady 0.07 per level: level 4 gives 1 + 0.21 +
    // 0.06 = 1.27.
    return 1.0f + 0.07f * (level - 1) + 0.06f * TierStepBonus(level);
}

int StageItemInventory::TeamBonusAtk() const {
    int level = SoundSystemLevel();
    // Each band counts as one more level: level 4 gives 14 * (3 + 1) = 56, and level 1 gives 0.
    return 14 * (level - 1 + TierStepBonus(level));
}

float StageItemInventory::BeatScoreMultiplier() const {
    int level = SoundSystemLevel();
    return 1.0f + 0.03f * (level - 1) + 0.03f * TierStepBonus(level);
}

float StageItemInventory::PerfectWindowBonus() const {
    int level = SoundSystemLevel();
    // Level 9 comes to 0.08 + 0.016 = 0.096, so the cap takes effect only if the rates or MaxLevel
    // go up.
    return std::min(0.10f, 0.01f * (level - 1) + 0.008f * TierStepBonus(level));
}

int StageItemInventory::ChorusDropBonus() const {
    static const int byBand[3] = {0, 65, 130};
    int level = SoundSystemLevel();
    // Level 7 gives 55 * 6 + 130 = 460. The table holds totals for the band, not amounts to be
    // summed.
    return 55 * (level - 1) + byBand[BandOf(level)];
}

float StageItemInventory::FundRewardMultiplier() const {
    int level = SoundSystemLevel();
    return 1.0f + 0.065f * (level - 1) + 0.04f * TierStepBonus(level);
}

int StageItemInventory::TeamBonusHp() const {
    int level = StageEffectsLevel();
    return 75 * (level - 1 + TierStepBonus(level));
}

float StageItemInventory::TeamDefReduction() const {
    int level = StageEffectsLevel();
    // Level 9 reaches 0.16 + 0.04 = 0.20, still below the 0.22 cap.
    return std::min(0.22f, 0.02f * (level - 1) + 0.02f * TierStepBonus(level));
}

float StageItemInventory::TeamHealBonus() const {
    int level = StageEffectsLevel();
    return 0.045f * (level - 1) + 0.04f * TierStepBonus(level);
}

int StageItemInventory::ExtraCheerSticks() const {
    int level = StageEffectsLevel();
    // Integer division grants a stick on every second level: 1 at level 2, 2 at levels 3 and 4, 5
    // at level 9.
    return level <= 1 ? 0 : (level + 1) / 2;
}

float StageItemInventory::ProductionLevelBonus() const {
    // Subtracting 3 removes the starting level of each pillar, so a new record gives 0 and three
    // pillars at level 9 give 0.14 * 24 = 3.36.
    return 0.14f * (StageLightingLevel() + SoundSystemLevel() + StageEffectsLevel() - 3);
}

// ---- tiers

int StageItemInventory::TierStepBonus(int lv) { return BandOf(lv); }

std::string StageItemInventory::TierTag(int lv) {
    // Level 0 needs its own answer, since BandOf would put it in the first band and tag it "R".
    if (lv <= 0) return "-";
    static const char* const tags[3] = {"R", "SR", "SSR"};
    return tags[BandOf(lv)];
}

// Repeats the limits of BandOf as literals; if the bands move, these must move with them.
Color StageItemInventory::TierColor(int lv) {
    if (lv >= 7) return {1.0f, 0.84f, 0.34f, 1.0f};
    if (lv >= 4) return {1.0f, 0.56f, 0.84f, 1.0f};
    return {0.58f, 0.88f, 1.0f, 1.0f};
}

// ---- display

std::string StageItemInventory::PillarName(StageProductionId id) {
    switch (id) {
        case StageProductionId::StageLighting: return "무대 조명 (3D)";
        case StageProductionId::SoundSystem: return "사운드 & 비트";
        case StageProductionId::StageEffects: return "스테이지 연출";
    }
    return "무대 설비";
}

Color StageItemInventory::PillarAccent(StageProductionId id) {
    switch (id) {
        case StageProductionId::StageLighting: return {1.0f, 0.84f, 0.34f, 1.0f};
        case StageProductionId::SoundSystem: return {0.42f, 0.9f, 1.0f, 1.0f};
        case StageProductionId::StageEffects: return {1.0f, 0.56f, 0.78f, 1.0f};
    }
    return Color::white;
}

std::string StageItemInventory::PillarVisualTag(StageProductionId id, int lv) {
    static const char* const lighting[3] = {"기본 런웨이 비트바 + 아치 조명", "3D 바닥 업라이트 스포트라이트 빔",
                                            "3D 멀티컬러 콘서트 레이저 + 대형 오라"};
    static const char* const sound[3] = {"버스킹 앰프 & 리듬 모니터", "서라운드 비트 증폭 · 코러스 강화",
                                         "아레나 돌비 라이브 음향 · 정산 대폭 상승"};
    static const char* const effects[3] = {"기본 스테이지 케어 & 응원 연출", "무대 서포트 & 힐 앰프 강화",
                                           "풀 콘서트 특수효과 · 응원봉 보너스 MAX"};
    int band = BandOf(lv);
    if (id == StageProductionId::StageLighting) return lighting[band];
    if (id == StageProductionId::SoundSystem) return sound[band];
    return effects[band];
}

std::string StageItemInventory::PillarStatsLine(StageProductionId id) const {
    // Takes a fraction, so the callers subtract 1 from multipliers first: 1.10 is shown as 10.
    auto percent = [](float fraction) { return std::to_string(Rounding::HalfEven(fraction * 100.0f)); };
    switch (id) {
        case StageProductionId::StageEffects:
            return "팀 HP +" + std::to_string(TeamBonusHp()) + " · 피격 -" + percent(TeamDefReduction()) +
                   "% · 응원봉 +" + std::to_string(ExtraCheerSticks());
        case StageProductionId::SoundSystem:
            return "팀 ATK +" + std::to_string(TeamBonusAtk()) + " · 비트 +" + percent(BeatScoreMultiplier() - 1.0f) +
                   "% · 정산금 +" + percent(FundRewardMultiplier() - 1.0f) + "%";
        case StageProductionId::StageLighting:
            return "무대점수 +" + percent(StageLightingScoreMultiplier() - 1.0f) + "% · 방치 팬 유입 +" +
                   percent(IdleFanRateMultiplier() - 1.0f) + "%";
    }
    return "";
}

// Takes the level as given, without clamping. The promotion prefix appears when the next level has
// another tag, as from 3 to 4 or from 6 to 7.
std::string StageItemInventory::PillarNextHint(StageProductionId id, int currentLv) {
    if (currentLv >= MaxLevel) return "★ SSR Lv.9 최고 단계 완성!";
    std::string nextTag = TierTag(currentLv + 1);
    std::string prefix = nextTag != TierTag(currentLv) ? "[" + nextTag + " 승급!] " : "";
    std::string next = std::to_string(currentLv + 1);
    if (id == StageProductionId::SoundSystem) return prefix + "Lv." + next + ": 팀 ATK · 코러스 점수 · 정산금 수익 증가";
    if (id != StageProductionId::StageLighting)
        return prefix + "Lv." + next + ": 팀 HP · 피해 경감 · 힐 & 응원봉 보너스 증가";
    // Levels 3 and 6 are the last of their bands, so the next purchase switches the lighting text
    // in PillarVisualTag. These two hints must follow any change to BandOf.
    if (currentLv == 3) return prefix + "3D 바닥 스포트라이트 빔 해금 · 팬 유입↑";
    if (currentLv == 6) return prefix + "3D 멀티컬러 콘서트 레이저 해금 · 팬 유입↑";
    return prefix + "Lv." + next + ": 무대 점수 & 방치 팬 유입 강화";
}

}  // namespace vestrel
