#pragma once

namespace vestrel {

// One infected blocker on the course. The session's runners share these, so a
// blocker weakened by one runner falls sooner to the next.
struct BlockerBeat {
    double At = 0;
    int MaxHp = 0;
    int RemainingHp = 0;
    int ClashDamage = 0;
};

}  // namespace vestrel
