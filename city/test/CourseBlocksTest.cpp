#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "city/ShopStreet.h"
#include "city/StreetSigns.h"
#include "city/test/CityTestKit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "world/PromenadeMesh.h"
#include "city/test/CityStreetFixture.h"

using namespace vestrel;

namespace {

using Shops = CoastalStreet::ShopStreet;
using Signs = CoastalStreet::StreetSigns;

float HarbourModuleX(int style) { return Shops::HarbourModule(style, 1).x; }

// Meshes keep their lists (no renderer), so every object can be read back.
class CourseBlocksTest : public CityStreetTest {
protected:
    CoastalStreet& World() {
        Graphics::SetBackend(nullptr);
        return Street();
    }
    // The district as the coast builds it on the first district course.
    Transform* District() {
        CoastalStreet& w = World();
        Transform* root = GameObject::Create("Gwangalli district", w.root)->transform();
        Shops(w, root).BuildCourseBlocks();
        return Find(root, "Gwangalli waterfront street");
    }
};

}  // namespace

// ---- Course district blocks

TEST_F(CourseBlocksTest, TheDistrictIsSoundBandedAndBuiltOnce) {
    Transform* street = District();
    ASSERT_TRUE(street);
    int meshes = 0;
    ForEachMesh(street, [&](GameObject* go, const Mesh& mesh) {
        ++meshes;
        // Lamp tubes and bevelled boards have smooth normals.
        ExpectSoundCityMesh(mesh, go->name());
    });
    EXPECT_GT(meshes, 40);
    for (int r = 1; r <= 5; ++r) EXPECT_TRUE(Find(street, "Masonry and windows " + std::to_string(r))) << r;
    // The waterfront's own paint and asphalt are section 1; the grid's are
    // section 0, each built once.
    for (const char* name : {"AccessAsphalt 0", "AccessAsphalt 1", "Ochre road enamel 0", "Ochre road enamel 1",
                             "Outer waterfront paving 1", "District sidewalks 0", "White road enamel 0",
                             "Cast utility covers 0", "GwanganSigns wayfinding 0", "GwanganSigns shopfronts 0"}) {
        EXPECT_EQ(CountNamed(street, name), 1) << name;
    }
    EXPECT_FALSE(Find(street, "Outer waterfront paving 0"));
    // What lies flat on the road casts on nothing and costs a shadow draw in
    // every cascade; what stands up keeps its shadow, a band's blocks all
    // through their one shadow batch.
    const struct {
        const char* name;
        ShadowCastingMode casts;
    } shadows[] = {{"AccessAsphalt 0", ShadowCastingMode::Off},
                   {"AccessAsphalt 1", ShadowCastingMode::Off},
                   {"District sidewalks 0", ShadowCastingMode::Off},
                   {"Outer waterfront paving 1", ShadowCastingMode::Off},
                   {"Storm drain iron 0", ShadowCastingMode::Off},
                   {"Cast utility covers 0", ShadowCastingMode::Off},
                   {"District granite kerbs 0", ShadowCastingMode::On},
                   {"District stainless lamp pole 0", ShadowCastingMode::On},
                   {"Masonry and windows 1", ShadowCastingMode::Off},
                   {"Shadow casters 1", ShadowCastingMode::ShadowsOnly},
                   {"Shadow casters 5", ShadowCastingMode::ShadowsOnly}};
    for (const auto& c : shadows) {
        Transform* t = Find(street, c.name);
        ASSERT_TRUE(t) << c.name;
        EXPECT_EQ(t->gameObject()->GetComponent<MeshRenderer>()->shadowCastingMode, c.casts) << c.name;
    }

    // The base asphalt is cut at the bend's start: two flat quads, the
    // northern one untouched by the bend.
    const Mesh* base = MeshOf(street, "AccessAsphalt 0");
    ASSERT_TRUE(base);
    ASSERT_EQ(base->vertexCount(), 8);
    for (Vector3 p : base->vertices()) {
        if (p.z >= -12) {
            EXPECT_TRUE(p.x == -4 || p.x == 160) << p.x << " " << p.z;
        }
    }
    // Waterfront paving never faces down where the bank lies east of the kerb.
    for (Vector3 n : MeshOf(street, "Outer waterfront paving 1")->normals()) EXPECT_GT(n.y, 0.5f);
}

