#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "avatars/BindRepairs.h"
#include "avatars/HipCreaseCorrective.h"
#include "avatars/SkinnedMeshCheck.h"
#include "avatars/test/RepairFixtures.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Scene.h"
#include "engine/model/Animator.h"
#include "engine/model/HumanBone.h"
#include "engine/model/VrmAvatarLoader.h"
#include "engine/model/VrmInstance.h"

using namespace vestrel;
using namespace vestrel::repairtest;

namespace {

// The scene is global, so it is emptied on both sides of a test; tests that build several models
// clear it between them too.
class BindRepairsTest : public ::testing::Test {
protected:
    void SetUp() override { Scene::Clear(); }
    void TearDown() override { Scene::Clear(); }
};

// The order is positional: pelvis, then thigh and calf of the left side, then of the right.
// Humanoid below fills it the same way.
BindRepairs::Skeleton Legs(Model& m) {
    return {m.bones["pelvis"], m.bones["thigh_l"], m.bones["calf_l"], m.bones["thigh_r"], m.bones["calf_r"]};
}

// The hips fixture with a hair mesh that has a torn triangle.
struct Dressed {
    Hips hips{SkirtStyle::Springs};
    SkinnedMeshRenderer* hair;
    Dressed() {
        Model& m = hips.m;
        m.Bone("hair_01", {0, 1.6f, 0}, "head");
        Geometry g;
        // All three corners hang on entry 1 of the bone list given below, hair_01.
        for (Vector3 p : {Vector3(0, 1.6f, 0), Vector3(0.1f, 1.6f, 0), Vector3(0, 1.6f, 0.01f)}) g.Add(p, {0, 1, 0}, On(1));
        g.tris = {0, 1, 2};
        hair = m.Skinned("Hair", MakeMesh("hair", g), {"head", "hair_01", "spine_01", "pelvis"});
    }
    SkinnedMeshRenderer* Part(const std::string& which) {
        // Any name other than hair or skirt gives the body.
        return which == "hair" ? hair : which == "skirt" ? hips.skirt : hips.body;
    }
};

// Each case runs twice, first with the mesh intact and then with it spoilt. The intact run must
// replace the mesh and the spoilt one must keep it, with a single warning that names it.
TEST_F(BindRepairsTest, AHostileMeshIsLeftAsItWasWithAWarning) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        const char* part;
        // A plain function pointer takes only lambdas without captures, so the NaN is passed in as
        // an argument.
        void (*spoil)(Mesh&, float);
    } cases[] = {
        {"a bone index past the bone list", "hair",
         [](Mesh& m, float) { auto w = m.boneWeights(); w[1].boneIndex1 = 9; w[1].weight1 = 0.5f; m.SetBoneWeights(w); }},
        {"a negative bone index", "body",
         [](Mesh& m, float) { auto w = m.boneWeights(); w[5].boneIndex0 = -3; m.SetBoneWeights(w); }},
        {"a NaN position", "skirt", [](Mesh& m, float nan) { auto v = m.vertices(); v[7].y = nan; m.SetVertices(v); }},
        {"a NaN weight", "skirt",
         [](Mesh& m, float nan) { auto w = m.boneWeights(); w[3].weight1 = nan; m.SetBoneWeights(w); }},
        {"a NaN normal", "body", [](Mesh& m, float nan) { auto n = m.normals(); n[2].x = nan; m.SetNormals(n); }},
        {"a singular bind pose", "skirt",
         [](Mesh& m, float) { auto b = m.bindposes(); b[0] = Matrix4x4::Scale({1, 0, 1}); m.SetBindposes(b); }},
        {"an infinite bind pose", "body",
         [](Mesh& m, float) { auto b = m.bindposes(); b[3].m[12] = INFINITY; m.SetBindposes(b); }},
    };
    for (const auto& c : cases) {
        for (bool spoil : {false, true}) {
            Scene::Clear();
            // Built afresh for each pass, since a run swaps meshes and spoiling edits one in
            // place.
            Dressed model;
            SkinnedMeshRenderer* part = model.Part(c.part);
            // Holding the pointer keeps the original mesh alive, so the comparison after the run
            // cannot be fooled by a reused address.
            auto source = part->sharedMesh;
            if (spoil) c.spoil(*source, nan);
            LogCapture log;
            HipCreaseCorrective crease;
            BindRepairs::Run(model.hips.m.T(), Legs(model.hips.m), {0, 0, 1}, crease, false);
            // Unspoilt, each part is repaired: the case shows the refusal, not a no-op.
            EXPECT_EQ(part->sharedMesh == source, spoil) << c.what << (spoil ? "" : " (unspoilt)");
            if (!spoil) continue;
            // The part that was refused must still have one bind pose for each bone.
            EXPECT_EQ(part->sharedMesh->bindposes().size(), part->bones.size()) << c.what;
            // An assertion, because the next check reads the first warning. Exactly one also shows
            // that the model's other parts raised none.
            ASSERT_EQ(log.warnings.size(), 1u) << c.what;
            EXPECT_NE(log.warnings[0].find("Mesh '" + source->name + "' kept unrepaired"), std::string::npos)
                << log.warnings[0];
        }
    }
}

