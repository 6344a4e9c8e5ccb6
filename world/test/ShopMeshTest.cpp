/*
 * Exercises ShopMesh, which collects positions, normals, texture coordinates and indices in
 * parallel lists until Finish turns them into one object and empties them, and ShopPlane, which
 * places parts on a wall by distance along, height and depth. Quads and roof triangles are bent
 * toward Millak as they are added, so a list already holds final positions there, while the Jongno
 * warp waits for Finish. Between BeginParcel and EndParcel the bend is rigid, a state kept in
 * MillakBend and not in the mesh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "world/ShopMesh.h"
#include "world/test/WorldTestKit.h"

using namespace vestrel;

namespace {

using ShopMeshTest = WorldTest;
// The full picture as x, y, width and height, for tests where the image share does not matter.
const Rect Whole(0, 0, 1, 1);

// The limit is strict, about 8 degrees, because shop parts are flat shaded, vessels and discs
// included.
void ExpectFacesAgreeWithNormals(const ShopMesh& m, const char* what) {
    vestrel::ExpectFacesAgreeWithNormals(m.positions, m.normals, m.indices, 0.99f, what);
}

}  // namespace

// Most counts are whole quads: four for a reveal or an open-ended beam, six for a box, two per
// sector for the 16 sectors of a disc. The hub is the exception, a fan that shares its vertices:
// one centre and 10 rim points make 11, and 10 triangles make 30 indices.
TEST_F(ShopMeshTest, PrimitiveCountsAndOneFaceNormalEach) {
    struct Case {
        const char* name;
        std::function<void(ShopMesh&)> add;
        size_t vertices, indices;
        int face;  // first vertex of a face whose normal is checked
        Vector3 normal;
    };
    // Runs along +x, so its inside is +z and a panel on it faces back, toward -z.
    ShopPlane wall({0, 0, 5}, {1, 0, 0});
    const Case cases[] = {
        {"SurfaceQuad", [](ShopMesh& m) { m.SurfaceQuad({0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, Whole); }, 4, 6, 0,
         Vector3::up},
        {"Triangle", [](ShopMesh& m) { m.Triangle({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, Whole); }, 3, 3, 0, Vector3::forward},
        {"RoofTriangle", [](ShopMesh& m) { m.RoofTriangle({0, 2, 0}, {1, 2, 0}, {0, 2, 1}); }, 3, 3, 0, Vector3::up},
        {"Panel", [&](ShopMesh& m) { m.Panel(wall, 0, 0, 2, 3, 0, Whole); }, 4, 6, 0, Vector3::back},
        {"Reveal", [&](ShopMesh& m) { m.Reveal(wall, 0, 0, 2, 3, 0.2f, Whole); }, 16, 24, 0, Vector3::up},
        {"Box", [](ShopMesh& m) { m.Box(0, 0, 0, 2, 2, 2, Whole); }, 24, 36, 16, Vector3::up},
        {"Vessel", [](ShopMesh& m) { m.Vessel({0, 0, 0}, 1, 1, Whole, {}, 8); }, 8 * 4 * 4, 8 * 4 * 6, 0,
         Vector3(0.482f, -0.853f, 0.200f)},  // the foot's flare: outward and down
        {"Disc", [](ShopMesh& m) { m.Disc({0, 0, 0}, 1, 0.2f, Whole); }, 16 * 8, 16 * 12, 4, Vector3::up},
        {"Beam", [](ShopMesh& m) { m.Beam({0, 0, 0}, {0, 0, 3}, 0.2f, Whole); }, 16, 24, 0, Vector3::right},
        {"WheelHub", [](ShopMesh& m) { m.WheelHub({0, 1, 0}, -1, 0.3f, 10, Whole); }, 11, 30, 0, Vector3::left},
    };
    for (const Case& c : cases) {
        ShopMesh m;
        c.add(m);
        EXPECT_EQ(m.positions.size(), c.vertices) << c.name;
        EXPECT_EQ(m.normals.size(), c.vertices) << c.name;
        EXPECT_EQ(m.uvs.size(), c.vertices) << c.name;
        EXPECT_EQ(m.indices.size(), c.indices) << c.name;
        // Guards the read below; the box's 16, for instance, is the start of its fifth quad, the
        // top.
        ASSERT_LT(static_cast<size_t>(c.face), m.normals.size()) << c.name;
        ExpectNear(m.normals[c.face], c.normal, 2e-3f, c.name);
        ExpectFacesAgreeWithNormals(m, c.name);
    }
}

// Agreement between normals and winding cannot show a solid turned inside out, since both may be
// flipped together. This test compares each normal with the direction from an inner point to the
// face.
TEST_F(ShopMeshTest, ClosedSolidsFaceOutward) {
    auto outward = [](const ShopMesh& m, Vector3 centre, std::function<Vector3(Vector3)> axisPoint, const char* what) {
        // Steps by four because these solids consist of quads with no shared vertices; a fan such
        // as the hub could not be checked this way.
        for (size_t q = 0; q < m.positions.size(); q += 4) {
            Vector3 mid = (m.positions[q] + m.positions[q + 1] + m.positions[q + 2] + m.positions[q + 3]) * 0.25f;
            (void)centre;
            EXPECT_GT(Vector3::Dot(m.normals[q], mid - axisPoint(mid)), 0) << what << " face " << q / 4;
        }
    };
    // A beam along each axis and a diagonal: no face may point at the axis.
    const Vector3 ends[] = {{3, 0, 0}, {0, 3, 0}, {0, 0, 3}, {2, 1.5f, -2.5f}};
    // The upright beam is a case of its own: crossing its direction with up gives zero, so that
    // cannot supply its sides.
    for (Vector3 e : ends) {
        ShopMesh m;
        Vector3 s(1, 2, 3);
        m.Beam(s, s + e, 0.3f, Whole);
        Vector3 dir = e.normalized();
        // Projects the face's middle onto the beam's axis. For the beam along x, a middle at (2.5,
        // 2 + h, 3) gives (2.5, 2, 3), leaving just the step out from the axis.
        outward(m, s, [&](Vector3 p) { return s + dir * Vector3::Dot(p - s, dir); }, "beam");
        ExpectFacesAgreeWithNormals(m, "beam");
    }
    ShopMesh box;
    box.Box(1, 2, 3, 2, 1, 4, Whole);
    // The reference point must lie strictly inside: from a corner, three faces would give a dot
    // product of 0 and fail.
    outward(box, {1, 2, 3}, [](Vector3) { return Vector3(1, 2, 3); }, "box");
    ShopMesh fitting;
    ShopPlane side({5, 0, 0}, {0, 0, 2});
    side.Fitting(fitting, 1, 1, 0.5f, 0.4f, 0.6f, 0.3f, Whole);
    Vector3 centre = side.At(1, 1, 0.5f);
    outward(fitting, centre, [&](Vector3) { return centre; }, "fitting");
    ShopMesh vase;
    vase.Vessel({0, 0, 0}, 1, 2, Whole, {}, 12);
    // Using the axis at the face's own height removes y from the difference, so a flared band is
    // judged by the horizontal part of its normal.
    outward(vase, {}, [](Vector3 p) { return Vector3(0, p.y, 0); }, "vessel");
}

TEST_F(ShopMeshTest, PlanesPartsRoofsAndHubs) {
    EXPECT_EQ(ShopPlane({0, 0, 0}, {1, 0, 0}).In, Vector3(0, 0, 1));
    EXPECT_EQ(ShopPlane({0, 0, 0}, {0, 0, 1}).In, Vector3(-1, 0, 0));
    // Along has length 2, so u = 1 moves x from 2 to 4 and depth 0.5 becomes 1 in z; the height 3
    // is not scaled.
    ShopPlane wall({2, 0, 0}, {2, 0, 0});
    EXPECT_EQ(wall.At(1, 3, 0.5f), Vector3(4, 3, 1)) << "Along's length scales u and depth";
    EXPECT_EQ(wall.Offset(1, 2).Origin, Vector3(4, 2, 0));

    ShopMesh part, panel;
    Rect image(0.25f, 0.5f, 0.5f, 0.25f);
    part.Part(wall, 0, 0, 4, 3, 0, image, 4, 3);
    panel.Panel(wall, 0, 0, 4, 3, 0, image);
    EXPECT_EQ(part.uvs, panel.uvs) << "the whole share is the whole image";
    ShopMesh half;
    half.Part(wall, 2, 0, 4, 3, 0, image, 4, 3);
    // Starting at 2 of 4 is half the image's width: 0.25 + 0.5 * 2 / 4 = 0.5.
    EXPECT_EQ(half.uvs[0], Vector2(0.5f, 0.5f));

    ShopMesh roof;
    roof.RoofTriangle({0, 5, -20}, {4, 5, -20}, {0, 5, -16});
    EXPECT_EQ(roof.positions[1], MillakBend::Map({0, 5, -16})) << "stored a, c, b";
    EXPECT_EQ(roof.uvs[1], Vector2(0, -4)) << "from the unbent x and z";
    // Roof coordinates are x and z divided by 4: corner b at (4, -20) gives (1, -5). Taking them
    // before the bend keeps the pattern from being squeezed with the roof.
    EXPECT_EQ(roof.uvs[2], Vector2(1, -5));
    EXPECT_EQ(roof.normals[0], Vector3::up);

    ShopMesh hub;
    hub.WheelHub({0, 1, -50}, -1, 0.5f, 4, Rect(0, 0, 1, 1));
    // Vertex 0 is the centre; the first rim point lies one radius further along z.
    EXPECT_EQ(hub.positions[1], Vector3(0, 1, -49.5f)) << "hubs are not bent";
    EXPECT_NEAR(hub.uvs[1].x, 0, 1e-6) << "mirrored for side -1";
    ShopMesh right;
    right.WheelHub({0, 1, 0}, 1, 0.5f, 4, Rect(0, 0, 1, 1));
    EXPECT_NEAR(right.uvs[1].x, 1, 1e-6);

    ShopMesh same;
    same.Quad({1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, Whole);
    EXPECT_EQ(same.normals[0], Vector3::zero) << "degenerate faces are kept with a zero normal";
    ShopMesh none;
    // Zero sides add nothing. Neither does the profile of one point below, which has no band
    // between two rings; an empty profile stands for the built-in one.
    none.Vessel({0, 0, 0}, 1, 1, Whole, {}, 0);
    const Vector2 one[] = {{1, 0}};
    none.Vessel({0, 0, 0}, 1, 1, Whole, one, 8);
    EXPECT_TRUE(none.positions.empty());
}

TEST_F(ShopMeshTest, SouthernQuadsAreBentAndRigidInsideAParcel) {
    ShopMesh m;
    Vector3 a(20, 0, -100), b(20, 0, -90), c(20, 4, -90), d(20, 4, -100);
    m.Quad(a, b, c, d, Whole);
    EXPECT_EQ(m.positions[0], MillakBend::Map(a));
    // The wall was 10 long before the bend.
    EXPECT_LT(m.positions[1].z - m.positions[0].z, 10) << "compressed toward Millak";
    ShopMesh n;
    n.Quad({20, 0, 10}, {20, 0, 20}, {20, 4, 20}, {20, 4, 10}, Whole);
    // North of the bend, positions pass through unchanged.
    EXPECT_EQ(n.positions[0], Vector3(20, 0, 10));

    // The parcel applies to every quad added while it is open, in any mesh. It is closed before
    // the first check that follows, so no early return can leave it open for later tests.
    MillakBend::BeginParcel({20, 0, -95});
    ShopMesh rigid;
    rigid.Quad(a, b, c, d, Whole);
    MillakBend::EndParcel();
    // Rigid: the top edge runs parallel to the bottom one and the wall keeps
    // one height; the pointwise bend scales heights with the station.
    Vector3 bottom = rigid.positions[1] - rigid.positions[0], top = rigid.positions[2] - rigid.positions[3];
    ExpectNear(bottom, top, 1e-4f, "rigid edges");
    Vector3 bentBottom = m.positions[1] - m.positions[0], bentTop = m.positions[2] - m.positions[3];
    // Shows that the parcel makes the difference: bent point by point, the same wall has top and
    // bottom edges that disagree.
    EXPECT_GT((bentBottom - bentTop).magnitude(), 1e-3f);
    EXPECT_NEAR(rigid.positions[3].y - rigid.positions[0].y, rigid.positions[2].y - rigid.positions[1].y, 1e-5)
        << "a rigid wall keeps its height along its length";
}

TEST_F(ShopMeshTest, FinishMakesOneObjectAndEmptiesTheBatch) {
    auto mat = std::make_shared<Material>(Shader::Find("lit"));
    GameObject* parent = GameObject::Create("Street");
    // Moved off the origin so that the zero local position checked below differs from a zero world
    // position.
    parent->transform()->SetLocalPosition({5, 0, 0});

    ShopMesh m;
    m.positions.assign(3, Vector3());
    m.normals.assign(3, Vector3::up);
    m.uvs.assign(3, Vector2());
    // Without indices there is nothing to draw, and the lists are left as they were.
    EXPECT_EQ(m.Finish(parent->transform(), "Nothing", mat, true, false), nullptr);
    EXPECT_EQ(m.positions.size(), 3u) << "vertices without triangles wait for the next call";

    m = ShopMesh();
    m.Box(0, 0, 0, 1, 1, 1, Whole);
    size_t capacity = m.positions.capacity();
    // The first flag sets shadow casting, the second the Jongno warp.
    GameObject* go = m.Finish(parent->transform(), "Lot band 3", mat, false, false);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->name(), "Lot band 3");
    EXPECT_EQ(go->transform()->parent(), parent->transform());
    EXPECT_EQ(go->transform()->localPosition(), Vector3::zero);
    auto* renderer = go->GetComponent<MeshRenderer>();
    EXPECT_EQ(renderer->sharedMaterial(), mat);
    EXPECT_EQ(renderer->shadowCastingMode, ShadowCastingMode::Off);
    auto mesh = go->GetComponent<MeshFilter>()->sharedMesh;
    EXPECT_EQ(mesh->name, "Lot band 3");
    EXPECT_EQ(mesh->vertexCount(), 24);
    EXPECT_EQ(mesh->TriangleCount(), 12);
    EXPECT_FALSE(mesh->isReadable()) << "the CPU copy goes after upload";
    EXPECT_TRUE(m.positions.empty() && m.normals.empty() && m.uvs.empty() && m.indices.empty());
    // Emptying keeps the memory, so a batch that is filled again need not grow its lists from
    // nothing.
    EXPECT_EQ(m.positions.capacity(), capacity);
}

TEST_F(ShopMeshTest, IndexFormatByVertexCount) {
    auto mat = std::make_shared<Material>(Shader::Find("lit"));
    for (int count : {65535, 65536}) {
        ShopMesh m;
        m.positions.assign(count, Vector3());
        m.normals.assign(count, Vector3::up);
        m.uvs.assign(count, Vector2());
        // One triangle on the first three vertices is enough, because the format follows the
        // vertex count and not the highest index in use.
        m.indices = {0, 1, 2};
        GameObject* go = m.Finish(nullptr, "Band", mat, true, false);
        ASSERT_NE(go, nullptr);
        auto mesh = go->GetComponent<MeshFilter>()->sharedMesh;
        EXPECT_EQ(mesh->indexFormat(), count >= 65536 ? IndexFormat::UInt32 : IndexFormat::UInt16) << count;
        EXPECT_EQ(go->GetComponent<MeshRenderer>()->shadowCastingMode, ShadowCastingMode::On);
    }
}

TEST_F(ShopMeshTest, JongnoBatchesAreWarpedBeforeTheyBecomeMeshes) {
    auto mat = std::make_shared<Material>(Shader::Find("lit"));
    ShopMesh m;
    // The warp moves vertices, so a long straight edge needs extra ones along it to follow a
    // curve.
    m.SurfaceQuad({0, 0, 80}, {12, 0, 80}, {12, 0, 81}, {0, 0, 81}, Whole);
    GameObject* go = m.Finish(nullptr, "Jongno lots", mat, true, true);
    ASSERT_NE(go, nullptr);
    EXPECT_GT(go->GetComponent<MeshFilter>()->sharedMesh->vertexCount(), 4) << "the 12 m edges were split";
}
