/*
 * Keeps one body of the collision world in step with a scene object. Construction only registers
 * the collider; Rebuild later creates the body or replaces its shape, and SyncPose then follows
 * the transform, relying on the valid body_ that Rebuild leaves. Flag changes go straight to an
 * existing body, while shape changes wait as dirty. Queries call back into QueryLayer, so layer
 * and activity are read at query time.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"

namespace vestrel {

// WorldShape is still pure virtual during this constructor, so no body can be built here.
Collider::Collider() { Physics::Register(this); }

Collider::~Collider() { Physics::Unregister(this); }

void Collider::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (body_ >= 0) Physics::World().SetEnabled(body_, enabled);
}

void Collider::SetIsTrigger(bool isTrigger) {
    isTrigger_ = isTrigger;
    if (body_ >= 0) Physics::World().SetTrigger(body_, isTrigger);
}

void Collider::ShapeChanged() { Physics::MarkDirty(this); }

int Collider::QueryLayer() const {
    const GameObject* go = gameObject();
    if (!enabled_ || IsDestroyPending() || !go->activeInHierarchy() || go->IsDestroyPending()) return -1;
    return go->layer();
}

void Collider::Rebuild(CollisionWorld& world) {
    const Transform* t = transform();
    syncedMatrix_ = t->localToWorldMatrix();
    syncedScale_ = t->lossyScale();
    CollisionShape shape = WorldShape(syncedScale_);
    Vector3 centre = syncedMatrix_.MultiplyPoint3x4(LocalCenter());
    // The body's own layer stays 0 and unused, because the world asks the owner passed here for
    // its layer instead.
    if (body_ < 0) body_ = world.Add(shape, centre, t->rotation(), 0, isTrigger_, this);
    else world.SetShape(body_, shape);
    Place(world, centre, t->rotation());
    world.SetEnabled(body_, enabled_);
    dirty_ = false;
}

void Collider::SyncPose(CollisionWorld& world) {
    const Transform* t = transform();
    // Colliders of inactive objects stay in the broadphase (only the check at
    // query time leaves them out), since nothing tells us when they come back.
    const Matrix4x4& m = t->localToWorldMatrix();
    if (m == syncedMatrix_) return;
    syncedMatrix_ = m;
    Vector3 scale = t->lossyScale();
    // A plain move or turn leaves the scale alone and so skips the shape update.
    if (!(scale == syncedScale_)) {
        syncedScale_ = scale;
        world.SetShape(body_, WorldShape(scale));
    }
    Place(world, m.MultiplyPoint3x4(LocalCenter()), t->rotation());
}

void Collider::Place(CollisionWorld& world, Vector3 centre, Quaternion rotation) {
    bool usable = world.SetPose(body_, centre, rotation);
    // Once per spell: a broken transform would otherwise warn every frame.
    if (!usable && !poseRefused_)
        Log::Warning("collider of \"" + name() + "\" is out of every physics query: its transform is not a number");
    poseRefused_ = !usable;
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    if (!Live()) return false;
    auto* self = const_cast<Collider*>(this);
    // body_ may still be -1 before this call, so it must be read only afterwards.
    Physics::Refresh(self);
    WorldHit h;
    return Physics::World().RaycastBody(body_, ray, maxDistance, Physics::queriesHitBackfaces(), h) &&
           Physics::ToHit(h, hit);
}

}  // namespace vestrel
