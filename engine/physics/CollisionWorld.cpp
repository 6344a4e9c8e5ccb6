/*
 * Answers ray, sphere-sweep and overlap queries against static bodies in a Bullet collision world
 * that never simulates. A body is an id into Impl's table; changes to its shape, pose or enabled
 * flag end in UpdateMembership, which keeps only enabled, usable bodies registered with Bullet.
 * World queries check their input and let Bullet walk the broadphase with a callback that filters
 * by trigger flag and layer. Ray callbacks solve boxes, spheres and capsules themselves and leave
 * meshes to Bullet. SphereCast and CheckSphere share one scratch list, so they must not run at
 * once on the same world.
 */
#include "engine/physics/CollisionWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/ArgumentError.h"
#include "engine/core/Log.h"

namespace vestrel {

namespace {

// Handedness changes the meaning of a cross product, not the numbers of a
// position or of a rotation quaternion, so both frames share the components.
btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }

bool Finite(float f) { return std::isfinite(f); }
bool Finite(Vector3 v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(Quaternion q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }

void CheckLayer(int layer) {
    if (layer < 0 || layer > 31) throw ArgumentError("layer", "A layer must be 0..31, not " + std::to_string(layer));
}

bool LayerInMask(int layer, int mask) {
    // The range test must come before the shift: an owner's QueryLayer may return -1, and shifting
    // by a negative count is undefined. Mask 5, for example, lets in layers 0 and 2.
    return layer >= 0 && layer <= 31 && ((static_cast<unsigned>(mask) >> layer) & 1u) != 0;
}

Vector3 Unit(const btVector3& v) {
    btScalar len = v.length();
    return len > btScalar(1e-12) ? FromBt(v / len) : Vector3();
}

// Rays and sweeps need a finite end. Past the far corner of everything in the
// world nothing can be hit, so a longer ray is cut there: that keeps the hit
// fraction precise for the usual "infinite" query distance.
float ReachWithin(const btVector3& aabbMin, const btVector3& aabbMax, Vector3 origin, float extra) {
    // For bounds from -1 to 1 on each axis and origin (0, 0, -10), the farthest corner is sqrt(1 +
    // 1 + 121), about 11.09, away, so with extra 0 the result is 12.09. The added 1 keeps the end
    // beyond that corner and the result above zero even when the bounds shrink to the origin
    // itself.
    float reach = 0;
    for (int corner = 0; corner < 8; ++corner) {
        Vector3 c((corner & 1) ? aabbMax.x() : aabbMin.x(), (corner & 2) ? aabbMax.y() : aabbMin.y(),
                  (corner & 4) ? aabbMax.z() : aabbMin.z());
        reach = std::max(reach, Vector3::Distance(c, origin));
    }
    return reach + extra + 1.0f;
}

// Ray's fields are public, so a caller may have set a direction of any length.
Ray Unit(const Ray& ray) { return Ray(ray.origin, ray.direction); }

bool UsableRay(const Ray& ray, float maxDistance) {
    // The ray has been through Unit, so a good direction has squared length close to 1, and 0.5
    // tells it from zero. An infinite maxDistance passes, because the length is cut afterwards;
    // NaN, zero and negative values do not.
    return Finite(ray.origin) && Finite(ray.direction) && ray.direction.sqrMagnitude() > 0.5f &&
           !std::isnan(maxDistance) && maxDistance > 0;
}

}  // namespace

namespace {

// Only overlap tests make contact manifolds, one pair at a time, so Bullet's
// default pools (megabytes, sized for simulations) would sit unused; a pool
// that runs out falls back to the heap.
btDefaultCollisionConstructionInfo SmallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 32;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 32;
    return info;
}

}  // namespace