TEST_F(CourseBlocksTest, PlotsTakeRunningSeedsAndAColliderEach) {
    Transform* street = District();
    ASSERT_TRUE(street);
    auto boxes = street->gameObject()->GetComponents<BoxCollider>();
    ASSERT_EQ(boxes.size(), 31u) << "the base and one per plot";
    EXPECT_EQ(boxes[0]->size(), Vector3(164, 0.2f, 386));
    const GwanganGeoData& geo = World().LoadGwanganGeo();
    // Plot seeds run west to east along a row, then up the rows.
    for (int seed = 0; seed < 30; ++seed) {
        int block = seed / 2, row = block / 3 + 1, col = block % 3 + 1;
        float u = CoastalStreet::GridStreetXs[static_cast<size_t>(col - 1)] + 6;
        float v = CoastalStreet::GridStreetXs[static_cast<size_t>(col)] - 6;
        float h = CoastalStreet::GwanganCrossingZs[static_cast<size_t>(row - 1)] + 6;
        float m = CoastalStreet::GwanganCrossingZs[static_cast<size_t>(row)] - 6;
        float mid = (h + m) / 2;
        const BoxCollider* box = boxes[static_cast<size_t>(seed + 1)];
        EXPECT_FLOAT_EQ(box->center().x, (u + v) / 2) << seed;
        EXPECT_FLOAT_EQ(box->center().z, seed % 2 ? (mid + 1 + m - 2) / 2 : (h + 2 + mid - 1) / 2) << seed;
        int storeys = Shops::DistrictStoreys(&geo, seed);
        int year = geo.districtYears.empty() ? 1995 : geo.districtYears[static_cast<size_t>(seed) % geo.districtYears.size()];
        float floor = year >= 1 && year <= 1994 ? 3.02f : 3.2f;
        EXPECT_NEAR(box->size().y, 3.75f + floor * static_cast<float>(storeys - 1), 1e-4f) << seed;
    }
    // The first block's drain stands at s = 2: J = 36 - 4.8 - 4.4.
    const Mesh* drains = MeshOf(street, "Storm drain iron 0");
    ASSERT_TRUE(drains);
    const auto& p = drains->vertices();
    EXPECT_TRUE(std::any_of(p.begin(), p.end(), [](Vector3 q) {
        return std::fabs(q.x - 34.06f) < 1e-4f && std::fabs(q.z - (26.8f - 0.38f)) < 1e-4f;
    }));
}

TEST(CourseBlockFigures, DistrictStoreys) {
    GwanganGeoData geo;
    geo.districtFloors = {1, 2, 12, 5};
    struct Case {
        int seed, storeys;
    };
    for (Case c : {Case{0, 2}, {1, 2}, {2, 11}, {3, 5}, {6, 11}})
        EXPECT_EQ(Shops::DistrictStoreys(&geo, c.seed), c.storeys) << c.seed;
    EXPECT_EQ(Shops::DistrictStoreys(nullptr, 7), 5) << "seed mod 4 + 2";
    const GwanganGeoData empty;
    EXPECT_EQ(Shops::DistrictStoreys(&empty, 4), 2) << "an empty list keeps the seed's storeys";
}

// ---- Street signs

TEST_F(CourseBlocksTest, TheBusanSignsPlanGantriesOnTheMainRoadsOnly) {
    auto signs = World().CreateGwanganSigns();
    int n = 0, s = 0, other = 0;
    std::vector<float> northGaps;
    signs->ForEachApproach([&](int c, int r, char d, Vector3 pole, Vector3, Vector3) {
        if (d == 'N') {
            ++n;
            if (c == 1) northGaps.push_back(CoastalStreet::GwanganCrossingZs[static_cast<size_t>(r)] - pole.z);
        } else if (d == 'S') {
            ++s;
            EXPECT_NE(c, 0) << "no southbound gantry on the beach side";
        } else {
            ++other;
        }
    });
    EXPECT_EQ(n, 20);
    EXPECT_EQ(s, 15);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(signs->Poles.size(), 35u);
    // Crossing gaps 70, 66, 56, 62, 52: all 52 m or more, so 18 m each.
    for (float g : northGaps) EXPECT_NEAR(g, 18, 1e-4f);

    // A 30 m gap puts the gantry 11.4 m before the junction.
    Signs tight("Coast/GwanganSigns", nullptr, nullptr, std::vector<float>{0, 30}, true, false);
    ASSERT_FALSE(tight.Poles.empty());
    EXPECT_NEAR(tight.Poles[0].y, 11.4f, 1e-4f) << "the first southbound gantry, after the junction at 0";
    EXPECT_TRUE(tight.NearPole(tight.Poles[0].x + 1.4f, tight.Poles[0].y + 2.9f, 3));
    EXPECT_FALSE(tight.NearPole(tight.Poles[0].x + 1.5f, tight.Poles[0].y, 3));
}

