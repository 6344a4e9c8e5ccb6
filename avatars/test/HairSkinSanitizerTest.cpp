/*
 * Feeds hand-built hair to the sanitizer, starting with its two yes-or-no checks on bare points
 * and bone names and going on to whole renderers whose weights or triangles need repair. Those
 * renderer tests call Apply on a model's root or ApplyOne on a single renderer, then look at
 * sharedMesh: the same pointer as before means the mesh was left alone, a different one means a
 * repaired copy took its place. The scene is shared by the tests, so those that create objects
 * clear it first.
 */
#include <gtest/gtest.h>

#include "avatars/HairSkinSanitizer.h"
#include "avatars/test/RepairFixtures.h"
#include "engine/core/Scene.h"

using namespace vestrel;
using namespace vestrel::repairtest;

namespace {

struct TriangleCase {
    const char* what;
    Vector3 a, b, c;
    bool torn;
};

// Two separate limits are probed. The span along x must exceed 5.2 cm, and exactly 5.2 still
// passes. The second row spans only 5 cm in x but has an edge of about 7 cm in the x-z plane, so
// it is torn. The 4 cm legs have a 5.7 cm hypotenuse and are not. Height plays no part: 80 cm of
// stretch along y changes nothing, as long strands hang that way.
TEST(HairSkinSanitizer, TellsTornTrianglesFromCleanOnes) {
    const TriangleCase cases[] = {
        {"6 cm across x", {0, 0, 0}, {0.06f, 0, 0}, {0.03f, 0.01f, 0}, true},
        {"5 cm across x with a 7 cm x-z edge", {0, 0, 0}, {0.05f, 0, 0.0485f}, {0.0f, 0.0f, 0.01f}, true},
        {"4 cm legs along x and z", {0, 0, 0}, {0.04f, 0, 0}, {0, 0, 0.04f}, false},
        {"the same, stretched along y", {0, 0, 0}, {0.04f, 0.5f, 0}, {0, -0.3f, 0.04f}, false},
        {"exactly 5.2 cm across x", {0, 0, 0}, {0.052f, 0, 0}, {0, 0.01f, 0}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(HairSkinSanitizer::IsTornTriangle(c.a, c.b, c.c), c.torn) << c.what;
}

// The prefix includes the underscore, so "hand_r" matches and "hand" does not. Pelvis is the
// exception, matched as a whole name: "pelvis_twist" is left to the hair.
TEST(HairSkinSanitizer, PinBonesAreTheBodysByPrefixInAnyCase) {
    Scene::Clear();
    const std::pair<const char*, bool> cases[] = {
        {"spine_03", true}, {"Clavicle_L", true}, {"UPPERARM_r", true}, {"lowerarm_l", true}, {"hand_r", true},
        {"breast_l", true}, {"Pelvis", true},     {"spine", false},     {"neck_01", false},  {"hand", false},
        {"head", false},    {"hair_01", false},   {"pelvis_twist", false},
    };
    for (auto [name, pinned] : cases) {
        Transform* t = GameObject::Create(name)->transform();
        EXPECT_EQ(HairSkinSanitizer::IsBodyPinBone(t), pinned) << name;
    }
    // A null entry counts as not pinned and must not be dereferenced.
    EXPECT_FALSE(HairSkinSanitizer::IsBodyPinBone(nullptr));
}

// A hair renderer over one vertex triangle per case, bones as named.
struct HairModel {
    Model m;
    SkinnedMeshRenderer* hair;
    // The order of the names fixes the bone indices that the weights refer to.
    HairModel(std::vector<std::string> bones, std::vector<BoneWeight> weights) {
        for (const auto& b : bones) m.Bone(b, {0, 1.5f, 0});
        Geometry g;
        for (size_t i = 0; i < weights.size(); ++i) {
            // Vertices 1 cm apart keep the triangle far below the torn limits, so in the weight
            // test only the weights can cause a copy.
            float x = 0.01f * static_cast<float>(i);
            g.Add({x, 0, 0}, {0, 1, 0}, weights[i]);
        }
        while (g.verts.size() < 3) g.Add({0.001f * static_cast<float>(g.verts.size()), 0, 0.001f}, {0, 1, 0}, On(0));
        // The triangle needs three vertices, hence the padding above. Padding hangs on bone 0,
        // which is spine_03 in the weight test, so without a head it has nowhere to go either and
        // the mesh can stay as it was.
        g.tris = {0, 1, 2};
        hair = m.Skinned("Hair", MakeMesh("hair", g), bones);
    }
};

// Weight on body bones is removed and the rest scaled back to a sum of 1: clavicle 0.7 with hair
// 0.3 leaves 0.3 / 0.3 = 1 on the hair bone. When nothing is left, as with pelvis 0.6 and upper
// arm 0.4, the head takes it all.
TEST(HairSkinSanitizer, WeightsOnBodyBonesGoToWhatIsLeftOrTheHead) {
    Scene::Clear();
    // Bone order: 0 spine_03, 1 head, 2 Clavicle_L, 3 hair_01, 4 pelvis, 5 upperarm_l.
    std::vector<std::string> withHead = {"spine_03", "head", "Clavicle_L", "hair_01", "pelvis", "upperarm_l"};
    // Here "neck" takes the head's place in the list, so all other indices stay valid and only the
    // fallback is lost.
    std::vector<std::string> noHead = {"spine_03", "neck", "Clavicle_L", "hair_01", "pelvis", "upperarm_l"};
    struct Case {
        const char* what;
        const std::vector<std::string>* bones;
        BoneWeight in;
        int bone;  // the bone that ends with all the weight; -1: the weights stay as they were
    } cases[] = {
        {"half spine, half head", &withHead, On(0, 0.5f, 1, 0.5f), 1},
        {"clavicle and hair", &withHead, On(2, 0.7f, 3, 0.3f), 3},
        {"only body bones, with a head", &withHead, On(4, 0.6f, 5, 0.4f), 1},
        {"only body bones, no head", &noHead, On(4, 0.6f, 5, 0.4f), -1},
    };
    for (const auto& c : cases) {
        HairModel h(*c.bones, {c.in, On(3)});
        auto source = h.hair->sharedMesh;
        HairSkinSanitizer::Apply(h.m.T());
        const BoneWeight& w = h.hair->sharedMesh->boneWeights()[0];
        if (c.bone < 0) {
            // Four zero weights would collapse the vertex under skinning.
            EXPECT_EQ(h.hair->sharedMesh, source) << c.what;
            EXPECT_FLOAT_EQ(w.weight0, 0.6f) << c.what;
            EXPECT_FLOAT_EQ(w.weight1, 0.4f) << c.what;
        } else {
            // The repair goes into a new mesh, so other users of the source keep their weights.
            EXPECT_NE(h.hair->sharedMesh, source) << c.what;
            EXPECT_FLOAT_EQ(WeightOn(w, c.bone), 1.0f) << c.what;
            EXPECT_FLOAT_EQ(w.weight0 + w.weight1 + w.weight2 + w.weight3, 1.0f) << c.what;
        }
    }
}

TEST(HairSkinSanitizer, DropsTornTrianglesPerSubmeshAndSkipsRenderersWithFewBones) {
    Scene::Clear();
    // Three bones are too few for the renderer to be looked at, four are enough. The mesh is
    // equally torn in both rounds, so the bone count alone decides.
    for (int boneCount : {3, 4}) {
        Model m;
        std::vector<std::string> names;
        for (int i = 0; i < boneCount; ++i) names.push_back(m.Bone("hair_0" + std::to_string(i), {0, 1.5f, 0})->name());
        Geometry g;
        // Vertex 3 lies 20 cm out in x, which makes any triangle using it torn.
        for (Vector3 p : {Vector3(0, 0, 0), Vector3(0.01f, 0, 0), Vector3(0, 0, 0.01f), Vector3(0.2f, 0, 0)})
            g.Add(p, {0, 1, 0}, On(0));
        auto mesh = MakeMesh("hair", g);
        mesh->SetSubMeshCount(2);
        mesh->SetTriangles({0, 1, 2, 0, 3, 2}, 0);  // one clean, one torn
        mesh->SetTriangles({0, 3, 1}, 1);           // torn only
        auto* hair = m.Skinned("HairBack", mesh, names);
        int shown = HairSkinSanitizer::Apply(m.T());
        if (boneCount == 3) {
            EXPECT_EQ(shown, 0);
            EXPECT_EQ(hair->sharedMesh, mesh);
            continue;
        }
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(hair->sharedMesh->name, "hair (SanitizedHair)");
        EXPECT_EQ(hair->sharedMesh->GetTriangles(0), (std::vector<int>{0, 1, 2}));
        // This submesh held nothing but a torn triangle, so it ends up empty.
        EXPECT_TRUE(hair->sharedMesh->GetTriangles(1).empty());
        EXPECT_EQ(mesh->GetTriangles(0).size(), 6u) << "the source is not touched";
        EXPECT_TRUE(hair->sharedMesh->isReadable());
    }
}

TEST(HairSkinSanitizer, EachSourceMeshIsExaminedOnce) {
    Scene::Clear();
    // A torn mesh: every later renderer of it gets the one copy.
    HairModel torn({"hair_00", "hair_01", "hair_02", "hair_03"}, {On(0), On(1), On(2)});
    // Moves the second vertex to 10 cm, which tears the only triangle. It has to happen before the
    // first ApplyOne, because the result is remembered per source mesh.
    torn.hair->sharedMesh->SetVertices({{0, 0, 0}, {0.1f, 0, 0}, {0, 0, 0.01f}});
    auto source = torn.hair->sharedMesh;
    EXPECT_EQ(HairSkinSanitizer::ApplyOne(torn.hair, torn.hair->bones), 1);
    auto copy = torn.hair->sharedMesh;
    EXPECT_EQ(HairSkinSanitizer::ApplyOne(torn.hair, torn.hair->bones), 0) << "already showing its copy";
    // A new renderer that still shows the source: it must be handed the existing copy, not a
    // second one.
    auto* second = torn.m.Skinned("Hair2", source, {"hair_00", "hair_01", "hair_02", "hair_03"});
    EXPECT_EQ(HairSkinSanitizer::ApplyOne(second, second->bones), 1);
    EXPECT_EQ(second->sharedMesh, copy);

    // A clean mesh: no copy, 0 the first time, then the source from the cache.
    HairModel clean({"hair_00", "hair_01", "hair_02", "hair_03"}, {On(0), On(1), On(2)});
    auto cleanMesh = clean.hair->sharedMesh;
    EXPECT_EQ(HairSkinSanitizer::ApplyOne(clean.hair, clean.hair->bones), 0);
    // The return value is therefore no sign of a changed mesh: 1 comes back here although the
    // renderer keeps its source.
    EXPECT_EQ(HairSkinSanitizer::ApplyOne(clean.hair, clean.hair->bones), 1);
    EXPECT_EQ(clean.hair->sharedMesh, cleanMesh);
}

}  // namespace
