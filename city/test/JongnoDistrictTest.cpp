/*
 * Checks the generated Jongno district at two levels: whole builds inspected through the scene
 * tree, and single geometry or number helpers called with fixed inputs. The scene tests drop the
 * graphics backend first, build into the street the fixture supplies, then find objects by name
 * and read their meshes' CPU lists. The figure tests need no scene: they append to local mesh
 * buffers or compare returned values with literals. Many expectations depend on the order in which
 * builders emit vertices, four per quad, so reordering a builder's output can fail a test even
 * when the shape is unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "city/JongnoGeoData.h"
#include "city/JongnoPhoto.h"
#include "city/JongnoPlan.h"
#include "city/StreetSigns.h"
#include "city/test/CityTestKit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Graphics.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "world/PromenadeMesh.h"
#include "world/ShopMesh.h"
#include "city/test/CityStreetFixture.h"

using namespace vestrel;

namespace {

using Geo = CoastalStreet::JongnoGeoData;
using Photo = CoastalStreet::Photo;

// Compares origins only; width and height are ignored. A quad is recognised by its first corner,
// whose uv must equal the origin of the picture's rectangle, so a builder that started the quad at
// another corner would no longer match.
bool SameRect(Vector2 uv, Rect r) {
    return std::fabs(uv.x - r.x) < 1e-5f && std::fabs(uv.y - r.y) < 1e-5f;
}

// Builds the district with no renderer, so every mesh keeps its lists.
class JongnoDistrictTest : public CityStreetTest {
protected:
    // The backend has to go before the build, because the meshes are inspected afterwards through
    // their vertex and index lists.
    CoastalStreet& Built() {
        Graphics::SetBackend(nullptr);
        CoastalStreet& w = Street();
        w.BuildJongnoDistrict();
        return w;
    }
};

}  // namespace

TEST_F(JongnoDistrictTest, BuildsTheNamedRootsOnceAndEveryMeshIsSound) {
    CoastalStreet& w = Built();
    Transform* district = w.jongnoDistrict;
    ASSERT_TRUE(district);
    EXPECT_EQ(district->parent(), director->transform());
    // The second build must leave the child count as it was: a repeated call may not add another
    // set of objects under the same root.
    int before = district->childCount();
    w.BuildJongnoDistrict();
    EXPECT_EQ(district->childCount(), before) << "built once";

    EXPECT_EQ(w.gwanghwamun->gameObject()->name(), "Gwanghwamun · three stone arches");
    EXPECT_EQ(w.donhwamun->gameObject()->name(), "Donhwamun · five timber bays");
    for (const char* name : {"Southern skyline · Namsan", "Northern skyline · Seoul Night",
                             "Bugaksan · Inwangsan · Bukhansan skyline",
                             "Bugaksan · Inwangsan · Bukhansan skyline · foothill",
                             "Bugaksan · Inwangsan · Bukhansan skyline · Hanyangdoseong lights",
                             "Naksan · eastern Seoul ridge", "Jongno start", "Jongno finish"})
        EXPECT_TRUE(Find(district, name)) << name;
    EXPECT_FALSE(Find(district, "Naksan · eastern Seoul ridge · Hanyangdoseong lights"));
    ASSERT_TRUE(w.jongnoGeo);
    ASSERT_TRUE(w.jongnoPhotoMaterial);
    EXPECT_EQ(w.jongnoPhotoMaterial->name, "Jongno street photographs");
    EXPECT_TRUE(w.jongnoDestinationPlaques[0] && w.jongnoDestinationPlaques[1]);
    EXPECT_TRUE(w.jongnoFirstHurdle && w.jongnoSecondHurdle);
    // One collision mesh per plot: 2 per block and the east row of six, plus
    // the asphalt's own.
    std::vector<MeshCollider*> colliders = district->gameObject()->GetComponents<MeshCollider>();
    EXPECT_EQ(colliders.size(), 24u + 6u);

    int meshes = 0, vertices = 0;
    // Uniqueness is required only among the district's direct children, since tests fetch those by
    // name. Objects deeper down, such as parts of a gate, may share names. The insert reports
    // false in its second member for a repeat.
    std::set<std::string> names;
    ForEachMesh(district, [&](GameObject* go, const Mesh& mesh) {
        ++meshes;
        vertices += mesh.vertexCount();
        if (go->transform()->parent() == district) {
            EXPECT_TRUE(names.insert(go->name()).second) << "two objects named " << go->name();
        }
        ExpectSoundCityMesh(mesh, go->name());
    });
    // Lower bounds, so that a build that left out most of its pieces cannot pass just because the
    // few remaining meshes are sound.
    EXPECT_GT(meshes, 100);
    EXPECT_GT(vertices, 300000);
}

// Every piece of the district draws in tiles, so nothing spans the whole plan.
TEST_F(JongnoDistrictTest, BatchesAreCutIntoTilesThatCull) {
    CoastalStreet& w = Built();
    int asphaltTiles = 0;
    for (int i = 0; i < w.jongnoDistrict->childCount(); ++i) {
        GameObject* go = w.jongnoDistrict->GetChild(i)->gameObject();
        auto* filter = go->GetComponent<MeshFilter>();
        if (!filter || !filter->sharedMesh) continue;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: the rest of the name tells the tiles apart.
        if (go->name().rfind("Jongno night asphalt ", 0) == 0) ++asphaltTiles;
        Bounds b = filter->sharedMesh->bounds();
        // Skylines and ridges are backdrops that surround the plan, so they are exempt from the
        // size limit. The exemption goes by name: a new backdrop with neither word in its name is
        // held to under 200 in x and z. Height is not limited.
        bool far = go->name().find("skyline") != std::string::npos || go->name().find("ridge") != std::string::npos;
        if (!far) { EXPECT_LT(std::max(b.size().x, b.size().z), 200) << go->name(); }
    }
    EXPECT_GE(asphaltTiles, 4);
}

TEST_F(JongnoDistrictTest, GatesHaveTheirDoorsAndTheStatuesStandUnbent) {
    CoastalStreet& w = Built();
    // Door photographs between the columns hang at z = -1.15 above the deck.
    auto doors = [&](Transform* gate, float deck) {
        // A non-fatal check with an explicit return is used because the fatal gtest macros need a
        // function returning void. The -1 cannot equal an expected door count, so a missing mesh
        // fails the comparison too.
        Transform* photo = Find(gate, "Photographed gate elevations and roof");
        EXPECT_TRUE(photo);
        if (!photo) return -1;
        const Mesh& m = *photo->gameObject()->GetComponent<MeshFilter>()->sharedMesh;
        Rect door = CoastalStreet::PhotoUv(Photo::RedDoor, 0, 1);
        int count = 0;
        const auto& p = m.vertices();
        const auto& uv = m.uv();
        // Walks the mesh a quad at a time and looks only at each first corner, which must carry
        // the door picture's uv origin, lie in the door plane and stand on the deck. Writing the
        // bound as i + 3 < size avoids unsigned wrap-around on an empty list.
        for (size_t i = 0; i + 3 < p.size(); i += 4)
            if (SameRect(uv[i], door) && std::fabs(p[i].z + 1.15f) < 1e-4f && std::fabs(p[i].y - deck) < 1e-4f) ++count;
        return count;
    };
    EXPECT_EQ(doors(w.gwanghwamun, 5.1f), 5);
    EXPECT_EQ(doors(w.donhwamun, 1.05f), 2);

    // The Haetae stand at -14.6 in the gate's frame, south of -12: a bend
    // would have pulled them off their plinths' plan position.
    Transform* granite = Find(w.gwanghwamun, "Gwanghwamun Haetae granite 0");
    ASSERT_TRUE(granite);
    const Mesh& m = *granite->gameObject()->GetComponent<MeshFilter>()->sharedMesh;
    Bounds b = m.bounds();
    // The expected edges are taken from the same half span the builder uses, so they follow the
    // geographic data. The granite reaches 0.94 beyond it on both sides: a half span of 8.8 would
    // put the edges at x = 9.74 and -9.74.
    float half = CoastalStreet::HaetaeHalfSpan(*w.jongnoGeo);
    EXPECT_NEAR(b.center.z, -14.6f, 1e-3);
    EXPECT_NEAR(b.max().x, half + 0.94f, 1e-3);
    EXPECT_NEAR(b.min().x, -half - 0.94f, 1e-3);
    EXPECT_FALSE(Find(w.donhwamun, "Gwanghwamun Haetae granite 0"));
}

TEST(JongnoFigures, StreamTreesSkipTheBridgesButKeepCounting) {
    auto trees = JongnoPlan::StreamTrees(6.6f);
    EXPECT_EQ(trees.size(), 34u);
    EXPECT_FLOAT_EQ(trees.front().z, -16);
    bool found = false;
    for (const auto& t : trees) {
        // These are positions on the regular row z = -16 + 6.6 × step: steps 6, 15, 24, 25 and 34.
        // Step 6, for example, is -16 + 39.6 = 23.6.
        for (float skipped : {23.6f, 83.0f, 142.4f, 149.0f, 208.4f}) EXPECT_GT(std::fabs(t.z - skipped), 0.01f);
        // Step 7 is -16 + 46.2 = 30.2, just after the gap at step 6. Its species follows the step
        // number, not the number of trees placed so far, so a gap must not shift the species of
        // later trees.
        if (std::fabs(t.z - 30.2f) < 1e-3f) {
            found = true;
            EXPECT_TRUE(t.zelkova) << "step 7";
        }
    }
    EXPECT_TRUE(found);
    CoastalStreet::JongnoTreeRoad row;
    row.spacing = 3;
    EXPECT_FLOAT_EQ(Geo::Spacing(row, 6.6f), 6.6f) << "3 m counts as absent";
    row.spacing = 7.2f;
    EXPECT_FLOAT_EQ(Geo::Spacing(row, 6.6f), 7.2f);
    EXPECT_EQ(JongnoPlan::BlockSeed(1, 1), 0);
    EXPECT_EQ(JongnoPlan::TreeCounterStart(1, 1), 38);
    EXPECT_EQ(JongnoPlan::BlockSeed(4, 3), 22);
    EXPECT_EQ(JongnoPlan::TreeCounterStart(4, 3), 145);
}

TEST(JongnoFigures, GarlandsAndStatues) {
    // The short span of 2 still gets 4 lanterns and the long span of 60 stops at 8; 13 falls
    // between those limits with 5.
    struct { float span; int lanterns; } garlands[] = {{24, 8}, {10, 4}, {13, 5}, {2, 4}, {60, 8}};
    for (auto g : garlands) EXPECT_EQ(CoastalStreet::GarlandLanterns(0, g.span), g.lanterns) << g.span;
    // 18 falls between the limits: 18 × 12/29 = 7.448276. At that ratio 25 would give 10.34 and is
    // held at 8.8, while 10 would give 4.14 and is raised to 7.2. Both 0 and 1 count as no data
    // and take the default 8.317242.
    struct { float data, half; } spans[] = {{0, 8.317242f}, {25, 8.8f}, {1, 8.317242f}, {18, 7.448276f}, {10, 7.2f}};
    for (auto s : spans) {
        Geo geo;
        geo.haetaeHalfSpanMeters = s.data;
        EXPECT_NEAR(CoastalStreet::HaetaeHalfSpan(geo), s.half, 1e-5) << s.data;
    }
}

TEST(JongnoFigures, TowerStoreysAgesAndHeights) {
    // The seed picks an entry from each list by wrapping round: seed 3 over {4, 9} gives index 3 %
    // 2 = 1, hence 9 storeys and the year 1970. Floors of 1 and 40 are brought to 3 and 15. A
    // tower of 1984 is aged and one of 1985 is not; year 0 means unknown and does not count as
    // old.
    struct Case {
        std::vector<int> floors, years;
        int seed, storeys;
        bool aged;
    } cases[] = {
        {{}, {}, 7, 8, false},       {{1}, {}, 0, 3, false},          {{40}, {}, 0, 15, false},
        {{5}, {1984}, 0, 5, true},   {{5}, {1985}, 0, 5, false},      {{5}, {0}, 0, 5, false},
        {{4, 9}, {2000, 1970}, 3, 9, true},
    };
    for (const Case& c : cases) {
        Geo geo;
        geo.towerFloors = c.floors;
        geo.towerYears = c.years;
        EXPECT_EQ(JongnoPlan::TowerStoreys(geo, c.seed), c.storeys) << c.seed;
        EXPECT_EQ(JongnoPlan::TowerAged(geo, c.seed), c.aged) << c.seed;
    }
    EXPECT_NEAR(JongnoPlan::TowerHeight(8, false), 26.34f, 1e-4);
    EXPECT_NEAR(JongnoPlan::TowerHeight(8, true), 24.45f, 1e-4);
}

TEST(JongnoFigures, RidgeHeightsHaveAFloorAndACeiling) {
    // Elevations at or below zero are treated as 0.2 degrees: 4 + 248 × 1.28 × tan(0.2°) = 5.1081,
    // the same for 0 and -3. In the last case the bias of -100 would sink the ridge, so the result
    // is raised to 4.
    struct { float elev, r, k, bias, height; } cases[] = {
        {0, 248, 1.28f, 4, 5.1081f}, {-3, 248, 1.28f, 4, 5.1081f}, {0, 248, 1, -100, 4}};
    for (auto c : cases) EXPECT_NEAR(CoastalStreet::RidgeHeight(c.elev, c.r, c.k, c.bias), c.height, 1e-3) << c.elev;
    // The tangent grows without limit towards 90 degrees, so steep elevations are capped before it
    // is used. Equal results at 89.99 and 90 show that both lie past the cap.
    float steep = CoastalStreet::RidgeHeight(89.99f, 248, 1.28f, 4);
    EXPECT_TRUE(std::isfinite(steep));
    EXPECT_EQ(steep, CoastalStreet::RidgeHeight(90, 248, 1.28f, 4));
    EXPECT_LT(steep, 1000);
}

// Bays per side are rounded half to even and at least one; every bay comes
// with its two fins and its top, four quads.
TEST(JongnoFigures, BandBaysBySide) {
    // The bay counts are written side by side round the ring. A side of length 1 would round to no
    // bays and is raised to one, so the 1 by 1 band has four.
    struct { float along, across; bool hanok; int bays; } cases[] = {
        {24.024f, 1, true, 6 + 1 + 6 + 1},
        {28.05f, 1, false, 5 + 1 + 5 + 1},
        {1, 1, false, 4},
        {18.5f, 5.3f * 1.5f, false, 3 + 2 + 3 + 2},  // 3.49 -> 3; 1.5 -> 2
    };
    for (auto c : cases) {
        ShopMesh mesh;
        CoastalStreet::ShopBand(mesh, 0, c.along, 0, c.across, 0, 3, 0, c.hanok, false);
        // Four quads of four vertices make 16 a bay; the first case has 14 bays and so 224
        // vertices.
        EXPECT_EQ(mesh.positions.size(), 16u * c.bays) << c.along;
        ExpectFacesAgreeWithNormals(mesh.positions, mesh.normals, mesh.indices, 0.99f, "band");
    }
    // The photographs face out of the ring: a bay on the south side faces -z.
    ShopMesh mesh;
    CoastalStreet::ShopBand(mesh, 0, 10, 0, 10, 0, 3, 0, false, false);
    EXPECT_LT(mesh.normals[0].z, -0.99f);
}

TEST(JongnoFigures, RoofSegmentsAndFacing) {
    // Short sides do not go below four segments, as both depths of 2 show. The first roof has 5 ×
    // 2 × (5 + 4) + 1 = 91 quads, or 364 vertices.
    struct { float width, depth; int segmentsLong, segmentsShort; } cases[] = {{9.4f, 2, 5, 4}, {2, 2, 4, 4}, {20, 12, 11, 7}};
    for (auto c : cases) {
        ShopMesh mesh;
        CoastalStreet::TiledRoof(mesh, {0, 3, 0}, c.width, c.depth, 1.7f, false);
        // Four tiers and a fascia per segment, on two long and two short sides, and the ridge top.
        size_t quads = 5u * 2 * (c.segmentsLong + c.segmentsShort) + 1;
        EXPECT_EQ(mesh.positions.size(), 4 * quads) << c.width;
        // The tiles face up; the fascias under the eaves face out.
        for (size_t q = 0; q + 1 < quads; ++q) {
            // Corners 0 and 2 are opposite, so their midpoint is the quad's centre. The roof is
            // centred on x = z = 0, so the centre's horizontal position also points outwards,
            // which gives the fascia check its direction. The fascia is the fifth quad of each
            // segment, hence the remainder 4.
            size_t i = 4 * q;
            Vector3 centre = (mesh.positions[i] + mesh.positions[i + 2]) * 0.5f;
            if (q % 5 == 4)
                EXPECT_GT(Vector3::Dot(mesh.normals[i], Vector3(centre.x, 0, centre.z)), 0) << c.width << " fascia " << q;
            else
                EXPECT_GT(mesh.normals[i].y, 0) << c.width << " tile " << q;
        }
        EXPECT_GT(mesh.normals.back().y, 0.99f) << "the ridge top";
    }
}

TEST(JongnoFigures, PhotoCellsAndBays) {
    Rect r = CoastalStreet::PhotoUv(Photo::Ashlar, 0, 1);
    // The atlas is 4096 pixels wide with four cells a side, each 1024 pixels. A margin of 17 is
    // kept off every edge, leaving 1024 - 34 = 990.
    EXPECT_FLOAT_EQ(r.x, 17.0f / 4096);
    EXPECT_FLOAT_EQ(r.y, 0.25f + 17.0f / 4096);
    EXPECT_FLOAT_EQ(r.width, 990.0f / 4096);
    // The last two arguments are a start and an end within the cell's usable height, not a start
    // and a length: 0.25 to 0.5 gives a height of 0.25 × 990 pixels.
    Rect slice = CoastalStreet::PhotoUv(Photo::NightOffice, 0.25f, 0.5f);
    EXPECT_FLOAT_EQ(slice.x, 0.75f + 17.0f / 4096);
    EXPECT_FLOAT_EQ(slice.y, 17.0f / 4096 + 0.25f * 990 / 4096);
    EXPECT_FLOAT_EQ(slice.height, 0.25f * 990 / 4096);
    ShopMesh bay;
    CoastalStreet::PhotoBay(bay, Photo::Retail, {0, 0, 0}, {2, 0, 0}, 3);
    EXPECT_LT(bay.normals[0].z, -0.99f) << "a on the left of b seen from -z";
}

// The pieces write plain boards and tubes: each checked for NaN, indices and
// faces that point inward.
TEST(JongnoFigures, FurnitureMeshesAreSound) {
    auto check = [](const PromenadeMesh& m, const char* what) {
        // A NaN or an infinity in any coordinate carries through the sum, so one test covers all
        // three.
        for (Vector3 p : m.vertices) ASSERT_TRUE(std::isfinite(p.x + p.y + p.z)) << what;
        ExpectFacesAgreeWithNormals(m.vertices, m.normals, m.indices, 0, what);
    };
    PromenadeMesh a(nullptr), b(nullptr), c(nullptr), d(nullptr);
    CoastalStreet::AddJongnoStreetTree(a, b, c, 10, 20, 1.32f, false);
    CoastalStreet::AddJongnoStreetTree(a, b, c, 11, 20, 5, true);
    // Counted here because the stall and the shelter below also write into b; after them the total
    // would no longer be the leaf cards alone.
    EXPECT_EQ(b.vertices.size(), 4u * (11 + 8)) << "leaf cards: 11 branches, and 8 on a fringe tree";
    CoastalStreet::AddJongnoLamp(a, c, 1, 2);
    CoastalStreet::AddJongnoTrafficSignal(a, c, d, 1, 2, true);
    CoastalStreet::AddPojangmachaStall(b, a, c, d, 1, 2);
    CoastalStreet::AddJongnoBusShelter(a, b, c, 1, 2);
    CoastalStreet::AddOverheadLanternGarland(a, b, c, 0, 24, 3, 5.45f);
    check(a, "steel and timber");
    check(c, "glow");
    check(d, "steel");
    // The stall's tarp faces up on both slopes.
    PromenadeMesh tarp(nullptr), rest(nullptr);
    CoastalStreet::AddPojangmachaStall(tarp, rest, rest, rest, 0, 0);
    // The first slope takes vertices 0 to 3 and its valance the next 68, so the second slope
    // starts at 4 + 68 = 72. Changing the valance's boards moves that index.
    const size_t board = 8 * 4 + 12 * 3;  // the valance after each slope
    EXPECT_GT(tarp.normals[0].y, 0.5f);
    EXPECT_LT(tarp.normals[0].z, 0) << "the south slope";
    EXPECT_GT(tarp.normals[4 + board].y, 0.5f);
    EXPECT_GT(tarp.normals[4 + board].z, 0) << "the north slope";
}

// Samples in any order make ridges that face the district; lights follow
// the first sample of each pair; the skylines keep their plan shape south
// of z = -12, where the Busan bend would have moved them.
TEST_F(JongnoDistrictTest, RidgesFaceTheDistrictAndSkylinesStayInPlan) {
    Graphics::SetBackend(nullptr);
    CoastalStreet& w = Street();
    // Only an empty root is made, not the full district, so the ridges found below come from the
    // record in this test alone.
    w.jongnoDistrict = GameObject::Create("Jongno district", director->transform())->transform();
    Geo geo;
    // Azimuths are given in descending order on purpose: the builder has to sort them before
    // joining neighbours, or the ridge could face away from the district.
    for (float az : {40.0f, 26.0f, 10.0f, -20.0f}) geo.northSkyline.push_back({az, 5.2f, 0, 0});
    geo.eastSkyline.push_back({60, 3, 0, 0});  // one sample: no arc
    w.BuildJongnoMountainRidges(&geo);
    Transform* ridge = Find(w.jongnoDistrict, "Bugaksan · Inwangsan · Bukhansan skyline");
    ASSERT_TRUE(ridge);
    const Mesh& m = *ridge->gameObject()->GetComponent<MeshFilter>()->sharedMesh;
    for (size_t i = 0; i < m.vertices().size(); ++i) {
        Vector3 toOrigin = Vector3(44, 0, 235) - m.vertices()[i];
        // Height is dropped so that only the horizontal facing counts. A dot product above 0.9
        // allows the normal to be about 25 degrees off the direction to the plan point (44, 235).
        toOrigin.y = 0;
        EXPECT_GT(Vector3::Dot(m.normals()[i], toOrigin.normalized()), 0.9f) << i;
    }
    // Sorted: -20, 10, 26, 40. Pairs starting at -20 and 10 qualify by
    // azimuth, and the one starting at 26 too, though 40 lies outside.
    Transform* lights = Find(w.jongnoDistrict, "Bugaksan · Inwangsan · Bukhansan skyline · Hanyangdoseong lights");
    ASSERT_TRUE(lights);
    // Three qualifying pairs with one light each, and four vertices a light.
    EXPECT_EQ(lights->gameObject()->GetComponent<MeshFilter>()->sharedMesh->vertexCount(), 3 * 4);
    EXPECT_FALSE(Find(w.jongnoDistrict, "Naksan · eastern Seoul ridge"));

    w.BuildSouthernSkyline();
    Transform* south = Find(w.jongnoDistrict, "Southern skyline · Namsan");
    ASSERT_TRUE(south);
    Bounds b = south->gameObject()->GetComponent<MeshFilter>()->sharedMesh->bounds();
    // The nearest edge is one degree off due south on a circle of radius 215 centred at z = -12,
    // so it lies at -12 - 214.967 = -226.967 rather than at -227.
    EXPECT_NEAR(b.min().z, -12 - 215 * std::cos(3.14159265f / 180), 1e-3) << "the quad edge nearest due south";
    EXPECT_NEAR(b.min().y, -10, 1e-4);
    EXPECT_NEAR(b.max().y, 54, 1e-4);
}

// Without geographic data every value takes its default and the district
// still builds in full, only without mountain ridges.
TEST_F(JongnoDistrictTest, AnEmptyRecordStillBuildsTheDistrict) {
    Graphics::SetBackend(nullptr);
    CoastalStreet& w = Street();
    // The empty record must be in place before the build, which takes its values from it.
    w.jongnoGeo = std::make_shared<Geo>();
    w.BuildJongnoDistrict();
    ASSERT_TRUE(w.jongnoDistrict);
    EXPECT_TRUE(Find(w.jongnoDistrict, "Southern skyline · Namsan"));
    EXPECT_FALSE(Find(w.jongnoDistrict, "Bugaksan · Inwangsan · Bukhansan skyline"));
    EXPECT_FALSE(Find(w.jongnoDistrict, "Naksan · eastern Seoul ridge"));
    // The same 30 colliders as with the full data: the plots do not depend on the record.
    EXPECT_EQ(w.jongnoDistrict->gameObject()->GetComponents<MeshCollider>().size(), 30u);
    Transform* granite = Find(w.gwanghwamun, "Gwanghwamun Haetae granite 0");
    ASSERT_TRUE(granite);
    // With no span recorded the statues stand at the default 8.317242, so the granite ends at x =
    // 9.257242.
    EXPECT_NEAR(granite->gameObject()->GetComponent<MeshFilter>()->sharedMesh->bounds().max().x, 8.317242f + 0.94f,
                1e-3);
}
