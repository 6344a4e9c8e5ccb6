/*
 * Turns a lane into the chord it cuts through a disc, then into a stumble mark and damage.
 */
#include "rules/AlleySwipe.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "rules/RunSession.h"

namespace vestrel {

AlleySwipe::AlleySwipe(double parkour, double lane) {
    double off = lane - 0.93;
    // Lane 0.93 gives 0.185; a lane outside the disc gives 0 instead of NaN.
    halfChord = std::sqrt(std::max(0.0, 0.034225 - off * off));
    entry = parkour + 10 - (halfChord + 0.19);
}

double AlleySwipe::StumbleAt() const {
    return halfChord > 0 ? entry + 0.01 : std::numeric_limits<double>::infinity();
}

int AlleySwipe::DamageAt(double distance) const {
    return RunSession::RoundJs(std::max(0.0, std::min(2 * halfChord, distance - entry)) * 50);
}

}  // namespace vestrel
