// Runner avatars wearing a downloaded casting head and outfit picture on the
// built-in performer body, and what they do when the download is bad.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "avatars/CastHeadMount.h"
#include "avatars/HumanoidMotionMirror.h"
#include "avatars/SpringHairManager.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/model/test/ModelTestSupport.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "performers/PerformerMotion.h"
#include "performers/RunnerView.h"
#include "rules/RunnerCatalog.h"
#include "rules/RunnerProfile.h"

using namespace vestrel;
namespace fs = std::filesystem;

namespace {

// Gives an empty path when the variable is unset. fs::exists is false for an empty path, so one
// check in the caller covers both an unset variable and a file that was not built.
fs::path Generated(const char* var, const std::string& rest) {
    const char* dir = std::getenv(var);
    return dir ? fs::path(dir) / rest : fs::path();
}

// Builds runner views under one world object, with files in a scratch folder. The hooks and the
// runner catalogue are static and outlive a test, so TearDown has to put them back.
class CastHeadMountTest : public vestrel::test::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        HumanoidMotionMirror::InstallHooks();
        // The performer's materials need the lit shader, even when an earlier
        // test looked it up before the assets were set.
        if (!Shader::Find("lit"))
            if (auto text = Resources::LoadText("Shaders/lit.glsl")) Shader::FromSource("lit", *text);
        // The process id keeps test processes running side by side out of each other's folder.
        dir = fs::temp_directory_path() / ("vestrel-castmount-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        world = GameObject::Create("world");
    }
    void TearDown() override {
        // A hook left in place would still be called by later tests in the same process that pose
        // or mount a runner.
        PerformerMotion::SyncPoseHook = nullptr;
        PerformerMotion::RefitIdleDrapeHook = nullptr;
        RunnerView::MountHumanoidHook = nullptr;
        RunnerView::DressPerformerHook = nullptr;
        RunnerCatalog::ClearOta();
        fs::remove_all(dir);
        ModelTest::TearDown();
    }
    // A downloaded runner in `body` whose id matches no idol model.
    int Register(const fs::path& head, const fs::path& outfit = {}, const std::string& body = "Harin") {
        RunnerProfile p("guest-snow", "", RunnerGrade::SR, RunnerAccess::Featured, "", "", "", true, true, body,
                        head.string(), "", 1, outfit.string(), RunnerRole::Striker);
        return RunnerCatalog::RegisterOrUpdateOta(p);
    }
    // Writes a picture of one flat colour and returns its path. The file name matters: the outfit
    // texture is later expected to be named after it without the extension, "guest_outfit" for
    // guest_outfit.png.
    fs::path WritePng(const std::string& name, int w, int h) {
        // Widening w first makes the multiplication run in size_t instead of int.
        Image img{w, h, std::vector<Color32>(static_cast<std::size_t>(w) * h, Color32(40, 90, 200, 255))};
        auto png = ImageCodec::EncodePng(img);
        fs::path p = dir / name;
        EXPECT_TRUE(FileUtil::WriteAtomically(p, std::span<const std::uint8_t>(png)));
        return p;
    }
    // Depth-first search that tests t itself before its children and returns the first match, or
    // null when no name fits. With duplicate names the earlier branch wins.
    static Transform* FindDeep(Transform* t, const std::string& name) {
        if (t->gameObject()->name() == name) return t;
        for (int i = 0; i < t->childCount(); ++i)
            if (Transform* hit = FindDeep(t->GetChild(i), name)) return hit;
        return nullptr;
    }
    // Matches a fragment of any warning gathered so far, so the warnings must be cleared before a
    // check that concerns one step alone.
    bool Warned(const std::string& words) const {
        for (const std::string& w : warnings)
            if (w.find(words) != std::string::npos) return true;
        return false;
    }
    fs::path dir;
    GameObject* world = nullptr;
};

