#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

// Welding keeps the first use's numbering through every growth of its
// table, and through a table dropped and built again; a NaN corner never
// welds, nor -0 with +0 (their bit patterns hash apart).
TEST_F(ShadowBatchTest, WeldingKeepsFirstUseNumbering) {
    ShadowBatch batch;
    auto slate = Lit("slate");
    std::vector<Vector3> grid;
    for (int i = 0; i < 3000; ++i) grid.push_back({static_cast<float>(i % 50), 0, static_cast<float>(i / 50)});
    std::vector<int> fan;
    for (int i = 0; i + 2 < 3000; i += 3) fan.insert(fan.end(), {i, i + 1, i + 2});
    batch.Add(grid, fan, slate);
    batch.DropWelding();
    // The same corners again, backwards: every one welds to its first number.
    std::vector<Vector3> back(grid.rbegin(), grid.rend());
    batch.Add(back, {0, 1, 2}, slate);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    batch.Add({{nan, 0, 0}, {nan, 0, 0}, {0, 0, 0}, {-0.0f, 0, 0}}, {0, 1, 2, 1, 2, 3}, slate);
    GameObject* go = batch.Build(root, "Shadow casters 0");
    ASSERT_TRUE(go);
    const Mesh& mesh = MeshOfObject(go);
    EXPECT_EQ(mesh.vertexCount(), 3003);
    std::vector<int> triangles = mesh.GetTriangles(0);
    ASSERT_EQ(triangles.size(), fan.size() + 9);
    EXPECT_TRUE(std::equal(fan.begin(), fan.end(), triangles.begin()));
    const std::vector<int> tail(triangles.end() - 9, triangles.end());
    EXPECT_EQ(tail, (std::vector<int>{2999, 2998, 2997, 3000, 3001, 0, 3001, 0, 3002}));
}

// Batches cut on the worker come back as the same tiles, and the same shadow
// tiles, as batches cut one after another here.
TEST_F(ShadowBatchTest, BatchesCutAsideMatchTheCutInPlace) {
    auto make = [this](std::vector<PromenadeMesh>& batches) {
        batches.clear();
        batches.emplace_back(Lit("slate"));
        batches.emplace_back(Lit("steel"));
        batches[0].Board(60, 2, 10, 100, 4, 2, 0.01f);  // across two tiles
        batches[1].Board(80, 2, 10, 2, 4, 2, 0.01f);
        batches[1].Board(-40, 2, 150, 2, 4, 2, 0.01f);
    };
    auto census = [](Transform* parent) {
        std::vector<std::string> lines;
        for (int i = 0; i < parent->childCount(); ++i) {
            GameObject* go = parent->GetChild(i)->gameObject();
            const Mesh& mesh = MeshOfObject(go);
            std::string line = go->name() + " " + std::to_string(static_cast<int>(
                                                      go->GetComponent<MeshRenderer>()->shadowCastingMode));
            for (Vector3 p : mesh.vertices()) line += " " + std::to_string(p.x) + "," + std::to_string(p.z);
            for (int index : mesh.GetTriangles(0)) line += " " + std::to_string(index);
            lines.push_back(std::move(line));
        }
        return lines;
    };
    std::vector<PromenadeMesh> batches;
    make(batches);
    Transform* inPlace = GameObject::Create("in place", root)->transform();
    JongnoBatches::ShadowTiles shadows;
    for (PromenadeMesh& b : batches) JongnoBatches::BuildWarpedTiles(b, inPlace, false, &shadows);
    shadows.Build(inPlace);

    make(batches);
    Transform* aside = GameObject::Create("aside", root)->transform();
    JongnoBatches::CutWork work;
    for (PromenadeMesh& b : batches) work.batches.push_back(JongnoBatches::TakeBatch(b, false, &work.shadows));
    EXPECT_TRUE(batches[0].vertices.empty() && batches[1].indices.empty()) << "the batches are taken over";
    JongnoBatches::CutWork cut = JongnoBatches::CutAside(std::move(work)).get();
    for (JongnoBatches::CutBatch& b : cut.batches) JongnoBatches::MakeTilesSteps(b, aside).Finish();
    cut.shadows.Build(aside);

    const std::vector<std::string> expected = census(inPlace);
    EXPECT_EQ(expected.size(), 7u) << "four tiles of batches, three of shadow casters";
    EXPECT_EQ(census(aside), expected);
}
