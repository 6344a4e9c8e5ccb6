#pragma once
#include "engine/physics/Collider.h"

namespace vestrel {

// A box of `size` around `center`, both in the object's local space.
class BoxCollider : public Collider {
public:
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 center);
    Vector3 size() const { return size_; }
    void SetSize(Vector3 size);

protected:
    CollisionShape WorldShape(Vector3 lossyScale) const override;
    Vector3 LocalCenter() const override { return center_; }

private:
    Vector3 center_;
    Vector3 size_ = Vector3::one;
};

}  // namespace vestrel
