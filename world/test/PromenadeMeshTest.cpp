/*
 * Checks how primitives append vertices, normals, texture coordinates and indices to a
 * PromenadeMesh, and how Build turns those lists into one game object. The shape tests read
 * counts, normals and positions straight from the lists and need no scene object. Build moves the
 * vertices inside the lists themselves, by shore wobble, Millak bend or Jongno warp, so the last
 * tests call it first and then compare the lists with the alignment functions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "world/CoastLines.h"
#include "world/PromenadeMesh.h"
#include "world/test/WorldTestKit.h"

using namespace vestrel;

namespace {

using PromenadeMeshTest = WorldTest;

// The material's name matters here: Build puts it in front of the section number to name both the
// object and its mesh.
std::shared_ptr<Material> Named(const char* name) {
    auto m = std::make_shared<Material>(Shader::Find("lit"));
    m->name = name;
    return m;
}

void ExpectFacesAgreeWithNormals(const PromenadeMesh& m, float minDot, const char* what) {
    vestrel::ExpectFacesAgreeWithNormals(m.vertices, m.normals, m.indices, minDot, what);
}

}  // namespace

// Faces do not share vertices, so a quad costs 4 vertices and 6 indices. The board's 8 quads and
// 12 triangles give 68 vertices and 84 indices; the trunk's 12 joins of 12 quads give 576 and 864.
TEST_F(PromenadeMeshTest, PrimitiveCountsAndOneNormalEach) {
    struct Case {
        const char* name;
        std::function<void(PromenadeMesh&)> add;
        size_t vertices, indices;
        // Index of the one vertex whose normal is compared.
        int vertex;
        Vector3 normal;
        float agree;  // smooth normals lean off their faces
    };
    const Vector3 joints[] = {{0, 0, 0}, {0, 1, 0}, {0.2f, 2, 0}, {0.5f, 3, 0.1f}};
    const float radii[] = {0.3f, 0.25f, 0.2f, 0.15f};
    const Case cases[] = {
        {"Quad", [](PromenadeMesh& m) { m.Quad({0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {}, {}, {}, {}); }, 4, 6,
         0, Vector3::up, 0.99f},
        {"Triangle", [](PromenadeMesh& m) { m.Triangle({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, Vector3::back); }, 3, 3, 0,
         Vector3::back, -2},
        {"Board", [](PromenadeMesh& m) { m.Board(0, 0, 0, 0.3f, 0.05f, 2, 0.01f); }, 8 * 4 + 12 * 3, 8 * 6 + 12 * 3,
         0, Vector3::down, 0.99f},
        {"Tube", [](PromenadeMesh& m) { m.Tube({0, 0, 0}, {0, 2, 0}, 0.2f, 0.1f, 6); }, 24, 36, 0, Vector3::right,
         0.8f},
        {"CurvedTrunk", [&](PromenadeMesh& m) { m.CurvedTrunk(joints, radii, 1); }, 12 * 12 * 4, 12 * 12 * 6, 0,
         Vector3::right, 0.7f},
        {"PineSpray", [](PromenadeMesh& m) { m.PineSpray({0, 0, 0}, {1, 0, 0}, 1, 0, 0); }, 4, 6, 0,
         Vector3(0.307f, 0.945f, -0.111f), -2},  // mostly up, leaning out along the spray
    };
    for (const Case& c : cases) {
        PromenadeMesh m(Named("Wood"));
        c.add(m);
        EXPECT_EQ(m.vertices.size(), c.vertices) << c.name;
        EXPECT_EQ(m.normals.size(), c.vertices) << c.name;
        EXPECT_EQ(m.uv.size(), c.vertices) << c.name;
        EXPECT_EQ(m.indices.size(), c.indices) << c.name;
        // Stops before the read below if the primitive added too few vertices.
        ASSERT_LT(static_cast<size_t>(c.vertex), m.normals.size()) << c.name;
        ExpectNear(m.normals[c.vertex], c.normal, 0.02f, c.name);
        // A dot product of unit vectors is at least -1, so the -2 in the table switches this check
        // off for that primitive.
        if (c.agree > -1) ExpectFacesAgreeWithNormals(m, c.agree, c.name);
    }
}

TEST_F(PromenadeMeshTest, BoardTubeAndTrunkDetails) {
    PromenadeMesh board(Named("Wood"));
    // A bevel of 5 is far wider than the board. It is cut to 0.8 of half the 0.1 thickness, 0.04,
    // so the first vertex lands at 0.04 - 0.1 = -0.06, still within the half width of 0.1.
    board.Board(0, 0, 0, 0.2f, 0.1f, 1, 5);
    float maxBevel = 0.8f * 0.05f;
    EXPECT_NEAR(board.vertices[0].x, maxBevel - 0.1f, 1e-6) << "the bevel is clamped";
    EXPECT_FLOAT_EQ(board.uv[0].x, 0.15f) << "a board at the origin starts its grain at 0.15";

    PromenadeMesh tube(Named("Bark"));
    tube.Tube({1, 1, 1}, {1, 1, 1}, 0.2f, 0.1f, 5);
    for (Vector3 v : tube.vertices) EXPECT_EQ(v, Vector3(1, 1, 1)) << "no direction, no radius";
    // Zero sides add nothing: the 20 vertices are the 5 sides times 4 from the tube before, which
    // is still in this batch.
    tube.Tube({0, 0, 0}, {0, 1, 0}, 0.2f, 0.1f, 0);
    EXPECT_EQ(tube.vertices.size(), 20u);

    // Four joints make 13 rings; the last lies on the last joint.
    const Vector3 joints[] = {{0, 0, 0}, {0, 1, 0}, {0.2f, 2, 0}, {0.5f, 3, 0.1f}};
    const float radii[] = {0.3f, 0.25f, 0.2f, 0.0f};
    PromenadeMesh trunk(Named("Bark"));
    trunk.CurvedTrunk(joints, radii, 2);
    // One join holds 12 quads of 4 vertices, hence the 48.
    EXPECT_EQ(trunk.vertices.size() / 48, 12u) << "13 rings, 12 joins of 12 quads";
    ExpectNear(trunk.vertices.back(), joints[3], 1e-5f, "zero radius at the last joint");
    // The first radius 0.3 times scale 2 gives 0.6, and the ring may stray 8% from it. Had the
    // scale moved the joints too, the last vertex would miss joints[3] above.
    EXPECT_NEAR((trunk.vertices[0] - joints[0]).magnitude(), 0.6f, 0.6f * 0.08f) << "scale widens, not moves";

    // One joint would read the joint before the first; a short radius list
    // would be read past its end: both add nothing.
    PromenadeMesh none(Named("Bark"));
    none.CurvedTrunk(std::span(joints, 1), radii, 1);
    none.CurvedTrunk(joints, std::span(radii, 2), 1);
    none.CurvedTrunk({}, {}, 1);
    EXPECT_TRUE(none.vertices.empty());
}

TEST_F(PromenadeMeshTest, SprayAtlasCellsAndForkedBranches) {
    struct Cell {
        int seed;
        Vector2 corner;
    };
    // The needle picture is a 2 x 2 atlas. Odd seeds take the right column, seeds 2 and 3 the
    // second row, and seed 7 lands in the same cell as seed 3.
    for (Cell c : {Cell{0, {0.004f, 0.004f}}, Cell{1, {0.504f, 0.004f}}, Cell{2, {0.004f, 0.504f}},
                   Cell{3, {0.504f, 0.504f}}, Cell{7, {0.504f, 0.504f}}}) {
        PromenadeMesh m(Named("Needles"));
        m.PineSpray({0, 0, 0}, {1, 0, 0}, 1, 0.5f, c.seed);
        EXPECT_NEAR(m.uv[0].x, c.corner.x, 1e-6) << c.seed;
        EXPECT_NEAR(m.uv[0].y, c.corner.y, 1e-6) << c.seed;
        // 0.004 + 0.492 = 0.496, so the card stays 0.004 inside its half of the atlas on both
        // sides.
        EXPECT_NEAR(m.uv[2].x, c.corner.x + 0.492f, 1e-6) << c.seed;
    }
    PromenadeMesh needles(Named("Needles")), bark(Named("Bark"));
    // Needles go into the batch itself and twigs into the one passed in, because the two have
    // different materials.
    needles.ForkedSprays(bark, {0, 3, 10}, {1, 0, 0}, 1.5f, 0.2f, 4);
    EXPECT_EQ(needles.vertices.size(), 11u * 4) << "one end spray and five pairs";
    EXPECT_EQ(bark.vertices.size(), (4u + 3u) * 4) << "two twigs";
}

TEST_F(PromenadeMeshTest, BuildNamesBendsAndShiftsTheBatch) {
    GameObject* parent = GameObject::Create("Promenade");
    PromenadeMesh empty(Named("Granite"));
    // A batch without geometry makes no object, so callers must expect null.
    EXPECT_EQ(empty.Build(parent->transform(), 1, true, false, true), nullptr);

    struct Case {
        float firstX;
        bool shifted;
    };
    // The two cases lie on either side of the limit at x = -3.2: a batch that reaches beyond it is
    // shifted as a whole, one that just touches it stays.
    for (Case c : {Case{-3.2f, false}, Case{-3.21f, true}}) {
        PromenadeMesh m(Named("Granite"));
        m.Quad({c.firstX, 0, 10}, {c.firstX, 0, 11}, {4, 0, 11}, {4, 0, 10}, {}, {}, {}, {});
        m.Build(parent->transform(), 3, true, false, false);
        // The third corner has z = 11, and the wobble is taken at that z.
        float wobble = c.shifted ? CoastLines::ShoreEdgeOffset(11) : 0;
        EXPECT_FLOAT_EQ(m.vertices[2].x, 4 + wobble) << "the land side moves too: " << c.firstX;
    }

    PromenadeMesh south(Named("Granite"));
    south.Quad({0, 0, -60}, {0, 0, -50}, {2, 0, -50}, {2, 0, -60}, {}, {}, {}, {});
    GameObject* go = south.Build(parent->transform(), -84, false, false, true);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->name(), "Granite -84");
    EXPECT_EQ(go->GetComponent<MeshFilter>()->sharedMesh->name, "Granite -84");
    EXPECT_EQ(go->transform()->parent(), parent->transform());
    EXPECT_EQ(south.vertices[0], MillakBend::Map({0, 0, -60})) << "bent, and kept in the lists";
    // The drawn mesh gives up its CPU copy, while the collider's mesh below still has its vertices
    // to read.
    EXPECT_FALSE(go->GetComponent<MeshFilter>()->sharedMesh->isReadable());
    auto* collider = go->GetComponent<MeshCollider>();
    ASSERT_NE(collider, nullptr);
    ASSERT_TRUE(collider->sharedMesh());
    EXPECT_EQ(collider->sharedMesh()->vertices.size(), 4u);
    EXPECT_EQ(go->GetComponent<MeshRenderer>()->shadowCastingMode, ShadowCastingMode::On);

    PromenadeMesh jongno(Named("Asphalt"));
    jongno.Quad({0, 0, -60}, {0, 0, -59}, {1, 0, -59}, {1, 0, -60}, {}, {}, {}, {});
    GameObject* j = jongno.Build(nullptr, 84, false, true, false);
    EXPECT_EQ(j->name(), "Asphalt 84");
    EXPECT_EQ(j->GetComponent<MeshCollider>(), nullptr);
    // The south batch had this same corner sent through MillakBend::Map; here it must come out of
    // the Jongno map.
    EXPECT_NEAR(jongno.vertices[0].z, JongnoAlignment::Map({0, 0, -60}).z, 1e-5) << "warped, not bent toward Millak";
}

TEST_F(PromenadeMeshTest, LargeBatchesUseWideIndices) {
    // 16383 quads make 65532 vertices, which 16-bit indices can still address; one quad more makes
    // 65536 and needs 32 bits.
    for (int quads : {16383, 16384}) {
        PromenadeMesh m(Named("Paving"));
        for (int i = 0; i < quads; ++i) {
            float z = static_cast<float>(i) * 0.01f;
            m.Quad({0, 0, z}, {0, 0, z + 0.01f}, {1, 0, z + 0.01f}, {1, 0, z}, {}, {}, {}, {});
        }
        GameObject* go = m.Build(nullptr, 0, false, false, false);
        auto mesh = go->GetComponent<MeshFilter>()->sharedMesh;
        EXPECT_EQ(mesh->indexFormat(), quads * 4 > 65535 ? IndexFormat::UInt32 : IndexFormat::UInt16) << quads * 4;
    }
}
