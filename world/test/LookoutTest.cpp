/*
 * Builds the swimming buoys, the bridge lights and the viewing pavilion into a test scene and
 * checks where they stand, how their meshes are made up and how they cast shadows. The scene tests
 * each make a Lookout on the fixture's world and root, then look up the results by object name, so
 * a renamed object fails them. The cable's height is a plain function of position and is tested
 * without a scene.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "audio_fx/SwimFloat.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "world/Lookout.h"
#include "world/test/CoastTestKit.h"

namespace vestrel {

using LookoutTest = CoastTest;

TEST_F(LookoutTest, SwimBuoysTurnAndFloatWhereTheTableSays) {
    Lookout(world, root).BuildSwimMarkers();
    struct Case {
        Vector3 at;
        float yaw;
    } cases[] = {{{-37, -0.92f, -7}, 105}, {{-45, -0.92f, 50}, 218}, {{-40, -0.92f, 112}, 331}};
    int k = 0;
    EachDescendant(root, [&](Transform* t) {
        if (t->gameObject()->name() != "Swimming boundary float") return;
        // Keeps a surplus buoy from reading past the table. A fatal assertion in a lambda leaves
        // only the lambda, so the walk goes on, and the count after it catches too few buoys. The
        // table relies on the walk meeting them in this order.
        ASSERT_LT(k, 3);
        ExpectNear(t->localPosition(), cases[k].at, 1e-5f, "buoy");
        EXPECT_NEAR(t->localEulerAngles().y, cases[k].yaw, 1e-3f) << k;
        auto* swim = t->gameObject()->GetComponent<SwimFloat>();
        ASSERT_TRUE(swim);
        // The rest pose is the placed pose, so the float was added after placing.
        ExpectNear(swim->waterline, cases[k].at, 1e-5f, "rest pose");
        // The phase follows from the buoy's place along the shore, so neighbours do not bob
        // together: z = 50 gives 9.5, z = 112 gives 21.28.
        EXPECT_NEAR(swim->phase, 0.19f * cases[k].at.z, 1e-5f);
        ++k;
    });
    EXPECT_EQ(k, 3);
}

TEST_F(LookoutTest, BridgeLightsAreOneMeshOfOneHundredSeventyStrips) {
    Lookout(world, root).BuildBridgeLamps();
    auto mesh = MeshNamed(root, "Gwangan architectural light fittings");
    ASSERT_TRUE(mesh);
    // Each strip is a quad of four vertices and two triangles: 170 * 4 = 680 vertices and 170 * 6
    // = 1020 indices.
    EXPECT_EQ(mesh->vertexCount(), 680);
    EXPECT_EQ(mesh->GetIndexCount(0), 170 * 6);
    EXPECT_EQ(mesh->colors().size(), 680u);
    // Strip 100 is the last of the deck zigzag: from z = 182 to 185, falling (the 101st starts rising).
    const auto& v = mesh->vertices();
    EXPECT_NEAR(v[4 * 100].z, 182, 1e-4f);
    EXPECT_NEAR(v[4 * 100 + 2].z, 185, 1e-4f);
    EXPECT_NEAR(v[4 * 100].y, 4.46f, 1e-4f);
    ExpectSoundMesh("bridge lights", *mesh, true);
    auto* renderer = root->Find("Gwangan architectural light fittings")->gameObject()->GetComponent<MeshRenderer>();
    EXPECT_EQ(renderer->shadowCastingMode, ShadowCastingMode::Off);
    EXPECT_FALSE(renderer->receiveShadows);
}

TEST(LookoutCable, CableSagsFromTheTowersToMidSpan) {
    // The expected heights fit 6.73 + 11.62 * u * u, with u the distance from mid-span over 46. At
    // 22 that is 23 / 46 = 0.5, so a quarter of the rise. Mid-spans at -47 and 45 are 92 apart,
    // with the tower at -1 between them.
    struct Case {
        float zc, y;
    } cases[] = {{45, 6.73f}, {-1, 18.35f}, {91, 18.35f}, {-47, 6.73f}, {22, 6.73f + 11.62f * 0.25f}};
    for (const Case& c : cases) EXPECT_NEAR(Lookout::CableDashHeight(c.zc), c.y, 1e-3f) << c.zc;
}

TEST_F(LookoutTest, PavilionStandsTurnedOnTheWalkWithItsRoofSlab) {
    Lookout(world, root).BuildLookout();
    Transform* pavilion = root->Find("Seafront viewing pavilion");
    ASSERT_TRUE(pavilion);
    ExpectNear(pavilion->localPosition(), {-5.364f, 0, 137.4f}, 1e-5f, "pavilion");
    // A turn of -6 degrees, read back in the range 0 to 360.
    EXPECT_NEAR(pavilion->localEulerAngles().y, 354, 1e-3f);
    // Four batches, casting through one shadows-only batch.
    EXPECT_EQ(pavilion->childCount(), 5);
    for (const char* name : {"Lookout larch 137", "Folded zinc roof 137"})
        EXPECT_EQ(pavilion->Find(name)->gameObject()->GetComponent<MeshRenderer>()->shadowCastingMode,
                  ShadowCastingMode::Off)
            << name;
    EXPECT_EQ(pavilion->Find("Shadow casters pavilion")->gameObject()->GetComponent<MeshRenderer>()->shadowCastingMode,
              ShadowCastingMode::ShadowsOnly);
    auto* slab = pavilion->gameObject()->GetComponent<BoxCollider>();
    ASSERT_TRUE(slab);
    ExpectNear(slab->size(), {2.95f, 0.17f, 6.1f}, 1e-6f, "slab");
    EXPECT_NEAR(Lookout::Top(0, 0), 2.67f, 1e-5f);
}

}  // namespace vestrel
