#pragma once
#include <gtest/gtest.h>

#include <memory>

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

}  // namespace vestrel
