#pragma once
#include <algorithm>
#include <cmath>

#include "engine/core/LayerMask.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

// The small arithmetic the run camera and its look share.
namespace vestrel::camera_math {

// The layer the runners stand on; the camera's collision and the face lights
// are set by it.
inline int RunnersLayer() {
    int layer = LayerMask::NameToLayer("Ignore Raycast");
    return layer >= 0 ? layer : 2;
}

inline float C01(float x) { return std::clamp(x, 0.0f, 1.0f); }
inline float Smooth(float t) {
    float c = C01(t);
    return c * c * (3 - 2 * c);
}
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
// The frame time the camera and the look smooth over: a hitch must not fling
// the camera, nor a tiny frame freeze it.
inline float ClampedDt(float dt) { return std::clamp(dt, 0.004f, 0.05f); }
// The share of the way to a target covered in `dt` at rate `k`.
inline float Ease(float k, float dt) { return C01(1 - std::exp(-k * dt)); }

// From angle a to angle b, in (-180, 180].
inline float SignedAngle(float a, float b) {
    float r = (b - a) - 360 * std::floor((b - a) / 360);
    r = std::clamp(r, 0.0f, 360.0f);
    return r > 180 ? r - 360 : r;
}

// The direction from the subject toward the camera at an orbit of `yaw` and
// `elevation` degrees, in the subject's own frame.
inline Vector3 OrbitDirection(float yawDeg, float elevationDeg) {
    float yaw = yawDeg * 3.14159265358979f / 180, el = elevationDeg * 3.14159265358979f / 180;
    return {std::sin(yaw) * std::cos(el), std::sin(el), std::cos(yaw) * std::cos(el)};
}

inline Vector3 NormalizedOr(Vector3 v, Vector3 fallback) {
    return v.sqrMagnitude() <= 0.0001f ? fallback : v.normalized();
}

// Spherical interpolation of two unit directions.
inline Vector3 Slerp(Vector3 from, Vector3 to, float t) {
    return Quaternion::Slerp(Quaternion::identity, Quaternion::FromToRotation(from, to), t) * from;
}

// A critically damped spring toward `target` that keeps its velocity between
// calls and never overshoots.
inline float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float maxChange = maxSpeed * smoothTime;
    float change = std::clamp(current - target, -maxChange, maxChange);
    float goal = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = goal + (change + temp) * decay;
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

inline Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float maxSpeed,
                          float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 change = current - target;
    float maxChange = maxSpeed * smoothTime;
    if (change.sqrMagnitude() > maxChange * maxChange) change = change.normalized() * maxChange;
    Vector3 goal = current - change;
    Vector3 temp = (velocity + change * omega) * dt;
    velocity = (velocity - temp * omega) * decay;
    Vector3 out = goal + (change + temp) * decay;
    if (Vector3::Dot(target - current, out - target) > 0) {
        out = target;
        velocity = Vector3::zero;
    }
    return out;
}

}  // namespace vestrel::camera_math
