#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "world/CoastWalk.h"
#include "world/Lookout.h"
#include "world/MillakBend.h"
#include "world/Promenade.h"
#include "world/WorldFactories.h"
#include "world/test/WorldTestKit.h"

namespace vestrel {

// A world root with the shared surface and the scenic fixtures, and no render
// backend: uploads then wait for a first draw, so every built mesh keeps its
// CPU copy for the checks.
class CoastTest : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::SetRoots({VESTREL_SOURCE_DIR "/assets"});
        Log::SetConsoleLevel(LogLevel::Error);
        MillakBend::Reset();
        Graphics::SetBackend(nullptr);
        root = GameObject::Create("World")->transform();
        world.surface = std::make_shared<Material>(Shader::Find("lit"));
        world.surface->name = "Surface";
        world.scenicFixtures = GameObject::Create("Scenic coast fixtures", root)->transform();
    }
    void TearDown() override {
        Scene::Clear();
        MillakBend::Reset();
    }

    Transform* root = nullptr;
    WorldFactories world;
};

// The scenic coast's builders in the world's order (the sky and the city
// blocks between them belong to others).
inline void BuildScenicCoast(WorldFactories& world, Transform* root) {
    CoastWalk walk(world, root);
    walk.BuildWalk();
    walk.BuildShore();
    Promenade(world, root).BuildPromenade(0);
    Lookout lookout(world, root);
    lookout.BuildLookout();
    lookout.BuildPaddleRack();
    lookout.BuildSwimMarkers();
    lookout.BuildBridgeLamps();
}

inline void EachDescendant(Transform* t, const std::function<void(Transform*)>& visit) {
    for (int i = 0; i < t->childCount(); ++i) {
        visit(t->GetChild(i));
        EachDescendant(t->GetChild(i), visit);
    }
}

// The meshes drawn under t, with the name of the object drawing them.
inline std::vector<std::pair<std::string, std::shared_ptr<Mesh>>> MeshesUnder(Transform* t) {
    std::vector<std::pair<std::string, std::shared_ptr<Mesh>>> meshes;
    EachDescendant(t, [&](Transform* c) {
        if (auto* f = c->gameObject()->GetComponent<MeshFilter>(); f && f->sharedMesh)
            meshes.push_back({c->gameObject()->name(), f->sharedMesh});
    });
    return meshes;
}

inline std::shared_ptr<Mesh> MeshNamed(Transform* t, const std::string& name) {
    for (auto& [object, mesh] : MeshesUnder(t))
        if (object == name) return mesh;
    return nullptr;
}

// Every normal is a finite unit vector (or, for camera-facing strips, a
// finite direction) and every triangle has area; a strip's two end points
// differ instead, since the shader widens it across the view.
inline void ExpectSoundMesh(const std::string& what, const Mesh& mesh, bool cameraStrips = false) {
    ASSERT_TRUE(mesh.isReadable()) << what;
    const auto& v = mesh.vertices();
    const auto& n = mesh.normals();
    int badNormals = 0, slivers = 0;
    for (const Vector3& normal : n) {
        bool finite = std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z);
        bool unit = std::fabs(normal.magnitude() - 1) < 1e-3f;
        if (!finite || (!cameraStrips && !unit)) ++badNormals;
    }
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const auto& idx = mesh.indices(s);
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            Vector3 a = v[idx[t]], b = v[idx[t + 1]], c = v[idx[t + 2]];
            if (cameraStrips) {
                if ((a - b).magnitude() + (b - c).magnitude() + (a - c).magnitude() < 1e-5f) ++slivers;
            } else if (Vector3::Cross(b - a, c - a).magnitude() < 1e-9f) {
                ++slivers;
            }
        }
    }
    EXPECT_EQ(badNormals, 0) << what;
    EXPECT_EQ(slivers, 0) << what;
}

}  // namespace vestrel
