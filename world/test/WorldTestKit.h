#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/render/Graphics.h"
#include "engine/render/NullBackend.h"
#include "rules/JongnoAlignment.h"
#include "world/MillakBend.h"

namespace vestrel {

// The repository's assets, a null renderer (so uploads happen and CPU copies
// go) and a fresh bend and survey for every test.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::SetRoots({VESTREL_SOURCE_DIR "/assets"});
        MillakBend::Reset();
        JongnoAlignment::ResetSurvey();
        Graphics::SetBackend(std::make_unique<NullBackend>());
    }
    void TearDown() override {
        Scene::Clear();
        Graphics::SetBackend(nullptr);
        MillakBend::Reset();
    }
};

inline Vector3 FaceNormal(Vector3 a, Vector3 b, Vector3 c) { return Vector3::Cross(b - a, c - a).normalized(); }

inline void ExpectNear(Vector3 a, Vector3 b, float eps, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

// Every triangle names vertices of the lists, and its winding agrees with the
// normals at its corners (within minDot; smooth normals lean off their faces).
// Empty triangles, like the unused half of a fan quad, are skipped.
inline void ExpectFacesAgreeWithNormals(const std::vector<Vector3>& positions, const std::vector<Vector3>& normals,
                                        const std::vector<int>& indices, float minDot, const char* what) {
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        int i[3] = {indices[t], indices[t + 1], indices[t + 2]};
        ASSERT_LT(std::max({i[0], i[1], i[2]}), static_cast<int>(positions.size())) << what;
        Vector3 f = Vector3::Cross(positions[i[1]] - positions[i[0]], positions[i[2]] - positions[i[0]]);
        if (f.magnitude() < 1e-6f) continue;
        for (int k = 0; k < 3; ++k)
            EXPECT_GT(Vector3::Dot(f.normalized(), normals[i[k]]), minDot) << what << " triangle " << t / 3;
    }
}

}  // namespace vestrel
