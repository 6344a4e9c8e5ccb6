#pragma once
// Small numeric helpers shared by the bind-time mesh repairs.
#include <cctype>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Vector3.h"

namespace vestrel::bindrepair {

inline float SmoothStep01(float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return t * t * (3 - 2 * t);
}

inline float InverseLerp(float a, float b, float x) {
    if (a == b) return 0;
    float t = (x - a) / (b - a);
    return t < 0 ? 0 : (t > 1 ? 1 : t);
}

inline bool IsFinite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A transform gone bad (NaN or infinite) gives the zero direction too, so the
// repairs that follow skip rather than carry NaN into their grids.
inline Vector3 Normalised(Vector3 v) {
    float m = v.magnitude();
    if (!(m > 1e-5f) || !std::isfinite(m)) return Vector3::zero;
    return v / m;
}

// Floor to an int that cannot overflow: far-off or non-finite coordinates land
// in an edge cell instead of reaching an undefined conversion.
inline int FloorCell(double x) {
    if (std::isnan(x)) return 0;
    double f = std::floor(x);
    if (f <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (f >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(f);
}

// Renderer and bone names are matched in any letter case.
inline std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Names for a diagnostic line, comma-separated.
inline std::string Joined(const std::vector<std::string>& names) {
    std::string s;
    for (size_t i = 0; i < names.size(); ++i) s += (i ? "," : "") + names[i];
    return s;
}

}  // namespace vestrel::bindrepair
