/*
 * Carries the finished evaluation as plain fields with no logic of its own. Multipliers start at 1
 * and bonuses at 0, so a default summary is neutral, and a centre performer of -1 stands for
 * nobody. It owns its strings and lists, so a copy stands alone.
 */
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "rules/RunnerStatMod.h"

namespace vestrel {

// The evaluation of a lineup for one course before a run.
struct SquadTacticsSummary {
    std::string SynergyName;
    std::string SynergyDetail;
    Color SynergyColor;
    int EffectiveTeamLevel = 1;
    int RecommendedLevel = 1;
    int LevelGap = 0;
    std::string ReadinessLabel;
    Color ReadinessColor;
    int CenterPerformer = -1;
    std::string CenterTitle;
    std::string CenterEffectLine;
    bool CenterCourseMatch = false;
    float CenterBeatMult = 1;
    float CenterLiveMult = 1;
    float CenterClimaxMult = 1;
    int CenterChorusBonus = 0;
    int CenterExtraSticks = 0;
    // Indexed by slot 0 to 2; the braces start each entry at false.
    std::array<bool, 3> SlotPerfectFit{};
    std::vector<RunnerStatMod> RunnerMods;
    float SquadHealMult = 1;
    float SquadScoreMult = 1;
    float SquadRewardMult = 1;
    float EstimatedScoreMult = 1;
    int TotalTeamAtk = 0;
    int TotalTeamHp = 0;
    int AvgDefPercent = 0;
};

}  // namespace vestrel