// An id is a body's index in `bodies` and is also stored as the Bullet object's user index, which
// leads from a reported hit back to the body. A removed body leaves a null slot whose id waits in
// freeIds.
struct CollisionWorld::Impl {
    // Declared so that each part goes before what it points into: the object
    // first, then its shape, then the mesh arrays the shape reads.
    struct Body {
        std::shared_ptr<const CollisionMesh> mesh;
        std::vector<int> mirroredTriangles;  // the mesh's winding reversed, for mirroring scales
        std::unique_ptr<btTriangleIndexVertexArray> meshArrays;
        std::unique_ptr<btCollisionShape> shape;
        btCollisionObject object;
        bool meshMirrored = false;
        CollisionShape::Kind kind = CollisionShape::Kind::Sphere;
        int layer = 0;
        bool isTrigger = false;
        bool enabled = true;
        bool shapeUsable = false;
        bool poseUsable = false;
        // Says whether `object` is registered with `world`; UpdateMembership depends on it to
        // avoid adding or removing twice.
        bool inWorld = false;
        const CollisionBodyOwner* owner = nullptr;
    };

    btDefaultCollisionConfiguration configuration{SmallPools()};
    btCollisionDispatcher dispatcher{&configuration};
    // Nothing is simulated, so no one asks for overlapping pairs: a null pair
    // cache and deferred pair finding keep Bullet from tracking them on every
    // add and move.
    btNullPairCache pairs;
    btDbvtBroadphase broadphase{&pairs};
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    // Bullet keeps raw pointers to the objects inside, so bodies sit behind unique_ptr and stay
    // put when the vector grows.
    std::vector<std::unique_ptr<Body>> bodies;
    std::vector<int> freeIds;
    // Reused by every sphere cast so the camera's per-frame query allocates nothing.
    mutable std::vector<const btCollisionObject*> startOverlaps;

    Impl() { broadphase.m_deferedcollide = true; }

    // Members go in reverse order, so the bodies would vanish before the world, whose own
    // destructor still walks the objects registered with it. They are taken out first.
    ~Impl() {
        for (auto& b : bodies)
            if (b && b->inWorld) world.removeCollisionObject(&b->object);
    }

    Body& Get(int id) const {
        if (id < 0 || id >= static_cast<int>(bodies.size()) || !bodies[id])
            throw ArgumentError("body", "No collision body " + std::to_string(id));
        return *bodies[id];
    }

    static int IdOf(const btCollisionObject* object) { return object->getUserIndex(); }
    const Body& BodyOf(const btCollisionObject* object) const { return *bodies[IdOf(object)]; }

    bool Accepts(const btCollisionObject* object, const QueryFilter& filter) const {
        const Body& b = BodyOf(object);
        if (b.isTrigger && !filter.hitTriggers) return false;
        // The owner is asked anew in each query, so a changed layer or a deactivated object counts
        // at once without any call to the world; its -1 then fails LayerInMask.
        int layer = b.owner ? b.owner->QueryLayer() : b.layer;
        return LayerInMask(layer, filter.layerMask);
    }

    // Has to follow any change to the three flags, the pose or the shape. It adds or removes the
    // object when the wanted state differs from inWorld, and otherwise refreshes the bounds of one
    // that stays, without which the broadphase would look for it at its old place.
    void UpdateMembership(Body& b) {
        bool wanted = b.enabled && b.shapeUsable && b.poseUsable;
        if (wanted && !b.inWorld) {
            world.addCollisionObject(&b.object);
        } else if (!wanted && b.inWorld) {
            world.removeCollisionObject(&b.object);
        } else if (wanted) {
            world.updateSingleAabb(&b.object);
        }
        b.inWorld = wanted;
    }

    // An odd number of negative axes mirrors: (-1, 1, 1) gives -1, while (-1, -1, 1) gives 1 and
    // is only a half turn.
    static bool Mirrors(Vector3 s) { return s.x * s.y * s.z < 0; }

