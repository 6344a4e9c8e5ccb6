#pragma once
// Small curves and vector helpers the pose samplers share.
#include <algorithm>
#include <cmath>

#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"

namespace vestrel::performer_math {

constexpr float Pi = 3.14159265358979f;

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// t^2 (3 - 2t) with t clamped to 0..1.
inline float Smooth(float t) {
    t = Clamp01(t);
    return t * t * (3 - 2 * t);
}
// Floor-based, so negative values keep moving forward through 0..1.
inline float Frac(float x) { return x - std::floor(x); }
// x mod m in 0..m for m > 0, floor-based.
inline float Mod(float x, float m) { return std::clamp(x - m * std::floor(x / m), 0.0f, m); }
inline Vector3 Normal(Vector3 v) {
    float len = v.magnitude();
    return len <= 1e-5f ? Vector3::zero : v / len;
}
// Spherical interpolation between two unit directions.
inline Vector3 SlerpDirection(Vector3 a, Vector3 b, float t) {
    if (a.sqrMagnitude() < 1e-10f || b.sqrMagnitude() < 1e-10f) return Vector3::Lerp(a, b, t);
    return Quaternion::Slerp(Quaternion::identity, Quaternion::FromToRotation(a, b), t) * a;
}
// Post-multiplies a bone's local rotation by Euler(x, y, z) degrees.
inline void Turn(Transform* t, float x, float y, float z) {
    if (t) t->SetLocalRotation(t->localRotation() * Quaternion::Euler(x, y, z));
}

}  // namespace vestrel::performer_math
