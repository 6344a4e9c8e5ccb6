/*
 * Checks a mesh when it is assigned and hands it, with the object's scale, to the collision shape.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/Log.h"

namespace vestrel {

void MeshCollider::SetSharedMesh(std::shared_ptr<const CollisionMesh> mesh) {
    mesh_ = std::move(mesh);
    usable_ = mesh_ != nullptr;
    if (mesh_) {
        if (std::string problem = mesh_->Problem(); !problem.empty()) {
            Log::Warning("mesh collider of \"" + name() + "\" left empty: " + problem);
            // mesh_ keeps the refused mesh, so sharedMesh() still returns it while WorldShape
            // passes null.
            usable_ = false;
        }
    }
    // Comes last, once mesh_ and usable_ agree on the new shape.
    ShapeChanged();
}

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    auto mesh = std::make_shared<CollisionMesh>();
    mesh->vertices = std::move(vertices);
    mesh->triangles = std::move(triangles);
    SetSharedMesh(std::move(mesh));
}

CollisionShape MeshCollider::WorldShape(Vector3 lossyScale) const {
    return CollisionShape::Mesh(usable_ ? mesh_ : nullptr, lossyScale);
}

}  // namespace vestrel
