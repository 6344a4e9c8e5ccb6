/*
 * Checks the districts' data files and textures against what their readers rely on: that they
 * load, that records are well formed, and that cross-references between files hold. The fixture
 * points the global resource roots at the source and generated assets, so hand-kept records and
 * painted sheets are read through the same calls. ASSERT is used where later lines would index or
 * dereference the value, and EXPECT where the remaining checks still make sense. The sign and
 * swatch tests go on to sample decoded pixels, which ties the rectangles in the data to the
 * pictures actually drawn.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/MaterialFile.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

using namespace vestrel;
using nlohmann::json;

namespace {

// The roots are global state in Resources, so they are set before each test and cleared after it
// to keep them from leaking into other fixtures.
class CityData : public ::testing::Test {
protected:
    void SetUp() override { Resources::SetRoots({VESTREL_SOURCE_DIR "/assets", VESTREL_GENERATED_ASSETS}); }
    void TearDown() override { Resources::SetRoots({}); }
    static json Load(const char* path) {
        auto text = Resources::LoadText(path);
        // EXPECT rather than ASSERT, because gtest's ASSERT can only return from a void function.
        // An absent file yields a null value and malformed text a discarded one, and callers meet
        // either in their own checks.
        EXPECT_TRUE(text) << path << " is missing";
        return text ? json::parse(*text, nullptr, false) : json();
    }
};

// Warnings and errors logged while `body` runs.
template <typename F>
std::vector<std::string> Complaints(F body) {
    std::vector<std::string> said;
    // The listener holds a reference to said, so it has to be removed before the function returns.
    // That relies on body returning normally, not throwing.
    int hook = Log::AddListener([&](LogLevel level, const std::string& m) {
        if (level == LogLevel::Warning || level == LogLevel::Error) said.push_back(m);
    });
    body();
    Log::RemoveListener(hook);
    return said;
}

// Way numbers of the plots that NamedPlotsCarryTheirRolesOnTheRightEdges looks up. The first group
// is sought in the harbour file, apart from Terradium, which is sought with the corner plots in
// the blocks file.
constexpr int Terradium = 981484296, Pharos = 780056729, Apartments = 1163336067, FishMarket = 780056735,
              Hamilton = 780056737, CafeCorner = 1236979810, StudioCorner = 1236979820, StairCorner = 1236979821,
              PotteryFront = 1236979822;

}  // namespace

TEST_F(CityData, EveryTextDataFileParses) {
    for (const char* path : {"Coast/GwanganBlocks", "Coast/MillakApproach", "Coast/GwanganGeo", "Jongno/JongnoGeo",
                             "Coast/GwanganSigns", "Jongno/Signs"}) {
        json j = Load(path);
        // Load's discarded value for malformed text is not an object, so this one check covers
        // both bad syntax and a wrong top-level type.
        EXPECT_TRUE(j.is_object()) << path << " does not parse as a JSON object";
    }
}

TEST_F(CityData, MaterialFilesLoadWithTheirShadersAndTextures) {
    for (const char* path : {"Coast/ShopsFittings", "Coast/ShopsRoomLight", "Coast/ShopsOliveLeaves"}) {
        std::shared_ptr<Material> m;
        // A material can come back non-null and still have logged a warning or error on the way,
        // so the log is checked as well as the pointer.
        auto said = Complaints([&] { m = MaterialFile::Load(path); });
        EXPECT_TRUE(m) << path;
        // gtest evaluates the streamed message only on failure, so front() is never called on an
        // empty list.
        EXPECT_TRUE(said.empty()) << path << ": " << said.front();
    }
}

TEST_F(CityData, EveryTextureTheDistrictsNameDecodes) {
    const char* const textures[] = {
        "Coast/Shopfronts", "Coast/GwanganUpperBays", "Coast/MillakWindowBays", "Coast/ShopsFittingsAtlas",
        "Coast/ShopsInteriorSigns", "Coast/ShopsRoomLightAtlas", "Coast/PotteryStudio", "Coast/GwanganShopLetters",
        "Coast/DeliveryPanels", "Coast/GwanganHardware", "Coast/RoofMembrane", "Coast/ShopsOliveLeavesCards",
        "Coast/ShopsCityHills", "Coast/ShopsCityApartments", "Coast/ShopsFoothill", "Coast/ShopsCityCanopy",
        "Coast/ServiceCover", "Coast/ServiceCoverNormal", "Coast/GwanganSignsWayfinding", "Coast/GwanganSignsShops",
        "Jongno/Architecture", "Jongno/WindowLight", "Jongno/StreamRipples", "Jongno/PalaceGinkgo",
        "Jongno/Destinations", "Jongno/Downtown", "Jongno/SignsWayfinding", "Jongno/SignsShops"};
    for (const char* path : textures) {
        auto bytes = Resources::LoadBytes(std::string(path));
        ASSERT_TRUE(bytes) << path << " is missing";
        std::string why;
        auto image = ImageCodec::Decode(*bytes, &why);
        // An undecodable image stops the test here, since the width check dereferences it.
        ASSERT_TRUE(image) << path << ": " << why;
        EXPECT_GE(image->width, 64) << path;
    }
}

TEST_F(CityData, ReliefHoldsTheFullGridAndRisesInland) {
    auto bytes = Resources::LoadBytes("Coast/GwanganRelief");
    ASSERT_TRUE(bytes);
    // 49 rings of 97 columns at two bytes each make 9506 bytes. sample() indexes without bounds
    // checks and depends on this.
    ASSERT_EQ(bytes->size(), 49u * 97u * 2u);
    // Rings are stored one after another, low byte first. The bytes 0x2C and 0x01 give 44 + 256 =
    // 300, or 294 m once the zero level of 6 is taken off.
    auto sample = [&](int k, int l) { return (*bytes)[(97 * k + l) * 2] + 256 * (*bytes)[(97 * k + l) * 2 + 1]; };
    int nearMax = 0, farMax = 0;
    for (int l = 0; l < 97; ++l) {
        nearMax = std::max(nearMax, sample(0, l));
        // ReliefBytes spaces the rings by powers, so ring 0 lies at 300 m and ring 36 at 300 *
        // 20^0.75, about 2.8 km.
        farMax = std::max(farMax, sample(36, l));
    }
    EXPECT_LT(nearMax - 6, 60) << "the shore ring is low ground";
    EXPECT_GT(farMax - 6, 250) << "the hills stand a few kilometres inland";
    // The ceiling also catches swapped bytes: 300 read the wrong way round would be 11265.
    EXPECT_LT(farMax - 6, 1000);
}

// Footprints as the builders read them: counter-clockwise (positive shoelace
// sum) with the inward normal of edge a->b = (-(b.z - a.z), b.x - a.x), roof
// triangles that index the footprint and wind the same way, positive unique
// ways, a core inside the footprint's bounds.
TEST_F(CityData, BuildingRecordsAreWellFormed) {
    for (const char* path : {"Coast/GwanganBlocks", "Coast/MillakApproach"}) {
        json district = Load(path);
        ASSERT_TRUE(district.contains("buildings")) << path;
        // Declared inside the loop over files, so a way has to be unique within its own file only.
        std::set<long long> ways;
        for (const json& b : district["buildings"]) {
            // Names the file and way in any failure below. The default passed to value() keeps a
            // record without a way from throwing before its keys are checked.
            SCOPED_TRACE(std::string(path) + " way " + b.value("way", json()).dump());
            for (const char* key : {"way", "levels", "kind", "height", "inset", "points", "core", "roof"})
                ASSERT_TRUE(b.contains(key)) << key;
            // Read as 64 bits so that a number too large for a 32-bit int is caught by the limit
            // below and not wrapped into range.
            long long way = b["way"].get<long long>();
            EXPECT_GT(way, 0);
            EXPECT_LE(way, 2147483647LL);
            EXPECT_TRUE(ways.insert(way).second) << "duplicate way";
            std::vector<float> p = b["points"].get<std::vector<float>>();
            ASSERT_EQ(p.size() % 2, 0u);
            std::size_t n = p.size() / 2;
            ASSERT_GE(n, 3u);
            double area = 0;
            for (std::size_t i = 0; i < n; ++i) {
                std::size_t j = (i + 1) % n;
                // Sums to twice the signed area. The unit square (0,0), (1,0), (1,1), (0,1) gives
                // 0 + 1 + 1 + 0 = 2, and the reverse order gives -2.
                area += double(p[2 * i]) * p[2 * j + 1] - double(p[2 * i + 1]) * p[2 * j];
            }
            EXPECT_GT(area, 0) << "clockwise footprint";
            std::vector<int> roof = b["roof"].get<std::vector<int>>();
            ASSERT_EQ(roof.size() % 3, 0u);
            // A simple polygon of n corners splits into n - 2 triangles, so four corners need two
            // triangles, or six indices.
            EXPECT_EQ(roof.size(), 3 * (n - 2)) << "the roof covers the footprint";
            for (std::size_t t = 0; t < roof.size(); t += 3) {
                // Asserted before at() uses these indices to read the footprint.
                for (int k = 0; k < 3; ++k) ASSERT_TRUE(roof[t + k] >= 0 && roof[t + k] < int(n));
                auto at = [&](int v, int c) { return double(p[2 * roof[t + v] + c]); };
                // Twice the signed area of the triangle, in the same axes as the footprint's sum.
                // A triangle with no area gives zero and fails too.
                double cross = (at(1, 0) - at(0, 0)) * (at(2, 1) - at(0, 1)) - (at(1, 1) - at(0, 1)) * (at(2, 0) - at(0, 0));
                EXPECT_GT(cross, 0) << "roof triangle " << t / 3 << " winds against its footprint";
            }
            std::vector<float> core = b["core"].get<std::vector<float>>();
            ASSERT_EQ(core.size(), 2u);
            float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
            for (std::size_t i = 0; i < n; ++i) {
                minX = std::min(minX, p[2 * i]), maxX = std::max(maxX, p[2 * i]);
                minZ = std::min(minZ, p[2 * i + 1]), maxZ = std::max(maxZ, p[2 * i + 1]);
            }
            // Strictly inside the bounding box, which is weaker than inside the outline: a core in
            // the notch of an L-shaped plot would pass.
            EXPECT_TRUE(core[0] > minX && core[0] < maxX && core[1] > minZ && core[1] < maxZ);
        }
        // Road points are a flat list of coordinate pairs like the footprints, hence the even
        // count.
        for (const json& r : district["roads"]) {
            EXPECT_GT(r["width"].get<float>(), 0);
            EXPECT_EQ(r["points"].size() % 2, 0u);
        }
    }
}

// The named plots are where their Parts look for them, with the storefront
// edge of each corner role facing the boulevard (inward normal toward +x,
// within 6 m of the plot's nearest x, longer than 2.8 m).
TEST_F(CityData, NamedPlotsCarryTheirRolesOnTheRightEdges) {
    json blocks = Load("Coast/GwanganBlocks"), millak = Load("Coast/MillakApproach");
    std::map<long long, json> byWay;
    for (const json& b : blocks["buildings"]) byWay[b["way"].get<long long>()] = b;
    std::set<long long> harbour;
    for (const json& b : millak["buildings"]) harbour.insert(b["way"].get<long long>());
    // These plots are only checked for presence; their edges are not examined.
    for (long long way : {Pharos, Apartments, FishMarket, Hamilton}) EXPECT_TRUE(harbour.count(way)) << way;

    // Edge i runs from corner i to the next one, so reordering a footprint's points changes which
    // wall a role means. A sideEdge of -1 skips the side wall checks.
    struct Role { long long way; int frontEdge; int sideEdge; };
    for (Role role : {Role{CafeCorner, 2, 1}, Role{StairCorner, 1, 0}, Role{StudioCorner, 1, 2}, Role{PotteryFront, 1, -1}}) {
        SCOPED_TRACE(role.way);
        ASSERT_TRUE(byWay.count(role.way));
        std::vector<float> p = byWay[role.way]["points"].get<std::vector<float>>();
        ASSERT_EQ(p.size(), 8u) << "corner roles need four corners";
        // The even entries are the x coordinates of the four corners.
        float nearest = std::min({p[0], p[2], p[4], p[6]});
        auto edge = [&](int i, float& inX, float& mid, float& length) {
            int j = (i + 1) % 4;
            float dx = p[2 * j] - p[2 * i], dz = p[2 * j + 1] - p[2 * i + 1];
            length = std::hypot(dx, dz);
            // The x part of the unit inward normal, valid for counter-clockwise footprints. An
            // edge from (10, 8) to (10, 0) has dz = -8 and length 8, so inX is 1 and the wall
            // fronts the boulevard. Both ends must differ, or the length is zero.
            inX = -dz / length;
            mid = (p[2 * i] + p[2 * j]) / 2;
        };
        float inX, mid, length;
        edge(role.frontEdge, inX, mid, length);
        // The side wall is tested against the same 0.32 below, so no edge can pass as both
        // storefront and side wall. It corresponds to a normal about 71 degrees off the x axis.
        EXPECT_GT(inX, 0.32f);
        // mid is the x of the edge's midpoint, so this rejects a wall that faces the right way but
        // stands at the back of the plot.
        EXPECT_LT(mid, nearest + 6);
        EXPECT_GT(length, 2.8f);
        EXPECT_LT(nearest, 26) << "the plot fronts the boulevard";
        if (role.sideEdge >= 0) {
            edge(role.sideEdge, inX, mid, length);
            EXPECT_LT(std::fabs(inX), 0.32f) << "the side wall is not a storefront";
            EXPECT_LT(mid, 44) << "the side wall is an alley";
        }
    }
    ASSERT_TRUE(byWay.count(Terradium));
    EXPECT_GT(byWay[Terradium]["levels"].get<int>(), 3) << "a landmark keeps the levels of its record";
}

TEST_F(CityData, MillakApproachKeepsItsCurve) {
    json approach = Load("Coast/MillakApproach");
    std::vector<float> curve = approach["curve"].get<std::vector<float>>();
    // Two points at least, stored as pairs, and this also guards the reads of curve[0] and
    // curve[1].
    ASSERT_GE(curve.size(), 4u);
    EXPECT_EQ(curve.size() % 2, 0u);
    // The curve has to start at the point (-12, 0).
    EXPECT_FLOAT_EQ(curve[0], -12.0f);
    EXPECT_FLOAT_EQ(curve[1], 0.0f);
}

TEST_F(CityData, GeographicRecordsMatchTheBlocksAndKeepTheirDefaultsAside) {
    json geo = Load("Coast/GwanganGeo");
    EXPECT_GT(geo["boulevardLampSpacing"].get<float>(), 8) << "at or below 8 the promenade ignores it";
    EXPECT_GT(geo["districtLampSpacing"].get<float>(), 10) << "at or below 10 the district ignores it";
    for (const char* list : {"districtFloors", "districtYears", "districtShops"}) EXPECT_FALSE(geo[list].empty()) << list;
    // Ways of both building files together, since the geographic records cover both. The check
    // runs one way: a building without a geographic record is accepted.
    std::set<long long> ways;
    for (const char* path : {"Coast/GwanganBlocks", "Coast/MillakApproach"}) {
        json district = Load(path);
        for (const json& b : district["buildings"]) ways.insert(b["way"].get<long long>());
    }
    std::set<long long> seen;
    for (const json& g : geo["buildings"]) {
        long long way = g["way"].get<long long>();
        EXPECT_TRUE(ways.count(way)) << "geo record for unknown way " << way;
        EXPECT_TRUE(seen.insert(way).second) << "second record for way " << way << " would be ignored";
        for (const char* key : {"floors", "year", "height", "use", "shopKind"}) EXPECT_TRUE(g.contains(key)) << key;
    }

    json jongno = Load("Jongno/JongnoGeo");
    for (const char* row : {"cheonggyecheonTrees", "donhwamunTrees", "jongnoTrees"})
        EXPECT_GT(jongno[row]["spacing"].get<float>(), 3) << row << ": at or below 3 the district ignores it";
    for (const char* arc : {"northSkyline", "eastSkyline"}) {
        const json& samples = jongno[arc];
        // The comparison below needs a pair; with fewer samples it would pass without testing
        // anything.
        ASSERT_GE(samples.size(), 2u) << arc;
        // Strictly ascending, so two samples at the same azimuth fail as well.
        for (std::size_t i = 1; i < samples.size(); ++i)
            EXPECT_GT(samples[i]["az"].get<float>(), samples[i - 1]["az"].get<float>()) << arc << " ascends in azimuth";
        for (const json& s : samples) EXPECT_LT(s["elev"].get<float>(), 30) << arc;
    }
    for (const char* list : {"towerFloors", "towerYears", "jongnoShops"}) EXPECT_FALSE(jongno[list].empty()) << list;
}

// Every key the sign planners form must be in the manifest, every key must
// have its sheet and rectangle, pools name only keys of the shop sheet, and
// no two cells of a sheet overlap.
namespace {

// Builds the keys for a grid of four ns roads, numbered by c, and `crossings` ew roads, numbered
// by r. The formats must match what Wayfinding splits and counts: four parts for ov and rd, three
// for ix.
std::set<std::string> PlannerKeys(int crossings, bool mainRoadsOnly, bool beachWest, int plateBlocks) {
    std::set<std::string> keys;
    for (int r = 0; r < crossings; ++r)
        for (int c = 0; c < 4; ++c) {
            auto ov = [&](char d) { keys.insert("ov:" + std::to_string(c) + ":" + std::to_string(r) + ":" + d); };
            // Panels are left out at the ends of the grid: no N at the first crossing, no S at the
            // last, no E on the first road and no W on the last. beachWest also drops S along road
            // 0, and mainRoadsOnly drops E and W everywhere.
            if (r > 0) ov('N');
            if (r < crossings - 1 && !(c == 0 && beachWest)) ov('S');
            if (!mainRoadsOnly && c > 0) ov('E');
            if (!mainRoadsOnly && c < 3) ov('W');
            keys.insert("ix:" + std::to_string(c) + ":" + std::to_string(r));
        }
    for (int s = 0; s < 4; ++s)
        for (int b = 0; b < plateBlocks; ++b) keys.insert("rd:ns:" + std::to_string(s) + ":" + std::to_string(b));
    // Each ew road has three blocks because it runs between four ns roads.
    for (int r = 0; r < crossings; ++r)
        for (int b = 0; b < 3; ++b) keys.insert("rd:ew:" + std::to_string(r) + ":" + std::to_string(b));
    return keys;
}

}  // namespace

TEST_F(CityData, SignManifestsCoverTheirKeys) {
    struct Set {
        const char* manifest;
        const char* sheetPrefix;
        int crossings;
        bool mainRoadsOnly, beachWest;
        int plateBlocks, gantries;
        std::vector<std::string> pools;
        bool hanok;
    };
    // The gantry counts follow from the grid. Six crossings with main roads only and the beach
    // give 20 N and 15 S, or 35; five crossings with all directions give 16 + 16 + 15 + 15 = 62.
    const Set sets[] = {
        {"Coast/GwanganSigns", "Coast/GwanganSigns", 6, true, true, 5, 35, {"ns0", "ns1", "ns2", "ns3"}, false},
        {"Jongno/Signs", "Jongno/Signs", 5, false, false, 4, 62,
         {"ns0", "ns1", "ns2", "ns3", "ew0", "ew1", "ew2", "ew3", "ew4"}, true},
    };
    for (const Set& set : sets) {
        SCOPED_TRACE(set.manifest);
        json m = Load(set.manifest);
        std::vector<std::string> keys = m["keys"].get<std::vector<std::string>>();
        std::vector<int> sheets = m["sheets"].get<std::vector<int>>();
        std::vector<float> rects = m["rects"].get<std::vector<float>>();
        // The lists are parallel, and the loops below index sheets and rects by key position, so
        // the lengths are settled first.
        ASSERT_EQ(sheets.size(), keys.size());
        ASSERT_EQ(rects.size(), 4 * keys.size());
        std::map<std::string, int> sheetOf;
        // emplace refuses a key it already holds, so a repeated key shows up as a failure.
        for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_TRUE(sheetOf.emplace(keys[i], sheets[i]).second) << keys[i];

        std::set<std::string> wanted = PlannerKeys(set.crossings, set.mainRoadsOnly, set.beachWest, set.plateBlocks);
        int gantries = 0;
        for (const std::string& k : wanted) {
            EXPECT_EQ(sheetOf.count(k), 1u) << k << " is drawn by the district but missing";
            // Looked up only when present, because operator[] would insert an absent key and make
            // it count as found later.
            if (sheetOf.count(k)) {
                EXPECT_EQ(sheetOf[k], 0) << k << " belongs on the wayfinding sheet";
            }
            // The comparison adds 0 or 1. It counts the keys PlannerKeys produced, not those in
            // the manifest, so the total checks the planner rules above.
            gantries += k.rfind("ov:", 0) == 0;
        }
        EXPECT_EQ(gantries, set.gantries);

        std::set<std::string> roads;
        for (const json& pool : m["pools"]) {
            roads.insert(pool["road"].get<std::string>());
            EXPECT_FALSE(pool["keys"].empty());
            // An absent key maps to -1, so one comparison rejects both unknown keys and keys on
            // the wayfinding sheet.
            for (const json& k : pool["keys"]) EXPECT_EQ(sheetOf.count(k.get<std::string>()) ? sheetOf[k.get<std::string>()] : -1, 1) << k;
        }
        // Only the listed roads are required; further pools are allowed.
        for (const std::string& road : set.pools) EXPECT_TRUE(roads.count(road)) << "no pool for " << road;
        EXPECT_EQ(!m["hanok"].empty(), set.hanok);
        for (const json& k : m["hanok"]) EXPECT_EQ(sheetOf.count(k.get<std::string>()), 1u) << k;

        // Cells inside the sheet, not empty, not overlapping another of the same sheet,
        // and painted: the cell's centre differs from the bare sheet.
        std::optional<Image> images[2];
        for (int s = 0; s < 2; ++s) {
            auto bytes = Resources::LoadBytes(std::string(set.sheetPrefix) + (s == 0 ? "Wayfinding" : "Shops"));
            ASSERT_TRUE(bytes);
            images[s] = ImageCodec::Decode(*bytes);
            ASSERT_TRUE(images[s]);
        }
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const float* r = &rects[4 * i];
            EXPECT_TRUE(r[0] >= 0 && r[1] >= 0 && r[2] <= 1 && r[3] <= 1 && r[0] < r[2] && r[1] < r[3]) << keys[i];
            // Comparing with earlier cells only visits each pair once and never a cell with
            // itself.
            for (std::size_t j = 0; j < i; ++j) {
                const float* q = &rects[4 * j];
                // Two cells are apart if they are on different sheets or one ends where the other
                // begins, or before. Shared edges are allowed: 0.5 against 0.5 passes.
                bool apart = sheets[i] != sheets[j] || r[2] <= q[0] || q[2] <= r[0] || r[3] <= q[1] || q[3] <= r[1];
                EXPECT_TRUE(apart) << keys[i] << " overlaps " << keys[j];
            }
            // Sheet numbers must be 0 or 1 here, as they index the two decoded images.
            const Image& img = *images[sheets[i]];
            int x = static_cast<int>((r[0] + r[2]) / 2 * img.width), y = static_cast<int>((r[1] + r[3]) / 2 * img.height);
            Color32 centre = img.pixels[static_cast<std::size_t>(y) * img.width + x];
            // The last pixel of the image stands for the bare sheet, so no cell may cover that
            // corner, or painted cells would be compared with paint.
            Color32 bare = img.pixels[static_cast<std::size_t>(img.height - 1) * img.width + img.width - 1];
            EXPECT_FALSE(centre == bare) << keys[i] << " has no picture in its cell";
        }
    }
}

// Swatch strips are addressed cell by cell: each addressed rectangle must hold
// one colour (grain aside) that differs from its neighbour's, so a shifted
// strip shows up here rather than as stripes on every facade.
TEST_F(CityData, SwatchCellsHoldOneColourEach) {
    struct Strip {
        const char* texture;
        int count;
        float x0, step, y, w, h;
    };
    // The values repeat the rectangles the district code samples, which sit slightly inside each
    // swatch. Cell 5 of the first strip spans 0.3147 to 0.3728 in u, within its sixteenth from
    // 0.3125 to 0.375.
    const Strip strips[] = {
        {"Coast/ShopsFittingsAtlas", 16, 0.035f * 0.0625f, 0.0625f, 0.003f, 0.058125f, 0.117f},  // Paint(i)
        {"Coast/ShopsInteriorSigns", 16, 0.035f * 0.0625f, 0.0625f, 0.003f, 0.058125f, 0.117f},  // Paint(i) of the rooflines
        {"Coast/GwanganHardware", 8, 0.12f * 0.125f, 0.125f, 0.79f, 0.09f, 0.16f},               // Enamel(i)
    };
    for (const Strip& s : strips) {
        SCOPED_TRACE(s.texture);
        auto bytes = Resources::LoadBytes(s.texture);
        ASSERT_TRUE(bytes);
        auto img = ImageCodec::Decode(*bytes);
        ASSERT_TRUE(img);
        // u and v must stay below 1, since the pixel index is not clamped.
        auto at = [&](float u, float v) {
            return img->pixels[static_cast<std::size_t>(v * img->height) * img->width + static_cast<std::size_t>(u * img->width)];
        };
        // Nine samples spread over the addressed rectangle average out the grain, giving a colour
        // steady enough to compare between cells.
        auto mean = [&](int i) {
            float sum[3] = {0, 0, 0};
            for (float fu : {0.1f, 0.5f, 0.9f})
                for (float fv : {0.1f, 0.5f, 0.9f}) {
                    Color32 c = at(s.x0 + s.step * i + s.w * fu, s.y + s.h * fv);
                    sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
                }
            return std::array<float, 3>{sum[0] / 9, sum[1] / 9, sum[2] / 9};
        };
        for (int i = 0; i < s.count; ++i) {
            auto m = mean(i);
            // The corners are the first places to pick up a neighbour's colour when a strip is
            // shifted or a swatch is too narrow, so they are compared with the mean one by one.
            for (float fu : {0.05f, 0.95f})
                for (float fv : {0.05f, 0.95f}) {
                    Color32 c = at(s.x0 + s.step * i + s.w * fu, s.y + s.h * fv);
                    // The differences of the three channels are summed, so 60 allows about 20 per
                    // channel for grain.
                    EXPECT_LT(std::fabs(c.r - m[0]) + std::fabs(c.g - m[1]) + std::fabs(c.b - m[2]), 60) << "cell " << i;
                }
            if (i > 0) {
                auto p = mean(i - 1);
                // Without this, a strip painted in one flat colour would pass the corner test.
                // PaintColor's closest neighbours, 5 and 6, differ by 18 + 16 + 12 = 46, which
                // leaves room for grain above the limit of 20.
                EXPECT_GT(std::fabs(p[0] - m[0]) + std::fabs(p[1] - m[1]) + std::fabs(p[2] - m[2]), 20)
                    << "cells " << i - 1 << " and " << i << " look alike";
            }
        }
    }
}
