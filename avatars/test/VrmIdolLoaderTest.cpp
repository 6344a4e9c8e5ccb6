/*
 * Checks how a VRM avatar is loaded, restyled with the stage's materials and given its idle pose.
 * The material tests register small shaders, hang renderers under a root and compare each slot
 * with the source material it started with. The loading tests go through a task that is already
 * finished when the call returns, so its result, error or cancelled state is read straight away.
 * The fixture points the resource roots at a temporary folder before each test, then clears the
 * scene and deletes that folder afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "avatars/VrmIdolLoader.h"
#include "engine/core/ArgumentError.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/model/Animator.h"
#include "engine/model/VrmInstance.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"

using namespace vestrel;
namespace fs = std::filesystem;

namespace {

// Returns no bytes both when the environment variable is unset and when the file can't be read, so
// callers have to assert that the result isn't empty.
std::vector<std::uint8_t> Idol(const std::string& name) {
    const char* assets = std::getenv("VESTREL_MODEL_ASSETS");
    if (!assets) return {};
    auto bytes = FileUtil::ReadBytes(fs::path(assets) / "ExternalPerformers" / ("WKVad_" + name + ".glb"));
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

// Only the declared properties matter here; the shader bodies are empty. The defaults do too:
// _Cull starts at 2 and _StockingMode at 0, so an expected 0 for culling or 3 for stockings shows
// that the loader set the value.
void RegisterShaders() {
    Shader::FromSource("Performers/PerformerStage", R"(#pragma vestrel property _BaseMap texture white
#pragma vestrel property _MetallicGlossMap texture white
#pragma vestrel property _MatCapTex texture black
#pragma vestrel property _MatCapStrength float 0
#pragma vestrel property _Smoothness float 0.5
#pragma vestrel property _Cull float 2
#pragma vestrel property _StockingMode float 0
void main() {}
)");
    // The shader behind the eye and hair looks. It declares _Gloss where the stage shader has
    // _Smoothness, which is why the test below checks the two groups separately.
    Shader::FromSource("Vestrel/Casting studio", R"(#pragma vestrel property _BaseMap texture white
#pragma vestrel property _Surface float 0
#pragma vestrel property _Tint color 1 1 1 1
#pragma vestrel property _Gloss float 0.5
#pragma vestrel property _Metal float 0
#pragma vestrel property _Strand float 0
#pragma vestrel property _IrisRadius float 0.3
#pragma vestrel property _Cull float 2
void main() {}
)");
}

// A new texture on each call, so equal pointers prove that a map was carried over from its own
// source material.
std::shared_ptr<Texture2D> Map() { return std::make_shared<Texture2D>(2, 2); }

// Without a map the material stands for a slot the loader has to skip.
std::shared_ptr<Material> Source(const std::string& name, bool withMap = true) {
    auto m = std::make_shared<Material>(Shader::Find("lit"));
    m->name = name;
    if (withMap) m->SetTexture("_BaseMap", Map());
    return m;
}

// The renderer's object is a direct child of the root, and its name helps decide which look its
// slots get.
SkinnedMeshRenderer* AddRenderer(GameObject* root, const std::string& name, std::vector<std::shared_ptr<Material>> mats) {
    auto* r = GameObject::Create(name, root->transform())->AddComponent<SkinnedMeshRenderer>();
    r->SetSharedMaterials(std::move(mats));
    return r;
}

class VrmIdolLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* assets = std::getenv("VESTREL_ASSETS");
        // The silk matcap lives in a folder of our own, ahead of the assets.
        matcapRoot = fs::temp_directory_path() / "vrm_idol_loader_test";
        // The file stream doesn't create folders, so the whole path has to exist before the image
        // is written.
        fs::create_directories(matcapRoot / "Performers");
        Image img;
        img.width = img.height = 2;
        img.pixels.assign(4, Color32(255, 255, 255, 255));
        auto png = ImageCodec::EncodePng(img);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the resource roots point at it.
        std::ofstream(matcapRoot / "Performers" / "IdolSilkMatCap.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        // Order matters: the first root is our own folder, so its matcap is found ahead of one in
        // the assets. Without the environment variable the second root is the assets folder of the
        // source tree.
        Resources::SetRoots({matcapRoot, assets ? fs::path(assets) : fs::path(VESTREL_SOURCE_DIR "/assets")});
    }
    void TearDown() override {
        Scene::Clear();
        fs::remove_all(matcapRoot);
    }
    fs::path matcapRoot;
};

}  // namespace

// The stage shader ships with the game, so its absence is given directly.
TEST_F(VrmIdolLoaderTest, WithoutTheStageShaderNoMaterialChanges) {
    GameObject* root = GameObject::Create("Avatar");
    auto skin = Source("Skin");
    auto* body = AddRenderer(root, "Body", {skin});
    // The null shader stands for a stage shader that wasn't found. The slot must then keep the
    // very same material, not a copy.
    VrmIdolLoader::UpgradeMaterialsOnto(root, "mina", true, nullptr);
    EXPECT_EQ(body->sharedMaterials()[0], skin);
    // A null root has to be accepted quietly; reaching the end of the test is the check.
    VrmIdolLoader::UpgradeMaterialsToVestrelStage(nullptr, "mina", true);
}

TEST_F(VrmIdolLoaderTest, EachRendererAndMaterialGetsItsLook) {
    RegisterShaders();
    // One row per decision. Brow, lashes and tongue keep their material, the cornea and hair take
    // the glossy looks, and the rest take the stage look. "Skin" in the material name counts even
    // on a garment: Top_Skin_Knit gets the skin's 0.44 smoothness and stocking mode 3, while plain
    // Top gets 0.56 and mode 0. A face gets no stockings even when they are asked for.
    struct Case {
        const char* renderer;
        const char* material;
        bool stockings;
        const char* profile;
        const char* suffix;  // null: the slot keeps its material
        // A gloss above 0 marks a row for the eye and hair shader; the smoothness, matcap and
        // stocking columns aren't read for it.
        float smoothness = 0, cull = 0, matcap = 0, stockingMode = 0, gloss = 0;
    } cases[] = {
        {"Eye_Brow", "Brow", true, "mina", nullptr, 0, 0, 0, 0, 0},
        {"Lashes", "Lash", true, "mina", nullptr, 0, 0, 0, 0, 0},
        {"Tongue", "Mouth", true, "mina", nullptr, 0, 0, 0, 0, 0},
        {"Eye_Cornea", "Cornea", true, "mina", " (VRM CastEyes)", 0, 2, 0, 0, 0.94f},
        {"Hair", "Hair_Bangs", true, "mina", " (VRM FulcrumHair)", 0, 0, 0, 0, 0.4f},
        {"Ponytail", "Hair", true, "mina", " (VRM FulcrumHair)", 0, 0, 0, 0, 0.46f},
        {"body", "Mina_Skin", false, "mina", " (VRM Stage)", 0.44f, 2, 0.08f, 0, 0},
        {"BODY", "Mina_Skin", true, "Claire-2", " (VRM Stage)", 0.44f, 2, 0.08f, 3, 0},
        {"Body", "Mina_Face", true, "mina", " (VRM Stage)", 0.44f, 2, 0.06f, 0, 0},
        {"Top", "Top_Skin_Knit", true, "mina", " (VRM Stage)", 0.44f, 2, 0.08f, 3, 0},
        {"Top", "Top", true, "mina", " (VRM Stage)", 0.56f, 0, 0.24f, 0, 0},
        // Leg materials keep the stocking settings' own mode.
        {"Legs", "Tights", true, "mina", " (VRM Stage)", 0.56f, 0, 0.24f, 1, 0},
    };
    for (const Case& c : cases) {
        // Every row builds its own root, so renderers left from earlier rows aren't touched again.
        GameObject* root = GameObject::Create("Avatar");
        auto src = Source(c.material);
        auto* r = AddRenderer(root, c.renderer, {src});
        VrmIdolLoader::UpgradeMaterialsToVestrelStage(root, c.profile, c.stockings);
        const auto& m = r->sharedMaterials()[0];
        std::string what = std::string(c.renderer) + " / " + c.material;
        if (!c.suffix) {
            EXPECT_EQ(m, src) << what;
            continue;
        }
        ASSERT_NE(m, src) << what;
        EXPECT_EQ(m->name, std::string(c.material) + c.suffix) << what;
        // The new material keeps the source's own texture object, not an equal copy.
        EXPECT_EQ(m->GetTexture("_BaseMap"), src->GetTexture("_BaseMap")) << what;
        EXPECT_FLOAT_EQ(m->GetFloat("_Cull"), c.cull) << what;
        if (c.gloss > 0) {
            EXPECT_FLOAT_EQ(m->GetFloat("_Gloss"), c.gloss) << what;
            // Stops here because the remaining properties belong to the stage shader, which these
            // looks don't use.
            continue;
        }
        EXPECT_FLOAT_EQ(m->GetFloat("_Smoothness"), c.smoothness) << what;
        EXPECT_FLOAT_EQ(m->GetFloat("_MatCapStrength"), c.matcap) << what;
        EXPECT_NE(m->GetTexture("_MatCapTex"), nullptr) << what;
        EXPECT_FLOAT_EQ(m->GetFloat("_StockingMode"), c.stockingMode) << what;
    }
}

TEST_F(VrmIdolLoaderTest, SlotsWithoutAMapAndCutOutOrSeeThroughMaterialsKeepTheirs) {
    RegisterShaders();
    GameObject* root = GameObject::Create("Avatar");
    auto bare = Source("Skin", false);
    auto cutout = Source("Skin_Cutout");
    cutout->EnableKeyword("_ALPHATEST_ON");
    auto glass = Source("Skin_Glass");
    glass->EnableKeyword("_SURFACE_TYPE_TRANSPARENT");
    auto plain = Source("Skin");
    // The one slot that qualifies comes last, after three that are skipped and an empty one. This
    // shows that a skipped slot neither ends the loop nor shifts the slots behind it.
    auto* body = AddRenderer(root, "Body", {bare, cutout, glass, nullptr, plain});
    VrmIdolLoader::UpgradeMaterialsToVestrelStage(root, "mina", false);
    const auto& m = body->sharedMaterials();
    EXPECT_EQ(m[0], bare);
    EXPECT_EQ(m[1], cutout);
    EXPECT_EQ(m[2], glass);
    EXPECT_EQ(m[3], nullptr);
    EXPECT_EQ(m[4]->name, "Skin (VRM Stage)");
}

TEST_F(VrmIdolLoaderTest, LoadsAStandInIdolRestyledOrFailsAsTheTaskSays) {
    RegisterShaders();
    // An empty payload isn't thrown at the caller: the error travels in the task, which is already
    // complete.
    auto empty = VrmIdolLoader::LoadFromBytesAsync({}, "mina", false);
    ASSERT_TRUE(empty->IsCompleted());
    ASSERT_TRUE(empty->IsFaulted());
    // Rethrowing is how the stored exception's type is checked; any type other than ArgumentError
    // would leave the block and fail the test.
    try {
        std::rethrow_exception(empty->Error());
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.ParamName(), "bytes");
        EXPECT_NE(std::string(e.what()).find("Empty VRM payload"), std::string::npos);
    }

    // A correct glTF magic and version 2, but cut off inside the length field: 11 bytes where the
    // binary header needs 12.
    std::vector<std::uint8_t> junk = {'g', 'l', 'T', 'F', 2, 0, 0, 0, 1, 2, 3};
    // Counted before the failing loads, so the later comparisons show that neither a fault nor a
    // cancellation leaves objects in the scene.
    int before = Scene::objectCount();
    auto bad = VrmIdolLoader::LoadFromBytesAsync(junk, "mina", false);
    ASSERT_TRUE(bad->IsFaulted());
    EXPECT_THROW(std::rethrow_exception(bad->Error()), InvalidDataError);
    EXPECT_NE(bad->ErrorText().find("Instantiating the VRM 1.0 payload failed"), std::string::npos) << bad->ErrorText();
    EXPECT_EQ(Scene::objectCount(), before);

    auto bytes = Idol("Mina");
    ASSERT_FALSE(bytes.empty()) << "the build writes the stand-in idols";
    // The flag is already set when the load starts. Cancelling is its own state, with a null
    // result and no error to rethrow.
    auto cancelled = VrmIdolLoader::LoadFromBytesAsync(bytes, "mina", false, std::make_shared<bool>(true));
    EXPECT_TRUE(cancelled->IsCanceled());
    EXPECT_EQ(cancelled->Result(), nullptr);
    EXPECT_EQ(Scene::objectCount(), before);

    auto task = VrmIdolLoader::LoadFromBytesAsync(bytes, "mina", true);
    ASSERT_FALSE(task->IsFaulted()) << task->ErrorText();
    VrmInstance* vrm = task->Result();
    ASSERT_NE(vrm, nullptr);
    // Looks up a renderer among the root's children by name and returns its materials, so the
    // checks below read the finished avatar and not the source file.
    auto mats = [&](const char* r) { return vrm->Root()->transform()->Find(r)->gameObject()->GetComponent<SkinnedMeshRenderer>()->sharedMaterials(); };
    EXPECT_EQ(mats("Body")[0]->name, "Mina_Skin (VRM Stage)");
    // Mode 3 needs both the stockings argument given above and a skin material; the face in the
    // next slot gets the plain stage look.
    EXPECT_FLOAT_EQ(mats("Body")[0]->GetFloat("_StockingMode"), 3);
    EXPECT_EQ(mats("Body")[1]->name, "Mina_Face (VRM Stage)");
    EXPECT_EQ(mats("Hair")[0]->name.find("(VRM FulcrumHair)") != std::string::npos, true);
    EXPECT_EQ(mats("Eye_Cornea")[0]->name, "Mina_Cornea (VRM CastEyes)");
    EXPECT_EQ(mats("Lashes")[0]->name, "Mina_Lash");

    // A missing file ends as a faulted task too, not as an exception from the call itself.
    auto missing = VrmIdolLoader::LoadFromPathAsync(matcapRoot / "none.vrm", "mina", false);
    EXPECT_TRUE(missing->IsFaulted());
}

TEST_F(VrmIdolLoaderTest, IdlePoseTurnsEachTableBoneOnceAndSmiles) {
    auto bytes = Idol("Mina");
    ASSERT_FALSE(bytes.empty());
    VrmInstance* vrm = VrmIdolLoader::LoadFromBytesAsync(bytes, "mina", false)->Result();
    ASSERT_NE(vrm, nullptr);
    Animator* anim = vrm->humanoid;
    // Without shoulders the rest of the table still applies.
    anim->SetBoneTransform(HumanBone::LeftShoulder, nullptr);
    Transform* arm = anim->GetBoneTransform(HumanBone::LeftUpperArm);
    Transform* head = anim->GetBoneTransform(HumanBone::Head);
    // Rest rotations are saved before the pose is applied, because the pose is a turn on top of
    // them: rest * Euler(4, 6, 70) for the arm. Applying an entry twice would miss that value.
    Quaternion arm0 = arm->localRotation(), head0 = head->localRotation();
    Quaternion shoulder0 = anim->GetBoneTransform(HumanBone::RightShoulder)->localRotation();
    VrmIdolLoader::ApplyIdolIdlePose(vrm);
    // The absolute value is needed because q and -q are the same rotation. The limit of 0.99999
    // allows a difference of about half a degree.
    auto same = [](Quaternion a, Quaternion b) { return std::fabs(Quaternion::Dot(a, b)) > 0.99999f; };
    EXPECT_TRUE(same(arm->localRotation(), arm0 * Quaternion::Euler(4, 6, 70)));
    EXPECT_TRUE(same(head->localRotation(), head0 * Quaternion::Euler(-2, 2.5f, 4.5f)));
    EXPECT_TRUE(same(anim->GetBoneTransform(HumanBone::RightShoulder)->localRotation(), shoulder0 * Quaternion::Euler(0, 0, -5)));
    auto* body = vrm->Root()->transform()->Find("Body")->gameObject()->GetComponent<SkinnedMeshRenderer>();
    const Mesh& mesh = *body->sharedMesh;
    // The smile is stored as blend shape weights on the body mesh, looked up by name. The cheeks
    // follow at 0.6 of the mouth's 28, which is 16.8.
    EXPECT_NEAR(body->GetBlendShapeWeight(mesh.GetBlendShapeIndex("mouthSmileLeft")), 28, 1e-3f);
    EXPECT_NEAR(body->GetBlendShapeWeight(mesh.GetBlendShapeIndex("cheekSquintLeft")), 28 * 0.6f, 1e-3f);
    EXPECT_NEAR(body->GetBlendShapeWeight(mesh.GetBlendShapeIndex("eyeBlinkRight")), 14, 1e-3f);
    // A null instance has to be accepted quietly, as with the null root above.
    VrmIdolLoader::ApplyIdolIdlePose(nullptr);
}