    // Meshes keep their bounding-volume tree across scale changes that keep
    // the winding (Bullet rebuilds it for a new scale); a mirroring scale
    // turns every triangle over, so its winding is reversed to keep fronts out.
    bool BuildMesh(Body& b, const CollisionShape& s) {
        // No mesh is an empty collider, not a fault.
        if (!s.mesh || s.mesh->triangles.empty() || !Finite(s.scale)) return false;
        if (std::fabs(s.scale.x) < 1e-6f || std::fabs(s.scale.y) < 1e-6f || std::fabs(s.scale.z) < 1e-6f) return false;
        bool mirrored = Mirrors(s.scale);
        // b.kind is still the previous kind here, since ApplyShape updates it afterwards. A failed
        // build drops b.shape, so this shortcut is taken only for a mesh that has passed
        // Problem(). Meshes are compared by pointer, so one edited in place is not checked again.
        if (b.kind == CollisionShape::Kind::Mesh && b.shape && b.mesh == s.mesh && b.meshMirrored == mirrored) {
            b.shape->setLocalScaling(ToBt(s.scale));
            return true;
        }
        const CollisionMesh& m = *s.mesh;
        if (std::string problem = m.Problem(); !problem.empty()) {
            Log::Warning("Mesh collider shape ignored: " + problem);
            return false;
        }
        b.mirroredTriangles.clear();
        if (mirrored) {
            b.mirroredTriangles = m.triangles;
            // Swapping two corners turns (0, 1, 2) into (0, 2, 1) and flips the sign of the cross
            // product that defines the front.
            for (size_t i = 0; i + 2 < b.mirroredTriangles.size(); i += 3)
                std::swap(b.mirroredTriangles[i + 1], b.mirroredTriangles[i + 2]);
        }
        const int* indices = mirrored ? b.mirroredTriangles.data() : m.triangles.data();
        static_assert(sizeof(Vector3) == 3 * sizeof(btScalar), "vertices are passed to Bullet in place");
        b.shape.reset();
        // Bullet reads indices and vertices where they lie, so b.mesh and b.mirroredTriangles must
        // last as long as the shape. vertices[0] exists because a non-empty triangle list that
        // passed Problem() implies at least one vertex.
        b.meshArrays = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(m.triangles.size() / 3), const_cast<int*>(indices), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(m.vertices.size()), const_cast<btScalar*>(&m.vertices[0].x),
            static_cast<int>(sizeof(Vector3)));
        // The scale is set before the shape is made, so the tree is built around the scaled
        // vertices.
        b.meshArrays->setScaling(ToBt(s.scale));
        b.shape = std::make_unique<btBvhTriangleMeshShape>(b.meshArrays.get(), true, true);
        b.mesh = s.mesh;
        b.meshMirrored = mirrored;
        return true;
    }

    static std::unique_ptr<btCollisionShape> BuildPrimitive(const CollisionShape& s) {
        switch (s.kind) {
            case CollisionShape::Kind::Box: {
                Vector3 h(std::fabs(s.halfExtents.x), std::fabs(s.halfExtents.y), std::fabs(s.halfExtents.z));
                // Apart from non-finite sizes, only a box with no extent on any axis is refused;
                // half extents (5, 0, 5) go on and become (5, 0.00001, 5).
                if (!Finite(h) || std::max({h.x, h.y, h.z}) <= 0) return nullptr;
                // A flat box (a floor plate) stays a box of a hair's thickness.
                h = Vector3::Max(h, Vector3(1e-5f, 1e-5f, 1e-5f));
                auto box = std::make_unique<btBoxShape>(ToBt(h));
                // Bullet rounds a box's edges by its margin; queries want sharp ones.
                box->setMargin(0);
                return box;
            }
            case CollisionShape::Kind::Sphere:
                if (!Finite(s.radius) || s.radius <= 0) return nullptr;
                return std::make_unique<btSphereShape>(s.radius);
            case CollisionShape::Kind::Capsule: {
                if (!Finite(s.radius) || !Finite(s.height) || s.radius <= 0) return nullptr;
                // Bullet measures a capsule between the centres of its caps, not end to end.
                // Height 2 with radius 0.5 leaves 1 between them; height 2 with radius 1.5 would
                // leave -1, which is clamped to 0 and becomes a plain sphere.
                float between = std::max(0.0f, std::fabs(s.height) - 2 * s.radius);
                if (between <= 0) return std::make_unique<btSphereShape>(s.radius);
                if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(s.radius, between);
                if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, between);
                return std::make_unique<btCapsuleShape>(s.radius, between);
            }
            case CollisionShape::Kind::Mesh: break;
        }
        return nullptr;
    }

    void ApplyShape(Body& b, const CollisionShape& s) {
        bool wasInWorld = b.inWorld;
        // The object leaves the world while its shape is exchanged, because it holds a bare
        // pointer to that shape; UpdateMembership puts it back with bounds taken from the new one.
        if (wasInWorld) world.removeCollisionObject(&b.object);
        b.inWorld = false;
        if (s.kind == CollisionShape::Kind::Mesh) {
            b.shapeUsable = BuildMesh(b, s);
        } else {
            // Assigning destroys any old mesh shape, so the arrays and mesh it read may be
            // released only after this line.
            b.shape = BuildPrimitive(s);
            b.meshArrays.reset();
            b.mesh.reset();
            b.shapeUsable = b.shape != nullptr;
        }
        b.kind = s.kind;
        if (!b.shapeUsable) {
            b.shape.reset();
            b.meshArrays.reset();
            b.mesh.reset();
        }
        b.object.setCollisionShape(b.shape.get());
        UpdateMembership(b);
    }

    // A refused pose leaves the last good transform in the object but takes the body out of the
    // world until a usable one arrives. The length test guards normalized() against dividing by
    // zero. The result speaks for the pose alone: a disabled body with a good pose still gives
    // true.
    bool ApplyPose(Body& b, Vector3 position, Quaternion rotation) {
        b.poseUsable = Finite(position) && Finite(rotation);
        if (b.poseUsable) {
            btQuaternion q = ToBt(rotation);
            b.poseUsable = q.length2() > btScalar(1e-12);
            if (b.poseUsable) b.object.setWorldTransform(btTransform(q.normalized(), ToBt(position)));
        }
        UpdateMembership(b);
        return b.poseUsable;
    }

    float RayLength(Vector3 origin, float maxDistance, float extra) const {
        btVector3 lo, hi;
        const_cast<btDbvtBroadphase&>(broadphase).getBroadphaseAabb(lo, hi);
        return std::min(maxDistance, ReachWithin(lo, hi, origin, extra));
    }

    bool Ready() const { return world.getNumCollisionObjects() > 0; }
};

