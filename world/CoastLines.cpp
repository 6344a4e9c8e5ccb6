/*
 * Evaluates the coast's lines at a given z: slow sine waves, with kerb and curb shifted or lowered
 * by a smooth step of the distance to the nearest crossing or alley.
 */
#include "world/CoastLines.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vestrel {

namespace {
float Smooth01(float t) {
    float c = std::clamp(t, 0.0f, 1.0f);
    return c * c * (3 - 2 * c);
}
}  // namespace

float CoastLines::ShoreEdgeOffset(float z) {
    return 1.38f * std::sin(0.04f * (z - 69)) + 0.68f * std::sin(0.076f * (z - 32));
}

float CoastLines::NearestEntry(float z, std::span<const float> entries) {
    float best = std::numeric_limits<float>::max();
    for (float e : entries) best = std::min(best, std::fabs(z - e));
    return best;
}

float CoastLines::WalkKerbX(float z) {
    float d = NearestEntry(z, WalkCrossings);
    return 3.22f + 0.31f * std::sin(0.074f * (z - 17)) + 0.46f * Smooth01(1 - d / 6);
}

float CoastLines::ShopCurbX(float z) {
    float d = NearestEntry(z, WalkCrossings);
    return 13.34f + 0.2f * std::sin(0.053f * z) - 0.38f * (1 - Smooth01((d - 2) / 3.3f));
}

// The smaller margin wins: the top stays at 0.031 within 2.5 of an alley or 1.12 of a crossing and
// reaches 0.091 a further 1.38 away.
float CoastLines::ShopCurbHeight(float z) {
    float da = NearestEntry(z, ServiceAlleys);
    float dc = NearestEntry(z, WalkCrossings);
    return 0.031f + 0.06f * Smooth01(std::min(da - 2.5f, dc - 1.12f) / 1.38f);
}

}  // namespace vestrel