TEST_F(CourseBlocksTest, PicksWrapAndMissingKeysKeepTheirSteel) {
    const std::vector<std::string> pool = {"a", "b", "c"};
    EXPECT_EQ(*Signs::Pick(pool, -1), "c");
    EXPECT_EQ(*Signs::Pick(pool, 7), "b");
    EXPECT_EQ(Signs::Pick(std::vector<std::string>{}, 3), nullptr);
    EXPECT_EQ(Signs::Pick(nullptr, 3), nullptr);

    auto signs = World().CreateGwanganSigns();
    PromenadeMesh steel(nullptr);
    signs->RoadPlates(steel, 0, 0, 99, 99, 99, 99, 3.05f);
    EXPECT_FALSE(steel.indices.empty()) << "the boards stand without their faces";
    EXPECT_TRUE(signs->sheets[0].indices.empty());

    const std::string& key = signs->cells.begin()->first;
    signs->Blade(steel, key, 10, 1, 5, 20);
    size_t faces = signs->sheets[0].indices.size() + signs->sheets[1].indices.size();
    EXPECT_EQ(faces, 12u) << "one quad on each side of the blade";
    for (Vector3 p : signs->sheets[signs->cells.begin()->second.sheet].vertices) {
        EXPECT_NEAR(p.x, 10.62f, 0.3f);
        EXPECT_NEAR(std::fabs(p.z - 20), 0.055f, 1e-4f);
    }
}

// A gantry seen from behind shows its sign too, on the back of its steel
// panel, not a blank slab.
TEST_F(CourseBlocksTest, AnOverheadSignReadsFromBothSides) {
    Signs signs("Coast/GwanganSigns", nullptr, nullptr, std::vector<float>{0, 70}, true, false);
    ASSERT_TRUE(signs.cells.count("ov:1:0:S"));
    PromenadeMesh steel(nullptr);
    signs.BuildOverhead(steel, false);
    // Southbound at street 1: panel (36.6, 6, 18) facing +z, its board from
    // z 17.86 to 17.96 (0.09 behind the panel, 0.1 thick).
    std::vector<float> front, back;
    for (const PromenadeMesh& sheet : signs.sheets)
        for (std::size_t i = 0; i < sheet.vertices.size(); ++i) {
            Vector3 p = sheet.vertices[i];
            if (std::fabs(p.x - 36.6f) > 2.3f || std::fabs(p.z - 18) > 0.5f) continue;
            (sheet.normals[i].z > 0 ? front : back).push_back(p.z);
        }
    ASSERT_EQ(front.size(), 4u);
    ASSERT_EQ(back.size(), 4u);
    for (float z : front) EXPECT_GT(z, 17.96f) << "in front of the board";
    for (float z : back) EXPECT_LT(z, 17.86f) << "behind the board";
}

TEST_F(CourseBlocksTest, AShortManifestRegistersOnlyItsFullKeys) {
    fs::path dir = fs::temp_directory_path() / ("vestrel-signs-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Test");
    std::ofstream(dir / "Test" / "Short.json")
        << R"({"keys": ["ov:1:0:S", "ix:1:0", "rd:ns:0:0"], "sheets": [0, 1], "rects": [0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1, 0, 0]})";
    Resources::SetRoots({dir});
    std::string logged;
    int hook = Log::AddListener([&](LogLevel level, const std::string& m) {
        if (level == LogLevel::Warning) logged += m;
    });
    Signs signs("Test/Short", nullptr, nullptr, CoastalStreet::GwanganCrossingZs, true, false);
    Log::RemoveListener(hook);
    fs::remove_all(dir);
    EXPECT_EQ(signs.cells.size(), 2u);
    EXPECT_TRUE(signs.cells.count("ix:1:0"));
    EXPECT_FALSE(signs.cells.count("rd:ns:0:0"));
    EXPECT_NE(logged.find("Test/Short"), std::string::npos) << logged;
}

