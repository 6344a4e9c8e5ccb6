/*
 * Answers scene queries by keeping a collision world in step with the registered colliders.
 * Colliders join through Register, and MarkDirty lists those that need a rebuild. Each query first
 * goes through EnsureSynced, which rebuilds the listed colliders and, on a new frame or with
 * autoSync on, also syncs the poses of all colliders. The query then runs on the world with a
 * filter made from its arguments and the global flags, and body ids in the results are turned back
 * into colliders through byBody. All of this works on one shared state.
 */
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionWorld.h"

namespace vestrel {

namespace {

struct PhysicsState {
    CollisionWorld world;
    std::vector<Collider*> colliders;
    std::vector<Collider*> dirty;
    // Indexed by body id, to turn the ids in query results into colliders; Unregister sets the
    // slot to null.
    std::vector<Collider*> byBody;
    std::int64_t syncedFrame = -1;
    bool hitTriggers = true;
    bool hitBackfaces = false;
    bool autoSync = false;
    // Result buffers of RaycastAll and OverlapSphere, kept between calls so that their capacity is
    // reused.
    std::vector<WorldHit> hits;
    std::vector<int> bodies;
};

// Never destroyed: colliders of scene objects that outlive main (static
// teardown order is not ours to choose) still find the world to leave.
PhysicsState& State() {
    static PhysicsState* state = new PhysicsState;
    return *state;
}

QueryFilter Filter(int layerMask, QueryTriggerInteraction triggers, bool forRays) {
    const PhysicsState& s = State();
    QueryFilter f;
    f.layerMask = layerMask;
    // Collide gives true and Ignore false, whatever the global flag says.
    f.hitTriggers = triggers == QueryTriggerInteraction::UseGlobal ? s.hitTriggers
                                                                    : triggers == QueryTriggerInteraction::Collide;
    // Sphere casts and overlaps pass forRays as false, so the global back-face flag reaches rays
    // alone.
    f.hitBackfaces = forRays && s.hitBackfaces;
    return f;
}

}  // namespace

bool Physics::queriesHitTriggers() { return State().hitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { State().hitTriggers = hit; }
bool Physics::queriesHitBackfaces() { return State().hitBackfaces; }
void Physics::SetQueriesHitBackfaces(bool hit) { State().hitBackfaces = hit; }
bool Physics::autoSyncTransforms() { return State().autoSync; }
void Physics::SetAutoSyncTransforms(bool sync) { State().autoSync = sync; }

CollisionWorld& Physics::World() { return State().world; }

void Physics::Register(Collider* collider) {
    PhysicsState& s = State();
    collider->registryIndex_ = static_cast<int>(s.colliders.size());
    s.colliders.push_back(collider);
    MarkDirty(collider);
}

// Fills the gap with the last collider instead of shifting the rest: with A, B, C listed, removing
// A moves C to index 0 and updates its registryIndex_. Removing the last one assigns it to itself
// before the pop.
void Physics::Unregister(Collider* collider) {
    PhysicsState& s = State();
    if (collider->body_ >= 0) {
        s.world.Remove(collider->body_);
        s.byBody[collider->body_] = nullptr;
    }
    // RebuildDirty would otherwise follow a pointer to a collider that has left.
    if (collider->dirty_) std::erase(s.dirty, collider);
    Collider* last = s.colliders.back();
    s.colliders[collider->registryIndex_] = last;
    last->registryIndex_ = collider->registryIndex_;
    s.colliders.pop_back();
}

void Physics::MarkDirty(Collider* collider) {
    if (collider->dirty_) return;
    collider->dirty_ = true;
    State().dirty.push_back(collider);
}

void Physics::Rebuild(Collider* collider) {
    PhysicsState& s = State();
    collider->Rebuild(s.world);
    // Body 5 with three slots grows the table to six, the new ones null. Collider::Rebuild must
    // have set body_ to a valid id by now.
    if (s.byBody.size() <= static_cast<size_t>(collider->body_)) s.byBody.resize(collider->body_ + 1);
    s.byBody[collider->body_] = collider;
}

void Physics::RebuildDirty() {
    PhysicsState& s = State();
    // Rebuilding never marks anything dirty, so the list is stable here.
    for (Collider* c : s.dirty) Rebuild(c);
    s.dirty.clear();
}

void Physics::Refresh(Collider* collider) {
    if (collider->dirty_) {
        // Taken off the list so that the next RebuildDirty does not rebuild it again.
        std::erase(State().dirty, collider);
        Rebuild(collider);
    } else {
        collider->SyncPose(State().world);
    }
}

void Physics::SyncTransforms() {
    PhysicsState& s = State();
    // Comes before the poses: Register marks each new collider dirty, so this gives it its body
    // first.
    RebuildDirty();
    for (Collider* c : s.colliders) c->SyncPose(s.world);
    s.syncedFrame = Time::frameCount();
}

// With autoSync off, the first query of frame 12 walks all colliders, later ones rebuild only
// dirty ones, and frame 13 starts with a full walk again.
void Physics::EnsureSynced() {
    PhysicsState& s = State();
    if (s.autoSync || s.syncedFrame != Time::frameCount()) SyncTransforms();
    else RebuildDirty();
}

bool Physics::ToHit(const WorldHit& h, RaycastHit& hit) {
    hit.point = h.point;
    hit.normal = h.normal;
    hit.distance = h.distance;
    hit.collider = State().byBody[h.body];
    return true;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    EnsureSynced();
    WorldHit h;
    // ToHit runs only after a hit, so a miss leaves the caller's hit unchanged.
    return State().world.Raycast(ray, maxDistance, Filter(layerMask, triggers, true), h) && ToHit(h, hit);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    return Raycast(Ray(origin, direction), hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(Ray(origin, direction), hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    EnsureSynced();
    PhysicsState& s = State();
    s.world.RaycastAll(ray, maxDistance, Filter(layerMask, triggers, true), s.hits);
    std::vector<RaycastHit> out(s.hits.size());
    for (size_t i = 0; i < s.hits.size(); ++i) ToHit(s.hits[i], out[i]);
    return out;
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, int layerMask,
                         QueryTriggerInteraction triggers) {
    EnsureSynced();
    WorldHit h;
    return State().world.SphereCast(ray, radius, maxDistance, Filter(layerMask, triggers, false), h) && ToHit(h, hit);
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         int layerMask, QueryTriggerInteraction triggers) {
    return SphereCast(Ray(origin, direction), radius, hit, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 position, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    EnsureSynced();
    PhysicsState& s = State();
    s.world.OverlapSphere(position, radius, Filter(layerMask, triggers, false), s.bodies);
    std::vector<Collider*> out;
    out.reserve(s.bodies.size());
    for (int body : s.bodies) out.push_back(s.byBody[body]);
    return out;
}

bool Physics::CheckSphere(Vector3 position, float radius, int layerMask, QueryTriggerInteraction triggers) {
    EnsureSynced();
    return State().world.CheckSphere(position, radius, Filter(layerMask, triggers, false));
}

}  // namespace vestrel
