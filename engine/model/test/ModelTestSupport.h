#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/model/Model.h"

namespace vestrel::test {

// The generated stand-ins (build/bin/assets) first, then the committed assets (shaders).
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::filesystem::path> roots;
        for (const char* var : {"VESTREL_MODEL_ASSETS", "VESTREL_ASSETS"})
            if (const char* dir = std::getenv(var)) roots.emplace_back(dir);
        Resources::SetRoots(roots);
        listener_ = Log::AddListener([this](LogLevel level, const std::string& m) {
            if (level == LogLevel::Warning) warnings.push_back(m);
        });
    }
    void TearDown() override {
        Log::RemoveListener(listener_);
        Scene::Clear();
        Model::ClearCache();
    }
    std::shared_ptr<Model> Figure() {
        auto m = Model::Load("Test/Figure");
        EXPECT_TRUE(m) << "the build writes Test/Figure.gltf into build/bin/assets";
        return m;
    }
    std::vector<std::string> warnings;

private:
    int listener_ = 0;
};

inline void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A one-triangle glTF with its buffer inline: positions (accessor 0, 36 bytes,
// view 0) and 16-bit indices (accessor 1, 6 bytes, view 1) in one 44-byte buffer.
Json Triangle();
std::vector<std::uint8_t> Bytes(const Json& doc);

}  // namespace vestrel::test