// ---- Harbour elevations and buildings

TEST_F(CourseBlocksTest, LandmarkElevationFigures) {
    Shops shops(World(), director->transform());
    const ShopPlane front({0, 0, 0}, {0, 0, 1});  // In = -x
    // A Terradium facade of exactly 19.5 m takes the short rule: three 6.4 m
    // modules of style 1.
    shops.HarbourElevation(front, 19.5f, 3.75f, 30, 9, Shops::Terradium);
    ASSERT_FALSE(shops.harbourSkins.uvs.empty());
    float upperX = shops.harbourSkins.uvs.back().x;
    EXPECT_NEAR(upperX, Shops::HarbourModule(1, 1).x, 1e-5f);
    EXPECT_EQ(Shops::HarbourModule(1, 3).x, 0.252f);
    EXPECT_NEAR(Shops::HarbourModule(5, 2).y, 0.004f, 1e-6f);
    EXPECT_NEAR(Shops::HarbourModule(5, 2).height, 0.328f, 1e-6f);

    // A landmark kept at one storey, or at fewer than its podium, stays under its roof.
    for (int floors : {0, 1, 2, 3}) {
        shops.harbourSkins = ShopMesh();
        shops.HarbourElevation(front, 30, 3.45f, 20, floors, Shops::Pharos);
        for (Vector3 p : shops.harbourSkins.positions) {
            ASSERT_TRUE(std::isfinite(p.y)) << floors;
            EXPECT_LE(p.y, 20 + 1e-4f) << floors;
        }
    }

    // Shorter than 1.3 m: one plain panel above the podium and no roof cap.
    shops.roofs = ShopMesh();
    shops.trim = ShopMesh();
    shops.HarbourElevation(front, 1.2f, 3.45f, 20, 6, Shops::Apartments);
    EXPECT_TRUE(shops.roofs.indices.empty());
    EXPECT_EQ(shops.trim.indices.size(), 18u) << "two ledges and the panel";

    // Hamilton's narrow strip unless the facade looks west enough.
    struct Case {
        Vector3 along;
        float x;
    };
    for (Case c : {Case{{0, 0, -1}, 0.87992f}, {{0, 0, 1}, HarbourModuleX(6)}}) {
        shops.harbourSkins = ShopMesh();
        shops.HarbourElevation(ShopPlane({0, 0, 0}, c.along), 20, 3.45f, 20, 8, Shops::Hamilton);
        EXPECT_NEAR(shops.harbourSkins.uvs.back().x, c.x, 1e-5f);
    }
}

TEST_F(CourseBlocksTest, HarbourBuildingFigures) {
    Shops shops(World(), director->transform());
    Shops::Building house;
    house.way = 5;
    house.kind = "house";
    house.points = {20, 100, 45, 100, 45, 110, 20, 110};  // west edge (x 20) faces the street
    house.core = {32.5f, 105};
    house.roof = {0, 1, 2, 0, 2, 3};
    shops.HarbourBuilding(house);
    // 2 floors, 6.75 m: one upper storey from 3.45 to the eaves.
    float top = -INFINITY;
    for (Vector3 p : shops.upper.positions) top = std::max(top, p.y);
    EXPECT_NEAR(top, 6.75f, 1e-4f);
    // The street edge is 10 m (two 6.1 m modules: 2 bays); the 25 m edges
    // look away (3 bays of 8.33 m); the 10 m back (1 bay).
    EXPECT_EQ(shops.walls.indices.size() / 6, 2u);
    EXPECT_EQ(shops.lanes.indices.size() / 6, 3u + 3u + 1u);

    Shops wide(World(), director->transform());
    Shops::Building front = house;
    front.points = {20, 100, 21, 100, 21, 125, 20, 125};
    front.core = {20.5f, 112.5f};
    wide.HarbourBuilding(front);
    EXPECT_EQ(wide.walls.indices.size() / 6, 4u) << "25 m toward the street: 4 bays of 6.25 m";
}
