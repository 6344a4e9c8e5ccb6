/*
 * Checks how a squad, its levels, its gear and a course turn into one SquadTacticsSummary:
 * synergy, centre skill, modifiers per runner, totals, readiness and an estimated score. Helpers
 * build lineups and courses, and Plain calls Evaluate without stage items or castings, so that
 * fewer influences mix in one result. Slots 0, 1 and 2 are vanguard, centre and anchor;
 * SlotPerfectFit goes by slot, while RunnerMods lists the filled slots in order. The roster is
 * shared static state, so downloaded idols are registered inside a test and cleared around it.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/core/PlayerPrefs.h"
#include "rules/GwangalliCourse.h"
#include "rules/IdolCastingState.h"
#include "rules/RunnerCatalog.h"
#include "rules/SquadLineup.h"
#include "rules/SquadTactics.h"
#include "rules/StageItemInventory.h"

using namespace vestrel;

namespace {

// Roster indices of the built-in idols.
constexpr int Claire = 0;  // striker, id "mina"
constexpr int Harin = 1;   // defender
constexpr int J = 2;       // healer, id "cast-j"
constexpr int Noir = 3;    // striker
// The same -1 that SquadLineup uses for an empty slot.
constexpr int None = -1;

SquadLineup Of(int vanguard, int centre, int anchor) {
    SquadLineup l;
    if (vanguard >= 0) l.Assign(0, vanguard);
    if (centre >= 0) l.Assign(1, centre);
    if (anchor >= 0) l.Assign(2, anchor);
    return l;
}

// Courses live for the whole test program, as the loaded course list does.
const GwangalliCourse* Course(const std::string& id, int chapter, int level) {
    // A std::map keeps its elements in place when others are added, so pointers handed out earlier
    // stay valid.
    static std::map<std::string, GwangalliCourse> made;
    // The key needs all three values, because the tests ask for the same id at many levels.
    const std::string key = id + "/" + std::to_string(chapter) + "/" + std::to_string(level);
    auto it = made.find(key);
    if (it == made.end()) {
        // The course goes through ReadRounds and so counts as one from a file, which a test below
        // tells apart from the built-in scenic course even under the same id.
        const std::string json = R"({"rounds":[{"id":")" + id + R"(","chapter":)" + std::to_string(chapter) +
                                 R"(,"recommendedLevel":)" + std::to_string(level) +
                                 R"(,"length":174,"gate":114,"pieces":[{"length":174}]}]})";
        std::vector<GwangalliCourse> rounds = GwangalliCourse::ReadRounds(json, "test");
        EXPECT_EQ(rounds.size(), 1u) << json;
        // If the reader gave no round, at(0) throws here and no pointer to a missing course gets
        // out.
        it = made.emplace(key, rounds.at(0)).first;
    }
    return &it->second;
}
// These two differ in id and chapter. Claire's centre skill is stronger on the first, Noir's on
// the second.
const GwangalliCourse* Coast(int level) { return Course("07-01", 1, level); }
const GwangalliCourse* Jongno(int level) { return Course("jn-01", 2, level); }
const GwangalliCourse* Scenic() { return &GwangalliCourse::Scenic(); }
const GwangalliCourse* const NoCourse = nullptr;

// With `levels` left empty the runners take teamLevel. The lineup is passed on by address, so it
// only has to live for this call.
SquadTacticsSummary Plain(const SquadLineup& lineup, int teamLevel, const GwangalliCourse* course,
                          std::vector<int> levels = {}) {
    return SquadTactics::Evaluate(&lineup, nullptr, teamLevel, course, nullptr, levels);
}

RunnerProfile Download(const std::string& id, const std::string& name, RunnerRole role) {
    return RunnerProfile(id, name, RunnerGrade::SSR, RunnerAccess::Featured, "", "card", "", true, true, "", "", "",
                         1, "", role);
}

class SquadTacticsTest : public ::testing::Test {
protected:
    void SetUp() override { RunnerCatalog::ClearOta(); }
    void TearDown() override { RunnerCatalog::ClearOta(); }
};

}  // namespace

TEST_F(SquadTacticsTest, PositionTitlesAndFit) {
    EXPECT_EQ(SquadTactics::PositionTitle(0), "선봉");
    EXPECT_EQ(SquadTactics::PositionTitle(1), "센터");
    EXPECT_EQ(SquadTactics::PositionTitle(2), "앵커");
    EXPECT_EQ(SquadTactics::PositionTitle(3), "");
    EXPECT_EQ(SquadTactics::PositionTitle(-1), "");

    // The vanguard wants a striker and the anchor a defender, while the centre suits any idol on
    // the roster. Performer 4 fails because the roster ends at 3 here, and slot 3 does not exist.
    struct Case { int slot, performer; bool fits; };
    const Case cases[] = {
        {0, Claire, true}, {0, Noir, true}, {0, Harin, false}, {0, J, false},
        {1, Claire, true}, {1, Harin, true}, {1, J, true},
        {2, Harin, true}, {2, Claire, false}, {2, J, false},
        {1, None, false}, {1, 4, false}, {3, Claire, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SquadTactics::IsPerfectPositionFit(c.slot, c.performer), c.fits)
            << "slot " << c.slot << " performer " << c.performer;
}

TEST_F(SquadTacticsTest, CentreSkillByIdCourseAndRole) {
    // The table below relies on this order, which puts the idols at 4, 5 and 6. They have no skill
    // of their own, so the centre skill follows from the role and the title from the name.
    ASSERT_EQ(RunnerCatalog::RegisterOrUpdateOta(Download("guard-a", "Sora", RunnerRole::Defender)), 4);
    ASSERT_EQ(RunnerCatalog::RegisterOrUpdateOta(Download("muse-b", "Yuna", RunnerRole::Healer)), 5);
    ASSERT_EQ(RunnerCatalog::RegisterOrUpdateOta(Download("ace-c", "Rin", RunnerRole::Striker)), 6);

    struct Case {
        int performer;
        const GwangalliCourse* course;
        const char* title;
        const char* line;
        bool match;
        float beat, live, climax;
        int chorus, sticks;
        float heal, atk, def;
    };
    // Neutral values are 1 for multipliers and 0 for bonuses. Claire and Noir gain on a matching
    // course: beat 1.26 instead of 1.18 for her, chorus 600 instead of 420 for Noir. Without a
    // course nothing matches, and an index outside the roster, such as 9, reads like an empty
    // centre.
    const Case cases[] = {
        {None, Coast(1), "센터 없음", "센터(2번) 배치 시 점수 스킬 발동", false, 1, 1, 1, 0, 0, 0, 0, 0},
        {9, Coast(1), "센터 없음", "센터(2번) 배치 시 점수 스킬 발동", false, 1, 1, 1, 0, 0, 0, 0, 0},
        {Claire, Coast(3), "Claire 센터 · 트로피컬 리듬", "BEAT+26%(광안리!) · LIVE+6%", true, 1.26f, 1.06f, 1, 0, 0, 0, 0, 0},
        {Claire, Scenic(), "Claire 센터 · 트로피컬 리듬", "BEAT+26%(광안리!) · LIVE+6%", true, 1.26f, 1.06f, 1, 0, 0, 0, 0, 0},
        {Claire, Jongno(3), "Claire 센터 · 트로피컬 리듬", "BEAT+18% · LIVE+6% (광안리 특화)", false, 1.18f, 1.06f, 1, 0, 0, 0, 0, 0},
        {Claire, NoCourse, "Claire 센터 · 트로피컬 리듬", "BEAT+18% · LIVE+6% (광안리 특화)", false, 1.18f, 1.06f, 1, 0, 0, 0, 0, 0},
        {Noir, Jongno(3), "Noir 센터 · 느와르 킬링파트", "코러스+600 · DROP+30%(종로!)", true, 1, 1, 1.3f, 600, 0, 0, 0, 0},
        {Noir, Coast(3), "Noir 센터 · 느와르 킬링파트", "코러스+420 · DROP+20% (종로 특화)", false, 1, 1, 1.2f, 420, 0, 0, 0, 0},
        {Noir, NoCourse, "Noir 센터 · 느와르 킬링파트", "코러스+420 · DROP+20% (종로 특화)", false, 1, 1, 1.2f, 420, 0, 0, 0, 0},
        {Harin, Jongno(3), "Harin 센터 · 에이스 리더", "LIVE+16% · DROP+12% · 팀 ATK+12%", false, 1, 1.16f, 1.12f, 0, 0, 0, 0.12f, 0.08f},
        {J, Coast(3), "J 센터 · 앙코르 치어 뮤즈", "LIVE+22% · 힐+35% · 응원봉+3", false, 1, 1.22f, 1, 0, 3, 0.35f, 0, 0},
        {4, Coast(3), "Sora 센터 · 가드 리더", "LIVE+15% · DROP+10% · 팀 DEF+8%", false, 1, 1.15f, 1.1f, 0, 0, 0, 0, 0.08f},
        {5, Jongno(3), "Yuna 센터 · 치어 뮤즈", "LIVE+18% · 힐+28% · 응원봉+2", false, 1, 1.18f, 1, 0, 2, 0.28f, 0, 0},
        {6, Coast(3), "Rin 센터 · 메인 스트라이커", "BEAT+18% · DROP+10%", false, 1.18f, 1, 1.1f, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "performer " << c.performer << " course " << (c.course ? "given" : "none"));
        SquadTactics::CenterEffect e = SquadTactics::ResolveCenterEffect(c.performer, c.course);
        EXPECT_EQ(e.Title, c.title);
        EXPECT_EQ(e.EffectLine, c.line);
        EXPECT_EQ(e.CourseMatch, c.match);
        EXPECT_FLOAT_EQ(e.BeatMult, c.beat);
        EXPECT_FLOAT_EQ(e.LiveMult, c.live);
        EXPECT_FLOAT_EQ(e.ClimaxMult, c.climax);
        EXPECT_EQ(e.ChorusBonus, c.chorus);
        EXPECT_EQ(e.ExtraSticks, c.sticks);
        EXPECT_FLOAT_EQ(e.HealBonus, c.heal);
        EXPECT_FLOAT_EQ(e.AtkBonus, c.atk);
        EXPECT_FLOAT_EQ(e.DefBonus, c.def);
    }
}

TEST_F(SquadTacticsTest, SynergyByRolesAndSize) {
    struct Case {
        SquadLineup lineup;
        const char* name;
        const char* detail;
        Color color;
        float score, reward;
    };
    const Color blue(0.42f, 0.88f, 1, 1);
    // Roles decide the synergy, not slots. Striker, healer and defender make the all-round unit;
    // two strikers make a power stage, with or without a defender; healer and defender without a
    // striker make the safe encore. The other pairs here are a plain duo. The rows with three
    // idols pay a reward of 1.05, the power stage included.
    const Case cases[] = {
        {Of(Claire, J, Harin), "★ ALL-ROUND UNIT", "전원 ATK+12% · HP+12% · 점수+10%", Color(1, 0.84f, 0.36f, 1), 1.1f, 1.05f},
        {Of(Claire, Noir, None), "⚡ POWER STAGE", "전원 ATK+22% · 비트점수+12%", Color(1, 0.54f, 0.78f, 1), 1.12f, 1},
        {Of(Claire, Noir, Harin), "⚡ POWER STAGE", "전원 ATK+22% · 비트점수+12%", Color(1, 0.54f, 0.78f, 1), 1.12f, 1.05f},
        {Of(None, J, Harin), "♥ SAFE ENCORE", "전원 HP+20% · 피격-18%", Color(0.42f, 0.94f, 0.74f, 1), 1, 1},
        {Of(Claire, None, Harin), "♪ DUO HARMONY", "무대 점수+8% · 포지션 적성 발동", blue, 1.08f, 1},
        {Of(Claire, J, None), "♪ DUO HARMONY", "무대 점수+8% · 포지션 적성 발동", blue, 1.08f, 1},
        {Of(None, Harin, None), "SOLO STAGE", "멤버 조합으로 시너지 발동", Color(0.76f, 0.84f, 0.94f, 1), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SquadTacticsSummary s = Plain(c.lineup, 1, Coast(1));
        EXPECT_EQ(s.SynergyName, c.name);
        EXPECT_EQ(s.SynergyDetail, c.detail);
        EXPECT_EQ(s.SynergyColor, c.color);
        EXPECT_FLOAT_EQ(s.SquadScoreMult, c.score);
        EXPECT_FLOAT_EQ(s.SquadRewardMult, c.reward);
    }
}

TEST_F(SquadTacticsTest, TrioStageRewardStacksWithTheTrioBonus) {
    ASSERT_EQ(RunnerCatalog::RegisterOrUpdateOta(Download("h-1", "H1", RunnerRole::Healer)), 4);
    ASSERT_EQ(RunnerCatalog::RegisterOrUpdateOta(Download("h-2", "H2", RunnerRole::Healer)), 5);
    // Three healers match none of the role sets, so this is the plain trio, which raises ATK and
    // leaves HP alone.
    SquadTacticsSummary s = Plain(Of(4, 5, J), 1, Coast(1));
    EXPECT_EQ(s.SynergyName, "♪ TRIO STAGE");
    EXPECT_EQ(s.SynergyDetail, "전원 ATK+10% · 재화+10%");
    // The stage's own 1.1 times the 1.05 for three idols.
    EXPECT_FLOAT_EQ(s.SquadRewardMult, 1.155f);
    EXPECT_FLOAT_EQ(s.SquadScoreMult, 1);
    // Healers fit only the centre; the misfits of a trio still get a little.
    EXPECT_FLOAT_EQ(s.RunnerMods[0].AtkMult, 1.1f * 1.08f);
    // The synergy gives no HP here, so this 1.1 comes from the anchor slot alone. An idol that
    // fits there gets x1.24 and a reduction of 0.22.
    EXPECT_FLOAT_EQ(s.RunnerMods[2].HpMult, 1.1f);
    EXPECT_FLOAT_EQ(s.RunnerMods[2].DamageReduction, 0.1f);
}

TEST_F(SquadTacticsTest, IdolThatLeftTheRosterHasNoRoleOrSkill) {
    ASSERT_EQ(RunnerCatalog::RegisterOrUpdateOta(Download("x-1", "X", RunnerRole::Striker)), 4);
    // Has to be built while index 4 exists: Assign refuses an index that is not on the roster.
    const SquadLineup lineup = Of(J, 4, Harin);
    RunnerCatalog::ClearOta();
    SquadTacticsSummary s = Plain(lineup, 1, Coast(1));
    EXPECT_EQ(s.SynergyName, "♥ SAFE ENCORE");
    EXPECT_EQ(s.CenterPerformer, 4);
    EXPECT_EQ(s.CenterTitle, "센터 없음");
    EXPECT_FALSE(s.SlotPerfectFit[1]);
    // The idol without a profile still shares the squad's HP x1.2 and reduction of 0.18, but gets
    // nothing from its position.
    EXPECT_EQ(s.RunnerMods[1], (RunnerStatMod{1, 0, 0, 1.2f, 1, 0.18f}));
}

TEST_F(SquadTacticsTest, LevelOneTrioOnLevelOneCourse) {
    SquadTacticsSummary s = Plain(Of(Claire, J, Harin), 1, Coast(1));
    EXPECT_EQ(s.EffectiveTeamLevel, 1);
    EXPECT_EQ(s.RecommendedLevel, 1);
    EXPECT_EQ(s.LevelGap, 0);
    EXPECT_EQ(s.ReadinessLabel, "적정 ✓");
    EXPECT_EQ(s.ReadinessColor, Color(0.42f, 0.94f, 0.74f, 1));
    EXPECT_EQ(s.CenterPerformer, J);
    EXPECT_EQ(s.CenterTitle, "J 센터 · 앙코르 치어 뮤즈");
    EXPECT_EQ(s.CenterExtraSticks, 3);
    EXPECT_FLOAT_EQ(s.CenterLiveMult, 1.22f);
    EXPECT_EQ(s.SlotPerfectFit, (std::array<bool, 3>{true, true, true}));
    EXPECT_FLOAT_EQ(s.SquadHealMult, 1.35f);

    ASSERT_EQ(s.RunnerMods.size(), 3u);
    // Claire leads as a striker, J in the centre, Harin guards the anchor.
    const RunnerStatMod claire{1, 0, 0, 1.12f, 1.12f * 1.22f, 0};
    // Fitting the centre adds no factor here, so J shows the squad's 1.12 alone. The vanguard fit
    // brings ATK x1.22, the anchor fit HP x1.24 and a reduction of 0.22.
    const RunnerStatMod j{1, 0, 0, 1.12f, 1.12f, 0};
    const RunnerStatMod harin{1, 0, 0, 1.12f * 1.24f, 1.12f, 0.22f};
    EXPECT_EQ(s.RunnerMods[0], claire);
    EXPECT_EQ(s.RunnerMods[1], j);
    EXPECT_EQ(s.RunnerMods[2], harin);
    // Level 1 means 1000 HP and 100 ATK. Each runner is rounded before the sum: 1000 * 1.12 * 1.24
    // = 1388.8 gives 1389, and 100 * 1.12 * 1.22 = 136.64 gives 137.
    EXPECT_EQ(s.TotalTeamHp, 1120 + 1120 + 1389);
    EXPECT_EQ(s.TotalTeamAtk, 137 + 112 + 112);
    // The average runs over the whole squad, including those without any reduction: 0.22 / 3 is
    // 7.33%.
    EXPECT_EQ(s.AvgDefPercent, 7);
    // The estimate weighs beat 0.4, live 0.35 and climax 0.25, then multiplies by the squad's
    // score factor: 1.1 * 1.077 = 1.185.
    EXPECT_FLOAT_EQ(s.EstimatedScoreMult, 1.1f * (0.4f + 1.22f * 0.35f + 0.25f));
}

TEST_F(SquadTacticsTest, CentreAtkAndDefBonusesReachTheWholeSquad) {
    // Harin leads; J is a misfit anchor of a trio.
    SquadTacticsSummary s = Plain(Of(Claire, Harin, J), 1, Coast(1));
    EXPECT_EQ(s.SynergyName, "★ ALL-ROUND UNIT");
    EXPECT_EQ(s.SlotPerfectFit, (std::array<bool, 3>{true, true, false}));
    // The centre's 0.12 is added to the synergy's 1.12 before the position factor applies: 1.24 *
    // 1.22 = 1.513. Multiplying first would give 1.486.
    EXPECT_EQ(s.RunnerMods[0], (RunnerStatMod{1, 0, 0, 1.12f, (1.12f + 0.12f) * 1.22f, 0.08f}));
    EXPECT_EQ(s.RunnerMods[1], (RunnerStatMod{1, 0, 0, 1.12f, 1.12f + 0.12f, 0.08f}));
    EXPECT_EQ(s.RunnerMods[2], (RunnerStatMod{1, 0, 0, 1.12f * 1.1f, 1.12f + 0.12f, 0.08f + 0.1f}));
    EXPECT_FLOAT_EQ(s.SquadHealMult, 1);
    EXPECT_EQ(s.AvgDefPercent, 11);  // (0.08 + 0.08 + 0.18) / 3
}

TEST_F(SquadTacticsTest, SoloIdolLeadsFromAnySlotWithoutSquadBonuses) {
    // Harin alone, in the anchor slot, on a course far above the team.
    SquadTacticsSummary s = Plain(Of(None, None, Harin), 1, Jongno(6));
    // A squad of one takes the centre role wherever its idol stands, so the skill applies although
    // slot 1 is empty.
    EXPECT_EQ(s.CenterPerformer, Harin);
    EXPECT_EQ(s.CenterTitle, "Harin 센터 · 에이스 리더");
    EXPECT_FLOAT_EQ(s.CenterLiveMult, 1.16f);
    EXPECT_EQ(s.SynergyName, "SOLO STAGE");
    // No slot counts as a fit for a soloist, although IsPerfectPositionFit accepts Harin as an
    // anchor.
    EXPECT_EQ(s.SlotPerfectFit, (std::array<bool, 3>{false, false, false}));
    // No anchor factors, no centre ATK or DEF bonus, no gap reduction.
    ASSERT_EQ(s.RunnerMods.size(), 1u);
    EXPECT_EQ(s.RunnerMods[0], (RunnerStatMod{1, 0, 0, 1, 1, 0}));
    EXPECT_EQ(s.TotalTeamHp, 1000);
    EXPECT_EQ(s.TotalTeamAtk, 100);
    // The gap is still reported and still sets the label; it just leaves a soloist's modifiers
    // alone. In a larger squad five levels below would cost 0.32.
    EXPECT_EQ(s.LevelGap, -5);
    EXPECT_EQ(s.ReadinessLabel, "도전 !");
    EXPECT_EQ(s.AvgDefPercent, 0);

    // J alone keeps her heal for the stage numbers but adds none to the squad's healing.
    s = Plain(Of(J, None, None), 1, Coast(1));
    EXPECT_EQ(s.CenterPerformer, J);
    EXPECT_EQ(s.CenterExtraSticks, 3);
    EXPECT_FLOAT_EQ(s.SquadHealMult, 1);
}

TEST_F(SquadTacticsTest, EmptyCentreOfADuoHasNoSkill) {
    SquadTacticsSummary s = Plain(Of(Claire, None, Harin), 1, Coast(1));
    // Unlike a soloist, neither member of a duo stands in for an empty centre.
    EXPECT_EQ(s.CenterPerformer, -1);
    EXPECT_EQ(s.CenterTitle, "센터 없음");
    EXPECT_EQ(s.CenterEffectLine, "센터(2번) 배치 시 점수 스킬 발동");
    EXPECT_FALSE(s.CenterCourseMatch);
    EXPECT_FLOAT_EQ(s.CenterBeatMult, 1);
    EXPECT_FLOAT_EQ(s.CenterLiveMult, 1);
    EXPECT_FLOAT_EQ(s.CenterClimaxMult, 1);
    EXPECT_EQ(s.CenterChorusBonus, 0);
    EXPECT_EQ(s.CenterExtraSticks, 0);
    EXPECT_EQ(s.SlotPerfectFit, (std::array<bool, 3>{true, false, true}));
    // A duo has no misfit factors, but fits still count.
    EXPECT_EQ(s.RunnerMods[0], (RunnerStatMod{1, 0, 0, 1, 1.22f, 0}));
    // Index 1 is Harin in slot 2: the empty centre has no entry in RunnerMods but keeps its place
    // in SlotPerfectFit.
    EXPECT_EQ(s.RunnerMods[1], (RunnerStatMod{1, 0, 0, 1.24f, 1, 0.22f}));
    // With a neutral skill the weights add up to 0.4 + 0.35 + 0.25 = 1, which leaves the duo's
    // 1.08.
    EXPECT_FLOAT_EQ(s.EstimatedScoreMult, 1.08f);

    // The same two idols with their slots traded: both fits are lost, and a duo gets none of the
    // small factors a misfit in a trio receives.
    s = Plain(Of(Harin, None, Claire), 1, Coast(1));
    EXPECT_EQ(s.SlotPerfectFit, (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(s.RunnerMods[0], (RunnerStatMod{1, 0, 0, 1, 1, 0}));
    EXPECT_EQ(s.RunnerMods[1], (RunnerStatMod{1, 0, 0, 1, 1, 0}));
}

TEST_F(SquadTacticsTest, NoLineupGivesTheDefaults) {
    const SquadLineup empty;
    // A null lineup and an empty one must give the same summary.
    for (const SquadLineup* lineup : std::vector<const SquadLineup*>{nullptr, &empty}) {
        SquadTacticsSummary s = SquadTactics::Evaluate(lineup, nullptr, 4, Coast(2), nullptr, {});
        EXPECT_EQ(s.SynergyName, "SOLO STAGE");
        EXPECT_EQ(s.CenterTitle, "센터 없음");
        // This wording is for a squad with nobody in it; a squad that merely lacks a centre gets a
        // different line.
        EXPECT_EQ(s.CenterEffectLine, "센터(2번)에 아이돌을 배치하세요");
        // Levels and readiness are still worked out, from the team level alone.
        EXPECT_EQ(s.EffectiveTeamLevel, 4);
        EXPECT_EQ(s.RecommendedLevel, 2);
        EXPECT_EQ(s.LevelGap, 2);
        EXPECT_EQ(s.ReadinessLabel, "적정 ✓");
        EXPECT_TRUE(s.RunnerMods.empty());
        EXPECT_FLOAT_EQ(s.EstimatedScoreMult, 1);
        EXPECT_EQ(s.TotalTeamHp, 0);
    }
}

// Noir in the vanguard and Claire in the centre: a power stage whose damage
// reduction is the level gap alone.
TEST_F(SquadTacticsTest, LevelGapChangesDamageReduction) {
    struct Case {
        const char* what;
        const GwangalliCourse* course;
        int teamLevel;
        std::vector<int> levels;
        int recommended;
        float noir, claire;
        int effective;
        const char* readiness;
    };
    // For a gap g between a runner's own level and the course level, a negative g costs 0.08 a
    // level, down to -0.32, while 2 and up gains 0.035 * (g - 1), up to 0.14. In "own levels" Noir
    // has 6 - 3 = 3 and gets 0.07, Claire has 1 - 3 = -2 and gets -0.16. A level that is missing
    // or zero is replaced by the team level, and a team level below 1 counts as 1.
    const Case cases[] = {
        {"even", Coast(3), 3, {}, 3, 0, 0, 3, "적정 ✓"},
        {"one below", Coast(4), 3, {}, 4, -0.08f, -0.08f, 3, "도전 !"},
        {"far below, capped", Coast(9), 1, {}, 9, -0.32f, -0.32f, 1, "도전 !"},
        {"one above", Coast(2), 3, {}, 2, 0, 0, 3, "적정 ✓"},
        {"two above", Coast(2), 4, {}, 2, 0.035f, 0.035f, 4, "유리 ★"},
        {"far above, capped", Coast(1), 9, {}, 1, 0.14f, 0.14f, 9, "유리 ★"},
        {"own levels", Jongno(3), 1, {6, 1}, 3, 0.07f, -0.16f, 4, "적정 ✓"},
        {"level list shorter than the squad", Coast(3), 3, {5}, 3, 0.035f, 0, 4, "적정 ✓"},
        {"zero level means the team level", Coast(3), 3, {0, 0}, 3, 0, 0, 3, "적정 ✓"},
        {"no recommended level", Coast(0), 3, {}, 1, 0.035f, 0.035f, 3, "유리 ★"},
        {"no recommended level below 1", Coast(-3), 3, {}, 1, 0.035f, 0.035f, 3, "유리 ★"},
        {"scenic", Scenic(), 9, {}, 1, 0, 0, 9, "유리 ★"},
        {"a file course with the scenic id", Course("02-03", 1, 7), 9, {}, 7, 0.035f, 0.035f, 9, "유리 ★"},
        {"no course", NoCourse, 9, {}, 1, 0, 0, 9, "유리 ★"},
        {"team level below 1", Coast(1), -4, {}, 1, 0, 0, 1, "적정 ✓"},
    };
    // The scenic course and a missing course both report level 1 yet give no reduction, even to a
    // team at level 9. A course from a file with the scenic id follows the normal rule, so the id
    // alone does not bring the exception.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SquadTacticsSummary s = Plain(Of(Noir, Claire, None), c.teamLevel, c.course, c.levels);
        EXPECT_EQ(s.RecommendedLevel, c.recommended);
        EXPECT_FLOAT_EQ(s.RunnerMods[0].DamageReduction, c.noir);
        EXPECT_FLOAT_EQ(s.RunnerMods[1].DamageReduction, c.claire);
        EXPECT_EQ(s.EffectiveTeamLevel, c.effective);
        // The reported gap comes from the rounded effective level, not from single runners: "own
        // levels" has a mean of 3.5, rounds to 4 and shows a gap of 1, although Claire is two
        // levels below.
        EXPECT_EQ(s.LevelGap, c.effective - c.recommended);
        EXPECT_EQ(s.ReadinessLabel, c.readiness);
    }
}

TEST_F(SquadTacticsTest, RoundingOfLevelsAndTotals) {
    // Mean levels 2.5 and 3.5 round to the even neighbour.
    EXPECT_EQ(Plain(Of(Noir, Claire, None), 1, Coast(1), {2, 3}).EffectiveTeamLevel, 2);
    EXPECT_EQ(Plain(Of(Noir, Claire, None), 1, Coast(1), {3, 4}).EffectiveTeamLevel, 4);

    // Claire in the centre at level 15 hits 1.22 x 425 = 518.5: totals round half up.
    SquadTacticsSummary s = Plain(Of(Noir, Claire, None), 1, NoCourse, {1, 15});
    // A runner's own level reaches the modifiers unchanged and scales the base values: 425 ATK and
    // 4248 HP at level 15, against 100 and 1000 at level 1.
    EXPECT_EQ(s.RunnerMods[1].RunnerLevel, 15);
    EXPECT_EQ(s.TotalTeamAtk, 149 + 519);  // Noir: 1.22 x 1.22 x 100
    EXPECT_EQ(s.TotalTeamHp, 1000 + 4248);
}

TEST_F(SquadTacticsTest, DamageReductionIsClamped) {
    // Harin guarding the anchor behind J, far above the course: safe encore
    // 0.18 + anchor 0.22 + gap 0.14.
    SquadTacticsSummary s = Plain(Of(None, J, Harin), 9, Coast(1));
    // The sum is 0.54, just under the cap of 0.55, so the parts can still be seen adding up.
    EXPECT_FLOAT_EQ(s.RunnerMods[1].DamageReduction, 0.18f + 0.22f + 0.14f);
    EXPECT_EQ(s.AvgDefPercent, 43);  // (0.32 + 0.54) / 2

    PlayerPrefs::UseMemory();
    StageItemInventory items = StageItemInventory::Load();
    items.stageEffectsLevel = 9;  // team reduction 0.2, x1.35 at the anchor
    const SquadLineup guarded = Of(None, J, Harin);
    s = SquadTactics::Evaluate(&guarded, &items, 9, Coast(1), nullptr, {});
    // The stage effects add 0.2 * 1.35 = 0.27, and the total of 0.81 is cut to 0.55.
    EXPECT_FLOAT_EQ(s.RunnerMods[1].DamageReduction, 0.55f);

    s = Plain(Of(Claire, Noir, None), 1, Coast(12));
    // Eleven levels below would cost 0.88 at 0.08 a level, but the loss stops at 0.32. The average
    // shown for the squad does not go below zero.
    EXPECT_FLOAT_EQ(s.RunnerMods[0].DamageReduction, -0.32f);
    EXPECT_EQ(s.AvgDefPercent, 0);
}

TEST_F(SquadTacticsTest, StageItemsGearAndLimitBreaks) {
    // Switching to the memory store comes first, so that Load does not start from a save on this
    // machine.
    PlayerPrefs::UseMemory();
    StageItemInventory items = StageItemInventory::Load();
    items.stageLightingLevel = 2;  // score x1.03
    items.soundSystemLevel = 5;    // team ATK 70, beat x1.15
    items.stageEffectsLevel = 3;   // team HP 150, reduction 0.04, heal 0.09
    // The lists share their index: piece 0 at level 1 is worn by Harin, piece 1 at level 4 by
    // Claire. Wearers are named by id, so Claire appears as "mina".
    items.gearLevels = {1, 4, 0, 0, 0};
    items.equippedRunners = {"harin", "mina", "", "", ""};
    items.equippedSlotIndex = {0, 0, 0, 0, 0};
    IdolCastingState casting;
    casting.breakMap["harin"] = 2;  // stats x1.16, level +0.56
    const SquadLineup lineup = Of(Claire, J, Harin);

    SquadTacticsSummary s = SquadTactics::Evaluate(&lineup, &items, 1, Coast(1), &casting, {});
    // Claire in the vanguard: team ATK x1.35 = 94.5 rounds to 94, plus her
    // earrings 48 x1.5. Level 1 + production 0.98 + gear 0.64 = 2.62.
    EXPECT_EQ(s.RunnerMods[0].BonusHp, 150);
    EXPECT_EQ(s.RunnerMods[0].BonusAtk, 94 + 72);
    // The gap uses the raised level: 2.62 - 1 = 1.62, which leaves 0.62 past the first level at
    // 0.035 each.
    EXPECT_FLOAT_EQ(s.RunnerMods[0].DamageReduction, 0.04f + 0.62f * 0.035f);
    // J in the centre: plain team bonuses, no gap reduction below 1.5.
    EXPECT_EQ(s.RunnerMods[1].BonusHp, 150);
    EXPECT_EQ(s.RunnerMods[1].BonusAtk, 70);
    EXPECT_FLOAT_EQ(s.RunnerMods[1].DamageReduction, 0.04f);
    // Harin at the anchor: team HP x1.35 = 202.5 rounds to 202, plus her
    // necklace 90 x1.5; limit breaks scale both multipliers.
    EXPECT_EQ(s.RunnerMods[2].BonusHp, 202 + 135);
    EXPECT_EQ(s.RunnerMods[2].BonusAtk, 70);
    EXPECT_FLOAT_EQ(s.RunnerMods[2].HpMult, 1.12f * 1.24f * 1.16f);
    EXPECT_FLOAT_EQ(s.RunnerMods[2].AtkMult, 1.12f * 1.16f);
    EXPECT_NEAR(s.RunnerMods[2].DamageReduction, 0.22f + 0.054f + 0.06f + 0.70f * 0.035f, 1e-6);
    // Production, gear and limit breaks raise the level used for the gap but not this one. Harin's
    // raised level is 1 + 0.98 + 0.56 + 0.16 = 2.70, with 0.16 for one gear level, as Claire's
    // four give 0.64.
    EXPECT_EQ(s.RunnerMods[2].RunnerLevel, 1);

    // Flat bonuses are added to the base after it has been scaled, so multipliers do not touch
    // them: Harin has 1000 * 1.12 * 1.24 * 1.16 = 1611, then 337 more.
    EXPECT_EQ(s.TotalTeamHp, (1120 + 150) + (1120 + 150) + (1611 + 337));
    EXPECT_EQ(s.TotalTeamAtk, (137 + 166) + (112 + 70) + (130 + 70));
    // J's 0.35 counts here because she is the centre of a full squad; alone she would add nothing.
    EXPECT_NEAR(s.SquadHealMult, 1 + 0.35f + 0.09f + 0.117f + 0.09f, 1e-6);
    // The mean is 7.30 / 3 = 2.43, so the stage items lift the team by one level after rounding.
    EXPECT_EQ(s.EffectiveTeamLevel, 2);  // (2.62 + 1.98 + 2.70) / 3
    EXPECT_EQ(s.LevelGap, 1);
    // (0.0617 + 0.04 + 0.3585) / 3 = 0.153, shown as a whole percentage.
    EXPECT_EQ(s.AvgDefPercent, 15);
    // The earrings resonate at 0.7 outside the centre: beat x(1 + 0.7 x 0.13).
    EXPECT_NEAR(s.EstimatedScoreMult, 1.03f * 1.1f * (1.15f * 1.091f * 0.4f + 1.22f * 0.35f + 0.25f), 1e-5);
}
