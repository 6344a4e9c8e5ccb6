// Headless renders of the idol styling: every shader of the stage look
// compiles and lights a sphere, and a downloaded runner in the Snow head and
// an outfit picture stands restyled on its performer. VESTREL_TEST_KEEP=1
// keeps the pictures in the temporary folder to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "avatars/HumanoidMotionMirror.h"
#include "avatars/PerformerIdolRig.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/model/Model.h"
#include "engine/render/Camera.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Graphics.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "performers/PerformerMotion.h"
#include "performers/RunnerView.h"
#include "rules/RunnerCatalog.h"
#include "rules/RunnerProfile.h"

using namespace vestrel;
namespace fs = std::filesystem;

namespace {

constexpr int W = 360, H = 480;
const Color Background(0.1f, 0.08f, 0.13f, 1);

void Keep(const Image& img, const char* name) {
    if (!std::getenv("VESTREL_TEST_KEEP")) return;
    auto dir = fs::temp_directory_path() / "vestrel-idolstyle-shots";
    fs::create_directories(dir);
    auto png = ImageCodec::EncodePng(img);
    FileUtil::WriteAtomically(dir / name, std::span<const std::uint8_t>(png));
    std::printf("kept %s\n", (dir / name).string().c_str());
}

float Covered(const Image& img, Vector3 at, int half) {
    int hit = 0, n = 0;
    for (int y = static_cast<int>(at.y) - half; y <= static_cast<int>(at.y) + half; ++y)
        for (int x = static_cast<int>(at.x) - half; x <= static_cast<int>(at.x) + half; ++x) {
            if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
            Color c = img.pixels[static_cast<std::size_t>(y) * img.width + x].ToColor();
            hit += std::fabs(c.r - Background.r) + std::fabs(c.g - Background.g) + std::fabs(c.b - Background.b) > 0.08f;
            ++n;
        }
    return n ? static_cast<float>(hit) / n : 0;
}

class IdolStyleShot : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        const char* generated = std::getenv("VESTREL_MODEL_ASSETS");
        const char* assets = std::getenv("VESTREL_ASSETS");
        if (!generated || !assets) GTEST_SKIP() << "VESTREL_MODEL_ASSETS or VESTREL_ASSETS not set";
        context = std::make_unique<HeadlessGlContext>(W, H);
        if (!context->ok()) GTEST_SKIP() << "No GLES 3 context: " << context->error();
        Resources::SetRoots({generated, assets});
        auto backend = GlesBackend::Create();
        if (!backend) GTEST_SKIP() << "No GLES 3 backend";
        Graphics::SetBackend(std::move(backend));
        Screen::SetSize(W, H);
        QualitySettings::Reset();
        RenderSettings::Reset();
        auto& rs = RenderSettings::Current();
        rs.ambientMode = AmbientMode::Trilight;
        rs.ambientSkyColor = Color(0.6f, 0.6f, 0.7f, 1);
        rs.ambientEquatorColor = Color(0.45f, 0.4f, 0.45f, 1);
        rs.ambientGroundColor = Color(0.2f, 0.18f, 0.2f, 1);
        GameObject* key = GameObject::Create("Key light");
        key->transform()->SetRotation(Quaternion::Euler(30, 160, 0));
        Light* light = key->AddComponent<Light>();
        light->intensity = 1.2f;
        rs.sun = light;
        listener = Log::AddListener([this](LogLevel level, const std::string& m) {
            if (level == LogLevel::Error) errors.push_back(m);
        });
        ready = true;
    }
    void TearDown() override {
        if (listener) Log::RemoveListener(listener);
        PerformerMotion::SyncPoseHook = nullptr;
        PerformerMotion::RefitIdleDrapeHook = nullptr;
        RunnerView::MountHumanoidHook = nullptr;
        RunnerView::DressPerformerHook = nullptr;
        RunnerCatalog::ClearOta();
        Scene::Clear();
        Model::ClearCache();
        RenderSettings::Reset();
        if (ready) Graphics::SetBackend(nullptr);
        context.reset();
        Resources::SetRoots({});
    }
    std::optional<Image> Shoot(Vector3 at, Vector3 from, float fov, const char* keep) {
        GameObject* cam = GameObject::Create("Camera");
        cam->transform()->SetPosition(at + from);
        cam->transform()->SetRotation(Quaternion::LookRotation(-from));
        camera = cam->AddComponent<Camera>();
        camera->fieldOfView = fov;
        camera->nearClipPlane = 0.05f;
        camera->farClipPlane = 30;
        camera->backgroundColor = Background;
        RenderSystem::RenderFrame();
        auto img = Graphics::backend()->ReadScreenPixels();
        if (img) Keep(*img, keep);
        return img;
    }
    std::unique_ptr<HeadlessGlContext> context;
    std::vector<std::string> errors;
    int listener = 0;
    bool ready = false;
    Camera* camera = nullptr;
};

