/*
 * Bakes the object's scale into the half extents of a world-space box and marks the collider dirty
 * whenever its centre or size is set.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>

namespace vestrel {

void BoxCollider::SetCenter(Vector3 center) {
    center_ = center;
    ShapeChanged();
}

void BoxCollider::SetSize(Vector3 size) {
    size_ = size;
    ShapeChanged();
}

CollisionShape BoxCollider::WorldShape(Vector3 s) const {
    Vector3 world = Vector3::Scale(size_, s) * 0.5f;
    return CollisionShape::Box({std::fabs(world.x), std::fabs(world.y), std::fabs(world.z)});
}

}  // namespace vestrel
