#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "city/JongnoBatches.h"
#include "city/test/CityTestKit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "world/PromenadeMesh.h"
#include "world/ShadowBatch.h"

using namespace vestrel;

namespace {

class ShadowBatchTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Graphics::SetBackend(nullptr);  // keep the CPU copies to look at
        root = GameObject::Create("root")->transform();
    }
    std::shared_ptr<Material> Lit(const std::string& name) {
        auto m = std::make_shared<Material>(Shader::Find("lit"));
        m->name = name;
        return m;
    }
    static const Mesh& MeshOfObject(GameObject* go) { return *go->GetComponent<MeshFilter>()->sharedMesh; }
    Transform* root = nullptr;
};

}  // namespace

// Two quads meeting along an edge whose corners are split (for their own
// normals) become four shared corners; a triangle naming a point outside its
// lists is left out whole; the batch casts only, with the first material.
TEST_F(ShadowBatchTest, WeldsPointsKeepsTrianglesAndCastsOnly) {
    ShadowBatch batch;
    EXPECT_EQ(batch.Build(root, "Shadow casters none"), nullptr) << "nothing added, nothing built";
    auto wall = Lit("wall"), roof = Lit("roof");
    batch.Add({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3}, wall);
    batch.Add({{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}, {0, 1, 2, 0, 2, 3, 0, 2, 9}, roof);
    GameObject* go = batch.Build(root, "Shadow casters 0");
    ASSERT_TRUE(go);
    EXPECT_TRUE(batch.empty());
    const Mesh& mesh = MeshOfObject(go);
    EXPECT_EQ(mesh.vertexCount(), 6);
    EXPECT_EQ(mesh.GetIndexCount(0), 12);
    ExpectSoundCityMesh(mesh, go->name());
    auto* r = go->GetComponent<MeshRenderer>();
    EXPECT_EQ(r->shadowCastingMode, ShadowCastingMode::ShadowsOnly);
    EXPECT_EQ(r->sharedMaterial().get(), wall.get());
}

// A Jongno batch cut into tiles casts through the district's shadow tiles
// when given them: each tile's batch, of every casting material, is one
// shadows-only object over the same triangles; a material without a shadow
// pass stays out (as it was), and without shadow tiles every tile casts on
// its own.
TEST_F(ShadowBatchTest, JongnoTilesCastThroughOneBatchEach) {
    auto noShadow = Lit("no shadow pass");
    noShadow->SetShaderPassEnabled("ShadowCaster", false);
    PromenadeMesh slate(Lit("slate")), steel(Lit("steel")), glow(noShadow);
    for (PromenadeMesh* m : {&slate, &steel, &glow}) {
        m->Board(-40, 2, 10, 2, 4, 2, 0.01f);  // the first tile of the plan
        m->Board(80, 2, 10, 2, 4, 2, 0.01f);   // the one east of it
    }
    JongnoBatches::ShadowTiles shadows;
    std::map<std::string, long> standing;
    for (PromenadeMesh* m : {&slate, &steel, &glow})
        for (GameObject* go : JongnoBatches::BuildWarpedTiles(*m, root, false, &shadows)) {
            const std::string tile = go->name().substr(go->name().rfind(' ') + 1);
            const bool through = m != &glow;
            EXPECT_EQ(go->GetComponent<MeshRenderer>()->shadowCastingMode,
                      through ? ShadowCastingMode::Off : ShadowCastingMode::On)
                << go->name();
            if (through) standing[tile] += MeshOfObject(go).GetIndexCount(0);
        }
    shadows.Build(root);
    EXPECT_TRUE(shadows.tiles.empty());
    ASSERT_EQ(standing.size(), 2u);
    for (const auto& [tile, indices] : standing) {
        Transform* t = Find(root, "Shadow casters " + tile);
        ASSERT_TRUE(t) << tile;
        EXPECT_EQ(t->gameObject()->GetComponent<MeshRenderer>()->shadowCastingMode, ShadowCastingMode::ShadowsOnly);
        EXPECT_EQ(MeshOfObject(t->gameObject()).GetIndexCount(0), indices) << tile;
    }

    PromenadeMesh alone(Lit("slate"));
    alone.Board(-40, 2, 10, 2, 4, 2, 0.01f);
    for (GameObject* go : JongnoBatches::BuildWarpedTiles(alone, root, false))
        EXPECT_EQ(go->GetComponent<MeshRenderer>()->shadowCastingMode, ShadowCastingMode::On) << go->name();
}