namespace {

using Impl = CollisionWorld::Impl;

// Rays against boxes, spheres and capsules are solved exactly here: Bullet's
// iterative convex solver drifts by millimetres over tens of metres and tilts
// normals. A ray starting inside such a shape does not hit it.
bool RayBox(const btVector3& o, const btVector3& d, const btVector3& h, btScalar& t, btVector3& n) {
    // Each axis confines the ray to a slab: tNear is the latest entry so far and tFar the earliest
    // exit, and the ray misses once they cross. With half extents 1, origin (0, 0, -5) and
    // direction (0, 0, 1), x and y are skipped, z gives 4 and 6, and the hit is at 4 with normal
    // (0, 0, -1).
    btScalar tNear = -BT_LARGE_FLOAT, tFar = BT_LARGE_FLOAT;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to a slab would divide by nearly zero: it misses when it runs outside the
        // slab, and otherwise this axis sets no limit.
        if (std::fabs(d[i]) < btScalar(1e-12)) {
            if (std::fabs(o[i]) > h[i]) return false;
            continue;
        }
        btScalar t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tNear) {
            tNear = t1;
            axis = i;
        }
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    // tNear is negative when the ray starts inside the box or has already left it behind.
    if (axis < 0 || tNear < 0) return false;
    t = tNear;
    n = btVector3(0, 0, 0);
    n[axis] = d[axis] > 0 ? -1 : 1;
    return true;
}

bool RaySphere(const btVector3& o, const btVector3& d, btScalar r, btScalar& t) {
    // d must have unit length, so the quadratic's leading factor is 1 and b is half its middle
    // one. For origin (0, 0, -5), direction (0, 0, 1) and radius 1, b is -5, c is 24 and disc is
    // 1, so t is 4.
    btScalar b = o.dot(d), c = o.length2() - r * r;
    if (c <= 0) return false;  // starts inside
    btScalar disc = b * b - c;
    // From a start outside, a positive b means the centre lies behind, and a negative disc means
    // the line passes by.
    if (b > 0 || disc < 0) return false;
    t = -b - std::sqrt(disc);
    return true;
}

