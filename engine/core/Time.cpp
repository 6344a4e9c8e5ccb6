/*
 * Advances the scaled and unscaled clocks by one step per BeginFrame call, from a duration the
 * caller supplies.
 */
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace vestrel {

Time::State& Time::state() {
    static State s;
    return s;
}

void Time::SetTimeScale(float scale) {
    state().timeScale = std::isfinite(scale) ? std::max(0.0f, scale) : 1.0f;
}

void Time::SetMaximumDeltaTime(float seconds) {
    if (std::isfinite(seconds) && seconds > 0) state().maximumDelta = seconds;
}

void Time::BeginFrame(double unscaledSeconds) {
    State& s = state();
    if (!std::isfinite(unscaledSeconds) || unscaledSeconds < 0) unscaledSeconds = 0;
    s.unscaledDelta = unscaledSeconds;
    // The cap comes before the scale: a 0.5 s frame at scale 2 with a cap of 1/3 advances time by
    // 2/3 and unscaledTime by 0.5.
    s.delta = std::min<double>(unscaledSeconds, s.maximumDelta) * s.timeScale;
    s.unscaledTime += s.unscaledDelta;
    s.time += s.delta;
    ++s.frameCount;
}

void Time::Reset() { state() = State{}; }

}  // namespace vestrel
