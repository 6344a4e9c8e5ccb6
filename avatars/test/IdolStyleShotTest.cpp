// Headless renders of the idol styling: every shader of the stage look
// compiles and lights a sphere, and a downloaded runner in the Snow head and
// an outfit picture stands restyled on its performer. VESTREL_TEST_KEEP=1
// keeps the pictures in the temporary folder to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "avatars/HumanoidMotionMirror.h"
#include "avatars/PerformerIdolRig.h"
#include "avatars/test/ShotStudio.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/model/Model.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/Shader.h"
#include "performers/PerformerMotion.h"
#include "performers/RunnerView.h"
#include "rules/RunnerCatalog.h"
#include "rules/RunnerProfile.h"

using namespace vestrel;
namespace fs = std::filesystem;

namespace {

constexpr int W = 360, H = 480;
const char* Folder = "vestrel-idolstyle-shots";

// Points the resource roots at the generated and shipped assets, opens one studio per test, and
// gathers each error-level log message in errors, so a shader that fails to compile can be caught
// by the messages it logs. TearDown also runs after a skipped SetUp, so it has to cope with a
// studio that never opened.
class IdolStyleShot : public ::testing::Test {
protected:
    void SetUp() override {
        const char* generated = std::getenv("VESTREL_MODEL_ASSETS");
        const char* assets = std::getenv("VESTREL_ASSETS");
        if (!generated || !assets) GTEST_SKIP() << "VESTREL_MODEL_ASSETS or VESTREL_ASSETS not set";
        Resources::SetRoots({generated, assets});
        // Open answers with the reason it failed, or an empty string on success, so a machine that
        // cannot render skips the test instead of failing it.
        if (std::string why = studio.Open(W, H); !why.empty()) GTEST_SKIP() << why;
        listener = Log::AddListener([this](LogLevel level, const std::string& m) {
            if (level == LogLevel::Error) errors.push_back(m);
        });
    }
    void TearDown() override {
        // Zero means SetUp skipped before the listener was added. The listener captures this
        // fixture, so it must be gone before the fixture is destroyed.
        if (listener) Log::RemoveListener(listener);
        // These hooks are static and outlive the test; one left set would still be in force for
        // the tests that follow in the same process.
        PerformerMotion::SyncPoseHook = nullptr;
        PerformerMotion::RefitIdleDrapeHook = nullptr;
        RunnerView::MountHumanoidHook = nullptr;
        RunnerView::DressPerformerHook = nullptr;
        RunnerCatalog::ClearOta();
        Scene::Clear();
        Model::ClearCache();
        studio.Close();
        Resources::SetRoots({});
    }
    test::ShotStudio studio;
    std::vector<std::string> errors;
    int listener = 0;
};

TEST_F(IdolStyleShot, EveryStylingShaderCompilesAndLightsASphere) {
    const char* names[] = {"Performers/PerformerStage", "Performers/IdolCloth", "Performers/IdolSkin",
                           "Performers/IdolHair",       "Performers/IdolEye",   "lilToon"};
    PerformerIdolRig::EnsureGlobalRealismTextures();
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // Each round starts with an empty list, so a message is blamed on the shader that caused
        // it.
        errors.clear();
        // Shader::Find keeps what it finds; the file is read here in case a test registered a stand-in.
        auto text = Resources::LoadText(std::string("Shaders/") + name + ".glsl");
        ASSERT_TRUE(text);
        Shader* shader = Shader::FromSource(name, *text);
        ASSERT_NE(shader, nullptr);
        auto material = std::make_shared<Material>(shader);
        // The toon and stage shaders get the rig's own settings here; the other four are drawn
        // with their default properties.
        if (std::string(name) == "lilToon") PerformerIdolRig::ConfigureLilToonCouture(*material, "Snow", nullptr);
        if (std::string(name) == "Performers/PerformerStage") PerformerIdolRig::ConfigureStockingizeLeg(*material, "Harin", "mina");
        GameObject* ball = GameObject::Create("Ball");
        ball->AddComponent<MeshFilter>()->sharedMesh = PrimitiveMeshes::Get(PrimitiveType::Sphere);
        ball->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
        // Keeps the part after the last slash: "Performers/IdolCloth" gives "IdolCloth.png".
        // "lilToon" has no slash, so rfind returns npos, npos + 1 wraps to 0 and the whole name is
        // used.
        std::string file = std::string(name).substr(std::string(name).rfind('/') + 1) + ".png";
        auto img = studio.Shoot(Vector3::zero, Vector3(0, 0, -2), 40, Folder, file);
        ASSERT_TRUE(img.has_value());
        // front() is evaluated only when the check fails, so it never runs on an empty list.
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_GT(studio.Covered(*img, Vector3::zero, 30), 0.95f);
        // The next sphere is created at the same place, so this one has to be gone before the next
        // picture.
        GameObject::DestroyImmediate(ball);
    }
}