bool RayCapsule(const btVector3& o, const btVector3& d, int up, btScalar half, btScalar r, btScalar& t) {
    btVector3 axisPoint(0, 0, 0);
    // The capsule is the set of points within r of its inner segment, so the distance to the
    // nearest point on that segment decides whether the ray starts inside.
    axisPoint[up] = std::clamp(o[up], -half, half);
    if ((o - axisPoint).length2() <= r * r) return false;  // starts inside
    bool found = false;
    // The side: the ray's distance to the axis, ignoring the axial part.
    btVector3 o2 = o, d2 = d;
    o2[up] = 0;
    d2[up] = 0;
    btScalar a = d2.length2();
    // A ray along the axis has no radial part and can only meet the caps.
    if (a > btScalar(1e-12)) {
        btScalar b = o2.dot(d2), c = o2.length2() - r * r, disc = b * b - a * c;
        if (disc >= 0) {
            btScalar side = (-b - std::sqrt(disc)) / a;
            btScalar along = o[up] + d[up] * side;
            // Beyond the cap centres the cylinder does not count. With half 0.5, r 0.5, up axis y,
            // origin (0, 0.9, -3) and direction (0, 0, 1), side is 2.5 but along is 0.9, so the
            // cap decides and gives 2.7.
            if (side >= 0 && along >= -half && along <= half) {
                t = side;
                found = true;
            }
        }
    }
    // Both caps are tried as full spheres and the smallest t wins. Their halves inside the
    // cylinder cannot win wrongly, since a ray from outside meets the capsule's surface before it
    // reaches them.
    for (btScalar end : {-half, half}) {
        btVector3 c(0, 0, 0);
        c[up] = end;
        btScalar cap;
        if (RaySphere(o - c, d, r, cap) && (!found || cap < t)) {
            t = cap;
            found = true;
        }
    }
    return found;
}

// True when the shape is one of ours to solve; `hit` then says whether the
// ray (unit `dir`, `length` long) meets it, at `t` with world normal `n`.
bool SolvePrimitive(const btCollisionObject* object, const btVector3& from, const btVector3& dir, btScalar length,
                    bool& hit, btScalar& t, btVector3& n) {
    const btCollisionShape* shape = object->getCollisionShape();
    const btTransform& pose = object->getWorldTransform();
    // The pose holds only rotation and translation, so t in the local frame is also the distance
    // in the world, and the transposed basis is the inverse rotation.
    btVector3 o = pose.invXform(from), d = pose.getBasis().transpose() * dir;
    btVector3 localNormal(0, 0, 0);
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            hit = RayBox(o, d, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), t, localNormal);
            break;
        case SPHERE_SHAPE_PROXYTYPE:
            hit = RaySphere(o, d, static_cast<const btSphereShape*>(shape)->getRadius(), t);
            if (hit) localNormal = o + d * t;
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* capsule = static_cast<const btCapsuleShape*>(shape);
            int up = capsule->getUpAxis();
            btScalar half = capsule->getHalfHeight();
            hit = RayCapsule(o, d, up, half, capsule->getRadius(), t);
            if (hit) {
                btVector3 p = o + d * t, axisPoint(0, 0, 0);
                axisPoint[up] = std::clamp(p[up], -half, half);
                localNormal = p - axisPoint;
            }
            break;
        }
        default: return false;
    }
    // A hit beyond the ray's end counts as a miss, yet the shape is still reported as solved, so
    // Bullet does not test it again.
    hit = hit && t <= length;
    if (hit) n = pose.getBasis() * localNormal.normalized();
    return true;
}

// One query's context; what the pointers refer to must outlive the query. `length` must match the
// ray given to Bullet, because distances and hit fractions are converted with it.
struct RayFilter {
    const Impl* impl;
    const QueryFilter* filter;
    btVector3 from;
    btVector3 dir;
    float length;
};

unsigned RayFlags(bool hitBackfaces) {
    return hitBackfaces ? 0u : static_cast<unsigned>(btTriangleRaycastCallback::kF_FilterBackfaces);
}

// Bullet asks needsCollision once per object the ray's broadphase walk meets.
// Primitives are answered there (reported through addSingleResult, which is
// why the callback is cast back to non-const) and declined for Bullet's own
// narrow phase; meshes go on to Bullet's exact triangle test.
struct RayCallback : btCollisionWorld::RayResultCallback {
    RayFilter rayFilter;

