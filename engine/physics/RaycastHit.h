#pragma once
#include "engine/core/Vector3.h"

namespace vestrel {

class Collider;
class Transform;

struct RaycastHit {
    Vector3 point;
    Vector3 normal;  // unit, facing back along the query
    float distance = 0;
    Collider* collider = nullptr;

    Transform* transform() const;
};

}  // namespace vestrel
