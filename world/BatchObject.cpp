/*
 * Turns vertex lists into meshes, puts a mesh and material into the scene as an object, and
 * duplicates built props. MakeMesh and Create are two halves of one path: the mesh from the first
 * is handed to the second. Nothing is kept between calls.
 */
#include "world/BatchObject.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace vestrel {

// Empty normals are left unset rather than computed. The index format is chosen before the
// triangles go in, and the bounds are taken last, once positions and triangles are there.
std::shared_ptr<Mesh> BatchObject::MakeMesh(const std::string& name, const std::vector<Vector3>& positions,
                                            const std::vector<Vector3>& normals, const std::vector<Vector2>& uv,
                                            const std::vector<int>& indices) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = name;
    // From 65,536 vertices on, the last index no longer fits in 16 bits.
    if (positions.size() >= static_cast<size_t>(LargeBatchVertices)) mesh->SetIndexFormat(IndexFormat::UInt32);
    mesh->SetVertices(positions);
    if (!normals.empty()) mesh->SetNormals(normals);
    mesh->SetUVs(0, uv);
    mesh->SetTriangles(indices, 0, false);
    mesh->RecalculateBounds();
    return mesh;
}

GameObject* BatchObject::Create(Transform* parent, const std::string& name, std::shared_ptr<Mesh> mesh,
                                std::shared_ptr<Material> material) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<MeshFilter>()->sharedMesh = std::move(mesh);
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(material));
    return go;
}

// Walks the original depth first and returns the new root, or null for a null original. The parent
// must not lie inside the original, or the walk would meet its own copies.
Transform* BatchObject::Copy(const Transform* original, Transform* parent) {
    if (!original) return nullptr;
    const GameObject* from = original->gameObject();
    GameObject* to = GameObject::Create(from->name(), parent);
    to->SetLayer(from->layer());
    to->SetTag(from->tag());
    Transform* t = to->transform();
    t->SetLocalPositionAndRotation(original->localPosition(), original->localRotation());
    t->SetLocalScale(original->localScale());
    // The pointer is copied, not the mesh: a later edit of the mesh shows in original and copy
    // alike.
    if (auto* filter = from->GetComponent<MeshFilter>()) to->AddComponent<MeshFilter>()->sharedMesh = filter->sharedMesh;
    if (auto* renderer = from->GetComponent<MeshRenderer>()) {
        auto* copy = to->AddComponent<MeshRenderer>();
        copy->SetSharedMaterials(renderer->sharedMaterials());
        copy->enabled = renderer->enabled;
        copy->shadowCastingMode = renderer->shadowCastingMode;
        copy->receiveShadows = renderer->receiveShadows;
        MaterialPropertyBlock block;
        renderer->GetPropertyBlock(block);
        copy->SetPropertyBlock(block);
    }
    for (int i = 0; i < original->childCount(); ++i) Copy(original->GetChild(i), t);
    // The object's own flag, so a child that is active below a hidden parent stays marked active.
    to->SetActive(from->activeSelf());
    return t;
}

}  // namespace vestrel
