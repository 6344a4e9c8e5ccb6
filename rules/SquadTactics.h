#pragma once
#include <span>
#include <string>

#include "rules/SquadTacticsSummary.h"

namespace vestrel {

class GwangalliCourse;
class IdolCastingState;
class SquadLineup;
class StageItemInventory;

// Evaluates a lineup for a course before a run: the synergy of the roles, the
// centre idol's skill, how each idol fits its slot, and the gear, production and
// casting bonuses, folded into one stat change per member and the squad's
// multipliers. Plain computation; nothing is saved.
class SquadTactics {
public:
    // The centre idol's skill. Fields not set by a skill stay neutral.
    struct CenterEffect {
        std::string Title;
        std::string EffectLine;
        bool CourseMatch = false;
        float BeatMult = 1;
        float LiveMult = 1;
        float ClimaxMult = 1;
        int ChorusBonus = 0;
        int ExtraSticks = 0;
        float HealBonus = 0;
        float AtkBonus = 0;
        float DefBonus = 0;
    };

    // "선봉", "센터", "앵커" for slots 0 to 2; empty for any other slot.
    static std::string PositionTitle(int slot);
    static bool IsPerfectPositionFit(int slot, int performer);
    // `performer` is a roster index; -1 or an index outside the roster has no skill.
    static CenterEffect ResolveCenterEffect(int performer, const GwangalliCourse* course);

    // Any of lineup, items, casting and course may be absent. `runnerLevels`
    // holds the level of each member by party index; a missing entry or one of
    // 0 or less means the team level.
    static SquadTacticsSummary Evaluate(const SquadLineup* lineup, const StageItemInventory* items, int teamLevel,
                                        const GwangalliCourse* course, const IdolCastingState* casting,
                                        std::span<const int> runnerLevels);
};

}  // namespace vestrel