TEST_F(CastHeadMountTest, ADownloadedRunnerWearsItsArchiveHeadAndOutfit) {
    fs::path snow = Generated("VESTREL_MODEL_ASSETS", "CastHeads/snow/snow.casthead");
    if (!fs::exists(snow)) GTEST_SKIP() << "the build writes the stand-in heads into build/bin/assets";
    int index = Register(snow, WritePng("guest_outfit.png", 64, 32));
    // Indices below BuiltInCount belong to built-in runners, so this shows that the download got
    // an entry of its own.
    ASSERT_GE(index, RunnerCatalog::BuiltInCount);
    RunnerView view(world->transform(), index);
    // A performer without a humanoid means the runner stands on the performer body and not on an
    // idol model.
    ASSERT_TRUE(view.Performer());
    EXPECT_FALSE(view.Humanoid());
    GameObject* body = view.Performer()->gameObject();
    // A mounted head is called StarterHead whether it came from an archive or from the fallback.
    // The name alone proves nothing, which is why the hair pieces are looked up next.
    Transform* head = FindDeep(body->transform(), "StarterHead");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->parent(), view.Head());
    EXPECT_NE(head->Find("Groom/L_SilverWaves"), nullptr) << "the archive's own hair, not the starter head";
    EXPECT_NE(head->Find("Groom/SpringPivot_L_BackLocks/L_BackLocks"), nullptr) << "the back lock hangs from a spring";
    auto* springs = body->GetComponent<SpringHairManager>();
    ASSERT_NE(springs, nullptr);
    // One back lock hangs from a pivot, so exactly one spring bone is expected.
    EXPECT_EQ(springs->springs.bones.size(), 1u);

    // The face's anchored parts now follow the performer's head and collar.
    int rebound = 0;
    for (SkinnedMeshRenderer* s : body->GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
        auto m = s->sharedMaterial();
        // Picks out the casting-head parts that were moved from the head to the body: they carry
        // the casting shader but no longer sit below the head.
        if (!m || !m->shader() || m->shader()->name() != "Vestrel/Casting studio" || s->transform()->IsChildOf(head)) continue;
        // Fatal on a mismatch, because the next lines index both bones. The order matters too:
        // bone 0 is the head and bone 1 the collar, the two ends that an anchored vertex is
        // blended between.
        ASSERT_EQ(s->bones.size(), 2u) << s->gameObject()->name();
        EXPECT_EQ(s->bones[0], view.Head());
        EXPECT_EQ(s->bones[1], view.Performer()->CollarAnchor()) << s->gameObject()->name();
        EXPECT_EQ(s->transform()->parent(), body->transform());
        EXPECT_EQ(s->rootBone, body->transform());
        ++rebound;
        if (s->gameObject()->name() != "face") continue;
        // The face keeps its jaw on the head: no part of its shell is drawn
        // down toward the collar, 9 cm below the head.
        Mesh baked;
        // Baking applies the current bones, so the vertices show where the rebound face really
        // lands.
        s->BakeMesh(baked);
        float lowest = INFINITY;
        // Takes each baked vertex from the renderer's space to world space and then into the
        // head's, so y is the height relative to the head bone. A chin vertex dragged most of the
        // way to the collar would read near -0.09 and fail the -0.04 limit.
        for (const Vector3& v : baked.vertices()) lowest = std::min(lowest, view.Head()->InverseTransformPoint(s->transform()->TransformPoint(v)).y);
        EXPECT_GT(lowest, -0.04f) << "the chin, in metres under the head bone";
    }
    // Without this the loop would also pass if no part had been rebound.
    EXPECT_GT(rebound, 0);

    bool restyled = false;
    for (Renderer* r : body->GetComponentsInChildren<Renderer>(true)) {
        const std::string& n = r->gameObject()->name();
        // The performer's own pieces with these prefixes must be switched off while the archive
        // head is worn.
        if (n.starts_with("HarinCrown_") || n.starts_with("HarinLocks_")) { EXPECT_FALSE(r->enabled) << n; }
        // Head parts leave the loop here, so the outfit and layer checks below concern the body
        // alone.
        if (r->transform()->IsChildOf(head)) {
            EXPECT_EQ(r->sharedMaterial()->name.find("(OTA Outfit)"), std::string::npos) << "head parts keep their own look";
            continue;
        }
        // The suffix in the material name is how a restyled copy is recognised.
        if (r->enabled && r->sharedMaterial() && r->sharedMaterial()->name.find(" (OTA Outfit)") != std::string::npos) {
            restyled = true;
            const Material& m = *r->sharedMaterial();
            ASSERT_NE(m.shader(), nullptr);
            EXPECT_EQ(m.shader()->name(), "Performers/PerformerStage") << m.name << ": the stage look ships with the game";
            ASSERT_NE(m.GetTexture("_BaseMap"), nullptr) << m.name;
            EXPECT_EQ(m.GetTexture("_BaseMap")->name, "guest_outfit");
        }
        // Applies to body renderers whether or not they were restyled or enabled.
        EXPECT_EQ(r->gameObject()->layer(), RunnerView::IgnoreRaycastLayer()) << n;
    }
    EXPECT_TRUE(restyled) << "the outfit picture dresses the body";
    Transform* leg = FindDeep(body->transform(), "SkinnedMesh_65");
    ASSERT_NE(leg, nullptr);
    const Material& stocking = *leg->gameObject()->GetComponent<Renderer>()->sharedMaterial();
    // The order of the suffixes shows the order of the steps: the outfit copy is made first and
    // the stocking look is put on top of it. The other way round, the name would end with the
    // outfit mark.
    EXPECT_NE(stocking.name.find(" (OTA Outfit) Stockingize"), std::string::npos) << stocking.name;
    EXPECT_EQ(stocking.GetFloat("_StockingMode"), 2);
    // The warnings gathered during a good download must not mention a refusal.
    EXPECT_FALSE(Warned("refused"));
}

