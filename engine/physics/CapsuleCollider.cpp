/*
 * Bakes the object's scale into a capsule's radius and height, and marks the collider dirty after
 * each accepted change.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace vestrel {

void CapsuleCollider::SetCenter(Vector3 center) {
    center_ = center;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int direction) {
    if (direction < 0 || direction > 2) {
        Log::Warning("capsule direction " + std::to_string(direction) + " of \"" + name() +
                     "\" is not 0, 1 or 2; kept " + std::to_string(direction_));
        return;
    }
    direction_ = direction;
    ShapeChanged();
}

CollisionShape CapsuleCollider::WorldShape(Vector3 s) const {
    // Direction 1 with scale (2, 1, 3) gives along 1 and across 3: radius 0.5 becomes 1.5 and
    // height 2 stays 2, shorter than both caps together, so a sphere results.
    float along = std::fabs(s[direction_]);
    float across = std::max(std::fabs(s[(direction_ + 1) % 3]), std::fabs(s[(direction_ + 2) % 3]));
    return CollisionShape::Capsule(std::fabs(radius_) * across, std::fabs(height_) * along, direction_);
}

}  // namespace vestrel
