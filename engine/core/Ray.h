#pragma once
#include "engine/core/Vector3.h"

namespace vestrel {

// A half-line from origin along a unit direction. A zero direction stays zero,
// and every query treats such a ray as hitting nothing.
struct Ray {
    Vector3 origin;
    Vector3 direction = Vector3::forward;

    Ray() = default;
    Ray(Vector3 origin_, Vector3 direction_) : origin(origin_), direction(direction_.normalized()) {}

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace vestrel
