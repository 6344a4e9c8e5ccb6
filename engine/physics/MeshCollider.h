#pragma once
#include <memory>

#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMesh.h"

namespace vestrel {

// Triangles in the object's local space, scaled, turned and moved with it.
// Rays hit a triangle from its front only (see CollisionMesh), unless
// Physics::queriesHitBackfaces is on; sphere casts and overlaps meet both sides.
class MeshCollider : public Collider {
public:
    const std::shared_ptr<const CollisionMesh>& sharedMesh() const { return mesh_; }
    // A mesh with bad indices or vertices is refused with a warning and the
    // collider is empty, as it is with no mesh.
    void SetSharedMesh(std::shared_ptr<const CollisionMesh> mesh);
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles);

protected:
    CollisionShape WorldShape(Vector3 lossyScale) const override;

private:
    std::shared_ptr<const CollisionMesh> mesh_;
    bool usable_ = false;
};

}  // namespace vestrel
