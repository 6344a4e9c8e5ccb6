#pragma once

namespace vestrel {

// Per-runner stat changes of a squad's tactics, by party index. A level of 0 or
// less means the team level; multipliers of 0 or less count as 1.
struct RunnerStatMod {
    int RunnerLevel = 0;
    int BonusHp = 0;
    int BonusAtk = 0;
    float HpMult = 1;
    float AtkMult = 1;
    float DamageReduction = 0;

    bool operator==(const RunnerStatMod&) const = default;
};

}  // namespace vestrel
