#include <gtest/gtest.h>

#include "avatars/GarmentSkinSampler.h"
#include "avatars/test/RepairFixtures.h"
#include "engine/core/Scene.h"

using namespace vestrel;
using namespace vestrel::repairtest;
using S = GarmentSkinSampler;

namespace {

S::Skin OneSample(Vector3 at, int slot) {
    S::Skin skin;
    skin.pos = {at};
    skin.normal = {Vector3::up};
    skin.weights = {{{{slot, 1}, {-1, 0}, {-1, 0}, {-1, 0}}}};
    skin.Index();
    return skin;
}

TEST(GarmentSkinSampler, AQueryMixesWithinCutoffFallsBackToTheNearestAndSeesOnly27Cells) {
    struct Case {
        const char* what;
        Vector3 sample, query;
        bool found;
        float nearest;
    } cases[] = {
        {"within the cutoff", {0.01f, 0.01f, 0.01f}, {0.03f, 0.01f, 0.01f}, true, 0.02f},
        {"5 cm off, in the next cell", {0.01f, 0.01f, 0.01f}, {0.06f, 0.01f, 0.01f}, true, 0.05f},
        {"8.5 cm off, two cells away", {0.005f, 0.01f, 0.01f}, {0.09f, 0.01f, 0.01f}, false, 0},
        {"a negative coordinate floors down", {-0.01f, 0.01f, 0.01f}, {-0.03f, 0.01f, 0.01f}, true, 0.02f},
    };
    for (const auto& c : cases) {
        S::Skin skin = OneSample(c.sample, 7);
        S::Mix mix;
        int idx;
        float nearest;
        ASSERT_EQ(skin.MixAt(c.query, mix, idx, nearest), c.found) << c.what;
        if (!c.found) continue;
        EXPECT_EQ(idx, 0) << c.what;
        EXPECT_NEAR(nearest, c.nearest, 1e-6f) << c.what;
        EXPECT_FLOAT_EQ(mix.At(7), 1.0f) << c.what << ": one sample's influences, unmixed";
    }
}

TEST(GarmentSkinSampler, MixWeighsSamplesByDistanceBeyondTheNearestAndKeepsTheFirstOfATie) {
    S::Skin skin;
    skin.pos = {{0.01f, 0, 0}, {-0.01f, 0, 0}, {0.018f, 0, 0}};
    skin.normal = {Vector3::up, Vector3::up, Vector3::up};
    skin.weights = {{{{1, 1}, {-1, 0}, {-1, 0}, {-1, 0}}}, {{{2, 1}, {-1, 0}, {-1, 0}, {-1, 0}}},
                    {{{3, 0.5f}, {-1, 0.5f}, {-1, 0}, {-1, 0}}}};
    skin.Index();
    S::Mix mix;
    int idx;
    float nearest;
    ASSERT_TRUE(skin.MixAt({0, 0, 0}, mix, idx, nearest));
    // Samples 0 and 1 tie at 1 cm; the cell of x = -0.01 is visited before that
    // of x = 0.01, so sample 1 is met first and stays the nearest.
    EXPECT_EQ(idx, 1);
    float g = std::exp(-(0.008f * 0.008f) / (2 * 0.008f * 0.008f));
    float total = 2 + g;
    EXPECT_NEAR(mix.At(1), 1 / total, 1e-5f);
    EXPECT_NEAR(mix.At(2), 1 / total, 1e-5f);
    EXPECT_NEAR(mix.At(3), 0.5f * g / total, 1e-5f) << "an influence off the hip chain is not carried";
}

TEST(GarmentSkinSampler, Top4KeepsTheFourLargestRenormalised) {
    EXPECT_EQ(S::Top4({}).weight0, 0.0f);
    S::Mix five;
    for (auto [slot, w] : {std::pair{0, 0.1f}, {1, 0.3f}, {2, 0.2f}, {3, 0.25f}, {4, 0.15f}}) five.Add(slot, w);
    BoneWeight w = S::Top4(five);
    EXPECT_FLOAT_EQ(w.weight0 + w.weight1 + w.weight2 + w.weight3, 1.0f);
    EXPECT_EQ(w.boneIndex0, 1);
    EXPECT_NEAR(w.weight0, 0.3f / 0.9f, 1e-6f);
    EXPECT_FLOAT_EQ(WeightOn(w, 0), 0.0f) << "the smallest is dropped";
}

// A body of three vertices at hip height with the weights under test, and a
// garment whose own bones include a thigh named like the body's.
TEST(GarmentSkinSampler, SamplesHipChainVerticesAndSlotsBodyBonesIntoTheGarment) {
    Scene::Clear();
    Model m;
    m.Skeleton();
    m.Bone("upperarm_l", {0.2f, 1.3f, 0}, "spine_01");
    Geometry g;
    g.Add({0, 1.0f, 0.1f}, {0, 0, 1}, On(3, 0.97f, 7, 0.03f));  // 97 % on the hip chain: not sampled
    g.Add({0, 1.0f, 0.2f}, {0, 0, 1}, On(3, 0.98f, 7, 0.02f));  // 98 %: sampled
    g.Add({0, 1.0f, 0.3f}, {0, 0, 1}, On(0, 0.5f, 5, 0.5f));    // pelvis and right thigh
    g.tris = {0, 1, 2};
    std::vector<std::string> bodyBones = {"pelvis", "spine_01", "head", "thigh_l", "calf_l", "thigh_r", "calf_r", "upperarm_l"};
    auto* body = m.Skinned("Body", MakeMesh("body", g), bodyBones);
    Geometry gg = g;
    auto* garment = m.Skinned("Top", MakeMesh("top", gg), {"spine_01", "pelvis", "thigh_r"});
    const Matrix4x4& garmentPelvis = garment->sharedMesh->bindposes()[1];

    S::Slots slots(garment->bones);
    S::Skin skin = S::CollectSkin({body}, m.bones["pelvis"], garmentPelvis, Vector3::up, 0.9f, 1.1f, slots);
    ASSERT_EQ(skin.pos.size(), 2u);
    EXPECT_NEAR(skin.pos[0].z, 0.2f, 1e-5f);
    // thigh_l is the garment's first appended slot; the carried arm weight is dropped.
    EXPECT_EQ(skin.weights[0][0].slot, 3);
    EXPECT_EQ(skin.weights[0][1].slot, -1);
    EXPECT_FLOAT_EQ(skin.weights[0][1].weight, 0.02f);
    EXPECT_EQ(skin.weights[1][0].slot, 1) << "the garment's own pelvis";
    EXPECT_EQ(skin.weights[1][1].slot, 2) << "the garment's own thigh, not appended";
    EXPECT_EQ(slots.addedNames, (std::vector<std::string>{"thigh_l"}));
    // The appended bind pose takes a garment-space point where the body's would.
    Vector3 p(0.1f, 0.9f, 0.05f);
    Vector3 viaGarment = slots.addedBind[0].MultiplyPoint3x4(p);
    Vector3 viaBody = body->sharedMesh->bindposes()[3].MultiplyPoint3x4(p);
    EXPECT_NEAR((viaGarment - viaBody).magnitude(), 0, 1e-5f);

    // Without normals a sample faces `up`; outside the height band there is none.
    body->sharedMesh->SetNormals({});
    S::Slots again(garment->bones);
    S::Skin bare = S::CollectSkin({body}, m.bones["pelvis"], garmentPelvis, Vector3::right, -1, 1, again);
    ASSERT_EQ(bare.pos.size(), 2u);
    EXPECT_EQ(bare.normal[0], Vector3::right);
    S::Slots none(garment->bones);
    EXPECT_TRUE(S::CollectSkin({body}, m.bones["pelvis"], garmentPelvis, Vector3::up, 1.2f, 1.3f, none).Empty());
}

}  // namespace
