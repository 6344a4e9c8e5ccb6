#pragma once
#include <cstdint>
#include <string>

#include "rules/RunnerProfile.h"

namespace vestrel {

// One idol recruited by a pull or a contract exchange, with what it paid.
struct CastingPullResult {
    int PerformerIndex = -1;
    std::string RunnerId;
    std::string DisplayName;
    RunnerGrade Grade = RunnerGrade::R;
    bool IsNewUnlock = false;
    int NewLimitBreak = 0;  // after this result: 0 for a new idol, 1..5 for a duplicate
    bool WasMaxed = false;  // a duplicate already at the top limit break
    int BonusSticks = 0;
    std::int64_t BonusFans = 0;
    std::int64_t BonusFunds = 0;
    int MilestoneGems = 0;
};

}  // namespace vestrel