    explicit RayCallback(RayFilter f) : rayFilter(f) { m_flags = RayFlags(f.filter->hitBackfaces); }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!rayFilter.impl->Accepts(object, *rayFilter.filter)) return false;
        return !Solved(object);
    }

    bool Solved(const btCollisionObject* object) const {
        bool hit = false;
        btScalar t = 0;
        btVector3 n;
        if (!SolvePrimitive(object, rayFilter.from, rayFilter.dir, rayFilter.length, hit, t, n)) return false;
        if (hit) {
            // Bullet counts hits in fractions of the ray: t 4 on a length of 10 becomes 0.4. The
            // true passed below marks the normal as already in world space.
            btCollisionWorld::LocalRayResult result(object, nullptr, n, t / rayFilter.length);
            const_cast<RayCallback*>(this)->addSingleResult(result, true);
        }
        return true;
    }

    WorldHit MakeHit(const btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) const {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        WorldHit h;
        h.normal = Unit(n);
        h.distance = r.m_hitFraction * rayFilter.length;
        h.body = Impl::IdOf(r.m_collisionObject);
        return h;
    }
};

struct ClosestRay : RayCallback {
    WorldHit hit;

    using RayCallback::RayCallback;

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        // Lowering the fraction, and returning it, tells Bullet to ignore anything farther from
        // here on. Setting m_collisionObject is what makes hasHit() true.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hit = MakeHit(r, normalInWorldSpace);
        return r.m_hitFraction;
    }
};

struct AllRays : RayCallback {
    std::vector<WorldHit>* hits;

    AllRays(RayFilter f, std::vector<WorldHit>* out) : RayCallback(f), hits(out) {}

    // A mesh reports every triangle it crosses; the body's nearest one stands for it.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        m_collisionObject = r.m_collisionObject;
        WorldHit h = MakeHit(r, normalInWorldSpace);
        auto same = std::find_if(hits->begin(), hits->end(), [&](const WorldHit& o) { return o.body == h.body; });
        if (same == hits->end()) hits->push_back(h);
        else if (h.distance < same->distance) *same = h;
        // The fraction is never lowered, so Bullet goes on along the whole ray instead of stopping
        // at the nearest body.
        return m_closestHitFraction;
    }
};

struct SweepFilter : btCollisionWorld::ClosestConvexResultCallback {
    const Impl* impl;
    const QueryFilter* filter;
    const std::vector<const btCollisionObject*>* excluded;

    SweepFilter(const Impl* i, const QueryFilter* f, const std::vector<const btCollisionObject*>* ex,
                const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), impl(i), filter(f), excluded(ex) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return impl->Accepts(object, *filter) &&
               std::find(excluded->begin(), excluded->end(), object) == excluded->end();
    }
};

struct Touching : btCollisionWorld::ContactResultCallback {
    const Impl* impl;
    const QueryFilter* filter;
    std::vector<const btCollisionObject*>* found;

    Touching(const Impl* i, const QueryFilter* f, std::vector<const btCollisionObject*>* out)
        : impl(i), filter(f), found(out) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return impl->Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), *filter);
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // Bullet also reports near misses within its contact threshold.
        if (cp.getDistance() > 0) return 0;
        const btCollisionObject* other = b->getCollisionObject();
        // Bullet may pass the pair in either order; the probe is the one with index -1. One object
        // can yield several contact points, hence the search before it is added.
        if (other->getUserIndex() < 0) other = a->getCollisionObject();
        if (std::find(found->begin(), found->end(), other) == found->end()) found->push_back(other);
        return 0;
    }
};

// The probe sphere of overlap tests: never in the world, id -1.
struct Probe {
    btSphereShape shape;
    btCollisionObject object;

    Probe(Vector3 centre, float radius) : shape(radius) {
        object.setCollisionShape(&shape);
        object.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
        object.setUserIndex(-1);
    }
};

bool UsableSphere(Vector3 centre, float radius) { return Finite(centre) && Finite(radius) && radius > 0; }

void Overlapping(Impl& impl, Vector3 centre, float radius, const QueryFilter& filter,
                 std::vector<const btCollisionObject*>& found) {
    // Cleared before the early return too, so a reused list never keeps the results of an earlier
    // query.
    found.clear();
    if (!impl.Ready()) return;
    Probe probe(centre, radius);
    Touching callback(&impl, &filter, &found);
    impl.world.contactTest(&probe.object, callback);
}

}  // namespace

