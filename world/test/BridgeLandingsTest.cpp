/*
 * Checks both ends of the bridge, where the road turns inland over a cape. Some tests ask the
 * geometry functions for single points and compare them with fixed figures; the others build
 * meshes and scene objects and inspect their counts, materials and placement. The same loops serve
 * the south and the north end. The cape and the scrub are measured against the road in one way: a
 * point's z gives its distance past the bridge end, LevelAbreast turns that into a distance along
 * the road, and Highway gives the road's centre there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "world/BridgeLandings.h"
#include "world/test/BridgeTestKit.h"
#include "world/test/WorldTestKit.h"

namespace vestrel {

namespace {

using Landings = BridgeLandings;
using End = BridgeLandings::End;

// South has the negative direction, so a z offset from endZ times the direction grows away from
// the bridge at both ends.
const End Ends[] = {End::South(), End::North()};

// Distance on the ground plane. Height is left out because it is checked separately and must not
// move a point off the road.
float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

TEST(BridgeLandingsRoad, HighwayLeavesTheBridgeThroughAQuarterTurn) {
    for (const End& e : Ends) {
        const float d = e.direction;
        SCOPED_TRACE(d < 0 ? "south" : "north");
        ExpectNear(e.Highway(0, 0, 3.2f), {e.bridgeX, 3.2f, e.endZ}, 1e-4f, "bridge end");
        Vector3 turned = e.Highway(0, Landings::QuarterTurn, 0);
        // The turn has a 16.5 m radius, so it is 16.5 * pi / 2 = 25.918 m long and takes the road
        // 16.5 m in x and in z. The extra 0.095 * 16.5 = 1.57 m in x is the skew of the bridge's
        // axis, added at the north end and taken off at the south.
        ExpectNear(turned, {e.bridgeX + 16.5f + 0.095f * 16.5f * d, 0.028f * Landings::QuarterTurn, e.endZ + 16.5f * d},
                   1e-3f, "end of the turn");
        Vector3 inland = e.Highway(0, 30, 0);
        // 30 m along the road is 30 - 25.918 = 4.082 m past the turn, and all of that is in x.
        EXPECT_NEAR(inland.x - turned.x, 4.082f, 1e-3f);
        // The climb counts from the bridge end, not from the end of the turn: 0.028 * 30 = 0.84.
        EXPECT_NEAR(inland.y, 0.84f, 1e-5f);
        EXPECT_NEAR(inland.z, turned.z, 1e-3f);
        // Back along the bridge: 10 m toward the main span, skewed with its axis.
        Vector3 back = e.Highway(1.5f, -10, 2);
        // A negative distance leads onto the bridge. The skew moves x by 0.095 * 10 = 0.95 m, and
        // the height stays at the 2 m passed in, without any climb.
        ExpectNear(back, {e.bridgeX + 1.5f - 0.95f * d, 2, e.endZ - 10 * d}, 1e-3f, "on the bridge");
    }
    EXPECT_NEAR(End::South().bridgeX, -133.16f, 1e-3f);
    EXPECT_NEAR(End::North().bridgeX, -69.32f, 1e-3f);
}

// The cape's tip row is a single point, which a plain grid turns into
// zero-area triangles and a vertex without a normal; the cape closes it with
// one apex vertex and a fan instead.
TEST_F(BridgeTest, CapeIsClosedAtItsTipAndFacesUpAtBothEnds) {
    for (const End& e : Ends) {
        const char* which = e.direction < 0 ? "south" : "north";
        SCOPED_TRACE(which);
        // The tolerance is 0: one apex vertex can stand for the row only if its points are
        // identical.
        for (float n : {0.0f, 0.3f, 1.0f}) ExpectNear(e.Coast(0, n), e.Coast(0, 0), 0, "tip row");
        EXPECT_NEAR(e.Coast(0, 0.5f).x, e.tip, 1e-4f);
        EXPECT_NEAR(e.bridgeX - e.tip, e.direction < 0 ? 60 : 74, 1e-4f);

        auto mesh = Landings::CapeMesh(e);
        EXPECT_EQ(mesh->name, "Intertidal cape");
        // 72 rows of 29 points plus the apex make 2089; a plain grid would have 73 * 29 = 2117.
        EXPECT_EQ(mesh->vertexCount(), 2089);
        // The fan has 28 triangles and the 71 strips behind it 71 * 28 * 2 = 3976. Together 4004
        // triangles take 12012 indices.
        EXPECT_EQ(mesh->GetIndexCount(0), 12012);
        EXPECT_EQ(Landings::CapeVertexCount, 2089);
        EXPECT_EQ(Landings::CapeIndexCount, 12012);
        EXPECT_EQ(mesh->indexFormat(), IndexFormat::UInt16);
        ExpectSoundMesh(*mesh);

        const auto& p = mesh->vertices();
        const auto& idx = mesh->indices(0);
        int downward = 0;
        for (size_t t = 0; t + 2 < idx.size(); t += 3)
            if (Vector3::Cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]).y <= 0) ++downward;
        // A normal with y of exactly 0 was counted too, so upright and zero-area triangles also
        // fail here.
        EXPECT_EQ(downward, 0) << which << " cape has triangles facing down";
    }
}

TEST(BridgeLandingsRoad, CapeMeetsTheRoadOnTheLandSide) {
    for (const End& e : Ends) {
        // Counts the points that were compared, so that the test cannot pass by finding none on
        // the road.
        int onRoad = 0;
        for (int j = 0; j <= 72; ++j)
            for (int k = 0; k <= 28; ++k) {
                Vector3 p = e.Coast(j / 72.0f, k / 28.0f);
                float ff = (p.z - e.endZ) * e.direction;
                if (ff < 0 || ff >= 87) continue;
                // 5.76 is the height at the bridge end and the climb comes on top: 30 m along, the
                // road and the cape under it lie at 5.76 + 0.84 = 6.6 m.
                Vector3 road = e.Highway(0, e.LevelAbreast(p.x, ff), 5.76f);
                if (Flat(p, road) > 3.6f) continue;
                EXPECT_NEAR(p.y, road.y, 1e-4f) << "j " << j << " k " << k;
                ++onRoad;
            }
        EXPECT_GT(onRoad, 0);
    }
}

TEST(BridgeLandingsRoad, ScrubKeepsOffTheShoreAndTheRoadAndRepeatsBySeed) {
    for (const End& e : Ends) {
        auto bushes = Landings::ScrubLayout(e);
        // The lower bound also keeps the loop below from passing on an empty layout.
        EXPECT_GT(bushes.size(), 20u);
        EXPECT_LE(bushes.size(), 49u * 7u);
        for (const auto& b : bushes) {
            // The limits apply to a point 0.73 m above the foot, so a foot may lie as low as 1.27
            // m.
            Vector3 p = b.foot + Vector3::up * 0.73f;
            EXPECT_GE(p.y, 2);
            float ff = (p.z - e.endZ) * e.direction;
            // The cape is level with the road up to 3.6 m from the centre line; 5.1 m leaves
            // another 1.5 m before the first bush.
            EXPECT_GE(Flat(p, e.Highway(0, e.LevelAbreast(p.x, ff), 5.76f)), 5.1f);
            EXPECT_GE(b.height, 1.6f);
            EXPECT_LE(b.height, 4.4f);
            // The width follows the height: a 4 m bush reaches 2.6 to 3.12 m to each side. The
            // 1e-5 allows for rounding.
            EXPECT_GE(b.halfWidth, 0.65f * b.height - 1e-5f);
            EXPECT_LE(b.halfWidth, 0.78f * b.height + 1e-5f);
        }
        // The layout must repeat exactly, since the scrub mesh's expected vertex count is worked
        // out from a fresh call.
        EXPECT_EQ(Landings::ScrubLayout(e), bushes);
    }
    EXPECT_NE(Landings::ScrubLayout(End::South()).front(), Landings::ScrubLayout(End::North()).front());
}

TEST_F(BridgeTest, LandingsBuildSixUnshadowedPiecesAtEachEnd) {
    GameObject* root = GameObject::Create("World");
    Landings landings(root->transform());
    landings.BuildBridgeLandings();
    ASSERT_TRUE(landings.headlands);
    EXPECT_EQ(landings.headlands->name(), "Gwangan approach headlands");
    EXPECT_EQ(landings.headlands->transform()->parent(), root->transform());

    // The scrub cards are single quads: two-sided, or they vanish edge-on and from behind.
    EXPECT_EQ(landings.needles->renderState().cull, CullMode::Off);
    for (const auto& m : {landings.cover, landings.rock, landings.concrete, landings.asphalt, landings.needles}) {
        EXPECT_EQ(m->shader()->name(), "Coast/BridgeCape");
        EXPECT_TRUE(m->GetTexture("_BaseMap")) << m->name;
    }

    const Mesh* scan = Model::Load("Coast/BridgeCapeScan")->meshes()[0].get();
    for (GameObject* group : {landings.south, landings.north}) {
        ASSERT_TRUE(group);
        bool south = group == landings.south;
        EXPECT_EQ(group->name(), south ? "South bridge abutment" : "North bridge abutment");
        // A box takes 24 vertices, four for each of its six faces. The road is 52 boxes, and the
        // parapets have twice as many.
        struct Case {
            const char* object;
            int vertices;  // -1: checked apart
            const Material* material;
        } cases[] = {
            {"Forested headland and intertidal shoulder", 2089, landings.cover.get()},
            {"Rock outcrop", scan->vertexCount(), landings.rock.get()},
            {"Road curving inland", 52 * 24, landings.asphalt.get()},
            {"Bridge seats and wing walls", 5 * 24, landings.concrete.get()},
            {"Parapets along the curved approach", 104 * 24, landings.concrete.get()},
            {"Coastal scrub", -1, landings.needles.get()},
        };
        auto renderers = group->GetComponentsInChildren<MeshRenderer>();
        EXPECT_EQ(renderers.size(), 6u);
        for (const Case& c : cases) {
            MeshRenderer* r = nullptr;
            for (MeshRenderer* each : renderers)
                if (each->gameObject()->name() == c.object) r = each;
            ASSERT_TRUE(r) << c.object;
            EXPECT_EQ(r->shadowCastingMode, ShadowCastingMode::Off) << c.object;
            EXPECT_FALSE(r->receiveShadows) << c.object;
            EXPECT_EQ(r->sharedMaterial().get(), c.material) << c.object;
            Mesh* mesh = MeshOf(r);
            ASSERT_TRUE(mesh) << c.object;
            EXPECT_EQ(mesh->indexFormat(), IndexFormat::UInt16) << c.object;
            // The scrub's count depends on the layout: 12 vertices a bush, which is three quads.
            // Even the limit of 343 bushes needs only 4116, well within 16-bit indices.
            if (c.vertices >= 0)
                EXPECT_EQ(mesh->vertexCount(), c.vertices) << c.object;
            else
                EXPECT_EQ(mesh->vertexCount(),
                          12 * static_cast<int>(Landings::ScrubLayout(south ? End::South() : End::North()).size()));
            // The scan comes from a model file; only the generated meshes are held to the
            // soundness checks.
            if (mesh != scan) ExpectSoundMesh(*mesh);
        }
        // The rock stands at the foot of the cape's bridge-side shoulder, turned to the sea.
        Transform* foreshore = group->transform()->Find("Surveyed rocky foreshore");
        ASSERT_TRUE(foreshore);
        End e = south ? End::South() : End::North();
        // The first argument to Coast is the bridge's place as a fraction from the tip: 60 / 220 =
        // 0.27 in the south, 74 / 220 = 0.34 in the north. Only z is taken from that point.
        ExpectNear(foreshore->localPosition(), {e.bridgeX + 2.4f, -2.47f, e.Coast((e.bridgeX - e.tip) / 220, 0.1f).z},
                   1e-4f, "rock");
        ExpectNear(foreshore->localScale(), {0.91f, 0.58f, 0.65f}, 1e-6f, "rock scale");
        // The two angles are half a turn apart, so the rocks face opposite ways.
        EXPECT_NEAR(foreshore->localEulerAngles().y, south ? 352 : 172, 1e-3f);
    }
}

}  // namespace vestrel
