/*
 * Walks a subtree, sorts its plain mesh renderers into groups that can share a draw, and bakes
 * each group of two or more into one mesh in the root's local space. Collect fills two containers
 * as it recurses: the map finds a renderer's group, and the order list records when a key was
 * first met, so merged objects come out in hierarchy order and not in the map's pointer order.
 * Append then adds one member's geometry to the arrays, after which that member's renderer is
 * switched off.
 */
#include "world/StaticBatch.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "world/BatchObject.h"

namespace vestrel {
namespace {

using Key = std::tuple<Material*, ShadowCastingMode, bool>;

struct Group {
    std::shared_ptr<Material> material;
    std::vector<MeshRenderer*> members;
};

void Collect(Transform* t, std::span<Transform* const> apart, std::map<Key, Group>& groups,
             std::vector<Key>& order) {
    // Returning here prunes the children too, and so does the inactive test below.
    if (std::find(apart.begin(), apart.end(), t) != apart.end()) return;
    GameObject* go = t->gameObject();
    if (!go->activeSelf()) return;
    for (MeshRenderer* r : go->GetComponents<MeshRenderer>()) {
        auto* filter = go->GetComponent<MeshFilter>();
        Mesh* mesh = filter ? filter->sharedMesh.get() : nullptr;
        std::shared_ptr<Material> material = r->sharedMaterial();
        // A renderer that fails one of these tests keeps its own state. A property block holds
        // values of a single renderer that a merged mesh could not keep apart. Disabled renderers
        // are passed over, so originals folded by an earlier call are not folded twice.
        if (!r->enabled || !mesh || !material || !mesh->isReadable() || mesh->subMeshCount() != 1 ||
            r->HasPropertyBlock() || r->sharedMaterials().size() != 1)
            continue;
        Key key{material.get(), r->shadowCastingMode, r->receiveShadows};
        auto [it, added] = groups.try_emplace(key);
        if (added) {
            it->second.material = material;
            order.push_back(key);
        }
        it->second.members.push_back(r);
    }
    for (int i = 0; i < t->childCount(); ++i) Collect(t->GetChild(i), apart, groups, order);
}

void Append(const Matrix4x4& toGroup, const Mesh& mesh, std::vector<Vector3>& points, std::vector<Vector3>& normals,
            std::vector<Vector2>& uv, std::vector<int>& indices) {
    // Normals go through the inverse transpose, so squashed cubes keep their faces' normals.
    Matrix4x4 normalMatrix = toGroup.inverse().transpose();
    // A mesh's indices count from its own first vertex: with 24 points already gathered, its index
    // 3 becomes 27.
    int base = static_cast<int>(points.size());
    const auto& v = mesh.vertices();
    const auto& n = mesh.normals();
    const auto& t = mesh.uv();
    for (size_t i = 0; i < v.size(); ++i) {
        points.push_back(toGroup.MultiplyPoint3x4(v[i]));
        // The normals and uv arrays must grow in step with points, so a mesh that lacks some gets
        // filler values.
        normals.push_back(i < n.size() ? normalMatrix.MultiplyVector(n[i]).normalized() : Vector3::up);
        uv.push_back(i < t.size() ? t[i] : Vector2());
    }
    // A mirrored placement turns the winding over; flip it back.
    bool mirrored = toGroup.determinant() < 0;
    const auto& tri = mesh.indices(0);
    for (size_t i = 0; i + 2 < tri.size(); i += 3) {
        int a = base + static_cast<int>(tri[i]), b = base + static_cast<int>(tri[i + 1]),
            c = base + static_cast<int>(tri[i + 2]);
        if (mirrored) std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }
}

}  // namespace

int StaticBatch::Combine(Transform* group, std::span<Transform* const> apart) {
    if (!group) return 0;
    std::map<Key, Group> groups;
    std::vector<Key> order;
    for (int i = 0; i < group->childCount(); ++i) Collect(group->GetChild(i), apart, groups, order);
    const Matrix4x4& fromWorld = group->worldToLocalMatrix();
    int made = 0;
    for (const Key& key : order) {
        Group& g = groups[key];
        // A lone renderer has nothing to merge with and stays enabled.
        if (g.members.size() < 2) continue;
        std::vector<Vector3> points, normals;
        std::vector<Vector2> uv;
        std::vector<int> indices;
        for (MeshRenderer* r : g.members) {
            Mesh& mesh = *r->gameObject()->GetComponent<MeshFilter>()->sharedMesh;
            // The matrix leads from the member's local space through the world into group's, so
            // the merged object has to sit unmoved under group.
            Append(fromWorld * r->transform()->localToWorldMatrix(), mesh, points, normals, uv, indices);
            r->enabled = false;
        }
        std::string name = g.material->name + " (merged)";
        auto mesh = BatchObject::MakeMesh(name, points, normals, uv, indices);
        GameObject* go = BatchObject::Create(group, name, mesh, g.material);
        auto* renderer = go->GetComponent<MeshRenderer>();
        renderer->shadowCastingMode = std::get<1>(key);
        renderer->receiveShadows = std::get<2>(key);
        mesh->UploadAndDropCpuCopy();
        ++made;
    }
    return made;
}

}  // namespace vestrel
