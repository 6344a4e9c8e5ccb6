/*
 * Tests the promenade in two stages. The plan tests call PlanSection for every section and compare
 * where fixtures stand along z, without any scene. The scene tests run BuildPromenade on the
 * fixture's world and root, then find the results by object name, so a renamed material or section
 * breaks them. The last test skips both stages and grows single pines into loose batches.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "world/CoastLines.h"
#include "world/Promenade.h"
#include "world/PromenadeMesh.h"
#include "world/test/CoastTestKit.h"

namespace vestrel {

namespace {

// Both ends of the section range are included and the order is kept, so positions gathered from
// the plans come out in walking order.
std::vector<Promenade::SectionPlan> Plans(float spacing = Promenade::DefaultLampSpacing) {
    std::vector<Promenade::SectionPlan> plans;
    for (int n = Promenade::FirstSection; n <= Promenade::LastSection; ++n)
        plans.push_back(Promenade::PlanSection(n, spacing));
    return plans;
}

// Runs `pick` on each plan with one shared output list. Being a template, it takes the generic
// lambdas below without naming the plan's type.
template <class Pick>
std::vector<float> Gather(Pick pick) {
    std::vector<float> all;
    for (const auto& plan : Plans()) pick(plan, all);
    return all;
}

// The size is asserted first because the loop indexes `expected` by the length of `actual`. A
// failed assert leaves this helper, not the calling test.
void ExpectZs(const std::vector<float>& actual, const std::vector<float>& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-3f) << what << " " << i;
}

}  // namespace

// The first twelve sections cover the 372 from -165 to 207, 31 each on average; the last is cut
// short at 25.
TEST(PromenadePlan, SectionsRunFromMinus165To232) {
    auto plans = Plans();
    ASSERT_EQ(plans.size(), 13u);
    EXPECT_EQ(plans.front().start, -165);
    EXPECT_EQ(plans.back().start, 207);
    EXPECT_EQ(plans.back().end, 232);
    // Neighbours must share their bound exactly: a gap would leave a hole in the walk, an overlap
    // would place fixtures twice.
    for (size_t i = 0; i + 1 < plans.size(); ++i) EXPECT_EQ(plans[i].end, plans[i + 1].start);
}

TEST(PromenadePlan, FixturesStandWhereTheWalksRhythmPutsThem) {
    ExpectZs(Gather([](auto& p, auto& out) { for (auto& [z, seed] : p.pines) out.push_back(z); }),
             {-157.5f, -121, -59, -33.5f, -22.2f, -2, 28.5f, 90.5f, 101.8f, 152.5f, 189, 214.5f}, "pines");
    ExpectZs(Gather([](auto& p, auto& out) { out.insert(out.end(), p.lookoutSeats.begin(), p.lookoutSeats.end()); }),
             {-58.4f, 3.6f, 96.6f, 158.6f}, "lookout seats");
    ExpectZs(Gather([](auto& p, auto& out) { out.insert(out.end(), p.rescueFloats.begin(), p.rescueFloats.end()); }),
             {59.2f, 152.2f}, "rescue floats");
    std::vector<float> drains;
    // The drains keep one step of 12 across section bounds, 33 of them, from -155.57 to 228.43.
    // Rounding from the repeated addition stays within the tolerance of ExpectZs.
    for (float z = -155.57f; z < 229; z += 12) drains.push_back(z);
    ExpectZs(Gather([](auto& p, auto& out) { out.insert(out.end(), p.drains.begin(), p.drains.end()); }), drains,
             "drains");
}

// Benches stand at s + 6.4 except where that would put one into a pine
// pit (sections 0 and 1): those step along the walk, clear of the frame.
TEST(PromenadePlan, BenchesStandClearOfThePinePits) {
    auto benches = Gather([](auto& p, auto& out) { out.insert(out.end(), p.benches.begin(), p.benches.end()); });
    ExpectZs(benches, {-127.6f, -65.6f, -4.217f, 26.283f, 58.4f, 120.4f, 182.4f}, "benches");
    // The least distance is 1.1 + 0.867 = 1.967. The two benches that stepped aside, at -4.217 and
    // 26.283, each stand 2.217 before their pines at -2 and 28.5.
    for (const auto& plan : Plans())
        for (float bench : plan.benches)
            for (auto& [pine, seed] : plan.pines) EXPECT_GE(std::fabs(bench - pine), 1.1f + 0.867f) << bench;
}

TEST(PromenadePlan, LampsFollowTheGridAndStepPastPines) {
    auto lamps = Gather([](auto& p, auto& out) { out.insert(out.end(), p.lamps.begin(), p.lamps.end()); });
    // From -162 in steps of 22.2, the eighteenth point is 215.4 and the next, 237.6, lies past the
    // end of the walk at 232.
    ASSERT_EQ(lamps.size(), 18u);
    EXPECT_NEAR(lamps[0], -162, 1e-3f);
    EXPECT_NEAR(lamps[1], -139.8f, 1e-3f);
    EXPECT_NEAR(lamps[2], -117.6f, 1e-3f);
    // The last grid point, 215.4, is 0.9 m from the pine at 214.5.
    EXPECT_NEAR(lamps.back(), 218.0f, 1e-3f);
    for (const auto& plan : Plans())
        for (float lamp : plan.lamps) {
            // Holds for lamps that stepped past a pine too: they stay in the section that lists
            // them.
            EXPECT_LT(lamp, plan.end - 0.5f);
            for (auto& [pine, seed] : plan.pines) EXPECT_GT(std::fabs(lamp - pine), 0.3f) << lamp;
        }
}

TEST(PromenadePlan, LampSpacingComesFromTheGeoRecordWhenSensible) {
    struct Case {
        // The lower limit is itself refused: 8 falls back to 22.2 while 8.5 is used unchanged.
        // Zero and negative records fall back as well.
        float geo, spacing;
    } cases[] = {{0, 22.2f}, {8, 22.2f}, {8.5f, 8.5f}, {30, 30}, {-4, 22.2f}};
    for (const Case& c : cases) EXPECT_EQ(Promenade::LampSpacing(c.geo), c.spacing) << c.geo;
}

using PromenadeTest = CoastTest;

// The camera's clearance stands at the tree that is drawn, also where the
// walk bends toward Millak.
TEST_F(PromenadeTest, PineClearancesStandAtTheirTrees) {
    // Without an alignment the bent part of the walk would go untested, so the test stops here.
    ASSERT_TRUE(MillakBend::EnsureAlignment());
    Promenade(world, root).BuildPromenade(0);
    std::vector<Vector3> trunkBases;
    // rfind at position 0 can match at the start alone, which makes it a prefix test. The height
    // limit then keeps the foot of each trunk and leaves out the crown.
    for (auto& [name, mesh] : MeshesUnder(root))
        if (name.rfind("Pine bark", 0) == 0)
            for (const Vector3& v : mesh->vertices())
                if (v.y < 0.5f) trunkBases.push_back(v);
    // Counted because a walk without clearances would otherwise pass; the plan has 12 pines.
    int clearances = 0;
    EachDescendant(root, [&](Transform* t) {
        if (t->gameObject()->name() != "Black pine \xC2\xB7 camera clearance") return;
        ++clearances;
        EXPECT_TRUE(t->gameObject()->GetComponent<BoxCollider>());
        // Starts huge, so finding no trunk at all fails the check below.
        float nearest = 1e9f;
        // Compares raw mesh vertices with a local position, which is sound as long as both objects
        // hang in the same frame under the root.
        for (const Vector3& v : trunkBases) nearest = std::min(nearest, (v - t->localPosition()).magnitude());
        EXPECT_LT(nearest, 0.6f) << "clearance at z " << t->localPosition().z;
    });
    EXPECT_EQ(clearances, 12);
}

// The walk is one batch per material (the whole of it is in view from its
// start); the flat drain parts and pit soil cast no shadow, the fixtures do.
TEST_F(PromenadeTest, TheWalkIsOneBatchPerMaterialAndTheShopWalkFollows) {
    Promenade(world, root).BuildPromenade(0);
    int stone = 0, needles = 0;
    for (auto& [name, mesh] : MeshesUnder(root)) {
        if (name.rfind("Flamed grey granite ", 0) == 0) ++stone;
        if (name.rfind("PineNeedles ", 0) == 0) ++needles;
    }
    EXPECT_EQ(stone, 1 + 3);  // the shop walk's three stretches lay their kerbs in the same granite
    EXPECT_EQ(needles, 1);
    EXPECT_GT(world.scenicFixtures->childCount(), 0);
    // Each of the shop walk's three stretches may have 12 batches and one shadow caster.
    EXPECT_LE(world.scenicFixtures->childCount(), 3 * 13);

    // Gives " -165": the whole walk carries the start of its first section as its number.
    const std::string walk = " " + std::to_string(static_cast<int>(Promenade::PlanSection(Promenade::FirstSection, 22.2f).start));
    struct Case {
        std::string object;
        bool casts;
    } cases[] = {{"Flamed grey granite" + walk, true},       {"Marine powder coat" + walk, true},
                 {"Marine powder coat" + walk + " drain grates", false}, {"Cast iron recess" + walk, false},
                 {"Pine planting soil" + walk, false},       {"Pine bark" + walk, true}};
    // The walk runs through every shadow cascade: the pieces that cast do so
    // through one shadows-only batch, the others not at all.
    Transform* shadows = root->Find("Shadow casters promenade");
    ASSERT_TRUE(shadows);
    auto* batch = shadows->gameObject()->GetComponent<MeshRenderer>();
    EXPECT_EQ(batch->shadowCastingMode, ShadowCastingMode::ShadowsOnly);
    int casting = 0;
    for (const Case& c : cases) {
        Transform* t = root->Find(c.object);
        ASSERT_TRUE(t) << c.object;
        auto* r = t->gameObject()->GetComponent<MeshRenderer>();
        EXPECT_EQ(r->shadowCastingMode, ShadowCastingMode::Off) << c.object;
        // Adds up the triangles the shadow batch must contain, although each of these renderers
        // has its own shadows off.
        if (c.casts) casting += t->gameObject()->GetComponent<MeshFilter>()->sharedMesh->TriangleCount();
    }
    // A lower bound, since the table leaves out some batches, such as the needles.
    EXPECT_GE(shadows->gameObject()->GetComponent<MeshFilter>()->sharedMesh->TriangleCount(), casting);
}

// Needle cards are single quads: they show from behind too.
TEST_F(PromenadeTest, NeedleCardsAreTwoSided) {
    Promenade(world, root).BuildPromenade(0);
    std::shared_ptr<Material> material;
    EachDescendant(root, [&](Transform* t) {
        if (t->gameObject()->name().rfind("PineNeedles ", 0) == 0)
            material = t->gameObject()->GetComponent<MeshRenderer>()->sharedMaterial();
    });
    ASSERT_TRUE(material);
    EXPECT_EQ(material->renderState().cull, CullMode::Off);
}

// Seen from the promenade (+x) the viewer's right is +z: u must grow that
// way. Each placard stands on its post, which follows the shoreline wobble
// of its own section.
TEST_F(PromenadeTest, RescuePlacardsReadTheRightWayRoundAndFollowTheShore) {
    Promenade(world, root).BuildPromenade(0);
    std::shared_ptr<Mesh> sign;
    for (auto& [name, mesh] : MeshesUnder(root))
        if (name.rfind("Gwangalli lifebuoy placard ", 0) == 0) sign = mesh;
    ASSERT_TRUE(sign);
    const auto& v = sign->vertices();
    const auto& uv = sign->uv();
    ASSERT_EQ(v.size(), 8u) << "two placards";
    for (int p = 0; p < 8; p += 4) {
        EXPECT_GT(sign->normals()[p].x, 0.9f);
        for (int i = p; i < p + 4; ++i) {
            // The wobble is taken at each corner's own z, so a placard follows the shore instead
            // of standing square to it.
            EXPECT_NEAR(v[i].x, -8.947f + CoastLines::ShoreEdgeOffset(v[i].z), 1e-4f) << "placard " << p / 4;
            // Compares corners within one placard. Pairs less than 0.1 apart in z, such as the top
            // and bottom of one edge, say nothing about the reading direction and are passed over.
            for (int j = p; j < p + 4; ++j)
                if (v[i].z < v[j].z - 0.1f) {
                    EXPECT_LT(uv[i].x, uv[j].x);
                }
        }
    }
}

TEST_F(PromenadeTest, SamePineSeedGrowsTheSameTree) {
    Promenade promenade(world, root);
    // No material is needed because these batches are read directly and not built.
    PromenadeMesh a(nullptr), b(nullptr), c(nullptr), d(nullptr), e(nullptr), f(nullptr), g(nullptr), h(nullptr);
    promenade.AddBlackPine(a, b, c, d, 40, 3);
    promenade.AddBlackPine(e, f, g, h, 40, 3);
    EXPECT_EQ(a.vertices, e.vertices);
    EXPECT_EQ(b.vertices, f.vertices);
    // Fresh batches again, because primitives append: a reused one would hold two trees.
    PromenadeMesh other(nullptr), o2(nullptr), o3(nullptr), o4(nullptr);
    promenade.AddBlackPine(other, o2, o3, o4, 40, 4);
    EXPECT_NE(a.vertices, other.vertices);
}

}  // namespace vestrel