// Takes the download path from end to end: a guest profile naming a head file and an outfit
// picture is registered, a view is built from its index, and the performer's materials and two
// pictures are checked.
TEST_F(IdolStyleShot, ADownloadedRunnerStandsRestyledInItsSnowHead) {
    fs::path snow = fs::path(std::getenv("VESTREL_MODEL_ASSETS")) / "CastHeads/snow/snow.casthead";
    if (!fs::exists(snow)) GTEST_SKIP() << "the build writes the stand-in heads";
    // An outfit picture: a two-tone check, so the restyle shows on the body.
    fs::path outfit = fs::temp_directory_path() / ("vestrel-idolstyle-" + std::to_string(::getpid()) + "_outfit.png");
    Image pic{64, 64, std::vector<Color32>(64 * 64)};
    // Squares of 8 pixels: x=9, y=0 gives 1 + 0, odd, so blue; x=9, y=9 gives 1 + 1, even, so
    // pale.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            pic.pixels[static_cast<std::size_t>(y) * 64 + x] = ((x / 8 + y / 8) % 2) ? Color32(70, 90, 190) : Color32(235, 235, 245);
    auto png = ImageCodec::EncodePng(pic);
    ASSERT_TRUE(FileUtil::WriteAtomically(outfit, std::span<const std::uint8_t>(png)));
    // TearDown clears the hooks after each test, so they are installed again here, before the view
    // is built.
    HumanoidMotionMirror::InstallHooks();
    RunnerProfile guest("guest-snow", "", RunnerGrade::SSR, RunnerAccess::Featured, "", "", "", true, true, "Harin",
                        snow.string(), "", 1, outfit.string(), RunnerRole::Striker);
    int index = RunnerCatalog::RegisterOrUpdateOta(guest);
    ASSERT_GE(index, 0);
    GameObject* world = GameObject::Create("world");
    {
        // The inner block ends the view's life while its parent and the studio still exist, ahead
        // of the clean-up in TearDown.
        RunnerView view(world->transform(), index);
        // Removed straight after construction, so a failing check further down cannot leave the
        // picture behind in the temporary folder.
        fs::remove(outfit);
        ASSERT_TRUE(view.Performer());
        view.Performer()->Sample(0, false);
        // Counts enabled renderers alone; the null checks pass over those with no material or
        // shader.
        int staged = 0;
        for (Renderer* r : view.Performer()->gameObject()->GetComponentsInChildren<Renderer>())
            if (r->enabled && r->sharedMaterial() && r->sharedMaterial()->shader() &&
                r->sharedMaterial()->shader()->name() == "Performers/PerformerStage")
                ++staged;
        EXPECT_GT(staged, 0) << "the outfit takes the stage shader";

        Vector3 face = view.FramingFace();
        // Taken around a point 0.95 above the root, while the coverage below is measured around
        // 1.0 above it.
        auto whole = studio.Shoot(view.Root()->position() + Vector3(0, 0.95f, 0), Vector3(0, 0.1f, 3.6f), 38, Folder,
                                  "idol_stage_full.png");
        ASSERT_TRUE(whole.has_value());
        EXPECT_GT(studio.Covered(*whole, view.Root()->position() + Vector3(0, 1.0f, 0), 6), 0.9f);
        auto close = studio.Shoot(face, Vector3(0, 0.02f, 0.75f), 30, Folder, "idol_stage_face.png");
        ASSERT_TRUE(close.has_value());
        EXPECT_GT(studio.Covered(*close, face, 20), 0.9f);
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

}  // namespace
