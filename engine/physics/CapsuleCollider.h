#pragma once
#include "engine/physics/Collider.h"

namespace vestrel {

// A capsule around `center` (local space) along local axis `direction`
// (0 x, 1 y, 2 z): `height` end to end, caps included. The scale along that
// axis stretches the height; the larger of the other two grows the radius.
class CapsuleCollider : public Collider {
public:
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 center);
    float radius() const { return radius_; }
    void SetRadius(float radius);
    float height() const { return height_; }
    void SetHeight(float height);
    int direction() const { return direction_; }
    // Anything but 0, 1 or 2 is refused with a warning.
    void SetDirection(int direction);

protected:
    CollisionShape WorldShape(Vector3 lossyScale) const override;
    Vector3 LocalCenter() const override { return center_; }

private:
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

}  // namespace vestrel
