/*
 * Checks how a top takes over the body's bone weights where it meets a skirt. Both tests build a
 * hip rig from the fixtures, hand BuildSeam small garments whose vertices sit at chosen heights
 * and distances, then read the returned mesh or the captured log. Scene::Clear comes first in
 * each, so objects left by an earlier test cannot interfere.
 */
#include <gtest/gtest.h>

#include "avatars/WaistSeamTransfer.h"
#include "avatars/test/RepairFixtures.h"
#include "engine/core/Scene.h"

using namespace vestrel;
using namespace vestrel::repairtest;

namespace {

// Garment bones: 0 pelvis, 1 spine_01, 2 upperarm_l; the body's thigh is appended as slot 3.
TEST(WaistSeamTransfer, CarriesHipVerticesNearTheBodyAroundTheSkirtTop) {
    Scene::Clear();
    Hips hips(SkirtStyle::BodySkinned);
    hips.m.Bone("upperarm_l", {0.2f, 1.3f, 0}, "spine_01");
    // Each case is one vertex, with the same index here and in the mesh. The skirt top is at y =
    // 1.0, so 0.98 is 2 cm below it and 1.03 is 3 cm above.
    struct Case {
        const char* what;
        float y, radius;
        BoneWeight w;
        float onThigh;  // the body's share after the seam; -1: untouched
    } cases[] = {
        {"2 cm below the top, 5 mm off the body", 0.98f, 0.105f, On(0), 1.0f},
        {"3 cm above the top", 1.03f, 0.105f, On(0), 0.5f},
        {"4 cm below the top: outside the band", 0.96f, 0.105f, On(0), -1},
        {"only 90 % on the hip chain", 0.98f, 0.105f, On(0, 0.9f, 2, 0.1f), -1},
        {"2 cm off the body", 0.98f, 0.12f, On(0), -1},
    };
    Geometry g;
    for (const auto& c : cases) g.Add({0, c.y, c.radius}, {0, 0, 1}, c.w);
    g.tris = {0, 1, 2, 2, 3, 4};
    auto* top = hips.m.Skinned("Top", MakeMesh("top", g), {"pelvis", "spine_01", "upperarm_l"});

    LogCapture log;
    auto result = WaistSeamTransfer::BuildSeam(top, hips.skirt, {hips.body}, hips.m.bones["pelvis"], hips.m.T(), true);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->addedBones, (std::vector<std::string>{"thigh_l"}));
    const Mesh& out = *result->mesh;
    EXPECT_EQ(out.name, "top skin-carried seam");
    EXPECT_EQ(out.bindposes().size(), 4u);
    EXPECT_EQ(out.vertices(), g.verts) << "positions never move";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        if (c.onThigh < 0) {
            EXPECT_FLOAT_EQ(out.boneWeights()[i].weight0, c.w.weight0) << c.what;
            EXPECT_FLOAT_EQ(WeightOn(out.boneWeights()[i], 3), 0) << c.what;
        } else {
            EXPECT_NEAR(WeightOn(out.boneWeights()[i], 3), c.onThigh, 1e-4f) << c.what;
            // What the thigh gains the pelvis loses: a share of 0.5 on slot 3 must leave 0.5 on
            // slot 0.
            EXPECT_NEAR(WeightOn(out.boneWeights()[i], 0), 1 - c.onThigh, 1e-4f) << c.what;
        }
    }
    EXPECT_EQ(top->sharedMesh->name, "top") << "building installs nothing";
    // The count of 2 is the first two cases, the ones with a share of zero or more.
    EXPECT_EQ(log.Count("WK_SKIRT_SEAM top over skirt skinCarried=2 addedBones=[thigh_l]"), 1);
}

TEST(WaistSeamTransfer, GivesNoneWithoutHipsOrWithNothingInTheBand) {
    Scene::Clear();
    Hips hips(SkirtStyle::BodySkinned);
    hips.m.Bone("upperarm_l", {0.2f, 1.3f, 0}, "spine_01");
    Geometry inBand, above;
    inBand.Add({0, 0.98f, 0.105f}, {0, 0, 1}, On(0));
    above.Add({0, 1.2f, 0.105f}, {0, 0, 1}, On(0));
    // Bone 0 of this garment is spine_01, so its vertex lies in the band but no pelvis is listed.
    // The other garment has the pelvis, but its vertex is 20 cm above the top.
    auto* noHips = hips.m.Skinned("Top", MakeMesh("a", inBand), {"spine_01", "upperarm_l"});
    auto* high = hips.m.Skinned("Top2", MakeMesh("b", above), {"pelvis"});
    LogCapture log;
    for (auto* garment : {noHips, high})
        EXPECT_FALSE(WaistSeamTransfer::BuildSeam(garment, hips.skirt, {hips.body}, hips.m.bones["pelvis"], hips.m.T(), true));
    EXPECT_TRUE(log.lines.empty());
}

}  // namespace
