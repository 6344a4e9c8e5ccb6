/*
 * Works out what a squad's make-up is worth: health, attack and damage reduction per runner, and
 * score, reward and heal multipliers for the whole squad. Evaluate drives it, starting from
 * neutral defaults, then adding the centre idol's effect and the synergy of the roles. It next
 * goes through the party in order, combining slot, items, limit break and level gap into one
 * RunnerStatMod each. The averages, the readiness label and the score estimate come last, because
 * they need the sums of that loop.
 */
#include "rules/SquadTactics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "rules/GwangalliCourse.h"
#include "rules/IdolCastingState.h"
#include "rules/Rounding.h"
#include "rules/RunSession.h"
#include "rules/RunnerCatalog.h"
#include "rules/SquadLineup.h"
#include "rules/StageItemInventory.h"

namespace vestrel {

namespace {

constexpr int VanguardSlot = SquadLineup::VanguardSlot;
constexpr int CentreSlot = SquadLineup::CentreSlot;
constexpr int AnchorSlot = SquadLineup::AnchorSlot;

bool InRoster(int performer) { return performer >= 0 && performer < RunnerCatalog::Count(); }

// The hp and atk values are multipliers with 1 as neutral; reduction is a share that is added up,
// with 0 as neutral.
struct Factors {
    float hp = 1;
    float atk = 1;
    float reduction = 0;
};

enum class Boost { None, Score, Reward };

// The detail line is display text that states the figures by hand, so a changed factor or
// multiplier needs a changed line. The boost says which squad multiplier receives the last field.
struct Synergy {
    const char* name;
    const char* detail;
    Color color;
    Factors factors;
    Boost boost;
    float multiplier;
};

const Synergy AllRound{"★ ALL-ROUND UNIT", "전원 ATK+12% · HP+12% · 점수+10%", Color(1, 0.84f, 0.36f, 1),
                       {1.12f, 1.12f, 0}, Boost::Score, 1.1f};
const Synergy PowerStage{"⚡ POWER STAGE", "전원 ATK+22% · 비트점수+12%", Color(1, 0.54f, 0.78f, 1),
                         {1, 1.22f, 0}, Boost::Score, 1.12f};
const Synergy SafeEncore{"♥ SAFE ENCORE", "전원 HP+20% · 피격-18%", Color(0.42f, 0.94f, 0.74f, 1),
                         {1.2f, 1, 0.18f}, Boost::None, 1};
const Synergy DuoHarmony{"♪ DUO HARMONY", "무대 점수+8% · 포지션 적성 발동", Color(0.42f, 0.88f, 1, 1),
                         {1, 1, 0}, Boost::Score, 1.08f};
const Synergy TrioStage{"♪ TRIO STAGE", "전원 ATK+10% · 재화+10%", Color(0.42f, 0.88f, 1, 1),
                        {1, 1.1f, 0}, Boost::Reward, 1.1f};
const Synergy SoloStage{"SOLO STAGE", "멤버 조합으로 시너지 발동", Color(0.76f, 0.84f, 0.94f, 1),
                        {1, 1, 0}, Boost::None, 1};

const Synergy& PickSynergy(const SquadLineup& lineup) {
    int strikers = 0, defenders = 0, healers = 0;
    const int count = lineup.Count();
    for (int p = 0; p < count; ++p) {
        const int performer = lineup.PerformerAt(p);
        // An idol that has left the roster (a removed download) has no role.
        if (!InRoster(performer)) continue;
        switch (RunnerCatalog::RoleOf(performer)) {
            case RunnerRole::Striker: ++strikers; break;
            case RunnerRole::Defender: ++defenders; break;
            case RunnerRole::Healer: ++healers; break;
        }
    }
    // The first match wins, from the rarest mix down. Two strikers and a healer give PowerStage, a
    // defender with two healers SafeEncore, and two defenders alone DuoHarmony. The tests on count
    // include idols without a role, so a removed download still makes a duo or trio.
    if (strikers >= 1 && defenders >= 1 && healers >= 1) return AllRound;
    if (strikers >= 2) return PowerStage;
    if (defenders >= 1 && healers >= 1) return SafeEncore;
    if (count == 2) return DuoHarmony;
    if (count == 3) return TrioStage;
    return SoloStage;
}

Factors PositionFactors(int slot, bool fits, int count) {
    // A lone idol gets no slot bonus, and the centre slot has none here because its effect comes
    // from ResolveCenterEffect. In the vanguard a fitting idol has attack 1.22; a misfit gets 1.08
    // in a trio and nothing in a duo.
    if (count < 2) return {};
    if (slot == VanguardSlot) return {1, fits ? 1.22f : (count >= 3 ? 1.08f : 1.0f), 0};
    if (slot == AnchorSlot) {
        if (fits) return {1.24f, 1, 0.22f};
        if (count >= 3) return {1.1f, 1, 0.1f};
    }
    return {};
}

const Color Favoured(1, 0.84f, 0.36f, 1);
const Color Challenging(1, 0.44f, 0.48f, 1);
const Color Matched(0.42f, 0.94f, 0.74f, 1);

void SetReadiness(SquadTacticsSummary& s) {
    // Against a recommended level of 10, an effective level of 12 is favoured, 10 and 11 are
    // matched, and 9 is a challenge.
    if (s.LevelGap >= 2) {
        s.ReadinessLabel = "유리 ★";
        s.ReadinessColor = Favoured;
    } else if (s.LevelGap < 0) {
        s.ReadinessLabel = "도전 !";
        s.ReadinessColor = Challenging;
    } else {
        s.ReadinessLabel = "적정 ✓";
        s.ReadinessColor = Matched;
    }
}

SquadTacticsSummary Defaults(int teamLevel, int recommendedLevel, int members) {
    SquadTacticsSummary s;
    s.SynergyName = SoloStage.name;
    s.SynergyDetail = SoloStage.detail;
    s.SynergyColor = SoloStage.color;
    s.EffectiveTeamLevel = teamLevel;
    s.RecommendedLevel = recommendedLevel;
    s.LevelGap = teamLevel - recommendedLevel;
    s.ReadinessLabel = "적정 ✓";
    s.ReadinessColor = Matched;
    s.CenterTitle = "센터 없음";
    s.CenterEffectLine = "센터(2번)에 아이돌을 배치하세요";
    // All zeros is a neutral entry, since RunnerStatMod reads level 0 as the team level and
    // multipliers of 0 as 1. There is one per squad member, so Evaluate can index by party
    // position.
    s.RunnerMods.assign(members, RunnerStatMod{0, 0, 0, 0, 0, 0});
    return s;
}

void ApplyCenter(SquadTacticsSummary& s, const SquadTactics::CenterEffect& c) {
    // Copies what the summary shows or scores with. The attack, defence and heal bonuses are left
    // to Evaluate, which grants them just to squads of two or more.
    s.CenterTitle = c.Title;
    s.CenterEffectLine = c.EffectLine;
    s.CenterCourseMatch = c.CourseMatch;
    s.CenterBeatMult = c.BeatMult;
    s.CenterLiveMult = c.LiveMult;
    s.CenterClimaxMult = c.ClimaxMult;
    s.CenterChorusBonus = c.ChorusBonus;
    s.CenterExtraSticks = c.ExtraSticks;
}

// The centre slot's idol; a lone idol leads from any slot.
int CentreOf(const SquadLineup& lineup) {
    if (lineup.Item(CentreSlot) >= 0) return lineup.Item(CentreSlot);
    // Two idols with an empty centre slot have no centre, and -1 leads to the neutral effect.
    return lineup.Count() == 1 ? lineup.PerformerAt(0) : -1;
}

// Outlevelling a course softens the hits a little; falling behind it hardens
// them more, so an underlevelled squad feels the gap.
float GapReduction(float gap) {
    // Three levels behind gives -0.24, and the penalty stops at -0.32 from four levels on. Three
    // levels ahead gives 0.07, with the limit of 0.14 reached at five. Gaps from -0.5 up to 1.5
    // change nothing.
    if (gap < -0.5f) return -std::min(0.32f, std::fabs(gap) * 0.08f);
    if (gap >= 1.5f) return std::min(0.14f, (gap - 1) * 0.035f);
    return 0;
}

// What the stage production and the worn jewels add to one idol in one slot.
struct ItemBonus {
    int hp = 0;
    int atk = 0;
    float reduction = 0;
    float heal = 0;
    // Both level bonuses are in levels, not shares; Evaluate adds them to the runner's own level.
    float levelBonus = 0;
    float gearLevelBonus = 0;
};

ItemBonus ItemBonusOf(const StageItemInventory* items, int slot, int performer) {
    ItemBonus b;
    if (!items) return b;
    // Each slot strengthens the team bonus that suits it: health and reduction at the anchor,
    // attack in the vanguard, healing in the centre. A team bonus of 100 HP becomes 135 for the
    // anchor.
    b.hp = Rounding::HalfEven((slot == AnchorSlot ? 1.35f : 1.0f) * static_cast<float>(items->TeamBonusHp()));
    b.atk = Rounding::HalfEven((slot == VanguardSlot ? 1.35f : 1.0f) * static_cast<float>(items->TeamBonusAtk()));
    b.reduction = (slot == AnchorSlot ? 1.35f : 1.0f) * items->TeamDefReduction();
    b.heal = (slot == CentreSlot ? 1.3f : 1.0f) * items->TeamHealBonus();
    b.levelBonus = items->ProductionLevelBonus();
    // The team share above needs no profile, so an idol that has left the roster keeps it. Gear is
    // looked up by id, which would mean reading past the end of the roster here.
    if (!InRoster(performer)) return b;
    const std::string& id = RunnerCatalog::All()[performer].Id();
    int gearHp = 0, gearAtk = 0;
    float gearReduction = 0, gearHeal = 0;
    items->GetEquippedCombatStats(id, slot, gearHp, gearAtk, gearReduction, gearHeal);
    b.hp += gearHp;
    b.atk += gearAtk;
    b.reduction += gearReduction;
    b.heal += gearHeal;
    b.gearLevelBonus = items->EquippedGearLevelBonus(id);
    return b;
}

float LimitBreakOf(const IdolCastingState* casting, int performer) {
    // The result is used as a factor, so 1 leaves the stats as they are when there is no casting
    // state or no roster entry.
    if (!casting || !InRoster(performer)) return 1;
    return casting->LimitBreakStatMult(RunnerCatalog::All()[performer].Id());
}

}  // namespace

std::string SquadTactics::PositionTitle(int slot) {
    switch (slot) {
        case VanguardSlot: return "선봉";
        case CentreSlot: return "센터";
        case AnchorSlot: return "앵커";
        default: return "";
    }
}

bool SquadTactics::IsPerfectPositionFit(int slot, int performer) {
    if (!InRoster(performer)) return false;
    // Any roster idol fits the centre. A healer therefore has no other fitting slot.
    if (slot == CentreSlot) return true;
    const RunnerRole role = RunnerCatalog::RoleOf(performer);
    if (slot == AnchorSlot) return role == RunnerRole::Defender;
    if (slot == VanguardSlot) return role == RunnerRole::Striker;
    return false;
}

SquadTactics::CenterEffect SquadTactics::ResolveCenterEffect(int performer, const GwangalliCourse* course) {
    CenterEffect c;
    // Also covers the -1 that CentreOf returns when nobody leads.
    if (!InRoster(performer)) {
        c.Title = "센터 없음";
        c.EffectLine = "센터(2번) 배치 시 점수 스킬 발동";
        return c;
    }
    // The scenic course lies on the coast too.
    const bool coast = course && !course->IsJongno();
    // Without a course both flags are false, so an idol tuned to a place gets the lower figures,
    // such as a beat factor of 1.18 for mina.
    const bool jongno = course && course->IsJongno();
    const RunnerProfile& idol = RunnerCatalog::All()[performer];
    const std::string& id = idol.Id();
    // Ids are tested before roles, so the built-in idols get their own effects and the role switch
    // serves the downloaded ones. Figures in the effect lines are typed by hand and have to follow
    // the values set beneath them.
    if (id == "mina") {
        c.Title = "Claire 센터 · 트로피컬 리듬";
        c.EffectLine = coast ? "BEAT+26%(광안리!) · LIVE+6%" : "BEAT+18% · LIVE+6% (광안리 특화)";
        c.BeatMult = coast ? 1.26f : 1.18f;
        c.LiveMult = 1.06f;
        c.CourseMatch = coast;
    } else if (id == "noir") {
        c.Title = "Noir 센터 · 느와르 킬링파트";
        c.EffectLine = jongno ? "코러스+600 · DROP+30%(종로!)" : "코러스+420 · DROP+20% (종로 특화)";
        c.ChorusBonus = jongno ? 600 : 420;
        c.ClimaxMult = jongno ? 1.3f : 1.2f;
        c.CourseMatch = jongno;
    } else if (id == "harin") {
        c.Title = "Harin 센터 · 에이스 리더";
        c.EffectLine = "LIVE+16% · DROP+12% · 팀 ATK+12%";
        c.LiveMult = 1.16f;
        c.ClimaxMult = 1.12f;
        c.AtkBonus = 0.12f;
        c.DefBonus = 0.08f;
    } else if (id == "cast-j") {
        c.Title = "J 센터 · 앙코르 치어 뮤즈";
        c.EffectLine = "LIVE+22% · 힐+35% · 응원봉+3";
        c.LiveMult = 1.22f;
        c.HealBonus = 0.35f;
        c.ExtraSticks = 3;
    } else {
        switch (idol.Role()) {
            case RunnerRole::Defender:
                c.Title = idol.DisplayName() + " 센터 · 가드 리더";
                c.EffectLine = "LIVE+15% · DROP+10% · 팀 DEF+8%";
                c.LiveMult = 1.15f;
                c.ClimaxMult = 1.1f;
                c.DefBonus = 0.08f;
                break;
            case RunnerRole::Healer:
                c.Title = idol.DisplayName() + " 센터 · 치어 뮤즈";
                c.EffectLine = "LIVE+18% · 힐+28% · 응원봉+2";
                c.LiveMult = 1.18f;
                c.HealBonus = 0.28f;
                c.ExtraSticks = 2;
                break;
            case RunnerRole::Striker:
                c.Title = idol.DisplayName() + " 센터 · 메인 스트라이커";
                c.EffectLine = "BEAT+18% · DROP+10%";
                c.BeatMult = 1.18f;
                c.ClimaxMult = 1.1f;
                break;
        }
    }
    return c;
}

SquadTacticsSummary SquadTactics::Evaluate(const SquadLineup* lineup, const StageItemInventory* items, int teamLevel,
                                           const GwangalliCourse* course, const IdolCastingState* casting,
                                           std::span<const int> runnerLevels) {
    // The scenic course is a warm-up whatever level its data names.
    const int recommended = (!course || course->IsScenic()) ? 1 : std::max(1, course->RecommendedLevel());
    const int team = std::max(1, teamLevel);
    // The lineup, items, course and casting pointers may each be null, and every use below has a
    // neutral answer for that.
    const int count = lineup ? lineup->Count() : 0;
    SquadTacticsSummary s = Defaults(team, recommended, count);
    // Leaves before the averages, which divide by the member count.
    if (count == 0) return s;
    // A lone idol still gets its centre score multipliers, but no heal, attack or defence bonus
    // from them, no position fit and no level gap effect.
    const bool squad = count >= 2;

    s.CenterPerformer = CentreOf(*lineup);
    const CenterEffect centre = ResolveCenterEffect(s.CenterPerformer, course);
    ApplyCenter(s, centre);
    if (squad) s.SquadHealMult += centre.HealBonus;

    const Synergy& synergy = PickSynergy(*lineup);
    s.SynergyName = synergy.name;
    s.SynergyDetail = synergy.detail;
    s.SynergyColor = synergy.color;
    if (synergy.boost == Boost::Score) s.SquadScoreMult *= synergy.multiplier;
    if (synergy.boost == Boost::Reward) s.SquadRewardMult *= synergy.multiplier;
    // Comes on top of the synergy: a TrioStage squad has 1.1 * 1.05 = 1.155.
    if (count == 3) s.SquadRewardMult *= 1.05f;

    const float baseReduction = synergy.factors.reduction + (squad ? centre.DefBonus : 0.0f);
    // The centre bonus is added to the synergy factor before the slot multiplies it. AllRound with
    // harin in the centre gives 1.12 + 0.12 = 1.24, and a fitting vanguard then has 1.24 * 1.22.
    const float baseAtk = synergy.factors.atk + (squad ? centre.AtkBonus : 0.0f);
    const bool gapCounts = course && !course->IsScenic() && squad;

    float levelSum = 0;
    float reductionSum = 0;
    for (int p = 0; p < count; ++p) {
        const int performer = lineup->PerformerAt(p);
        // Finding the slot by idol works because a lineup never holds the same idol twice.
        const int slot = lineup->SlotOf(performer);
        // A list that is too short, or an entry of 0 or less, falls back to the team level.
        const int level = (p < static_cast<int>(runnerLevels.size()) && runnerLevels[p] > 0) ? runnerLevels[p] : team;
        const int baseHealth = RunSession::RunnerMaxHealth(level);
        const int baseAttack = RunSession::RunnerAttack(level);

        const bool fits = squad && IsPerfectPositionFit(slot, performer);
        // Indexed by slot, unlike RunnerMods below, which goes by party index.
        s.SlotPerfectFit[slot] = fits;
        const Factors position = PositionFactors(slot, fits, count);

        const ItemBonus bonus = ItemBonusOf(items, slot, performer);
        const float lb = LimitBreakOf(casting, performer);
        // A limit break multiplier also counts as levels: 1.2 adds 0.2 * 3.5 = 0.7. This value
        // feeds the gap and the average, while the base stats above come from the plain level.
        const float effectiveLevel = bonus.levelBonus + static_cast<float>(level) + bonus.gearLevelBonus + (lb - 1) * 3.5f;
        const float gap = gapCounts ? GapReduction(effectiveLevel - static_cast<float>(recommended)) : 0.0f;
        // Summed over the members, so the team heal bonus counts once for each of them.
        s.SquadHealMult += bonus.heal;

        RunnerStatMod& mod = s.RunnerMods[p];
        mod.RunnerLevel = level;
        mod.BonusHp = bonus.hp;
        mod.BonusAtk = bonus.atk;
        mod.HpMult = synergy.factors.hp * position.hp * lb;
        mod.AtkMult = baseAtk * position.atk * lb;
        // Reductions add up, so the clamp keeps a stack in bounds. A fitting anchor under
        // SafeEncore has 0.18 + 0.22 = 0.40; items worth 0.2 would make 0.60, which is cut to
        // 0.55. A negative result means harder hits.
        mod.DamageReduction = std::clamp(baseReduction + position.reduction + bonus.reduction + gap, -0.35f, 0.55f);

        // Flat bonuses are added after the multiplier and so are not scaled. A base of 100 with a
        // factor of 1.488 and a bonus of 10 gives 149 + 10 = 159.
        s.TotalTeamHp += RunSession::RoundJs(mod.HpMult * static_cast<float>(baseHealth)) + mod.BonusHp;
        s.TotalTeamAtk += RunSession::RoundJs(mod.AtkMult * static_cast<float>(baseAttack)) + mod.BonusAtk;
        levelSum += effectiveLevel;
        // Negative values count as 0, so the average shown never drops below zero: -0.1 and 0.4
        // give 20 percent.
        reductionSum += std::max(0.0f, mod.DamageReduction);
    }

    const float members = static_cast<float>(count);
    s.EffectiveTeamLevel = std::max(1, Rounding::HalfEven(levelSum / members));
    // Replaces the provisional gap from Defaults, and must be set before SetReadiness reads it.
    s.LevelGap = s.EffectiveTeamLevel - recommended;
    SetReadiness(s);
    s.AvgDefPercent = Rounding::HalfEven(reductionSum / members * 100);

    const float sound = items ? items->BeatScoreMultiplier() * items->BeatScoreMultiplierFor(lineup) : 1.0f;
    const float lighting = items ? items->StageLightingScoreMultiplier() : 1.0f;
    // The weights 0.4, 0.35 and 0.25 add up to 1, so neutral factors leave the estimate at 1. With
    // mina leading on the coast the sum is 0.504 + 0.371 + 0.25 = 1.125, and DuoHarmony raises it
    // to 1.215 when sound and lighting are neutral.
    s.EstimatedScoreMult = lighting * s.SquadScoreMult *
                           (sound * s.CenterBeatMult * 0.4f + s.CenterLiveMult * 0.35f + s.CenterClimaxMult * 0.25f);
    return s;
}

}  // namespace vestrel
