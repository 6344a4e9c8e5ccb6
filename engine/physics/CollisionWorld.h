#pragma once
#include <memory>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/physics/CollisionShape.h"
#include "engine/core/Ray.h"

namespace vestrel {

// What a query sees: the layers of `layerMask` (bit n = layer n), triggers or
// not, and for rays whether mesh triangles are hit from behind.
struct QueryFilter {
    int layerMask = ~0;
    bool hitTriggers = true;
    bool hitBackfaces = false;
};

struct WorldHit {
    Vector3 point;
    Vector3 normal;  // unit, facing the query
    float distance = 0;
    int body = -1;
};

// A body that mirrors something else (a collider on a scene object) answers at
// query time whether it is present and on which layer, so that switching the
// object off, destroying it or moving it to another layer takes effect at once
// without a sync.
class CollisionBodyOwner {
public:
    // The layer 0..31 the body is on now, or -1 while it must not be hit.
    virtual int QueryLayer() const = 0;

protected:
    ~CollisionBodyOwner() = default;
};

// Shapes with poses, layers and trigger flags in a Bullet collision world, and
// the queries against them. Nothing is simulated: bodies stay where they are put.
//
// Queries follow the usual engine rules: hits come nearest first; a ray or a
// sphere cast does not report a shape it starts inside (mesh triangles apart,
// which are surfaces, not solids); mesh triangles are hit only from the front
// unless the filter asks for back faces; a query with a zero direction, a
// distance or radius that is not positive or a value that is not a number
// hits nothing. Body ids are small ints, reused after Remove.
class CollisionWorld {
public:
    CollisionWorld();
    ~CollisionWorld();
    CollisionWorld(const CollisionWorld&) = delete;
    CollisionWorld& operator=(const CollisionWorld&) = delete;

    // Throws ArgumentError for a layer outside 0..31. A shape or pose that
    // cannot be used (a size that is zero or not a number, a mesh that fails
    // its check) gives a body that is never hit until it is given a usable one.
    int Add(const CollisionShape& shape, Vector3 position, Quaternion rotation, int layer = 0,
            bool isTrigger = false, const CollisionBodyOwner* owner = nullptr);
    void Remove(int body);
    void SetShape(int body, const CollisionShape& shape);
    // False when the pose cannot be used (a value that is not a number, a
    // zero rotation): the body is then out of every query until a usable one.
    bool SetPose(int body, Vector3 position, Quaternion rotation);
    void SetLayer(int body, int layer);
    void SetTrigger(int body, bool isTrigger);
    void SetEnabled(int body, bool enabled);
    const CollisionBodyOwner* OwnerOf(int body) const;
    // Bodies that queries can reach (enabled, with a usable shape and pose).
    int queryableCount() const;

    bool Raycast(const Ray& ray, float maxDistance, const QueryFilter& filter, WorldHit& hit) const;
    // One hit per body (its nearest), nearest first. Clears `hits` first.
    void RaycastAll(const Ray& ray, float maxDistance, const QueryFilter& filter, std::vector<WorldHit>& hits) const;
    // The centre of a sphere of `radius` swept along the ray: `distance` is how
    // far the centre travelled, `point` where the sphere touches the shape.
    bool SphereCast(const Ray& ray, float radius, float maxDistance, const QueryFilter& filter, WorldHit& hit) const;
    // Bodies the sphere touches or contains, each once. Clears `bodies` first.
    void OverlapSphere(Vector3 centre, float radius, const QueryFilter& filter, std::vector<int>& bodies) const;
    bool CheckSphere(Vector3 centre, float radius, const QueryFilter& filter) const;
    // This body alone, whatever its layer or trigger flag; false while disabled.
    bool RaycastBody(int body, const Ray& ray, float maxDistance, bool hitBackfaces, WorldHit& hit) const;

    struct Impl;  // Bullet's objects; defined only where they are used

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vestrel
