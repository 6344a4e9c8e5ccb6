#pragma once
#include <memory>

#include "engine/core/Vector3.h"
#include "engine/physics/CollisionMesh.h"

namespace vestrel {

// One shape of the collision world, in world units: the collider components
// bake their object's scale into these sizes (and into `scale` for meshes).
struct CollisionShape {
    enum class Kind { Box, Sphere, Capsule, Mesh };

    Kind kind = Kind::Sphere;
    Vector3 halfExtents;  // Box
    float radius = 0;     // Sphere, Capsule
    float height = 0;     // Capsule: end to end, caps included; below 2 radius it is a sphere
    int axis = 1;         // Capsule: 0 x, 1 y, 2 z
    std::shared_ptr<const CollisionMesh> mesh;  // Mesh; one that fails Problem() is never hit
    Vector3 scale = Vector3::one;               // Mesh: applied to every vertex

    static CollisionShape Box(Vector3 halfExtents) {
        CollisionShape s;
        s.kind = Kind::Box;
        s.halfExtents = halfExtents;
        return s;
    }
    static CollisionShape Sphere(float radius) {
        CollisionShape s;
        s.radius = radius;
        return s;
    }
    static CollisionShape Capsule(float radius, float height, int axis = 1) {
        CollisionShape s;
        s.kind = Kind::Capsule;
        s.radius = radius;
        s.height = height;
        s.axis = axis;
        return s;
    }
    static CollisionShape Mesh(std::shared_ptr<const CollisionMesh> mesh, Vector3 scale = Vector3::one) {
        CollisionShape s;
        s.kind = Kind::Mesh;
        s.mesh = std::move(mesh);
        s.scale = scale;
        return s;
    }
};

}  // namespace vestrel
