#pragma once
#include <cctype>
#include <cmath>
#include <string>

#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"

namespace vestrel::mirror_math {

inline std::string LowerCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Unit length, or zero for a vector too short to have a direction.
inline Vector3 Normalize(Vector3 v) {
    float m = v.magnitude();
    return m > 1e-5f ? v / m : Vector3::zero;
}

// v without its component along n; v itself when n has no length.
inline Vector3 Project(Vector3 v, Vector3 n) {
    float nn = Vector3::Dot(n, n);
    return nn < 1.17549435e-38f ? v : v - n * (Vector3::Dot(v, n) / nn);
}

inline float SignedAngle(Vector3 a, Vector3 b, Vector3 n) {
    double len = static_cast<double>(a.magnitude()) * b.magnitude();
    if (len < 1e-15) return 0;
    double c = std::fmax(-1.0, std::fmin(1.0, Vector3::Dot(a, b) / len));
    float deg = static_cast<float>(std::acos(c) * 57.29577951308232);
    return Vector3::Dot(n, Vector3::Cross(a, b)) < 0 ? -deg : deg;
}

// Turns unit direction a toward unit direction b by the fraction t (clamped).
inline Vector3 SlerpDirection(Vector3 a, Vector3 b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return Quaternion::Slerp(Quaternion::identity, Quaternion::FromToRotation(a, b), t) * a;
}

// Turns `t` in world space: the rotation is applied after its current one.
inline void TurnWorld(Transform* t, Quaternion q) { t->SetRotation(q * t->rotation()); }

}  // namespace vestrel::mirror_math
