// A headless render of the Snow casting head mounted on its performer, from
// the front and from the side. VESTREL_TEST_KEEP=1 keeps the pictures in the
// temporary folder to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "avatars/CastHeadRuntime.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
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
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

using namespace vestrel;
namespace fs = std::filesystem;

namespace {

constexpr int W = 360, H = 360;

Transform* FindDeep(Transform* t, const std::string& name) {
    if (t->gameObject()->name() == name) return t;
    for (int i = 0; i < t->childCount(); ++i)
        if (Transform* hit = FindDeep(t->GetChild(i), name)) return hit;
    return nullptr;
}

void Keep(const Image& img, const char* name) {
    if (!std::getenv("VESTREL_TEST_KEEP")) return;
    auto dir = fs::temp_directory_path() / "vestrel-casthead-shots";
    fs::create_directories(dir);
    auto png = ImageCodec::EncodePng(img);
    FileUtil::WriteAtomically(dir / name, std::span<const std::uint8_t>(png));
    std::printf("kept %s\n", (dir / name).string().c_str());
}

// Share of pixels in a box around a screen point that differ from the background.
float Covered(const Image& img, Vector3 at, int half, Color background) {
    int hit = 0, n = 0;
    for (int y = static_cast<int>(at.y) - half; y <= static_cast<int>(at.y) + half; ++y)
        for (int x = static_cast<int>(at.x) - half; x <= static_cast<int>(at.x) + half; ++x) {
            if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
            Color c = img.pixels[static_cast<std::size_t>(y) * img.width + x].ToColor();
            hit += std::fabs(c.r - background.r) + std::fabs(c.g - background.g) + std::fabs(c.b - background.b) > 0.08f;
            ++n;
        }
    return n ? static_cast<float>(hit) / n : 0;
}

TEST(CastHeadShot, SnowHeadOnItsPerformer) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const char* assets = std::getenv("VESTREL_MODEL_ASSETS");
    if (!assets) GTEST_SKIP() << "VESTREL_MODEL_ASSETS not set";
    HeadlessGlContext context(W, H);
    if (!context.ok()) GTEST_SKIP() << "No GLES 3 context: " << context.error();
    std::vector<fs::path> roots{assets};
    if (const char* dir = std::getenv("VESTREL_ASSETS")) roots.emplace_back(dir);
    Resources::SetRoots(roots);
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

    auto body = Model::Load("Performers/Harin");
    ASSERT_NE(body, nullptr);
    GameObject* performer = body->Instantiate(nullptr);
    Transform* head = FindDeep(performer->transform(), "Group_4");
    ASSERT_NE(head, nullptr);
    GameObject* cast = MountCastingHead(fs::path(assets) / "CastHeads/snow/snow.casthead", head);
    ASSERT_NE(cast, nullptr);
    ASSERT_NE(cast->transform()->Find("Groom/L_SilverWaves"), nullptr) << "the Snow head did not load";

    // The body's own hair comes off when a head is mounted, as the avatar does.
    for (Renderer* r : performer->GetComponentsInChildren<Renderer>(true)) {
        const std::string& n = r->gameObject()->name();
        if (n.rfind("HarinCrown_", 0) == 0 || n.rfind("HarinLocks_", 0) == 0) r->enabled = false;
    }
    Vector3 face = head->TransformPoint(Vector3(0, 0.09f, 0));
    struct View {
        const char* file;
        Vector3 from;
    };
    for (View v : {View{"snow_head_front.png", Vector3(0, 0.02f, 0.75f)}, View{"snow_head_side.png", Vector3(0.6f, 0.05f, 0.4f)}}) {
        GameObject* cam = GameObject::Create("Camera");
        cam->transform()->SetPosition(face + v.from);
        cam->transform()->SetRotation(Quaternion::LookRotation(-v.from));
        Camera* camera = cam->AddComponent<Camera>();
        camera->fieldOfView = 30;
        camera->nearClipPlane = 0.05f;
        camera->farClipPlane = 20;
        camera->backgroundColor = Color(0.1f, 0.08f, 0.13f, 1);
        RenderSystem::RenderFrame();
        auto img = Graphics::backend()->ReadScreenPixels();
        ASSERT_TRUE(img.has_value());
        Keep(*img, v.file);
        EXPECT_GT(Covered(*img, camera->WorldToScreenPoint(face), 20, camera->backgroundColor), 0.9f) << v.file;
        GameObject::DestroyImmediate(cam);
    }
    Scene::Clear();
    Model::ClearCache();
    RenderSettings::Reset();
    Graphics::SetBackend(nullptr);
    Resources::SetRoots({});
}

}  // namespace
