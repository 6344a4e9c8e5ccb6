/*
 * Turns radius and scale into a world-size sphere and reports changed settings.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

namespace vestrel {

void SphereCollider::SetCenter(Vector3 center) {
    center_ = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

CollisionShape SphereCollider::WorldShape(Vector3 s) const {
    // Scale (2, -3, 1) gives 3, so radius 0.5 becomes 1.5.
    float grow = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    return CollisionShape::Sphere(std::fabs(radius_) * grow);
}

}  // namespace vestrel
