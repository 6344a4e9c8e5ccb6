#pragma once
#include <algorithm>
#include <cmath>

namespace vestrel {

// Bonuses, stage scores and shown percentages round half to even; the run's own
// integers round half up (RunSession::RoundJs).
struct Rounding {
    // The bound keeps the conversion defined whatever a multiplier held.
    static int HalfEven(float value) { return static_cast<int>(std::clamp(std::nearbyint(value), -1.0e9f, 1.0e9f)); }
};

}  // namespace vestrel
