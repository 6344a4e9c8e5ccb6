#pragma once
#include <string>

#include "engine/core/Color.h"
#include "rules/StageGrade.h"

namespace vestrel {

// The stage score of a finished run.
struct StageScoreResult {
    int BeatScore = 0;
    int SurvivalScore = 0;
    int ClimaxScore = 0;
    int TotalScore = 0;
    StageGrade Grade = StageGrade::None;
    float RewardMultiplier = 1.0f;
    int EarnedSticks = 0;
    int PerfectBursts = 0;
    int ChorusDropHits = 0;
    bool IsNewBestScore = false;  // decided by the caller, never by the scoring
    bool IsFirstSBonus = false;
    bool Cleared = false;

    static std::string GradeLabel(StageGrade g);
    static Color GradeColor(StageGrade g);
};

}  // namespace vestrel
