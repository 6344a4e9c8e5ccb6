/*
 * A three-float value type with the products, projections, angles and interpolation used on world
 * vectors. The larger helpers are built from the small ones: ProjectOnPlane subtracts Project,
 * SignedAngle adds a sign to Angle, and Lerp clamps before LerpUnclamped. Degenerate input such as
 * a zero vector or a zero normal has a defined result instead of a division by zero. Angles are in
 * degrees.
 */
#pragma once
#include <cmath>

#include "engine/core/PortableMath.h"
#include "engine/core/Vector2.h"

namespace vestrel {

// World vectors: left-handed, y up, z forward.
struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(Vector2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}

    static const Vector3 zero, one, up, down, right, left, forward, back;

    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // A vector of length 1e-5 or less normalises to zero.
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? Vector3(x / m, y / m, z / m) : Vector3();
    }
    void Normalize() { *this = normalized(); }
    explicit operator Vector2() const { return {x, y}; }
    // There is no range check: an index other than 0 or 1 selects z.
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // In the left-handed frame Cross(right, up) is forward.
    static Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        return LerpUnclamped(a, b, t);
    }
    // A t outside 0 to 1 extrapolates along the line: from 0 to 10, t = 1.5 gives 15.
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // As std::fmin and std::fmax (a NaN gives way to the other value), written
    // out so they inline: the library calls cost more than the compare.
    static Vector3 Min(Vector3 a, Vector3 b) { return {MinOf(a.x, b.x), MinOf(a.y, b.y), MinOf(a.z, b.z)}; }
    static Vector3 Max(Vector3 a, Vector3 b) { return {MaxOf(a.x, b.x), MaxOf(a.y, b.y), MaxOf(a.z, b.z)}; }
    // A comparison with NaN is false, so a NaN in a falls through to b, and b != b catches a NaN
    // in b and picks a. The result is NaN only when both are.
    static constexpr float MinOf(float a, float b) { return a < b || b != b ? a : b; }
    static constexpr float MaxOf(float a, float b) { return a > b || b != b ? a : b; }
    static Vector3 Project(Vector3 v, Vector3 normal) {
        float sq = Dot(normal, normal);
        // Dividing by the squared length means the normal need not be unit length: (3, 4, 0) on
        // (2, 0, 0) gives 6 / 4 = 1.5 times the normal, or (3, 0, 0). A near-zero normal gives
        // zero, so ProjectOnPlane then returns v unchanged.
        return sq < 1e-15f ? Vector3() : normal * (Dot(v, normal) / sq);
    }
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 normal) { return v - Project(v, normal); }
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
        Vector3 d = target - current;
        float m = d.magnitude();
        // Returning target itself avoids overshoot and rounding drift, so callers can test for
        // arrival with ==. The zero check matters when maxDelta is negative, which otherwise moves
        // away from the target.
        if (m <= maxDelta || m == 0.0f) return target;
        return current + d / m * maxDelta;
    }
    // Unsigned angle in degrees.
    static float Angle(Vector3 from, Vector3 to) {
        float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denom < 1e-15f) return 0.0f;
        float d = Dot(from, to) / denom;
        // Rounding can push the cosine of nearly parallel vectors just past 1 or -1, outside the
        // domain of the arc cosine.
        d = d < -1 ? -1 : (d > 1 ? 1 : d);
        return PortableMath::Acos(d) * 57.29577951308232f;
    }
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
        float a = Angle(from, to);
        // The cross product points along the axis for a positive turn: right to up is +90 about
        // forward and -90 about back. An axis perpendicular to it gives the unsigned angle.
        return Dot(axis, Cross(from, to)) < 0 ? -a : a;
    }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    constexpr bool operator==(const Vector3&) const = default;
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

inline constexpr Vector3 Vector3::zero{0, 0, 0};
inline constexpr Vector3 Vector3::one{1, 1, 1};
inline constexpr Vector3 Vector3::up{0, 1, 0};
inline constexpr Vector3 Vector3::down{0, -1, 0};
inline constexpr Vector3 Vector3::right{1, 0, 0};
inline constexpr Vector3 Vector3::left{-1, 0, 0};
inline constexpr Vector3 Vector3::forward{0, 0, 1};
inline constexpr Vector3 Vector3::back{0, 0, -1};

}  // namespace vestrel
