#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/model/Model.h"
#include "engine/render/Graphics.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace vestrel {

// The generated coast textures and the scanned rock, and no render backend:
// nothing uploads, so the built meshes keep their CPU copies for a look.
class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::SetRoots({VESTREL_BUILT_ASSETS, VESTREL_SOURCE_DIR "/assets"});
        Graphics::SetBackend(nullptr);
    }
    void TearDown() override {
        Scene::Clear();
        Model::ClearCache();
    }
};

inline Mesh* MeshOf(const Renderer* renderer) {
    auto* filter = renderer ? renderer->GetComponent<MeshFilter>() : nullptr;
    return filter ? filter->sharedMesh.get() : nullptr;
}

// Every triangle of a readable mesh has area, and every vertex a triangle
// uses has a unit normal; these are the faults a collapsed row or a zero-length
// beam would leave behind.
inline void ExpectSoundMesh(const Mesh& mesh) {
    ASSERT_TRUE(mesh.isReadable()) << mesh.name;
    const auto& p = mesh.vertices();
    const auto& n = mesh.normals();
    ASSERT_EQ(n.size(), p.size()) << mesh.name;
    int degenerate = 0, badNormals = 0;
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const auto& idx = mesh.indices(s);
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            Vector3 a = p[idx[t]], b = p[idx[t + 1]], c = p[idx[t + 2]];
            if (Vector3::Cross(b - a, c - a).magnitude() < 1e-7f) ++degenerate;
            for (int k = 0; k < 3; ++k) {
                Vector3 v = n[idx[t + k]];
                if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) ||
                    std::fabs(v.magnitude() - 1) > 1e-3f)
                    ++badNormals;
            }
        }
    }
    EXPECT_EQ(degenerate, 0) << mesh.name << ": zero-area triangles";
    EXPECT_EQ(badNormals, 0) << mesh.name << ": corners without a unit normal";
}

}  // namespace vestrel