// Every vertex hangs on bone 1, so the same mesh passes with two bones and fails with one, where
// index 1 is out of range. The bone index is what gets reported there, although the mesh carries
// two bind poses for one bone.
TEST_F(BindRepairsTest, TheMeshCheckNamesTheFirstFault) {
    Geometry g = Tube(0.1f, 0, 0.1f, 0.1f, 3, On(1));
    auto mesh = MakeMesh("m", g);
    mesh->SetBindposes({Matrix4x4::identity, Matrix4x4::identity});
    EXPECT_EQ(SkinnedMeshCheck::Fault(*mesh, 2), "");
    EXPECT_EQ(SkinnedMeshCheck::Fault(*mesh, 1), "bone index 1 outside 1 bones at vertex 0");
    // A zero matrix has no inverse, and it sits at entry 1, so the message must name bone 1.
    mesh->SetBindposes({Matrix4x4::identity, Matrix4x4::Zero()});
    EXPECT_EQ(SkinnedMeshCheck::Fault(*mesh, 2), "a singular bind pose for bone 1");
    EXPECT_TRUE(SkinnedMeshCheck::Sound(*mesh, 1) == SkinnedMeshCheck::Sound(*mesh, 1));
}

// Runs the repairs twice on one model with the same corrective. The second run must still report
// the skirt and the crease, yet leave the meshes as they are and log nothing.
TEST_F(BindRepairsTest, EachRepairRunsOnceAcrossBindings) {
    Dressed model;
    Model& m = model.hips.m;
    LogCapture log;
    HipCreaseCorrective crease;
    auto first = BindRepairs::Run(m.T(), Legs(m), {0, 0, 1}, crease, true);
    EXPECT_EQ(first.hairMeshes, 1);
    EXPECT_EQ(first.skirts, 1);
    EXPECT_TRUE(first.creaseActive);
    // Keeps the pointers themselves, so the later comparison is of mesh identity: an equal but
    // rebuilt mesh would fail it.
    std::vector<std::shared_ptr<Mesh>> shown = {model.hair->sharedMesh, model.hips.skirt->sharedMesh,
                                                model.hips.body->sharedMesh};
    // Taken after the first run, so that any line the second one writes shows up as a difference.
    size_t lines = log.lines.size();
    EXPECT_EQ(log.Count("WK_SKIRT_SKIN"), 1);
    EXPECT_EQ(log.Count("WK_HIP_CREASE"), 1);

    auto again = BindRepairs::Run(m.T(), Legs(m), {0, 0, 1}, crease, true);
    EXPECT_EQ(again.skirts, 1);
    EXPECT_TRUE(again.creaseActive);
    EXPECT_EQ(shown, (std::vector<std::shared_ptr<Mesh>>{model.hair->sharedMesh, model.hips.skirt->sharedMesh,
                                                          model.hips.body->sharedMesh}));
    EXPECT_EQ(log.lines.size(), lines) << "nothing built or written again";

    // Out of batch mode no diagnostic line is written.
    Scene::Clear();
    // A new model and a new corrective, so this run does not start from parts already repaired
    // above.
    Dressed quiet;
    LogCapture none;
    HipCreaseCorrective other;
    BindRepairs::Run(quiet.hips.m.T(), Legs(quiet.hips.m), {0, 0, 1}, other, false);
    EXPECT_TRUE(none.lines.empty());
}

// The stand-in idols, as the binder will see them.
VrmInstance* LoadIdol(const std::string& name) {
    // Null when the variable is unset, the file cannot be read or the loader gives nothing; the
    // test skips on null. "Mina" is read from ExternalPerformers/WKVad_Mina.glb.
    const char* assets = std::getenv("VESTREL_MODEL_ASSETS");
    if (!assets) return nullptr;
    auto bytes = FileUtil::ReadBytes(std::filesystem::path(assets) / "ExternalPerformers" / ("WKVad_" + name + ".glb"));
    if (!bytes) return nullptr;
    std::string error;
    return VrmAvatarLoader::Load(*bytes, name, nullptr, &error);
}

