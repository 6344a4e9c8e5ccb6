#pragma once
#include <limits>
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/physics/QueryTriggerInteraction.h"
#include "engine/core/Ray.h"
#include "engine/physics/RaycastHit.h"

namespace vestrel {

class Collider;
class CollisionWorld;
struct WorldHit;

// Queries against every collider in the scene.
//
// Colliders follow their objects' transforms. A move is picked up by the first
// query of each frame and by SyncTransforms(): a query that comes after a move
// within the same frame sees the old pose unless SyncTransforms() ran in
// between (or autoSyncTransforms is on, at the cost of checking every collider
// before every query). Everything else takes effect at once: adding,
// destroying, enabling or disabling a collider, switching its object on or
// off, changing the object's layer, the trigger flag or the shape's settings.
//
// Hits come nearest first. Rays and sphere casts do not report colliders they
// start inside; mesh colliders are hit by rays from the front only unless
// queriesHitBackfaces is on. A query with a zero direction, a distance or
// radius that is not positive or a value that is not a number hits nothing.
class Physics {
public:
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int AllLayers = ~0;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    static bool queriesHitBackfaces();
    static void SetQueriesHitBackfaces(bool hit);
    static bool autoSyncTransforms();
    static void SetAutoSyncTransforms(bool sync);
    static void SyncTransforms();

    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider on the ray once (its nearest hit), nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Infinity,
                                              int layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // A sphere swept from the ray's origin: `distance` is how far its centre
    // travelled, `point` where it touches the collider.
    static bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = Infinity,
                           int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                           float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders the sphere touches or contains, each once.
    static std::vector<Collider*> OverlapSphere(Vector3 position, float radius, int layerMask = AllLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Whether OverlapSphere would find anything, without building the list.
    static bool CheckSphere(Vector3 position, float radius, int layerMask = DefaultRaycastLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

private:
    friend class Collider;
    static CollisionWorld& World();
    static void Register(Collider* collider);
    static void Unregister(Collider* collider);
    static void MarkDirty(Collider* collider);
    // Brings one collider up to date (its shape if changed, else its pose).
    static void Refresh(Collider* collider);
    static void Rebuild(Collider* collider);
    static void RebuildDirty();
    static void EnsureSynced();
    static bool ToHit(const WorldHit& h, RaycastHit& hit);
};

}  // namespace vestrel
