/*
 * Checks the generated seaside scenery through its geometry, comparing vertex and index counts,
 * heights, fades and joins with fixed numbers. The plain tests call static builders with small
 * made-up inputs. The fixture tests obtain the street through World(), then either look up
 * finished meshes by name or run one builder again on a fresh Shops and read what it left in lanes
 * or hardware. Most counts are written as products of strips and four, because a strip is a quad
 * with four vertices of its own, so changing how many strips a builder emits means changing the
 * matching product here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "city/ShopStreet.h"
#include "city/test/CityTestKit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Graphics.h"
#include "engine/render/Mesh.h"
#include "world/PromenadeMesh.h"
#include "city/test/CityStreetFixture.h"

using namespace vestrel;

namespace {

using Shops = CoastalStreet::ShopStreet;

// A full relief field of one sample value, with one sample changed.
std::vector<unsigned char> Field(int value, int k = -1, int l = -1, int at = 0) {
    // Each sample takes two bytes, low byte first: 1006 is stored as 238 then 3, since 3 * 256 +
    // 238 = 1006.
    std::vector<unsigned char> bytes(Shops::ReliefRings * Shops::ReliefColumns * 2);
    for (size_t i = 0; i < bytes.size(); i += 2) {
        bytes[i] = static_cast<unsigned char>(value & 255);
        bytes[i + 1] = static_cast<unsigned char>(value >> 8);
    }
    // The default k of -1 leaves the field uniform. Otherwise k picks the row and l the column,
    // and the sample's index is doubled to reach its first byte.
    if (k >= 0) {
        size_t i = static_cast<size_t>(Shops::ReliefColumns * k + l) * 2;
        bytes[i] = static_cast<unsigned char>(at & 255);
        bytes[i + 1] = static_cast<unsigned char>(at >> 8);
    }
    return bytes;
}

class ShoreBackdropTest : public CityStreetTest {
protected:
    // The backend is cleared before Street() is called, and the tests below read mesh data only,
    // never a drawn picture.
    CoastalStreet& World() {
        Graphics::SetBackend(nullptr);
        return Street();
    }
};

}  // namespace

// ---- Inland relief and distant city layers

TEST(InlandRelief, MeshFiguresAndHeights) {
    auto mesh = Shops::ReliefMesh(Field(6, 48, 48, 1006));
    // The grid has 49 rows of 97 vertices, which makes 4753. Between them lie 48 * 96 cells of two
    // triangles each, so 48 * 96 * 6 = 27648 indices.
    ASSERT_EQ(mesh->vertexCount(), 4753);
    ASSERT_EQ(mesh->GetTriangles(0).size(), 27648u);
    ExpectSoundCityMesh(*mesh, "relief");
    const auto& v = mesh->vertices();
    // 1,000 m at 6 km, drawn 36.2 m high at 217 m.
    Vector3 peak = v[97 * 48 + 48];
    // The sample 1006 stands for 1000 m because 6 is taken off first. Scaling by 217 / 6000 keeps
    // the angle seen from the origin, so the drawn height is 36.17 at a distance of 217.
    // ReliefTruePoint gives the same sample before that scaling, hence the plain 1000.
    EXPECT_NEAR(peak.y, 217.0f * 1000 / 6000, 1e-3f);
    EXPECT_NEAR(std::hypot(peak.x, peak.z), 217, 1e-3f);
    EXPECT_NEAR(Shops::ReliefTruePoint(Field(6, 48, 48, 1006), 48, 48).y, 1000, 1e-3f);
    // Samples of 6 or less lie flat, and ring 0 is flat whatever its samples.
    for (int l : {0, 40, 96}) EXPECT_EQ(v[static_cast<size_t>(97 * 20 + l)].y, 0) << l;
    // Vertex 30 lies in row 0, which has to stay at zero even though every sample in this field
    // would otherwise give a height.
    EXPECT_EQ(Shops::ReliefMesh(Field(900))->vertices()[30].y, 0);
    // A flat field is shaded straight up everywhere, edges included.
    auto flat = Shops::ReliefMesh(Field(3));
    for (Vector3 n : flat->normals()) EXPECT_NEAR(n.y, 1, 1e-4f);
    // The hillside keeps its true slope: the normal at the peak's foot leans
    // much further than the flattened mesh would.
    Vector3 lean = mesh->normals()[97 * 47 + 48];
    EXPECT_LT(lean.y, 0.99f);
}

TEST(InlandRelief, AShortFileLiesFlatWhereItEnds) {
    auto full = Field(500);
    // The cut keeps rows 0 to 29 whole and adds one byte, 5821 in all. The first sample of row 30
    // therefore has its low byte but no high byte, and must count as absent rather than be read as
    // a small height.
    std::vector<unsigned char> half(full.begin(), full.begin() + 97 * 2 * 30 + 1);
    auto mesh = Shops::ReliefMesh(half);
    ASSERT_EQ(mesh->vertexCount(), 4753);
    EXPECT_GT(mesh->vertices()[97 * 20 + 10].y, 0);
    EXPECT_EQ(mesh->vertices()[97 * 30 + 0].y, 0) << "the sample cut in half";
    EXPECT_EQ(mesh->vertices()[97 * 40 + 10].y, 0);
    // An empty file is accepted too and still has to give a well-formed mesh.
    ExpectSoundCityMesh(*Shops::ReliefMesh({}), "no relief at all");
}

TEST_F(ShoreBackdropTest, TheReliefAndArcsHangUnderTheRoot) {
    CoastalStreet& w = World();
    ASSERT_TRUE(w.inlandRelief);
    EXPECT_EQ(w.inlandRelief->parent(), w.root);
    struct Arc {
        const char* name;
        float west, east;
    };
    // West and east are the x of the arc's first and last vertices, so the order of the vertices
    // is tested along with the extent.
    for (Arc a : {Arc{"Southern Busan hillside", -169.5f, 83.5f}, Arc{"Northern residential hillside", -54, 196},
                  Arc{"Northern treetops", -67.5f, 37.5f}}) {
        Transform* t = Find(w.root, a.name);
        ASSERT_TRUE(t) << a.name;
        EXPECT_EQ(t->parent(), w.root);
        const Mesh& m = *t->gameObject()->GetComponent<MeshFilter>()->sharedMesh;
        // An arc has 31 stations with a foot and a top vertex each, 62 in all. The 30 quads
        // between them take six indices each, which gives 180.
        ASSERT_EQ(m.vertexCount(), 62) << a.name;
        EXPECT_EQ(m.GetTriangles(0).size(), 180u);
        const auto& p = m.vertices();
        const auto& c = m.colors();
        EXPECT_NEAR(p.front().x, a.west, 1e-3f);
        EXPECT_NEAR(p.back().x, a.east, 1e-3f);
        EXPECT_EQ(c.front().a, 0) << "the ends fade out";
        EXPECT_EQ(c.back().a, 0);
        for (int n = 0; n <= 30; ++n) {
            Vector3 foot = p[static_cast<size_t>(2 * n)], top = p[static_cast<size_t>(2 * n + 1)];
            // West of x = -52 an arc must vanish in two ways: the foot's alpha is zero, and the
            // top sinks to the height of the foot so that the strip has no area there.
            if (foot.x <= -52) {
                EXPECT_EQ(c[static_cast<size_t>(2 * n)].a, 0) << a.name << " " << n;
                EXPECT_EQ(top.y, foot.y) << a.name << " " << n;
            }
        }
        // The northern treetops end at x = 37.5, yet their bounds must contain x = 84, so the
        // bounds have to reach beyond the arc's own end.
        EXPECT_TRUE(m.bounds().Contains({84, 1, 226}));
    }
    // The southern and northern treetops must share one material.
    EXPECT_EQ(Find(w.root, "Southern treetops")->gameObject()->GetComponent<MeshRenderer>()->sharedMaterial(),
              Find(w.root, "Northern treetops")->gameObject()->GetComponent<MeshRenderer>()->sharedMaterial());
}

// ---- Millak approach and return court

TEST_F(ShoreBackdropTest, TheMillakApproachStationsAndStrips) {
    CoastalStreet& w = World();
    const Mesh* paint = MeshOf(w.outerBlocks, "Ochre road enamel 310");
    ASSERT_TRUE(paint);
    EXPECT_EQ(paint->vertexCount(), 98 * 4) << "strips whose upper station lies in -370..-176";
    const Mesh* kerbs = MeshOf(w.outerBlocks, "Millak granite kerbs 310");
    ASSERT_TRUE(kerbs);
    // The harbour road's 136 stations have a kerb and a quay wall each; the
    // 77 along the steps only the wall.
    EXPECT_EQ(kerbs->vertexCount(), (136 * 2 + 77) * 4);
    for (const char* name : {"AccessAsphalt 310", "Millak public walk 310", "Millak upper walls"}) {
        const Mesh* m = MeshOf(w.outerBlocks, name);
        ASSERT_TRUE(m) << name;
        ExpectSoundCityMesh(*m, name, 0.9f);
    }
}

TEST_F(ShoreBackdropTest, ApproachRoadsOfOneOrTwoCoincidentPoints) {
    CoastalStreet& w = World();
    // Builds the approach under a group of its own with a single road 6 wide and returns the
    // vertex count of the asphalt. The points are a flat list, two ground coordinates per point.
    auto asphaltVertices = [&](std::vector<float> points) {
        Transform* group = GameObject::Create("approach", director->transform())->transform();
        w.outerBlocks = group;
        Shops shops(w, director->transform());
        Shops::District d;
        d.roads.push_back({6, std::move(points)});
        shops.MillakApproach(d);
        return MeshOf(group, "AccessAsphalt 310")->vertexCount();
    };
    // A road without points gives the baseline, that is, the asphalt the approach lays whatever
    // the district's roads are. The cases below are measured against it.
    int none = asphaltVertices({});
    EXPECT_EQ(asphaltVertices({5, -20}), none);
    // Two equal points still give one quad, just as two distinct ones do. Only the number of
    // points decides how many strips are laid, not the distance between them.
    EXPECT_EQ(asphaltVertices({5, -20, 5, -20}), none + 4);
    EXPECT_EQ(asphaltVertices({5, -20, 5, -40}), none + 4);
}

TEST(ReturnCourt, DriftAndClimb) {
    struct Case {
        int direction;
        float s;
        Vector3 at;
    };
    // Drift and climb both grow evenly with s. For direction 1 the full 86 brings 27 in x and 1.35
    // in y, and at 43 exactly half of each has been added: -1.8 + 13.5 = 11.7 and 0.042 + 0.675 =
    // 0.717. The direction sets the sign of the step in z, so 201 becomes 287 or 115.
    for (Case c : {Case{1, 0, {-1.8f, 0.042f, 201}}, Case{1, 86, {25.2f, 1.392f, 287}}, Case{-1, 86, {21.2f, 1.392f, 115}},
                   Case{1, 43, {11.7f, 0.717f, 244}}}) {
        Vector3 p = Shops::CourtAt(c.direction, 201, c.s, 0, 0);
        EXPECT_NEAR(p.x, c.at.x, 1e-4f) << c.direction << " " << c.s;
        EXPECT_NEAR(p.y, c.at.y, 1e-4f);
        EXPECT_NEAR(p.z, c.at.z, 1e-4f);
    }
}

TEST_F(ShoreBackdropTest, TheCourtWallStartsAtItsSeventhStrip) {
    Shops shops(World(), director->transform());
    shops.ReturnCourt(1, 201);
    // Lanes: 9 paving patches per strip, a wall and coping from strip 6 on,
    // and the three side houses' six walls each.
    EXPECT_EQ(shops.lanes.indices.size() / 6, 43u * 9 + 37u * 2 + 3u * 6);
    // One NaN or infinite component makes the sum non-finite, so a single test covers all three.
    for (Vector3 n : shops.lanes.normals) ASSERT_TRUE(std::isfinite(n.x + n.y + n.z));
    ExpectFacesAgreeWithNormals(shops.lanes.positions, shops.lanes.normals, shops.lanes.indices, 0.99f, "court");
}

// ---- Boulevard and road furniture

TEST(Boulevard, MiterFactors) {
    struct Case {
        std::vector<Vector3> points;
        int i;
        float factor;
    };
    const Case cases[] = {
        {{{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}, 1, 1},
        {{{0, 0, 0}, {0, 0, 10}, {10, 0, 10}}, 1, std::sqrt(0.5f)},
        {{{0, 0, 0}, {0, 0, 10}, {1, 0, 0}}, 1, 0.55f},  // sharper than 113 degrees: capped
        {{{0, 0, 0}, {0, 0, 10}, {0, 0, 0}}, 1, 1},  // a U-turn
        {{{0, 0, 0}, {0, 0, 10}}, 1, 1},
    };
    for (const Case& c : cases) {
        Vector3 side;
        // The factor is the cosine of half the turn. A right angle gives cos 45, about 0.707, and
        // the sharp case would come out near 0.05 without the floor of 0.55. The end of a line has
        // no second direction and gives 1.
        EXPECT_NEAR(Shops::MiterAt(c.points, c.i, side), c.factor, 1e-4f);
        EXPECT_NEAR(side.magnitude(), 1, 1e-4f) << "every point has a side";
    }
    PromenadeMesh asphalt(nullptr);
    // One point gives no direction to lay a strip along, so the call returns false and must leave
    // the mesh untouched.
    EXPECT_FALSE(Shops::Carriageway(asphalt, {8, {0, 0}}));
    EXPECT_TRUE(asphalt.vertices.empty());
    ASSERT_TRUE(Shops::Carriageway(asphalt, {8, {0, 0, 0, 10}}));
    ASSERT_EQ(asphalt.vertices.size(), 4u);
    // Corners 0 and 3 lie across the road, so their distance is its width, 8, and not its length,
    // 10.
    EXPECT_NEAR((asphalt.vertices[3] - asphalt.vertices[0]).magnitude(), 8, 1e-4f);
    EXPECT_GT(asphalt.normals[0].y, 0.99f);
    // A U-turn keeps its width.
    PromenadeMesh uturn(nullptr);
    Shops::Carriageway(uturn, {6, {0, 0, 0, 10, 0, 0}});
    EXPECT_NEAR((uturn.vertices[6] - uturn.vertices[5]).magnitude(), 6, 1e-4f);
}

TEST_F(ShoreBackdropTest, BoulevardPaintCoversAndTruck) {
    CoastalStreet& w = World();
    Transform* street = Find(w.scenicFixtures, "Gwangalli waterfront street");
    ASSERT_TRUE(street);
    const Mesh* ochre = MeshOf(street, "Ochre road enamel 0");
    ASSERT_TRUE(ochre);
    // Each of the 360 painted metres has two quads, which gives 2880 vertices.
    EXPECT_EQ(ochre->vertexCount(), (397 - 37) * 2 * 4) << "the centre line skips 37 of its 397 metres";
    const Mesh* covers = MeshOf(street, "Cast utility covers 0");
    ASSERT_TRUE(covers);
    EXPECT_EQ(covers->vertexCount(), 6 * 4);
    for (const char* name : {"AccessAsphalt 0", "Neighbourhood paving 0", "White road enamel 0",
                             "Delivery truck contact 0"}) {
        const Mesh* m = MeshOf(street, name);
        ASSERT_TRUE(m) << name;
        ExpectSoundCityMesh(*m, name, 0.9f);
    }

    // A fresh Shops keeps the truck alone in hardware, so the lowest point and the counts below
    // belong to nothing else.
    Shops shops(w, director->transform());
    const Vector3 O(12.1f, 0.014f, 72.4f);
    shops.DeliveryTruck(O);
    float lowest = INFINITY;
    for (Vector3 p : shops.hardware.positions) lowest = std::min(lowest, p.y);
    EXPECT_FLOAT_EQ(lowest, O.y) << "the tyres stand flat on the road";
    // The cab: 7 band quads spanning its width and 5 fan pieces on each side.
    int band = 0, left = 0, right = 0;
    // The loop takes the vertices four at a time, so it holds only while everything in hardware is
    // added as quads.
    for (size_t q = 0; q + 3 < shops.hardware.positions.size(); q += 4) {
        int l = 0, r = 0;
        for (size_t k = q; k < q + 4; ++k) {
            float x = shops.hardware.positions[k].x - O.x;
            l += std::fabs(x + 0.84f) < 1e-4f;
            r += std::fabs(x - 0.84f) < 1e-4f;
        }
        // The fans are quads with their last corner repeated.
        bool fan = (shops.hardware.positions[q + 2] - shops.hardware.positions[q + 3]).magnitude() < 1e-6f;
        // A band quad spans the cab and so has two corners on each side plane, at x = -0.84 and
        // 0.84. A fan piece has all four on one plane. The numbers fit together: an outline of 7
        // edges gives 7 band quads, and a fan fills it with 7 - 2 = 5 triangles.
        band += l == 2 && r == 2;
        left += l == 4 && fan;
        right += r == 4 && fan;
    }
    EXPECT_EQ(band, 7);
    EXPECT_EQ(left, 5);
    EXPECT_EQ(right, 5);
}

TEST_F(ShoreBackdropTest, LidsLieOnTheirRoads) {
    CoastalStreet& w = World();
    Transform* parent = GameObject::Create("lids", director->transform())->transform();
    w.BuildServiceCovers(parent, true);
    const Mesh* district = MeshOf(parent, "Cast utility covers 0");
    ASSERT_TRUE(district);
    // That is 25 lids of four vertices each.
    EXPECT_EQ(district->vertexCount(), (4 * 5 + 5) * 4);
    for (Vector3 p : district->vertices()) EXPECT_NEAR(p.y, 0.002f, 1e-6f);
    const Mesh* boulevard = MeshOf(Find(w.scenicFixtures, "Gwangalli waterfront street"), "Cast utility covers 0");
    for (Vector3 p : boulevard->vertices()) {
        // Only the stretch beyond z = -12 has one fixed lid height; lids elsewhere are left
        // unchecked.
        if (p.z > -12) {
            EXPECT_NEAR(p.y, 0.023f, 1e-6f) << "north of the bend";
        }
    }
}