CollisionWorld::CollisionWorld() : impl_(std::make_unique<Impl>()) {}
CollisionWorld::~CollisionWorld() = default;

int CollisionWorld::Add(const CollisionShape& shape, Vector3 position, Quaternion rotation, int layer, bool isTrigger,
                        const CollisionBodyOwner* owner) {
    // Checked before an id is taken, so a refused layer leaves the tables as they were.
    CheckLayer(layer);
    int id;
    if (!impl_->freeIds.empty()) {
        id = impl_->freeIds.back();
        impl_->freeIds.pop_back();
    } else {
        id = static_cast<int>(impl_->bodies.size());
        impl_->bodies.emplace_back();
    }
    impl_->bodies[id] = std::make_unique<Impl::Body>();
    Impl::Body& b = *impl_->bodies[id];
    b.object.setUserIndex(id);
    b.object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    b.layer = layer;
    b.isTrigger = isTrigger;
    // Only the pointer is kept and queries call through it, so the owner must live until Remove.
    b.owner = owner;
    // After this call the shape is still missing, so the body stays out of the world; ApplyShape
    // then adds it with its pose in place.
    impl_->ApplyPose(b, position, rotation);
    impl_->ApplyShape(b, shape);
    return id;
}

void CollisionWorld::Remove(int body) {
    // Get throws for an id already removed, so no id enters freeIds twice. A later Add may hand
    // the id out again, so callers must drop it.
    Impl::Body& b = impl_->Get(body);
    if (b.inWorld) impl_->world.removeCollisionObject(&b.object);
    impl_->bodies[body].reset();
    impl_->freeIds.push_back(body);
}

void CollisionWorld::SetShape(int body, const CollisionShape& shape) { impl_->ApplyShape(impl_->Get(body), shape); }

bool CollisionWorld::SetPose(int body, Vector3 position, Quaternion rotation) {
    return impl_->ApplyPose(impl_->Get(body), position, rotation);
}

void CollisionWorld::SetLayer(int body, int layer) {
    CheckLayer(layer);
    // Has no effect on queries while the body has an owner, whose QueryLayer is used instead.
    impl_->Get(body).layer = layer;
}

void CollisionWorld::SetTrigger(int body, bool isTrigger) { impl_->Get(body).isTrigger = isTrigger; }

void CollisionWorld::SetEnabled(int body, bool enabled) {
    Impl::Body& b = impl_->Get(body);
    b.enabled = enabled;
    impl_->UpdateMembership(b);
}

const CollisionBodyOwner* CollisionWorld::OwnerOf(int body) const { return impl_->Get(body).owner; }

int CollisionWorld::queryableCount() const { return impl_->world.getNumCollisionObjects(); }

bool CollisionWorld::Raycast(const Ray& anyRay, float maxDistance, const QueryFilter& filter, WorldHit& hit) const {
    const Ray ray = Unit(anyRay);
    if (!UsableRay(ray, maxDistance) || !impl_->Ready()) return false;
    float length = impl_->RayLength(ray.origin, maxDistance, 0);
    btVector3 from = ToBt(ray.origin), to = ToBt(ray.GetPoint(length));
    ClosestRay callback({impl_.get(), &filter, from, ToBt(ray.direction), length});
    impl_->world.rayTest(from, to, callback);
    if (!callback.hasHit()) return false;
    hit = callback.hit;
    hit.point = ray.GetPoint(hit.distance);
    return true;
}

void CollisionWorld::RaycastAll(const Ray& anyRay, float maxDistance, const QueryFilter& filter,
                                std::vector<WorldHit>& hits) const {
    const Ray ray = Unit(anyRay);
    hits.clear();
    if (!UsableRay(ray, maxDistance) || !impl_->Ready()) return;
    float length = impl_->RayLength(ray.origin, maxDistance, 0);
    btVector3 from = ToBt(ray.origin), to = ToBt(ray.GetPoint(length));
    AllRays callback({impl_.get(), &filter, from, ToBt(ray.direction), length}, &hits);
    impl_->world.rayTest(from, to, callback);
    for (WorldHit& h : hits) h.point = ray.GetPoint(h.distance);
    // Hits arrive in the order of the broadphase walk; equal distances fall back to the body id so
    // that the result has a fixed order.
    std::sort(hits.begin(), hits.end(), [](const WorldHit& a, const WorldHit& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.body < b.body;
    });
}