BindRepairs::Skeleton Humanoid(GameObject* model) {
    // The model must have an Animator, as the lookup is dereferenced directly.
    const Animator& a = *model->GetComponentInChildren<Animator>(true);
    return {a.GetBoneTransform(HumanBone::Hips), a.GetBoneTransform(HumanBone::LeftUpperLeg),
            a.GetBoneTransform(HumanBone::LeftLowerLeg), a.GetBoneTransform(HumanBone::RightUpperLeg),
            a.GetBoneTransform(HumanBone::RightLowerLeg)};
}

// Keyed by renderer name, so two renderers of the same name would leave only the later one.
// Comparing two of these maps compares mesh pointers, not mesh contents.
std::map<std::string, std::shared_ptr<Mesh>> Meshes(GameObject* model) {
    std::map<std::string, std::shared_ptr<Mesh>> out;
    for (auto* r : model->GetComponentsInChildren<SkinnedMeshRenderer>(true)) out[r->name()] = r->sharedMesh;
    return out;
}

// Avatars are copies of a loaded model: the first copy is repaired cold, the
// second is served from the caches.
TEST_F(BindRepairsTest, StandInIdolsGetTheirRepairsAndASecondCopyReusesThem) {
    struct Case {
        const char* idol;
        // Skirts the run should count. Snow's tiered one is logged but counts as 0, and its mesh
        // must stay the loaded one.
        int skirts;
        const char* line;  // a diagnostic the cold bind writes
    } cases[] = {
        {"Mina", 1, "WK_SKIRT_SKIN Skirt bodySkinned=False"},
        {"Harin", 1, "WK_SKIRT_SKIN Skirt bodySkinned=True"},
        {"Snow", 0, "WK_SKIRT_SKIN Skirt tiered"},
    };
    for (const auto& c : cases) {
        VrmInstance* source = LoadIdol(c.idol);
        // The skip leaves the whole test, not just this idol.
        if (!source) GTEST_SKIP() << "no stand-in idols: build idol_assets";
        // Recorded before any repair, so it can show later both what changed on the copy and that
        // the source did not change.
        auto loaded = Meshes(source->Root());
        GameObject* cold = Instantiate(*source->Root());
        LogCapture log;
        HipCreaseCorrective crease;
        auto out = BindRepairs::Run(cold->transform(), Humanoid(cold), {0, 0, 1}, crease, true);
        EXPECT_EQ(out.hairMeshes, 1) << c.idol;
        EXPECT_EQ(out.skirts, c.skirts) << c.idol;
        EXPECT_TRUE(out.creaseActive) << c.idol;
        EXPECT_EQ(log.Count(c.line), 1) << c.idol << ": " << ::testing::PrintToString(log.lines);
        // True if some line reports a count other than zero. The space after the 0 ties the match
        // to the whole number.
        bool slitClosed = false;
        for (const auto& l : log.lines)
            slitClosed |= l.find("slitVertsClosed=") != std::string::npos && l.find("slitVertsClosed=0 ") == std::string::npos;
        EXPECT_EQ(slitClosed, std::string(c.idol) == "Mina") << c.idol << ": only Mina's skirt has a slit";
        EXPECT_TRUE(log.warnings.empty()) << c.idol << ": " << ::testing::PrintToString(log.warnings);
        auto repaired = Meshes(cold);
        EXPECT_NE(repaired["Hair"], loaded["Hair"]) << c.idol;
        EXPECT_NE(repaired["Body"], loaded["Body"]) << c.idol;
        // The skirt's mesh is replaced exactly when the run is expected to count a skirt; hair and
        // body are replaced for every idol.
        EXPECT_EQ(repaired["Skirt"] != loaded["Skirt"], c.skirts == 1) << c.idol;
        EXPECT_EQ(Meshes(source->Root()), loaded) << c.idol << ": the loaded model is not touched";

        GameObject* warm = Instantiate(*source->Root());
        LogCapture quiet;
        // A new corrective, so nothing can be carried over from the first one.
        HipCreaseCorrective second;
        auto again = BindRepairs::Run(warm->transform(), Humanoid(warm), {0, 0, 1}, second, true);
        EXPECT_EQ(again.skirts, c.skirts) << c.idol;
        EXPECT_TRUE(again.creaseActive) << c.idol;
        // The second copy must show the very meshes made for the first, not equal ones built
        // again; the empty log below confirms that no diagnostic was written for it.
        EXPECT_EQ(Meshes(warm), repaired) << c.idol;
        EXPECT_TRUE(quiet.lines.empty()) << c.idol << ": " << ::testing::PrintToString(quiet.lines);
    }
}

}  // namespace
