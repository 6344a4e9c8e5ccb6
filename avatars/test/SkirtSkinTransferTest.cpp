/*
 * Checks how a skirt's mesh takes over bone weights from the body beneath it, and when it has to
 * stay as it was. The tests build a small hips model from the fixtures, run Apply on the model
 * root and pelvis, then read back the return value, the renderers' meshes and bone lists, or the
 * captured log. A repair swaps in a new mesh and appends the body's thigh to the skirt's bones, so
 * the source mesh pointer is saved before the call wherever the two are compared. Tests that loop
 * over styles clear the scene before building the next model.
 */
#include <gtest/gtest.h>

#include "avatars/SkirtSkinTransfer.h"
#include "avatars/test/RepairFixtures.h"
#include "engine/core/Scene.h"

using namespace vestrel;
using namespace vestrel::repairtest;
using T = SkirtSkinTransfer;

namespace {

constexpr int BodySlot = 2;  // the body's thigh, appended after the skirt's two bones

// Distance from the vertical axis through the origin, around which the body is built: a value of
// 0.09 is 1 cm inside a body 0.1 m in radius.
float Radius(Vector3 v) { return std::hypot(v.x, v.z); }

class SkirtSkinTransferTest : public ::testing::Test {
protected:
    void SetUp() override { Scene::Clear(); }
    void TearDown() override { Scene::Clear(); }
};

TEST_F(SkirtSkinTransferTest, RolesComeFromRendererNames) {
    struct Case {
        const char* what;
        std::vector<std::string> names;  // the skirt first, then another renderer
        int repaired;
    } cases[] = {
        {"no body", {"Skirt", "Legs"}, 0},
        {"a skirt named with BODY is a skirt", {"skirt_BODY", "body_main"}, 1},
        {"plain names", {"Skirt", "Body"}, 1},
    };
    for (const auto& c : cases) {
        Hips hips(SkirtStyle::Springs, {}, nullptr, c.names[0]);
        // Renamed after the model is built, so the role can only come from the name Apply finds on
        // the object.
        hips.body->gameObject()->SetName(c.names[1]);
        auto source = hips.skirt->sharedMesh;
        EXPECT_EQ(T::Apply(hips.m.T(), hips.m.bones["pelvis"], false), c.repaired) << c.what;
        // Compares pointers: a repair replaces the mesh object, while a refusal has to leave the
        // very same one in place.
        EXPECT_EQ(hips.skirt->sharedMesh != source, c.repaired == 1) << c.what;
        EXPECT_EQ(hips.body->sharedMesh->name, "body") << c.what;
    }
    Hips hips(SkirtStyle::Springs);
    EXPECT_EQ(T::Apply(nullptr, hips.m.bones["pelvis"], false), 0);
    EXPECT_EQ(T::Apply(hips.m.T(), nullptr, false), 0);
}

TEST_F(SkirtSkinTransferTest, YokeVerticesTooCloseToTheBodyAreLiftedOnSpringSkirtsOnly) {
    Geometry probes;
    probes.Add({0, 0.95f, 0.09f}, {0, 0, 1}, On(1));  // 1 cm inside the body
    // Step 6 of 24 is a quarter turn, about 1.5708 rad, so the sine is 1 and the cosine near 0:
    // the second probe lands at (0.12, 0.93, 0).
    float a = 6.2831853f * 6 / 24;
    probes.Add(Vector3(std::sin(a), 0, std::cos(a)) * 0.12f + Vector3(0, 0.93f, 0), {0, 0, 1}, On(1));  // 2 cm out
    for (SkirtStyle style : {SkirtStyle::Springs, SkirtStyle::BodySkinned}) {
        Scene::Clear();
        Hips hips(style, probes);
        // The two probes are the last vertices of the skirt. The index is taken before Apply and
        // used after it, so it relies on the repair keeping vertex count and order.
        const size_t first = hips.skirt->sharedMesh->vertices().size() - 2;
        LogCapture log;
        ASSERT_EQ(T::Apply(hips.m.T(), hips.m.bones["pelvis"], true), 1);
        const auto& v = hips.skirt->sharedMesh->vertices();
        bool springs = style == SkirtStyle::Springs;
        // 0.005 + 0.007 exp((-0.01 - 0.012) / 0.007): about 5.3 mm outside.
        EXPECT_NEAR(Radius(v[first]), springs ? 0.1053f : 0.09f, 1e-4f);
        // With 2 cm of clearance this probe stays put in both styles, which is why the log counts
        // one lifted vertex and not two.
        EXPECT_NEAR(Radius(v[first + 1]), 0.12f, 1e-6f);
        EXPECT_EQ(v[first].y, 0.95f);
        std::string line = std::string("WK_SKIRT_SKIN skirt bodySkinned=") + (springs ? "False" : "True") + " verts=" +
                           std::to_string(v.size()) + " skinCarried=";
        ASSERT_EQ(log.Count(line), 1) << (log.lines.empty() ? "" : log.lines[0]);
        const std::string& full = log.lines[0];
        EXPECT_NE(full.find(springs ? " lifted=1 " : " lifted=0 "), std::string::npos) << full;
        // Both styles report the same gap, so it describes the mesh before lifting: 0.09 - 0.1 m
        // gives -10.0 mm even where the vertex ends up outside.
        EXPECT_NE(full.find(" bindInside=1 minBindGapMm=-10.0 addedBones=[thigh_l]"), std::string::npos) << full;
    }
}

TEST_F(SkirtSkinTransferTest, TheBodysShareRunsDownTheYokeAndStopsAt22cm) {
    // Returns the body's share at the first vertex within 0.1 mm of height y. The -1 marks a
    // height without vertices, so it can't be mistaken for a real share of 0.
    auto onBody = [](const Hips& h, float y) {
        const Mesh& m = *h.skirt->sharedMesh;
        for (size_t i = 0; i < m.vertices().size(); ++i)
            if (std::fabs(m.vertices()[i].y - y) < 1e-4f) return WeightOn(m.boneWeights()[i], BodySlot);
        return -1.0f;
    };
    Hips springs(SkirtStyle::Springs);
    ASSERT_EQ(T::Apply(springs.m.T(), springs.m.bones["pelvis"], false), 1);
    // Depth is counted down from the waist at y = 1.0, so these rows lie 0, 6 and 20 cm deep, and
    // the row at 0.76 further on lies 24 cm deep, past the limit.
    float top = onBody(springs, 1.0f), yoke = onBody(springs, 0.94f), low = onBody(springs, 0.80f);
    EXPECT_GT(top, 0) << "the waistband's step is softened by the smoothing";
    EXPECT_LT(top, 0.5f);
    EXPECT_GT(yoke, 0.75f) << "full share from 3.5 to 10 cm, softened at its ends";
    EXPECT_LT(low, 0.2f);
    EXPECT_EQ(onBody(springs, 0.76f), 0) << "deeper than 22 cm: no mix, weights kept";
    const Mesh& m = *springs.skirt->sharedMesh;
    EXPECT_EQ(m.boneWeights()[0].boneIndex0, 1);
    EXPECT_EQ(m.boneWeights()[0].weight0, 1.0f);

    Scene::Clear();
    Hips skinned(SkirtStyle::BodySkinned);
    ASSERT_EQ(T::Apply(skinned.m.T(), skinned.m.bones["pelvis"], false), 1);
    // The same row stays below 0.5 on a spring skirt; here the body's share starts at the very
    // top.
    EXPECT_GT(onBody(skinned, 1.0f), 0.9f) << "no waistband of its own";
}

// The refusal is remembered: the second Apply returns 0 again without writing a second log line.
TEST_F(SkirtSkinTransferTest, ATieredSkirtIsLeftOnItsSpringsAndRememberedSo) {
    Hips hips(SkirtStyle::Tiered);
    auto source = hips.skirt->sharedMesh;
    LogCapture log;
    EXPECT_EQ(T::Apply(hips.m.T(), hips.m.bones["pelvis"], true), 0);
    EXPECT_EQ(hips.skirt->sharedMesh, source);
    EXPECT_EQ(log.Count("WK_SKIRT_SKIN skirt tiered layered=1.00: kept on springs"), 1);
    EXPECT_EQ(T::Apply(hips.m.T(), hips.m.bones["pelvis"], true), 0);
    EXPECT_EQ(log.lines.size(), 1u) << "not tried again";
}

TEST_F(SkirtSkinTransferTest, ABodySkinnedSkirtCarriesTheGarmentAtItsWaist) {
    for (SkirtStyle style : {SkirtStyle::BodySkinned, SkirtStyle::Springs}) {
        Scene::Clear();
        Hips hips(style);
        // A garment 5 mm outside the body, weighted wholly to its slot 0, the pelvis. It starts at
        // 0.97, so it overlaps the skirt's waist at 1.0.
        Geometry g = Tube(0.105f, 0.97f, 1.1f, 0.01f, 24, On(0));
        auto* top = hips.m.Skinned("Top", MakeMesh("top", g), {"pelvis", "spine_01"});
        // The result is 1 for both styles, although the top is changed as well in one of them: a
        // carried garment doesn't add to the count.
        ASSERT_EQ(T::Apply(hips.m.T(), hips.m.bones["pelvis"], false), 1);
        if (style == SkirtStyle::BodySkinned) {
            EXPECT_EQ(top->sharedMesh->name, "top skin-carried seam");
            ASSERT_EQ(top->bones.size(), 3u);
            EXPECT_EQ(top->bones[2], hips.m.bones["thigh_l"]);
        } else {
            EXPECT_EQ(top->sharedMesh->name, "top") << "a spring skirt has no seam";
            EXPECT_EQ(top->bones.size(), 2u);
        }
    }
}

TEST_F(SkirtSkinTransferTest, RepairsRunOncePerSourceMeshesAndServeEveryCopy) {
    Hips first(SkirtStyle::Springs);
    // Built from the first model's meshes but with a skeleton of its own, so a shared result and
    // separate bones can be told apart.
    Hips second(SkirtStyle::Springs, {}, &first);
    auto source = first.skirt->sharedMesh;
    LogCapture log;
    ASSERT_EQ(T::Apply(first.m.T(), first.m.bones["pelvis"], true), 1);
    auto repaired = first.skirt->sharedMesh;
    EXPECT_EQ(log.Count("WK_SKIRT_SKIN"), 1);
    // The same model again: counted from what it already shows.
    EXPECT_EQ(T::Apply(first.m.T(), first.m.bones["pelvis"], true), 1);
    EXPECT_EQ(first.skirt->sharedMesh, repaired);
    EXPECT_EQ(first.skirt->bones.size(), 3u) << "bones appended once";
    // A second copy of the model gets the same mesh object and its own bones.
    EXPECT_EQ(T::Apply(second.m.T(), second.m.bones["pelvis"], true), 1);
    EXPECT_EQ(second.skirt->sharedMesh, repaired);
    // The mesh is shared but the bone list isn't: a thigh taken from the first model would make
    // this copy follow the wrong skeleton.
    EXPECT_EQ(second.skirt->bones.back(), second.m.bones["thigh_l"]);
    EXPECT_EQ(log.Count("WK_SKIRT_SKIN"), 1) << "nothing built again";
    EXPECT_TRUE(T::Produced(*repaired));
    EXPECT_FALSE(T::Produced(*source));
}

TEST_F(SkirtSkinTransferTest, ABodyBoneMissingFromTheModelKeepsTheSourceMesh) {
    Hips hips(SkirtStyle::Springs);
    Model elsewhere;
    Transform* stray = elsewhere.Bone("thigh_l", {0.1f, 0.95f, 0});
    // With the model's own thigh renamed, a search by name inside the model can't find a
    // replacement for the stray bone.
    hips.m.bones["thigh_l"]->gameObject()->SetName("thigh_l_model");
    hips.body->bones[3] = stray;  // the body hangs on a thigh outside the model
    auto source = hips.skirt->sharedMesh;
    EXPECT_EQ(T::Apply(hips.m.T(), hips.m.bones["pelvis"], false), 0);
    EXPECT_EQ(hips.skirt->sharedMesh, source);
    // A refusal must not leave half a repair behind, so the bone list is checked along with the
    // mesh.
    EXPECT_EQ(hips.skirt->bones.size(), 2u);
}

}  // namespace