// A corrupt download must not stop the squad from being built at launch: the
// starter head stands in, and the outfit falls back to the plain couture.
TEST_F(CastHeadMountTest, BadDownloadsFallBackWithAWarning) {
    // One bad download per row: hugeOutfit asks for the oversized picture, and warning is the
    // fragment that must be logged.
    struct Case {
        const char* what;
        fs::path head;
        bool hugeOutfit;
        const char* warning;
    } cases[] = {
        {"an index past the vertices", Generated("VESTREL_CASTHEAD_HOSTILE", "index-past-vertices.casthead"), false,
         "starter head stands in"},
        {"a gigabyte of zeros", Generated("VESTREL_CASTHEAD_HOSTILE", "gigabyte-of-zeros.casthead"), false, "starter head stands in"},
        {"a missing file", dir / "gone.casthead", false, "starter head stands in"},
        {"an outfit declaring 16384 x 16384", Generated("VESTREL_MODEL_ASSETS", "CastHeads/snow/snow.casthead"), true,
         "is over 4096 a side"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty head path means its variable is unset. Existence is demanded just for the
        // outfit row, which needs a good head, since the missing-file row has to run without one.
        // GTEST_SKIP returns from the whole test, so the remaining rows are not run either.
        if (c.head.empty() || (!fs::exists(c.head) && c.hugeOutfit)) GTEST_SKIP() << "generated heads missing";
        fs::path outfit;
        if (c.hugeOutfit) {
            // A small PNG whose header claims a huge picture.
            outfit = WritePng("huge.png", 4, 4);
            auto bytes = *FileUtil::ReadBytes(outfit);
            // PNG stores the width at byte 16 and the height at byte 20, both big-endian. The
            // bytes 00 00 40 00 make 0x4000, which is 16384, while the pixel data remains that of
            // a 4 x 4 picture.
            for (int at : {16, 20}) bytes[at] = 0, bytes[at + 1] = 0, bytes[at + 2] = 0x40, bytes[at + 3] = 0;
            ASSERT_TRUE(FileUtil::WriteAtomically(outfit, std::span<const std::uint8_t>(bytes)));
        }
        // Three rows expect the same words, so a warning kept from the previous row could satisfy
        // this one.
        warnings.clear();
        RunnerCatalog::ClearOta();
        int index = Register(c.head, outfit);
        RunnerView view(world->transform(), index);
        ASSERT_TRUE(view.Performer());
        EXPECT_TRUE(Warned(c.warning));
        GameObject* body = view.Performer()->gameObject();
        Transform* head = FindDeep(body->transform(), "StarterHead");
        ASSERT_NE(head, nullptr) << "a head still stands";
        EXPECT_EQ(head->parent(), view.Head());
        // Holds for each row: three have no outfit at all, and in the last the picture is refused.
        for (Renderer* r : body->GetComponentsInChildren<Renderer>(true))
            if (r->sharedMaterial()) { EXPECT_EQ(r->sharedMaterial()->name.find("(OTA Outfit)"), std::string::npos); }
        // The rows share one world, so each body is removed before the next is built.
        GameObject::DestroyImmediate(view.Root()->gameObject());
    }
}

// A built-in idol wears its idol model: polished on copies of its own
// materials, never restyled and never given a casting head.
TEST_F(CastHeadMountTest, ABuiltInIdolIsPolishedOnItsOwnCopies) {
    // Both views show the same runner, the case where shared materials would come to light.
    RunnerView first(world->transform(), 0), second(world->transform(), 0);
    if (!first.Humanoid()) GTEST_SKIP() << "the build writes the idol models into build/bin/assets";
    std::vector<const Material*> seen;
    for (RunnerView* view : {&first, &second}) {
        GameObject* body = view->Performer()->gameObject();
        EXPECT_EQ(FindDeep(body->transform(), "StarterHead"), nullptr);
        for (Renderer* r : view->Humanoid()->gameObject()->GetComponentsInChildren<Renderer>(true))
            for (const auto& m : r->sharedMaterials()) {
                if (!m) continue;
                EXPECT_EQ(m->name.find("Couture"), std::string::npos) << m->name;
                // Compares addresses, which is sound because both views are alive together: a
                // material freed earlier could have its address used again.
                if (view == &first) seen.push_back(m.get());
                else EXPECT_EQ(std::count(seen.begin(), seen.end(), m.get()), 0) << m->name << " is shared between idols";
            }
    }
    // Guards against a pass in which no material was compared.
    EXPECT_FALSE(seen.empty());
}

TEST_F(CastHeadMountTest, StarterPathsTakeOnlyPlainDesignsWithAModel) {
    // Empty, unknown and path-like designs all resolve to the J model. Even "J/../J", which would
    // lead back to the same folder, comes out as the plain path, so the design text is not simply
    // pasted in.
    struct Case {
        const char *design, *path;
    } cases[] = {{"J", "Performers/StarterJ/J"},         {"", "Performers/StarterJ/J"},
                 {"Q", "Performers/StarterJ/J"},         {"../../x", "Performers/StarterJ/J"},
                 {"J/../J", "Performers/StarterJ/J"}};
    for (const Case& c : cases) EXPECT_EQ(CastHeadMount::StarterPath(c.design), c.path) << c.design;
}

}  // namespace