bool CollisionWorld::SphereCast(const Ray& anyRay, float radius, float maxDistance, const QueryFilter& filter,
                                WorldHit& hit) const {
    const Ray ray = Unit(anyRay);
    if (!UsableRay(ray, maxDistance) || !UsableSphere(ray.origin, radius) || !impl_->Ready()) return false;
    // Shapes the sphere already overlaps at the start are not in its way.
    Overlapping(*impl_, ray.origin, radius, filter, impl_->startOverlaps);
    float length = impl_->RayLength(ray.origin, maxDistance, radius);
    btVector3 from = ToBt(ray.origin), to = ToBt(ray.GetPoint(length));
    SweepFilter callback(impl_.get(), &filter, &impl_->startOverlaps, from, to);
    btSphereShape sphere(radius);
    btTransform start(btQuaternion::getIdentity(), from), end(btQuaternion::getIdentity(), to);
    impl_->world.convexSweepTest(&sphere, start, end, callback);
    if (!callback.hasHit()) return false;
    // This is how far the sphere's centre travels before contact, not the distance from the origin
    // to hit.point.
    hit.distance = callback.m_closestHitFraction * length;
    hit.point = FromBt(callback.m_hitPointWorld);
    hit.normal = Unit(callback.m_hitNormalWorld);
    hit.body = Impl::IdOf(callback.m_hitCollisionObject);
    return true;
}

void CollisionWorld::OverlapSphere(Vector3 centre, float radius, const QueryFilter& filter,
                                   std::vector<int>& bodies) const {
    bodies.clear();
    if (!UsableSphere(centre, radius)) return;
    std::vector<const btCollisionObject*> found;
    Overlapping(*impl_, centre, radius, filter, found);
    for (const btCollisionObject* object : found) bodies.push_back(Impl::IdOf(object));
}

bool CollisionWorld::CheckSphere(Vector3 centre, float radius, const QueryFilter& filter) const {
    if (!UsableSphere(centre, radius)) return false;
    Overlapping(*impl_, centre, radius, filter, impl_->startOverlaps);
    return !impl_->startOverlaps.empty();
}

bool CollisionWorld::RaycastBody(int body, const Ray& anyRay, float maxDistance, bool hitBackfaces,
                                 WorldHit& hit) const {
    const Ray ray = Unit(anyRay);
    const Impl::Body& b = impl_->Get(body);
    // A body outside the world may have no shape, so this test has to precede the use of
    // getCollisionShape() below.
    if (!b.inWorld || !UsableRay(ray, maxDistance)) return false;
    btVector3 from = ToBt(ray.origin);
    btVector3 lo, hi;
    b.object.getCollisionShape()->getAabb(b.object.getWorldTransform(), lo, hi);
    float length = std::min(maxDistance, ReachWithin(lo, hi, ray.origin, 0));
    // Neither Solved nor rayTestSingle consults needsCollision, so layer and trigger flag play no
    // part; the filter only carries hitBackfaces.
    QueryFilter all;
    all.hitBackfaces = hitBackfaces;
    ClosestRay callback({impl_.get(), &all, from, ToBt(ray.direction), length});
    // False means a mesh, which Bullet then tests directly without a broadphase walk. A primitive
    // has by now reported any hit into the callback.
    if (!callback.Solved(&b.object)) {
        btTransform start(btQuaternion::getIdentity(), from);
        btTransform end(btQuaternion::getIdentity(), ToBt(ray.GetPoint(length)));
        btCollisionWorld::rayTestSingle(start, end, const_cast<btCollisionObject*>(&b.object),
                                        b.object.getCollisionShape(), b.object.getWorldTransform(), callback);
    }
    if (!callback.hasHit()) return false;
    hit = callback.hit;
    hit.point = ray.GetPoint(hit.distance);
    return true;
}

}  // namespace vestrel
