/*
 * Tests the shop-side walk from its rules to its meshes. The first two tests ask for lamp
 * positions and kerb heights without a scene, the third builds all three stretches under the
 * world's scenic fixtures and checks their batches by name, and the last puts a single lamp into
 * loose batches. StretchBounds ties them together: its neighbouring values limit a stretch, and
 * the lower one numbers its objects.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/MeshRenderer.h"
#include "world/CoastLines.h"
#include "world/PromenadeMesh.h"
#include "world/ShadowBatch.h"
#include "world/ShopWalk.h"
#include "world/test/CoastTestKit.h"

namespace vestrel {

TEST(ShopWalkLamps, LampsStandHalfASpacingOffTheShoreGridClearOfCrossingsAlleysAndSignals) {
    std::vector<float> all;
    // Each stretch is asked separately, yet the joined list must keep one grid of 22.2 across the
    // bounds.
    for (int i = 0; i < 3; ++i) {
        auto lamps = ShopWalk::LedLampPositions(static_cast<float>(ShopWalk::StretchBounds[i]),
                                                static_cast<float>(ShopWalk::StretchBounds[i + 1]), 22.2f);
        all.insert(all.end(), lamps.begin(), lamps.end());
    }
    // Candidates every 22.2 m from -150.9; -106.5, 26.7, 137.7 and 204.3 are
    // dropped for the alley at -103.07, the crossing at 30 and signal at 29.4,
    // the alley at 134 and the crossing at 207.
    const std::vector<float> expected = {-150.9f, -128.7f, -84.3f, -62.1f, -39.9f, -17.7f, 4.5f,   48.9f,
                                         71.1f,   93.3f,   115.5f, 159.9f, 182.1f, 226.5f};
    ASSERT_EQ(all.size(), expected.size());
    for (size_t i = 0; i < all.size(); ++i) EXPECT_NEAR(all[i], expected[i], 1e-3f) << i;
    // The three limits explain the gaps in the list: 26.7 is 2.7 from the signal at 29.4, 204.3 is
    // 2.7 from the crossing at 207, and 137.7 is 3.7 from the alley at 134.
    for (float z : all) {
        EXPECT_GT(CoastLines::NearestEntry(z, ShopWalk::ApproachSignals), 3) << z;
        EXPECT_GT(CoastLines::NearestEntry(z, CoastLines::WalkCrossings), 3.8f) << z;
        EXPECT_GT(CoastLines::NearestEntry(z, CoastLines::ServiceAlleys), 4.4f) << z;
    }
}

TEST(ShopWalkLines, KerbsDropAtTheCrossings) {
    for (float w : CoastLines::WalkCrossings) {
        EXPECT_NEAR(ShopWalk::Lip(w), 0.022f, 1e-6f) << w;
        EXPECT_NEAR(CoastLines::ShopCurbHeight(w), 0.031f, 1e-6f) << w;
    }
    // Away from the crossings the lip is 0.05 higher, so the drop is local.
    EXPECT_NEAR(ShopWalk::Lip(60), 0.072f, 1e-6f);
}

using ShopWalkTest = CoastTest;

TEST_F(ShopWalkTest, ThreeStretchesOfAtMostTwelveBatches) {
    auto mat = [&](const char* name) { return world.PromenadeMaterial(name, Color::white, 0.3f); };
    ShopWalk(world).BuildShopwalk(mat("Kerb"), mat("Hardware"), mat("Iron"), mat("Steel"), mat("Led"), 22.2f);
    // Twelve batches and one shadow caster for each stretch.
    EXPECT_LE(world.scenicFixtures->childCount(), 3 * 13);
    int stretches[3] = {0, 0, 0};
    for (auto& [name, mesh] : MeshesUnder(world.scenicFixtures)) {
        const bool caster = name.starts_with("Shadow casters shopwalk ");
        auto* renderer = world.scenicFixtures->Find(name)->gameObject()->GetComponent<MeshRenderer>();
        // A stretch runs through every shadow cascade: its batches cast
        // through its one shadows-only batch, none on its own.
        if (caster) EXPECT_EQ(renderer->shadowCastingMode, ShadowCastingMode::ShadowsOnly) << name;
        else
            EXPECT_FALSE(renderer->shadowCastingMode == ShadowCastingMode::On &&
                         ShadowBatch::Casts(renderer->sharedMaterial().get()))
                << name;
        // The space before the number keeps a bound from matching the tail of a longer one.
        for (int i = 0; i < 3; ++i)
            if (!caster && name.ends_with(" " + std::to_string(ShopWalk::StretchBounds[i]))) ++stretches[i];
        ExpectSoundMesh(name, *mesh);
    }
    // Every stretch has a crossing, an alley, a repair and a curb drain, so no batch is empty.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stretches[i], 12) << ShopWalk::StretchBounds[i];
        EXPECT_TRUE(world.scenicFixtures->Find("Shadow casters shopwalk " + std::to_string(ShopWalk::StretchBounds[i])));
    }
}

TEST(ShopWalkLamp, LedLampArmReachesOverTheCarriageway) {
    PromenadeMesh steel(nullptr), led(nullptr), plinth(nullptr);
    // The -1 sends the arm toward smaller x from the post at 14.
    ShopWalk::AddBoulevardLedLamp(steel, led, plinth, 14, 50, -1, 6.7f);
    float minX = 1e9f, maxY = -1e9f;
    for (const Vector3& v : led.vertices) minX = std::min(minX, v.x);
    for (const Vector3& v : steel.vertices) maxY = std::max(maxY, v.y);
    // The lit part ends at 11.76, which is 2.24 out from the post.
    EXPECT_NEAR(minX, 14 - 1.98f - 0.26f, 1e-4f);
    // The steel tops out at 7.3525, above the nominal height of 6.7.
    EXPECT_NEAR(maxY, 6.7f + 0.605f + 0.0475f, 1e-3f);
}

}  // namespace vestrel
