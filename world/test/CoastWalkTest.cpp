/*
 * Checks the walk and the foreshore at two levels. The plain tests call the static rules that map
 * a strip or row number to a landing, an exposure page or a z, and need no scene. The fixture
 * tests build the real objects under a fresh root and read their meshes back, which works because
 * no backend is set to take the CPU copies. The expected counts follow from the strip and grid
 * sizes, so a change to either must be carried into them.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshRenderer.h"
#include "world/CoastLines.h"
#include "world/CoastWalk.h"
#include "world/test/CoastTestKit.h"

namespace vestrel {

using CoastWalkTest = CoastTest;

// The starts are 58 apart, so the next after 77 would be 135; that one is left out, which the last
// loop checks strip by strip. Six landings of four strips make the 24 landing faces counted in the
// mesh test.
TEST(CoastWalkLines, LandingsEveryFiftyEightMetresButAtTheLookout) {
    std::set<int> landings;
    for (int z = CoastWalk::WalkFirstZ; z <= CoastWalk::WalkLastZ; ++z)
        if (CoastWalk::IsLandingStrip(z)) landings.insert(z);
    std::set<int> expected;
    for (int start : {-155, -97, -39, 19, 77, 193})
        for (int z = start; z < start + 4; ++z) expected.insert(z);
    EXPECT_EQ(landings, expected);
    for (int z = 135; z <= 138; ++z) EXPECT_FALSE(CoastWalk::IsLandingStrip(z)) << z;
}

// Pages 1 to 3 take 64 strips each, from -16, 48 and 112; strips on either side fall back to page
// 0.
TEST(CoastWalkLines, ExposurePagesCoverThePlayableStretch) {
    struct Case {
        int z, page;
    } cases[] = {{-17, 0}, {-16, 1}, {47, 1}, {48, 2}, {111, 2}, {112, 3}, {175, 3}, {176, 0}, {-166, 0}, {231, 0}};
    for (const Case& c : cases) EXPECT_EQ(CoastWalk::ExposurePage(c.z), c.page) << c.z;
}

TEST_F(CoastWalkTest, WalkHoldsTwoSubMeshesOfEightVerticesAStrip) {
    CoastWalk walk(world, root);
    GameObject* go = walk.BuildWalk();
    ASSERT_EQ(go->name(), "Gwangalli paving");
    auto mesh = go->GetComponent<MeshFilter>()->sharedMesh;
    // Strips -166 to 231 are 398, and 398 * 8 = 3184: four vertices for the walk face and four for
    // the paving face, with none shared between strips.
    EXPECT_EQ(mesh->vertexCount(), 3184);
    ASSERT_EQ(mesh->subMeshCount(), 2);
    // 24 landing strips, one face each; the other 374 strips' walk faces and
    // all 398 paving faces are stone.
    EXPECT_EQ(mesh->GetIndexCount(1), 24 * 6);
    EXPECT_EQ(mesh->GetIndexCount(0), (374 + 398) * 6);
    EXPECT_TRUE(mesh->isReadable());
    EXPECT_TRUE(go->GetComponent<MeshCollider>());
    auto materials = go->GetComponent<MeshRenderer>()->sharedMaterials();
    ASSERT_EQ(materials.size(), 2u);
    ASSERT_TRUE(materials[0]);
    EXPECT_EQ(materials[0]->name, "PromenadePaving (Coastal Granite)");
    EXPECT_FLOAT_EQ(materials[0]->GetFloat("_DampStrength"), 0.44f);
    EXPECT_EQ(materials[1]->name, "Beach stair landings");
}

// The paving shader reads the page once per face: it must not change inside
// one, whatever the first channel's u does across the strip.
TEST_F(CoastWalkTest, ExposurePageIsConstantOverEveryStoneFace) {
    auto mesh = CoastWalk(world, root).BuildWalk()->GetComponent<MeshFilter>()->sharedMesh;
    const auto& page = mesh->uv2();
    ASSERT_EQ(page.size(), mesh->vertices().size());
    const auto& stone = mesh->indices(0);
    std::set<float> pages;
    for (size_t t = 0; t < stone.size(); t += 3) {
        // Exact comparison is right here: a page is a small whole number, which a float holds
        // without rounding.
        EXPECT_EQ(page[stone[t]].x, page[stone[t + 1]].x);
        EXPECT_EQ(page[stone[t]].x, page[stone[t + 2]].x);
        pages.insert(page[stone[t]].x);
    }
    EXPECT_EQ(pages, (std::set<float>{0, 1, 2, 3}));
}

// South of the bend the renderer shows the bent walk; the collider stays straight.
TEST_F(CoastWalkTest, RendererShowsTheBentWalk) {
    auto mesh = CoastWalk(world, root).BuildWalk()->GetComponent<MeshFilter>()->sharedMesh;
    ASSERT_TRUE(MillakBend::EnsureAlignment());
    // The first vertex is the seaward corner of the first strip, 6 m out from the shore edge. It
    // is worked out straight, then put through the same map as the mesh.
    const Vector3 unbent = {CoastLines::ShoreEdgeOffset(-166) - 6, 0, -166};
    ExpectNear(mesh->vertices()[0], MillakBend::Map(unbent), 1e-4f, "first corner");
}

TEST_F(CoastWalkTest, ForeshoreGridReachesTheFarSeaEdgeOnEveryRow) {
    GameObject* go = CoastWalk(world, root).BuildShore();
    ASSERT_EQ(go->name(), "Gwangalli foreshore");
    auto mesh = go->GetComponent<MeshFilter>()->sharedMesh;
    // 341 rows of 135 columns give 46035 vertices; 340 * 134 cells of two triangles give 273360
    // indices.
    EXPECT_EQ(mesh->vertexCount(), 46035);
    EXPECT_EQ(mesh->GetIndexCount(0), 273360);
    EXPECT_EQ(mesh->dropAfterUpload(), true);
    const auto& v = mesh->vertices();
    // Vertices run row by row, so a multiple of the column count is the first vertex of a row.
    for (int j = 0; j < CoastWalk::ShoreRows; ++j) EXPECT_NEAR(v[j * CoastWalk::ShoreColumns].x, -280, 1e-3f) << j;
    // Flat sea at -0.92 out to the swash, never below it.
    float lowest = 1e9f;
    for (const Vector3& p : v) lowest = std::min(lowest, p.y);
    EXPECT_NEAR(lowest, -0.92f, 1e-5f);
    auto* renderer = go->GetComponent<MeshRenderer>();
    EXPECT_EQ(renderer->shadowCastingMode, ShadowCastingMode::Off);
    EXPECT_EQ(renderer->sharedMaterial()->GetVectorArray("_SwimMarks").size(), 3u);
    EXPECT_FALSE(go->GetComponent<MeshCollider>());
}

// Spacing is about 3.81 m up to row 62, 1.04 m from there to row 278 and 3.71 m after it. The rows
// just before 62 and 278 pin the step on the near side of each change.
TEST(CoastWalkLines, ForeshoreRowsAreDenseAlongThePlayableStretch) {
    struct Case {
        int row;
        float z;
    } cases[] = {{0, -260}, {61, -27.806f}, {62, -24}, {277, 198.963f}, {278, 200}, {340, 430}};
    for (const Case& c : cases) EXPECT_NEAR(CoastWalk::ShoreRowZ(c.row), c.z, 1e-3f) << c.row;
}

TEST_F(CoastWalkTest, NoPavingWithoutItsSourceMaterial) {
    // This root does not hold the paving's source material, so the call must come back empty
    // rather than with a substitute.
    Resources::SetRoots({VESTREL_SOURCE_DIR "/world"});
    EXPECT_FALSE(CoastWalk(world, root).CreatePromenadePaving());
}

}  // namespace vestrel
