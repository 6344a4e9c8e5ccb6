/*
 * Checks the batch that collects the bridge's faces and turns them into meshes. A face takes four
 * corners and a core point, is wound away from the core, and appends four vertices, four texture
 * coordinates and six indices. The tests read these arrays directly, so an index such as uv[6]
 * depends on the faces added before it.
 */
#include <gtest/gtest.h>
#include <functional>
#include <string>

#include "engine/render/Mesh.h"
#include "world/BridgeMesh.h"
#include "world/test/WorldTestKit.h"

using namespace vestrel;

namespace {

using BridgeMeshTest = WorldTest;

// Every triangle faces away from the given core.
void ExpectFacingAway(const BridgeMesh& m, Vector3 core, const char* what) {
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        Vector3 a = m.vertices[m.indices[t]], b = m.vertices[m.indices[t + 1]], c = m.vertices[m.indices[t + 2]];
        // The length is twice the triangle's area, so a zero-area triangle gives 0 and fails the
        // strict comparison below.
        Vector3 f = Vector3::Cross(b - a, c - a);
        EXPECT_GT(Vector3::Dot(f, (a + b + c) / 3 - core), 0) << what << " triangle " << t / 3;
    }
}

}  // namespace

TEST_F(BridgeMeshTest, FacesTurnAwayFromTheirCore) {
    BridgeMesh m;
    Vector3 a(0, 1, 0), b(1, 1, 0), c(1, 1, 1), d(0, 1, 1);
    m.Face(a, b, c, d, {0.5f, 0, 0.5f});  // winds down, toward the core below
    // The given order has the normal (0, -1, 0), toward the core, so the corners are stored in
    // reverse with a still first.
    EXPECT_EQ(m.vertices, (std::vector<Vector3>{a, d, c, b}));
    ExpectFacingAway(m, {0.5f, 0, 0.5f}, "flipped face");
    m.Face(a, b, c, d, {0.5f, 2, 0.5f});
    EXPECT_EQ(std::vector<Vector3>(m.vertices.begin() + 4, m.vertices.end()), (std::vector<Vector3>{a, b, c, d}));
    // A flip reorders the vertices and leaves the index pattern alone; the second face only adds 4
    // to it.
    EXPECT_EQ(m.indices, (std::vector<int>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));

    struct Solid {
        const char* name;
        std::function<void(BridgeMesh&)> add;
        Vector3 core;
        size_t faces;
    };
    const Solid solids[] = {
        {"prism", [](BridgeMesh& s) { s.Prism({0, 0, 0}, {0, 0, 4}, {1, 0, 0}, {0, 0.5f, 0}, {0.5f, 0, 0}, {0, 0.2f, 0}); },
         {0, 0, 2}, 6},
        {"leaning taper", [](BridgeMesh& s) { s.Taper({0, 0, 0}, {1, 10, 0.5f}, 2, 2, 1, 1); }, {0.5f, 5, 0.25f}, 6},
        {"level beam", [](BridgeMesh& s) { s.Beam({0, 5, 0}, {6, 5, 2}, 0.4f, 0.8f); }, {3, 5, 1}, 6},
        {"arch slice", [](BridgeMesh& s) { s.ArchSlice({3, 0, 0}, {4, 0, 0}, {2.6f, 1.5f, 0}, {3.5f, 2, 0}, 2, {0, 0, 0}); },
         {0, 0, 0}, 4},
    };
    for (const Solid& s : solids) {
        BridgeMesh solid;
        s.add(solid);
        // Faces share no corners, so a six-faced solid has 24 vertices and the arch slice 16.
        EXPECT_EQ(solid.vertices.size(), s.faces * 4) << s.name;
        EXPECT_EQ(solid.uv.size(), solid.vertices.size()) << s.name;
        // The arch slice's core is the origin, which lies outside it, 3 m from its inner side.
        // That side rightly faces the core, so the check does not apply.
        if (std::string(s.name) != "arch slice") ExpectFacingAway(solid, s.core, s.name);
    }
}

TEST_F(BridgeMeshTest, BoxProjectionAndInstalledProjections) {
    BridgeMesh m;
    m.Face({0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0.5f, -1, 0.5f});  // horizontal
    // The third corner, (1, 0, 1), at 0.32 a metre in x and z. It keeps its third place even in a
    // flipped face, so the later faces are read at 6, 10, 14 and so on.
    EXPECT_EQ(m.uv[2], Vector2(0.32f, 0.32f));
    m.Face({2, 0, 0}, {2, 1, 0}, {2, 1, 1}, {2, 0, 1}, {0, 0.5f, 0.5f});  // facing x
    // The corner is (2, 1, 1): u is 0.36 times z, v is 0.31 times y, and x plays no part.
    EXPECT_EQ(m.uv[6], Vector2(0.36f * 1, 0.31f * 1));
    m.Face({0, 0, 3}, {1, 0, 3}, {1, 1, 3}, {0, 1, 3}, {0.5f, 0.5f, 0});  // facing z
    EXPECT_EQ(m.uv[10], Vector2(0.36f * 1, 0.31f * 1));
    m.Face({0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}, {0, 0, 5});  // |N.x| = |N.z|: the x branch
    EXPECT_EQ(m.uv[14], Vector2(0.36f * 1, 0.31f * 1));

    Vector3 seen;
    // An installed projection stays in force for the faces added after it, until it is replaced or
    // cleared with null.
    m.Project([&](Vector3 p, Vector3 n) {
        seen = n;
        return Vector2(p.x * 10, 7);
    });
    m.Face({0, 0, 0}, {0, 0, 2}, {2, 0, 2}, {2, 0, 0}, {1, -1, 1});
    EXPECT_EQ(m.uv[18], Vector2(20, 7));
    // For this 2 m square, (0, 0, 2) x (2, 0, 2) = (0, 4, 0). A projection that needs a unit
    // normal must normalise it itself.
    EXPECT_EQ(seen, Vector3(0, 4, 0)) << "the unnormalised face normal";
    m.Project(nullptr);
    m.Face({0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0.5f, -1, 0.5f});
    EXPECT_EQ(m.uv[22], Vector2(0.32f, 0.32f)) << "box projection again";
}

TEST_F(BridgeMeshTest, BeamReferencesAndFinish) {
    BridgeMesh up;
    up.Beam({0, 0, 0}, {0, 4, 0}, 2, 1);
    // Vertical: width along x, depth along z.
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (Vector3 v : up.vertices) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
    }
    EXPECT_NEAR(maxX - minX, 2, 1e-5);
    EXPECT_NEAR(maxZ - minZ, 1, 1e-5);
    BridgeMesh along;
    along.Beam({0, 0, 0}, {0, 0, 4}, 2, 1);
    float minY = 1e9f, maxY = -1e9f;
    for (Vector3 v : along.vertices) minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    EXPECT_NEAR(maxY - minY, 1, 1e-5) << "a level beam's depth is vertical";

    auto a = along.Finish("Deck"), b = along.Finish("Deck");
    EXPECT_NE(a, b);
    EXPECT_EQ(a->name, "Deck");
    EXPECT_EQ(a->vertexCount(), b->vertexCount());
    // Six faces of two triangles each.
    EXPECT_EQ(a->TriangleCount(), 12);
    EXPECT_EQ(a->indexFormat(), IndexFormat::UInt16);
    // The counts can still be asked for, but the geometry itself is checked on the batch.
    EXPECT_FALSE(a->isReadable());
    EXPECT_EQ(along.vertices.size(), 24u) << "the batch stays";
}
