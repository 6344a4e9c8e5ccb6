#pragma once
// Small rotation and easing helpers the figure generators share.
#include <algorithm>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace vestrel::performergen {

constexpr float Pi = 3.14159265f;
// Turns about the figure's own axes, degrees, as the animation turns bones.
inline Quaternion Rx(float deg) { return Quaternion::AngleAxis(deg, Vector3::right); }
inline Quaternion Ry(float deg) { return Quaternion::AngleAxis(deg, Vector3::up); }
inline Quaternion Rz(float deg) { return Quaternion::AngleAxis(deg, Vector3::forward); }
inline float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

}  // namespace vestrel::performergen