TEST_F(IdolStyleShot, EveryStylingShaderCompilesAndLightsASphere) {
    const char* names[] = {"Performers/PerformerStage", "Performers/IdolCloth", "Performers/IdolSkin",
                           "Performers/IdolHair",       "Performers/IdolEye",   "lilToon"};
    PerformerIdolRig::EnsureGlobalRealismTextures();
    for (const char* name : names) {
        SCOPED_TRACE(name);
        errors.clear();
        // Shader::Find keeps what it finds; the file is read here in case a test registered a stand-in.
        auto text = Resources::LoadText(std::string("Shaders/") + name + ".glsl");
        ASSERT_TRUE(text);
        Shader* shader = Shader::FromSource(name, *text);
        ASSERT_NE(shader, nullptr);
        auto material = std::make_shared<Material>(shader);
        if (std::string(name) == "lilToon") PerformerIdolRig::ConfigureLilToonCouture(*material, "Snow", nullptr);
        if (std::string(name) == "Performers/PerformerStage") PerformerIdolRig::ConfigureStockingizeLeg(*material, "Harin", "mina");
        GameObject* ball = GameObject::Create("Ball");
        ball->AddComponent<MeshFilter>()->sharedMesh = PrimitiveMeshes::Get(PrimitiveType::Sphere);
        ball->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
        auto img = Shoot(Vector3::zero, Vector3(0, 0, -2), 40, (std::string(name).substr(std::string(name).rfind('/') + 1) + ".png").c_str());
        ASSERT_TRUE(img.has_value());
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_GT(Covered(*img, camera->WorldToScreenPoint(Vector3::zero), 30), 0.95f);
        GameObject::DestroyImmediate(ball);
        GameObject::DestroyImmediate(camera->gameObject());
    }
}

TEST_F(IdolStyleShot, ADownloadedRunnerStandsRestyledInItsSnowHead) {
    fs::path snow = fs::path(std::getenv("VESTREL_MODEL_ASSETS")) / "CastHeads/snow/snow.casthead";
    if (!fs::exists(snow)) GTEST_SKIP() << "the build writes the stand-in heads";
    // An outfit picture: a two-tone check, so the restyle shows on the body.
    fs::path outfit = fs::temp_directory_path() / ("vestrel-idolstyle-" + std::to_string(::getpid()) + "_outfit.png");
    Image pic{64, 64, std::vector<Color32>(64 * 64)};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            pic.pixels[static_cast<std::size_t>(y) * 64 + x] = ((x / 8 + y / 8) % 2) ? Color32(70, 90, 190) : Color32(235, 235, 245);
    auto png = ImageCodec::EncodePng(pic);
    ASSERT_TRUE(FileUtil::WriteAtomically(outfit, std::span<const std::uint8_t>(png)));
    HumanoidMotionMirror::InstallHooks();
    RunnerProfile guest("guest-snow", "", RunnerGrade::SSR, RunnerAccess::Featured, "", "", "", true, true, "Harin",
                        snow.string(), "", 1, outfit.string(), RunnerRole::Striker);
    int index = RunnerCatalog::RegisterOrUpdateOta(guest);
    ASSERT_GE(index, 0);
    GameObject* world = GameObject::Create("world");
    {
        RunnerView view(world->transform(), index);
        fs::remove(outfit);
        ASSERT_TRUE(view.Performer());
        view.Performer()->Sample(0, false);
        int staged = 0;
        for (Renderer* r : view.Performer()->gameObject()->GetComponentsInChildren<Renderer>())
            if (r->enabled && r->sharedMaterial() && r->sharedMaterial()->shader() &&
                r->sharedMaterial()->shader()->name() == "Performers/PerformerStage")
                ++staged;
        EXPECT_GT(staged, 0) << "the outfit takes the stage shader";

        Vector3 face = view.FramingFace();
        auto whole = Shoot(view.Root()->position() + Vector3(0, 0.95f, 0), Vector3(0, 0.1f, 3.6f), 38, "idol_stage_full.png");
        ASSERT_TRUE(whole.has_value());
        EXPECT_GT(Covered(*whole, camera->WorldToScreenPoint(view.Root()->position() + Vector3(0, 1.0f, 0)), 6), 0.9f);
        GameObject::DestroyImmediate(camera->gameObject());
        auto close = Shoot(face, Vector3(0, 0.02f, 0.75f), 30, "idol_stage_face.png");
        ASSERT_TRUE(close.has_value());
        EXPECT_GT(Covered(*close, camera->WorldToScreenPoint(face), 20), 0.9f);
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

}  // namespace
