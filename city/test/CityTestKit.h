#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "world/test/WorldTestKit.h"

namespace vestrel {

inline Transform* Find(Transform* t, std::string_view name) {
    if (t->gameObject()->name() == name) return t;
    for (int i = 0; i < t->childCount(); ++i)
        if (Transform* found = Find(t->GetChild(i), name)) return found;
    return nullptr;
}

// The mesh of the first object of that name under root, or null.
inline const Mesh* MeshOf(Transform* root, std::string_view name) {
    Transform* t = Find(root, name);
    if (!t) return nullptr;
    auto* f = t->gameObject()->GetComponent<MeshFilter>();
    return f ? f->sharedMesh.get() : nullptr;
}

inline void ForEachMesh(Transform* t, const std::function<void(GameObject*, const Mesh&)>& visit) {
    if (auto* filter = t->gameObject()->GetComponent<MeshFilter>(); filter && filter->sharedMesh)
        visit(t->gameObject(), *filter->sharedMesh);
    for (int i = 0; i < t->childCount(); ++i) ForEachMesh(t->GetChild(i), visit);
}

// What every city mesh must be: finite points and normals, triangles that
// name its own vertices, faces turned the way their normals say (minDot 0
// lets smooth normals lean off their faces), and 32-bit indices once the
// vertices outgrow 16 bits. Meshes without a CPU copy (engine primitives)
// are not looked at. A band's shadow batch ("Shadow casters ...") is drawn
// only into the shadow map and carries points alone.
inline void ExpectSoundCityMesh(const Mesh& mesh, const std::string& what, float minDot = 0) {
    if (!mesh.isReadable()) return;
    const auto& p = mesh.vertices();
    if (mesh.name.rfind("Shadow casters ", 0) == 0) {
        EXPECT_TRUE(mesh.normals().empty()) << what;
        for (Vector3 v : p) ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << what;
        for (int i : mesh.GetTriangles(0)) ASSERT_TRUE(i >= 0 && i < static_cast<int>(p.size())) << what;
        if (mesh.vertexCount() > 65535) {
            EXPECT_EQ(mesh.indexFormat(), IndexFormat::UInt32) << what;
        }
        return;
    }
    const auto& n = mesh.normals();
    ASSERT_EQ(n.size(), p.size()) << what;
    for (size_t i = 0; i < p.size(); ++i) {
        ASSERT_TRUE(std::isfinite(p[i].x) && std::isfinite(p[i].y) && std::isfinite(p[i].z)) << what;
        ASSERT_TRUE(std::isfinite(n[i].x) && std::isfinite(n[i].y) && std::isfinite(n[i].z)) << what;
    }
    if (mesh.vertexCount() > 65535) {
        EXPECT_EQ(mesh.indexFormat(), IndexFormat::UInt32) << what;
    }
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        auto idx = mesh.GetTriangles(s);
        for (int i : idx) ASSERT_GE(i, 0) << what;
        ExpectFacesAgreeWithNormals(p, n, idx, minDot, what.c_str());
    }
}

}  // namespace vestrel
