#pragma once
#include <algorithm>
#include <cmath>

// The few curve helpers every burst builder and sampler uses.
namespace vestrel::burstfx {

inline float C01(float x) { return std::clamp(x, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float x) { return a + (b - a) * C01(x); }
inline float Ease(float x) {
    float c = C01(x);
    return 3 * c * c - 2 * c * c * c;
}
// Rises over `rise`, holds, and falls from `start` over `length`.
inline float Window(float x, float rise, float start, float length) {
    return Ease(x / rise) * (1 - Ease((x - start) / length));
}
inline float Frac(float x) { return x - std::floor(x); }

}  // namespace vestrel::burstfx
