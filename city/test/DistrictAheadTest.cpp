#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "city/test/CityStreetFixture.h"

using namespace vestrel;

namespace {

// Everything under a root, one line an object in hierarchy order: name,
// whether it is on, its mesh and the materials it draws with and how it casts.
void Census(Transform* t, std::vector<std::string>& out, int depth = 0) {
    GameObject* go = t->gameObject();
    std::string line = std::string(depth, ' ') + go->name() + (go->activeSelf() ? "" : " (off)");
    if (auto* f = go->GetComponent<MeshFilter>(); f && f->sharedMesh)
        line += " mesh " + f->sharedMesh->name + " " + std::to_string(f->sharedMesh->vertexCount()) + "/" +
                std::to_string(f->sharedMesh->isReadable() ? f->sharedMesh->GetTriangles(0).size() : 0);
    if (auto* r = go->GetComponent<MeshRenderer>()) {
        for (const auto& m : r->sharedMaterials()) line += " [" + (m ? m->name : std::string("-")) + "]";
        line += " cast " + std::to_string(static_cast<int>(r->shadowCastingMode));
    }
    out.push_back(std::move(line));
    for (int i = 0; i < t->childCount(); ++i) Census(t->GetChild(i), out, depth + 1);
}

// With the generated art: the textures are what the worker decodes.
class DistrictAheadTest : public CityStreetTest {
protected:
    void SetUp() override {
        CityStreetTest::SetUp();
        Resources::SetRoots({probes, VESTREL_TEST_DATA, VESTREL_BUILT_ASSETS, VESTREL_SOURCE_DIR "/assets"});
    }
    void TearDown() override {
        CoastalStreet::SetBuildsAhead(false);
        CityStreetTest::TearDown();
    }
    // A fresh world under its own root switched to `id`: at once, or with
    // the course prepared ahead a slice a call first.
    std::vector<std::string> Switched(const char* id, bool ahead, int& calls, std::int64_t& decodes) {
        GameObject* root = GameObject::Create("director");
        CoastalStreet world(root->transform(), surface, city);
        world.ShowCourse(GwangalliCourse::Scenic(), nullptr);
        CoastalStreet::SetBuildsAhead(ahead);
        const GwangalliCourse& course = Course(id);
        calls = 0;
        std::int64_t before = Texture2D::LoadDecodes();
        if (ahead) {
            for (world.PrepareAhead(course, 0); world.PreparingAhead(); world.PrepareAhead(course, 0)) ++calls;
            // The district stays out of sight until the switch.
            Transform* built = course.IsJongno() ? world.jongnoDistrict : world.district;
            EXPECT_TRUE(built && !built->gameObject()->activeSelf()) << id;
        }
        decodes = Texture2D::LoadDecodes() - before;
        world.ShowCourse(course, nullptr);
        CoastalStreet::SetBuildsAhead(false);
        std::vector<std::string> census;
        Census(root->transform(), census);
        return census;
    }
};

}  // namespace

// Spread over many calls, with its textures decoded on the worker, a district
// comes out object for object as the one built at the switch.
TEST_F(DistrictAheadTest, ADistrictBuiltAheadIsTheOneBuiltAtTheSwitch) {
    for (const char* id : {"02-11", "jn-01"}) {
        int calls = 0;
        std::int64_t decodes = 0;
        std::vector<std::string> atOnce = Switched(id, false, calls, decodes);
        std::vector<std::string> ahead = Switched(id, true, calls, decodes);
        EXPECT_GT(calls, 40) << id;
        EXPECT_EQ(decodes, 0) << id << ": a texture the district loads is missing from its prefetch list";
        ASSERT_EQ(ahead.size(), atOnce.size()) << id;
        for (std::size_t i = 0; i < ahead.size(); ++i) ASSERT_EQ(ahead[i], atOnce[i]) << id << " object " << i;
    }
}
