/*
 * Checks the shop street from its smallest figures up to the finished scene. Plain tests call the
 * static functions on small tables of cases, many set on either side of a limit. Fixture tests
 * take a builder, run one piece or a whole parcel, and read the vertices back from its batches
 * before a flush empties them. Others let the blocks be flushed and look up the resulting objects
 * by name under the street or the shared outer root. The helpers at the top make test plots and
 * check that a batch is finite and that its faces agree with its normals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "city/ShopStreet.h"
#include "city/test/CityTestKit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Graphics.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "world/MillakBend.h"
#include "city/test/CityStreetFixture.h"

using namespace vestrel;

namespace {

using Shops = CoastalStreet::ShopStreet;
using Building = Shops::Building;
using Edge = Shops::CornerEdge;

// An empty batch gives infinity, so a height check made with EXPECT_NEAR fails on it instead of
// passing by chance. MaxY gives minus infinity for the same reason.
float MinY(const ShopMesh& m) {
    float y = INFINITY;
    for (Vector3 p : m.positions) y = std::min(y, p.y);
    return y;
}
float MaxY(const ShopMesh& m) {
    float y = -INFINITY;
    for (Vector3 p : m.positions) y = std::max(y, p.y);
    return y;
}

// One infinite or NaN coordinate spoils the sum, so a single test covers all three. The ASSERT
// leaves only this helper; the calling test goes on.
void ExpectSound(const ShopMesh& m, const char* what) {
    for (Vector3 p : m.positions) ASSERT_TRUE(std::isfinite(p.x + p.y + p.z)) << what;
    ExpectFacesAgreeWithNormals(m.positions, m.normals, m.indices, 0.99f, what);
}

// A rectangle x0..x1 by z0..z1, counter-clockwise, with its two roof triangles.
Building Block(int way, float x0, float x1, float z0, float z1) {
    Building b;
    b.way = way;
    b.kind = "retail";
    b.inset = 2.5f;
    // Corners are flattened x, z pairs, so corner i sits at 2i and 2i + 1. The roof triangles name
    // corners, not positions in this list, and share the diagonal from corner 0 to corner 2.
    b.points = {x0, z0, x1, z0, x1, z1, x0, z1};
    b.core = {(x0 + x1) / 2, (z0 + z1) / 2};
    b.roof = {0, 1, 2, 0, 2, 3};
    return b;
}

// Meshes keep their lists (no renderer), so every batch can be read back.
class ShopStreetTest : public CityStreetTest {
protected:
    // The backend is taken away before Street() is asked for; in the other order, meshes could be
    // made with a renderer present and lose the lists these tests read.
    CoastalStreet& World() {
        Graphics::SetBackend(nullptr);
        return Street();
    }
    // Each call gives a builder with batches of its own, so two builders in one test can be
    // compared piece by piece.
    Shops Builder() { return Shops(World(), director->transform()); }
};

}  // namespace

// ---- The whole street, as the coast builds it at start-up

TEST_F(ShopStreetTest, TheWaterfrontStreetIsBuiltInSoundUniquelyNamedBands) {
    CoastalStreet& w = World();
    Transform* street = Find(w.scenicFixtures, "Gwangalli waterfront street");
    ASSERT_TRUE(street);
    ASSERT_TRUE(w.inlandRelief);
    // Shared by both visits below, so a name used once under the street and once under the outer
    // root also counts as a duplicate.
    std::set<std::string> names;
    int meshes = 0, shells = 0;
    // Index counts of the standing batches, and of what casts: each standing
    // one on its own, or merged into its band's shadow batch.
    long standing = 0, cast = 0;
    // Looks at direct children only. Shells are checked and set aside, children without a mesh are
    // passed over, and the rest are sorted by how they cast shadows.
    auto visit = [&](Transform* root) {
        for (int i = 0; i < root->childCount(); ++i) {
            GameObject* go = root->GetChild(i)->gameObject();
            if (go->name().rfind("Camera shell ", 0) == 0) {
                ++shells;
                EXPECT_TRUE(go->GetComponent<MeshCollider>());
                EXPECT_FALSE(go->GetComponent<MeshRenderer>()) << "shells are never drawn";
                continue;
            }
            auto* filter = go->GetComponent<MeshFilter>();
            if (!filter) continue;
            ++meshes;
            EXPECT_TRUE(names.insert(go->name()).second) << "two objects named " << go->name();
            // Quads warped by the bend or sheared at a corner are not quite flat.
            ExpectSoundCityMesh(*filter->sharedMesh, go->name(), 0.9f);
            auto* r = go->GetComponent<MeshRenderer>();
            // These batches must cast nothing, so they stay out of both sums; counted as standing,
            // they would upset the balance checked at the end. The test goes by name, so a renamed
            // batch has to be changed here too.
            bool unshadowed = go->name().rfind("Glazing ", 0) == 0 || go->name().rfind("Open shop interiors ", 0) == 0 ||
                              go->name().rfind("Ceramics workshop ", 0) == 0 || go->name().rfind("Hotel rooflines ", 0) == 0 ||
                              go->name() == "Delivery truck contact 0" || go->name() == "Cast utility covers 0";
            const long indices = filter->sharedMesh->GetIndexCount(0);
            // A merged caster adds to the cast sum alone. If a batch of 300 indices has its own
            // casting off, its 300 come back through the caster; if it were left on as well, cast
            // would exceed standing by 300.
            if (go->name().rfind("Shadow casters ", 0) == 0) {
                EXPECT_EQ(r->shadowCastingMode, ShadowCastingMode::ShadowsOnly) << go->name();
                cast += indices;
                continue;
            }
            if (unshadowed) {
                EXPECT_EQ(r->shadowCastingMode, ShadowCastingMode::Off) << go->name();
                continue;
            }
            EXPECT_NE(r->shadowCastingMode, ShadowCastingMode::ShadowsOnly) << go->name();
            standing += indices;
            if (r->shadowCastingMode == ShadowCastingMode::On) cast += indices;
        }
    };
    visit(street);
    visit(w.outerBlocks);
    // Equal totals catch both a batch missing from its shadow caster and one that casts twice.
    // They compare index counts, not the triangles themselves.
    EXPECT_EQ(cast, standing) << "every standing triangle casts, once";
    EXPECT_GT(meshes, 40);
    EXPECT_GT(shells, 20) << "every block near the course has one";
    // Blocks far south (band -3) hang under the shared root; the street keeps the rest.
    EXPECT_TRUE(Find(w.outerBlocks, "Masonry and windows -3"));
    EXPECT_TRUE(Find(street, "Masonry and windows 0"));
    // Bands are 72 m deep: 157 / 72 = 2.18, which rounds down to band 2.
    EXPECT_TRUE(Find(street, "Ceramics workshop 2")) << "the pottery studio at z 157";
    EXPECT_TRUE(Find(street, "Road equipment boulevard")) << "the truck and the repaired cuts";
    EXPECT_TRUE(Find(w.outerBlocks, "Millak upper walls"));
    EXPECT_TRUE(Find(w.root, "Southern Busan hillside"));
    EXPECT_EQ(w.inlandRelief->gameObject()->name(), "Suyeong inland relief");
}

// ---- Pipeline figures

TEST(ShopStreetFigures, BandsAndGroups) {
    struct Case {
        float z;
        int band;
    };
    // The division rounds down, not toward zero: -0.5 / 72 belongs to band -1, where a plain cast
    // would give 0 and make band 0 twice as deep. Infinity has no int value, so it is given
    // INT_MIN instead of an undefined conversion.
    for (Case c : {Case{0, 0}, {71.99f, 0}, {72, 1}, {-0.5f, -1}, {-72, -1}, {-72.01f, -2}, {INFINITY, INT_MIN},
                   {-INFINITY, INT_MIN}})
        EXPECT_EQ(Shops::BandOf(c.z), c.band) << c.z;
    struct Span {
        float z0, z1;
        bool outer;
    };
    // A block is outer only when it lies wholly beyond a limit: its far end south of -44 or its
    // near end north of 286. Touching the limit still counts as street.
    for (Span s : {Span{-60, -44, false}, {-60, -44.01f, true}, {286, 300, false}, {286.01f, 300, true}, {0, 10, false}})
        EXPECT_EQ(Shops::Outer(Block(1, 14, 20, s.z0, s.z1)), s.outer) << s.z0 << ".." << s.z1;
}

// The order of the buildings is part of the test, because a batch is closed when the next building
// belongs elsewhere. Here the bands run -1, 0, 4, 3, 0 and switch between the outer root and the
// street.
TEST_F(ShopStreetTest, BandsFlushPerGroupAndRepeatedBandsGetTheirOwnNames) {
    CoastalStreet& w = World();
    Shops s(w, director->transform());
    Shops::District d;
    d.buildings.push_back(Block(10, 40, 50, -70, -60));  // band -1, outer: first
    d.buildings.push_back(Block(11, 40, 50, 0, 10));     // band 0, street
    d.buildings.push_back(Block(12, 40, 50, 290, 300));  // band 4, outer
    // The far end would put this block in band 4 (289 / 72 = 4.01), but the core gives 284.5 / 72
    // = 3.95, so band 3. It reaches past 286 yet starts before it, which keeps it in the street.
    d.buildings.push_back(Block(13, 40, 50, 280, 289));  // band 3 (core 284.5), street: minZ 280
    d.buildings.push_back(Block(14, 60, 70, 20, 30));    // band 0 again, street
    // What the boulevard leaves in the batches is its own band, not the first building's.
    s.hardware.Box(8, 1, 0, 0.2f, 2, 0.2f, Shops::Paint(1));
    s.BuildMappedBlocks(d);
    EXPECT_TRUE(Find(s.street, "Road equipment boulevard"));
    // The first building is outer and in band -1, so boulevard hardware still waiting when it is
    // reached would turn up here under the wrong root.
    EXPECT_FALSE(Find(w.outerBlocks, "Road equipment -1"));
    EXPECT_TRUE(Find(w.outerBlocks, "Side lanes and terrace stone -1"));
    EXPECT_TRUE(Find(s.street, "Side lanes and terrace stone 0"));
    EXPECT_TRUE(Find(w.outerBlocks, "Side lanes and terrace stone 4"));
    EXPECT_TRUE(Find(s.street, "Side lanes and terrace stone 3"));
    // A closed band is not reopened. The second visit makes a new object, and the suffix keeps its
    // name unique, as the whole-street test demands.
    EXPECT_TRUE(Find(s.street, "Side lanes and terrace stone 0 (2)")) << "band 0 met again after band 3";
    // The bend is state shared by all builders. A parcel left open here would go on bending
    // whatever is built next, in later tests too.
    EXPECT_FALSE(MillakBend::ParcelOpen());
}

// A batch that outgrows 16-bit indices is finished with 32-bit ones.
TEST_F(ShopStreetTest, LargeBatchesGet32BitIndices) {
    Shops s = Builder();
    // A box has 24 vertices, so 2800 of them make 67200, past the 65535 that 16-bit indices can
    // reach; 2730 boxes would still fit. The ASSERT below guards this count should the box ever
    // change.
    for (int i = 0; i < 2800; ++i) s.trim.Box(static_cast<float>(i), 1, 0, 0.5f, 0.5f, 0.5f, Shops::Paint(0));
    ASSERT_GT(s.trim.positions.size(), 65535u);
    // With no parent given, the batch is hung under the builder's own street, where the next line
    // looks for it.
    s.Flush(7, nullptr);
    Transform* t = Find(s.street, "Shop fittings 7");
    ASSERT_TRUE(t);
    const Mesh& m = *t->gameObject()->GetComponent<MeshFilter>()->sharedMesh;
    EXPECT_EQ(m.indexFormat(), IndexFormat::UInt32);
    ExpectSoundCityMesh(m, "large batch");
    EXPECT_TRUE(s.trim.indices.empty()) << "the next band starts empty";
}

// ---- Reading the block data: what cannot be built is left out, what is
// wound the wrong way is turned round.

TEST(ShopStreetData, BadRecordsAreLeftOutAndClockwiseFootprintsTurned) {
    Log::SetConsoleLevel(LogLevel::Error);
    // Way -5 has a negative number, way 1 an odd count of values, way 2 half a core and way 3 only
    // two corners, so four records go. Way 4 is wound clockwise and two of its roof triangles name
    // corners 9 and -1. Way 5 has a good outline but a roof triangle wound the wrong way.
    const char* text = R"({"roads": [{"width": 9, "points": [1, 2, 3]}], "buildings": [
        {"way": -5, "points": [0,0, 10,0, 10,10, 0,10], "core": [5,5], "roof": [0,1,2]},
        {"way": 1, "points": [0,0, 10,0, 10,10, 0], "core": [5,5]},
        {"way": 2, "points": [0,0, 10,0, 10,10, 0,10], "core": [5]},
        {"way": 3, "points": [0,0, 10,0], "core": [5,5]},
        {"way": 4, "points": [0,0, 0,10, 10,10, 10,0], "core": [5,5], "roof": [0,1,2, 0,2,3, 0,9,1, -1,0,1]},
        {"way": 5, "points": [0,0, 10,0, 10,10, 0,10], "core": [5,5], "roof": [0,2,1]}
    ]})";
    Shops::District d = Shops::District::Parse(text, "test");
    ASSERT_EQ(d.buildings.size(), 2u);
    ASSERT_EQ(d.roads.size(), 1u);
    EXPECT_EQ(d.roads[0].points.size(), 2u) << "an odd last value is dropped";
    for (const Building& b : d.buildings) {
        // A positive area means counter-clockwise in x and z. Turning the outline renumbers its
        // corners, so the roof has to be brought into line with it; that is why both are checked.
        EXPECT_GT(Shops::ShoelaceArea(b.points), 0) << b.way;
        for (size_t t = 0; t < b.roof.size(); t += 3) {
            Vector3 a = Shops::PointAt(b.points, b.roof[t], 0), p = Shops::PointAt(b.points, b.roof[t + 1], 0),
                    c = Shops::PointAt(b.points, b.roof[t + 2], 0);
            // Twice the signed area of the triangle seen in plan. For corners (0,0), (10,0),
            // (10,10) it is 10 * 10 - 0 * 10 = 100; swapping two corners gives -100.
            EXPECT_GT((p.x - a.x) * (c.z - a.z) - (p.z - a.z) * (c.x - a.x), 0) << b.way << " triangle " << t / 3;
        }
    }
    EXPECT_EQ(d.buildings[0].way, 4);
    EXPECT_EQ(d.buildings[0].roof.size(), 6u) << "two triangles name no corner";
    EXPECT_EQ(d.buildings[1].roof.size(), 3u);
    // Valid JSON with a list at the top instead of an object gives an empty district, not a
    // failure.
    EXPECT_TRUE(Shops::District::Parse("[1, 2]", "test").buildings.empty());
}

// A clockwise footprint, once read, builds walls facing the street and a
// roof facing the sky, like its counter-clockwise twin.
TEST_F(ShopStreetTest, AClockwiseFootprintStillFacesOutward) {
    Shops s = Builder();
    // Taken in this order the corners enclose a signed area of -144, so the parser has to turn
    // them before any wall is built.
    const char* text = R"({"buildings": [{"way": 1237100999, "levels": 3, "kind": "retail", "height": 0, "inset": 2,
        "points": [40,100, 40,112, 52,112, 52,100], "core": [46,106], "roof": [0,1,2, 0,2,3]}]})";
    Shops::District d = Shops::District::Parse(text, "test");
    ASSERT_EQ(d.buildings.size(), 1u);
    // Called directly, without the pass over the whole district, so nothing is flushed and the
    // batches can still be read below.
    s.BuildParcel(d.buildings[0], s.street);
    // An empty batch would let the loop below pass without checking a single wall.
    ASSERT_FALSE(s.lanes.positions.empty());
    const Vector3 centre(46, 0, 106);
    for (size_t t = 0; t + 2 < s.lanes.indices.size(); t += 3) {
        Vector3 a = s.lanes.positions[s.lanes.indices[t]];
        Vector3 n = s.lanes.normals[s.lanes.indices[t]];
        Vector3 out = a - centre;
        out.y = 0;
        // The plot is convex about its centre, so an outward normal and the line from the centre
        // agree in sign. On the west wall, x 40, the line has x = -6: a normal of -1 gives 6, an
        // inward one -6.
        EXPECT_GT(Vector3::Dot(n, out), 0) << "wall triangle " << t / 3;
    }
    // The deck may lie in either batch, so both are read.
    for (const ShopMesh* deck : {&s.flatRoofs, &s.feltRoofs})
        for (Vector3 n : deck->normals) EXPECT_GT(n.y, 0.99f);
}

// ---- Parcels and facades

TEST(ShopStreetFigures, StoreysAndHeights) {
    struct Case {
        const char* what;
        int levels;
        float height;
        const char* kind;
        int way;
        int geoFloors;  // 0: no record
        float geoHeight;
        int storeys;
        // Expected height: 3.75 m for the ground storey plus 3.16 m for each one above it, or 3.04
        // m from ten storeys up. Nine give 3.75 + 8 * 3.16 = 29.03, ten give 3.75 + 9 * 3.04 =
        // 31.11.
        float eaves;
    };
    // A 12 m square: sqrt(144) / 5 = 2.4 rounds to 2; way 999 has seed 2, so +1.
    const Case cases[] = {
        {"nine storeys", 9, 0, "yes", 999, 0, 0, 9, 29.03f},
        {"ten storeys", 10, 0, "yes", 999, 0, 0, 10, 31.11f},
        {"house", 0, 0, "house", 999, 0, 0, 2, 6.91f},
        {"from the area", 0, 0, "yes", 999, 0, 0, 3, 10.07f},
        {"from the record", 0, 0, "yes", 999, 30, 20, 24, 20},
        {"record height clamped", 0, 0, "yes", 999, 3, 120, 3, 96},
        {"low record height ignored", 0, 0, "yes", 999, 3, 2.5f, 3, 10.07f},
        {"landmark keeps its levels", 16, 0, "hotel", CoastalStreet::ShopStreet::Terradium, 30, 0, 16, 3.75f + 15 * 3.04f},
        {"low studio", 1, 4, "retail", CoastalStreet::ShopStreet::StudioCorner, 0, 0, 2, 6.9f},
        {"two storeys under 3.75 m", 2, 3.5f, "retail", 999, 0, 0, 2, 6.91f},
        {"given height", 4, 14, "retail", 999, 0, 0, 4, 14},
    };
    // Besides the plain figures, the cases fix the limits: recorded floors stop at 24 and a
    // recorded height at 96 m, heights too low for a building fall back to the storey sum, and a
    // landmark keeps its own 16 levels against a record of 30.
    for (const Case& c : cases) {
        Building b = Block(c.way, 30, 42, 0, 12);
        b.levels = c.levels;
        b.height = c.height;
        b.kind = c.kind;
        GwanganBuildingGeo geo;
        geo.floors = c.geoFloors;
        geo.height = c.geoHeight;
        // A null record and a record without floors are different inputs; cases with geoFloors 0
        // pass null.
        auto plan = Shops::PlanParcel(b, c.geoFloors ? &geo : nullptr);
        EXPECT_EQ(plan.storeys, c.storeys) << c.what;
        EXPECT_NEAR(plan.height, c.eaves, 1e-3f) << c.what;
    }
    GwanganBuildingGeo old, fresh;
    old.year = 1994;
    fresh.year = 2005;
    EXPECT_TRUE(Shops::PlanParcel(Block(999, 0, 10, 0, 10), &old).aged);
    EXPECT_TRUE(Shops::PlanParcel(Block(999, 0, 10, 0, 10), &fresh).modern);
}

TEST(ShopStreetFigures, CountsRoundHalvesToEven) {
    struct Case {
        float ratio;
        int count;
    };
    // A half goes to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. The result is at least 1,
    // even for negative and NaN ratios, so a length can be divided by it.
    for (Case c : {Case{2.5f, 2}, {3.5f, 4}, {1.5f, 2}, {1.49f, 1}, {0.2f, 1}, {-3, 1}, {NAN, 1}})
        EXPECT_EQ(Shops::Count(c.ratio), c.count) << c.ratio;
    EXPECT_EQ(Shops::StorefrontBays(2.6f), 1);
    EXPECT_EQ(Shops::StorefrontBays(15.0f), 3);
    // With the flag set, the bays are halved and rounded, 3 and 4 both giving 2, and a single bay
    // stays one.
    EXPECT_EQ(Shops::ShopBays(3, true), 2);
    EXPECT_EQ(Shops::ShopBays(4, true), 2);
    EXPECT_EQ(Shops::ShopBays(1, true), 1);
    EXPECT_EQ(Shops::ShopBays(3, false), 3);
}

TEST(ShopStreetFigures, LookupsAndSignRows) {
    struct Case {
        const char* kind;
        int seed, sign;
    };
    for (Case c : {Case{"cafe", 3, 1}, {"cafe", 4, 7}, {"gallery", 3, 3}, {"gallery", 4, 6}, {"korean", 3, 2},
                   {"bar", 4, 4}, {"seafood", 5, 0}, {"lodging", 1, 3}, {"lodging", 2, 5}, {"retail", 13, 5},
                   {"", 13, 5}})
        EXPECT_EQ(Shops::SignFromShopKind(c.kind, c.seed), c.sign) << c.kind << " " << c.seed;
    EXPECT_FLOAT_EQ(Shops::Paint(2).x, 2.035f * 0.0625f);
    EXPECT_FLOAT_EQ(Shops::AtlasBay(6).y, 0.009f);
    EXPECT_FLOAT_EQ(Shops::AtlasBay(6).x, 0.503f);
    EXPECT_FLOAT_EQ(Shops::Sign(9, true).y, (578.0f - 64) / 1024);
    // What an edge number means depends on the plot: edge 2 is the front of the cafe corner, the
    // side of the studio corner and an ordinary edge on the pottery corner.
    EXPECT_EQ(Shops::CornerOf(Shops::CafeCorner, 2), Edge::CafeFront);
    EXPECT_EQ(Shops::CornerOf(Shops::StudioCorner, 2), Edge::StudioSide);
    EXPECT_EQ(Shops::CornerOf(Shops::StairCorner, 0), Edge::StairSide);
    EXPECT_EQ(Shops::CornerOf(Shops::PotteryCorner, 1), Edge::PotteryFront);
    EXPECT_EQ(Shops::CornerOf(Shops::PotteryCorner, 2), Edge::Other);
}

// The skew reads a side wall of a four-cornered plot; without one, or with
// a side that runs along the front, the corner is square.
TEST(ShopStreetFigures, CornerSkew) {
    struct Case {
        const char* what;
        std::vector<float> points;
        // The skew is how far the side wall slips along the front for each metre of depth, and the
        // scale is its length for that metre. In the oblique case the side runs 10 m in and 10 m
        // back along z: skew -1, scale sqrt(1 + 1) = 1.41421.
        float skew, scale;
    };
    // Vertex 1 to 2 runs along +z (In = -x); the side from vertex 1 to vertex 0.
    const Case cases[] = {
        {"square", {10, 10, 20, 10, 20, 20, 10, 20}, 0, 1},
        {"oblique", {10, 0, 20, 10, 20, 20, 10, 20}, -1, 1.41421f},
        {"three corners", {10, 0, 20, 10, 20, 20}, 0, 1},
        {"side along the front", {20, 0.0f, 20, 10, 20, 20, 19.95f, 0}, 0, 1},
    };
    for (const Case& c : cases) {
        Building b;
        b.way = Shops::StairCorner;
        b.points = c.points;
        // A side running along the front has no depth to divide by, so the result falls back to
        // skew 0 and scale 1.
        Vector2 k = Shops::CornerSkew(b, Edge::StairFront);
        EXPECT_NEAR(k.x, c.skew, 1e-4f) << c.what;
        EXPECT_NEAR(k.y, c.scale, 1e-4f) << c.what;
        ASSERT_TRUE(std::isfinite(k.x) && std::isfinite(k.y)) << c.what;
    }
    Building b;
    b.way = 1;
    b.points = {10, 0, 20, 10, 20, 20, 10, 20};
    // The outline is the oblique one from above, yet an ordinary edge is treated as square
    // whatever its side wall does.
    EXPECT_EQ(Shops::CornerSkew(b, Edge::Other), Vector2(0, 1));
}

// ---- Storefronts

TEST_F(ShopStreetTest, BladeSignsAndInteriors) {
    Shops s = Builder();
    const ShopPlane front({10, 0, 0}, {0, 0, 1});
    struct Case {
        float length;
        size_t bladeVertices;
    };
    // Seed 4: no fascia board (seed mod 4 = 0), so the lettering holds only the blade.
    for (Case c : {Case{4.1f, 0}, {4.2f, 8}}) {
        // Both lengths go through one builder, so the first front's lettering must not be counted
        // with the second's. Trim and walls pile up over both and are checked together at the end.
        s.lettering.positions.clear();
        s.lettering.indices.clear();
        s.StoreFront(front, c.length, 4, Edge::Other, 0, "", false);
        EXPECT_EQ(s.lettering.positions.size(), c.bladeVertices) << c.length;
        // Without a blade the batch is empty and its lowest and highest points are infinite, so
        // heights are compared only when one is expected.
        if (c.bladeVertices) {
            EXPECT_NEAR(MinY(s.lettering), 4.05f, 1e-4f);
            EXPECT_NEAR(MaxY(s.lettering), 6.42f, 1e-4f);
        }
    }
    // Rows 0 and 1 show their interiors from the fittings atlas; the others from the room light.
    for (int sign : {0, 1, 2, 7}) {
        // A new builder for each row; otherwise the room mesh of one row would hide that the next
        // one left it empty.
        Shops t = Builder();
        t.ShopWindow(front, 4, sign, 0, 1, 0, false, false);
        EXPECT_EQ(t.roomMesh.positions.empty(), sign < 2) << sign;
    }
    ExpectSound(s.trim, "storefront fittings");
    ExpectSound(s.walls, "storefront walls");
}

// Pieces too narrow for a window, a gallery or a roof unit are left out,
// never turned inside out or divided by zero.
TEST_F(ShopStreetTest, DegeneratePiecesAreSkipped) {
    Shops s = Builder();
    const ShopPlane p({0, 0, 0}, {1, 0, 0});
    s.ShopWindow(p, 0.69f, 3, 0, 2, 0, false, false);
    EXPECT_TRUE(s.walls.positions.empty() && s.trim.positions.empty()) << "a 0.69 m window";
    s.ShopWindow(p, 0.7f, 3, 0, 2, 0, false, false);
    EXPECT_FALSE(s.walls.positions.empty()) << "a 0.7 m window";
    // The 0.7 m window has just filled the trim, and the gallery check needs it empty.
    s.trim = ShopMesh();
    s.CornerGallery(p, 0.18f, 1.24f, 0, 3);
    EXPECT_TRUE(s.trim.positions.empty()) << "no room for one baluster gap";
    s.CornerGallery(p, 2.5f, 1.24f, 0.3f, 3);
    ExpectSound(s.trim, "gallery");
    // A storefront cut down to its book stair leaves a window of no width.
    s.StoreFront(p, 3.1f, 5, Edge::StairFront, 0, "", false);
    ExpectSound(s.trim, "stair front");
    ExpectSound(s.walls, "stair front walls");

    Building flat = Block(5, 0, 20, 0, 20);
    // The first triangle has no area and must be passed over. The answer 1 is the number of the
    // triangle, not its place in the index list, which would be 3.
    flat.roof = {0, 0, 0, 0, 1, 2};
    EXPECT_EQ(Shops::ServiceUnitTriangle(flat, {15, 5, 15}, 1.2f), std::optional<int>(1));
    flat.roof = {1, 1, 1};
    EXPECT_EQ(Shops::ServiceUnitTriangle(flat, {15, 5, 15}, 1.2f), std::nullopt);
}

// ---- Roofs

TEST(ShopStreetFigures, QuadCorners) {
    struct Case {
        const char* what;
        std::vector<float> poly;
        float inset;
        bool ok;
    };
    // Sizes close to the limits: 3.3 by 1.7 m is 5.61 m2, 15 by 4 m has a ratio of 3.75 and is
    // refused, while 14 by 4 m has 3.5 and passes.
    const Case cases[] = {
        {"rectangle", {0, 0, 12, 0, 12, 8, 0, 8}, 2, true},
        {"clockwise", {0, 0, 0, 8, 12, 8, 12, 0}, 2, true},
        {"five corners", {0, 0, 12, 0, 12, 8, 6, 9, 0, 8}, 2, false},
        {"inset under 1.7", {0, 0, 12, 0, 12, 8, 0, 8}, 1.69f, false},
        {"under 6 m2", {0, 0, 3.3f, 0, 3.3f, 1.7f, 0, 1.7f}, 2, false},
        {"a reflex corner", {0, 0, 12, 0, 4, 4, 0, 8}, 2, false},
        {"an edge under 3.2 m", {0, 0, 12, 0, 12, 3.1f, 0, 3.1f}, 2, false},
        {"ratio over 3.6", {0, 0, 15, 0, 15, 4, 0, 4}, 2, false},
        {"ratio 3.5", {0, 0, 14, 0, 14, 4, 0, 4}, 2, true},
    };
    for (const Case& c : cases) {
        Vector3 p0, p1, p2, p3;
        EXPECT_EQ(Shops::TryGetQuadCorners(c.poly, c.inset, 5, p0, p1, p2, p3), c.ok) << c.what;
        if (!c.ok) {
            // A refused plot hands back zero corners, not a half-filled set.
            EXPECT_EQ(p0, Vector3::zero) << c.what;
            continue;
        }
        EXPECT_EQ(p0.y, 5);
        EXPECT_GE((p1 - p0).magnitude(), (p2 - p1).magnitude()) << c.what << ": the long side first";
        Vector3 e1 = p1 - p0, e2 = p2 - p1;
        // This holds for the clockwise case too, so callers can rely on the winding whatever order
        // the plot came in.
        EXPECT_GT(e1.x * e2.z - e1.z * e2.x, 0) << c.what << ": counter-clockwise";
    }
    // A tall plot turns so that its long sides come first.
    Vector3 p0, p1, p2, p3;
    ASSERT_TRUE(Shops::TryGetQuadCorners(std::vector<float>{0, 0, 6, 0, 6, 12, 0, 12}, 2, 0, p0, p1, p2, p3));
    // The first edge, from (0,0) to (6,0), is only 6 m long, so the corners move on by one and
    // begin with the 12 m edge at x 6.
    EXPECT_EQ(p0, Vector3(6, 0, 0));
}

TEST_F(ShopStreetTest, BalustradePosts) {
    struct Case {
        float edge;
        int count;
    };
    // The number counts the gaps, so an edge carries one post more: 5 m gives 2 here and gets 3
    // posts below. Short edges still get 2.
    for (Case c : {Case{5, 2}, {8.8f, 4}, {1.5f, 2}, {6.6f, 3}, {11, 5}})
        EXPECT_EQ(Shops::BalustradePosts(c.edge), c.count) << c.edge;
    Shops s = Builder();
    // Edges of 5, 1 (skipped), 5 and 1: two rails and 3 posts on each long edge.
    s.AddPolygonBalustrade(std::vector<float>{0, 0, 5, 0, 5, 1, 0, 1}, 10, Shops::Paint(2));
    // Two long edges, each with 2 rails and 3 posts of 24 vertices: 240 in all. A post on a
    // skipped short edge would show up as 24 more.
    EXPECT_EQ(s.trim.positions.size(), 2u * (2 + 3) * 24);
    ExpectSound(s.trim, "balustrade");
    EXPECT_NEAR(MinY(s.trim), 10 + 0.01f, 1e-4f);
}

// Small plots with a pitched roof end there; landmarks never get one; a
// crown too small to build still leaves its radius as the unit's clearance.
// Each plot's fittings must be exactly what the named pieces make.
TEST_F(ShopStreetTest, RoofKindsByPlot) {
    const int seed0 = 997 * 3;  // seed 0: hipped on a small quad
    const int pharosSeed = Shops::Pharos % 997;
    struct Case {
        const char* what;
        int way;
        float inset;
    };
    const Case cases[] = {{"small hipped plot", seed0, 3}, {"landmark", Shops::Pharos, 3}, {"tiny crown", seed0, 1.1f}};
    for (const Case& c : cases) {
        Building b = Block(c.way, 14, 34, 0, 14);
        b.inset = c.inset;
        b.core = {28, 7};  // leaves room for the unit on the west triangle
        // The second builder makes the expected pieces by hand. Comparing vertex counts then shows
        // both a missing piece and an extra one.
        Shops s = Builder(), ref = Builder();
        s.BuildParcelRoof(b, 10, 3, c.way % 997, true, 14, false);
        const Vector3 core(28, 10, 7);
        // Only the hipped plot comes here. Its roof starts 0.03 above the deck at 10, and neither
        // crown nor service unit is added to the reference, which proves that the builder stops
        // after the roof.
        if (c.way == seed0 && c.inset > 1.7f) {
            Vector3 p0, p1, p2, p3;
            ASSERT_TRUE(Shops::TryGetQuadCorners(b.points, b.inset, 10.03f, p0, p1, p2, p3));
            ref.AddHippedQuadRoof(p0, p1, p2, p3, 1.45f, Shops::Paint(13), 0);
        } else {
            // Of the two cases left, only the landmark has room for a crown, hence its seed. The
            // tiny one skips the crown but still passes its 1.1 m radius to the unit.
            if (c.inset > 1.15f) ref.BuildCoreCrown(core, c.inset, 3, pharosSeed, Shops::Paint(1), 14, false);
            ref.RoofServiceUnit(b, core, c.inset);
        }
        EXPECT_FALSE(s.trim.positions.empty()) << c.what;
        EXPECT_EQ(s.trim.positions.size(), ref.trim.positions.size()) << c.what;
        EXPECT_EQ(s.roofs.positions.size(), ref.roofs.positions.size()) << c.what;
        // The deck is two triangles with three vertices each, none shared.
        EXPECT_EQ(s.flatRoofs.positions.size() + s.feltRoofs.positions.size(), 6u) << c.what;
        ExpectSound(s.trim, c.what);
        ExpectSound(s.glass, c.what);
    }
}

// ---- Crowns

TEST_F(ShopStreetTest, BulkheadsAndRadiusTests) {
    struct Case {
        const char* what;
        int seed;
        float r;
        bool harbour;
        float top;  // of the rooflines batch over the roof, 0 when empty
    };
    const Case cases[] = {
        {"bulkhead", 4, 2, false, 2.3f + 0.2f},
        {"harbour bulkhead", 4, 2, true, 1.95f + 0.2f},
        {"panel frame at 1.7 m falls back", 0, 1.7f, false, 2.5f},
        {"panel frame over 1.7 m", 0, 1.71f, false, 0},
        {"penthouse", 2, 3, false, 0},
        {"stair house at 1.9 m falls back", 3, 1.9f, false, 2.5f},
    };
    // The limits of 1.7 and 1.9 m are themselves too small: at exactly that radius the crown
    // becomes the plain bulkhead, 2.3 + 0.2 = 2.5 m high. An expected top of 0 marks a crown that
    // leaves the rooflines batch empty.
    for (const Case& c : cases) {
        Shops s = Builder();
        s.BuildCoreCrown({40, 10, 40}, c.r, 4, c.seed, Shops::Paint(1), 30, c.harbour);
        if (c.top == 0) {
            EXPECT_TRUE(s.roofs.positions.empty()) << c.what;
        } else {
            EXPECT_NEAR(MaxY(s.roofs) - 10, c.top, 1e-4f) << c.what;
        }
        ExpectSound(s.trim, c.what);
    }
    for (int seed : {0, 1, 2, 3}) {
        Shops s = Builder();
        s.BuildCoreCrown({40, 30, 40}, 6, 12, seed, Shops::Paint(1), 500, false);
        // A tower crown may lie wholly in one of the two batches, so it counts as missing only
        // when both are empty.
        EXPECT_FALSE(s.trim.positions.empty() && s.roofs.positions.empty()) << "tower crown " << seed;
        ExpectSound(s.roofs, "tower crown");
        ExpectSound(s.trim, "tower crown");
    }
}

// ---- Dressing

TEST_F(ShopStreetTest, ChairsFollowZAndMenuBoardsFaceOneWay) {
    EXPECT_NEAR(Shops::ChairAngle(10, 1) - Shops::ChairAngle(10, 0), 2.63f, 1e-5f);
    EXPECT_NEAR(Shops::ChairAngle(4, 0), 1.0f, 1e-6f);
    Shops a = Builder(), b = Builder();
    // The chairs turn with z alone, so two tables at the same z differ by a plain shift of 30 m in
    // x.
    a.CafeTable(0, 12);
    b.CafeTable(30, 12);
    ASSERT_EQ(a.trim.positions.size(), b.trim.positions.size());
    for (size_t i = 0; i < a.trim.positions.size(); ++i)
        ExpectNear(a.trim.positions[i] + Vector3(30, 0, 0), b.trim.positions[i], 1e-3f, "same z, same chairs");
    ExpectSound(a.trim, "cafe table");
    Shops m = Builder();
    m.MenuBoard(0, 0, 2);
    m.MenuBoard(50, 90, 5);
    // Two boards of equal size share the batch, so normal i of the first matches normal half + i
    // of the second, although place and seed differ.
    size_t half = m.trim.normals.size() / 2;
    for (size_t i = 0; i < half; ++i) ExpectNear(m.trim.normals[i], m.trim.normals[half + i], 1e-3f, "menu board");
    ExpectSound(m.trim, "menu boards");
    Shops d = Builder();
    d.Planter(0, 0, 3);
    d.StudioPrintRack(4, 4);
    d.BookStair(ShopPlane({10, 0, 0}, {0, 0, 1}), 0.2f);
    d.PotteryFixtures(ShopPlane({20, 0, 0}, {0, 0, 1}), 4, 0, 3.85f);
    d.PotteryFixtures(ShopPlane({20, 0, 5}, {0, 0, 1}), 4, 1, 3.85f);
    ExpectSound(d.trim, "dressing");
    ExpectSound(d.lanes, "dressing lanes");
    EXPECT_FALSE(d.plants.positions.empty());
}

// ---- Camera shells go where their bent buildings go.

TEST_F(ShopStreetTest, CameraShellsBendWithTheirParcel) {
    Shops s = Builder();
    Building b = Block(77, 14, 24, -160, -150);
    // The bend applies to what is made while the parcel is open, so shell and wall panel must both
    // come before EndParcel. The point given is the middle of the block: (14 + 24) / 2 = 19 and
    // -155.
    MillakBend::BeginParcel({19, 0, -155});
    GameObject* shell = s.AddCameraShell(b, 12, s.street);
    s.walls.Panel(ShopPlane({14, 0, -160}, {1, 0, 0}), 0, 0, 10, 12, 0, Shops::Paint(0));
    MillakBend::EndParcel();
    ASSERT_TRUE(shell);
    EXPECT_EQ(shell->name(), "Camera shell 77");
    const auto& mesh = shell->GetComponent<MeshCollider>()->sharedMesh();
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->vertices.size(), 8u);
    ExpectNear(mesh->vertices[0], s.walls.positions[0], 1e-4f, "shell corner on the bent wall");
    // The shell lists its four ground corners and then the four top ones, so vertex 5 stands above
    // corner 1. The panel's third vertex is that same point, x 24 and y 12 before bending.
    ExpectNear(mesh->vertices[5], s.walls.positions[2], 1e-4f, "top corner too");
    // Without this, the two matches above would also hold if nothing had been bent at all.
    EXPECT_GT((mesh->vertices[0] - Vector3(14, 0, -160)).magnitude(), 0.5f) << "the bend moved it";
    // Four walls of two triangles and two for the roof make 10 triangles, 30 indices. The shell
    // has no floor.
    EXPECT_EQ(mesh->triangles.size(), 3u * (8 + 2));
}
