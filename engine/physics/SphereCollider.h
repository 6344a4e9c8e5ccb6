#pragma once
#include "engine/physics/Collider.h"

namespace vestrel {

// A sphere around `center` (local space). A scale that is not uniform grows it
// by its largest component: a sphere stays a sphere.
class SphereCollider : public Collider {
public:
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 center);
    float radius() const { return radius_; }
    void SetRadius(float radius);

protected:
    CollisionShape WorldShape(Vector3 lossyScale) const override;
    Vector3 LocalCenter() const override { return center_; }

private:
    Vector3 center_;
    float radius_ = 0.5f;
};

}  // namespace vestrel
