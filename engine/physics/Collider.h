#pragma once
#include "engine/core/Component.h"
#include "engine/core/Matrix4x4.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"
#include "engine/core/Ray.h"
#include "engine/physics/RaycastHit.h"

namespace vestrel {

// A shape on a scene object that physics queries can hit. It follows its
// object: position, rotation and scale (see Physics for when moves are picked
// up), the object's layer, and whether the object is active; a disabled
// collider, one on an inactive object and one on an object that is being
// destroyed are never hit.
class Collider : public Component, private CollisionBodyOwner {
public:
    ~Collider() override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Triggers are seen only by queries that ask for them.
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool isTrigger);

    // This collider alone, whatever its layer or trigger flag; false while it
    // cannot be hit. Its own pose is brought up to date first.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

protected:
    Collider();
    // The shape in world units for the object's current scale.
    virtual CollisionShape WorldShape(Vector3 lossyScale) const = 0;
    // Where the shape's centre sits in the object's local space.
    virtual Vector3 LocalCenter() const { return {}; }
    // The shape's own settings changed: rebuilt before the next query.
    void ShapeChanged();

private:
    friend class Physics;
    int QueryLayer() const override;
    bool Live() const { return QueryLayer() >= 0; }
    void Rebuild(CollisionWorld& world);
    void SyncPose(CollisionWorld& world);
    void Place(CollisionWorld& world, Vector3 centre, Quaternion rotation);

    bool enabled_ = true;
    bool isTrigger_ = false;
    int body_ = -1;
    int registryIndex_ = -1;
    bool dirty_ = false;
    bool poseRefused_ = false;
    Matrix4x4 syncedMatrix_;
    Vector3 syncedScale_;
};

}  // namespace vestrel
