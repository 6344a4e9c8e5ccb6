/*
 * Draws the bridge at dusk without a window and checks that it can be seen against the sky. The
 * fixture makes one GL context for the whole suite and installs a new backend for each test; where
 * either is unavailable the test is skipped. The test renders the same view with and without the
 * bridge, projects a few points of the bridge into the picture, and compares the colours of the
 * two images there.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "rules/GwangalliCourse.h"
#include "world/SuspensionBridge.h"
#include "world/test/BridgeTestKit.h"

namespace vestrel {

namespace {

constexpr int W = 640, H = 360;

// The dusk coast as the game sets it up at start-up: the low sun, the
// three-colour ambient light, the warm fog and the evening sky.
void DuskLook() {
    // Starts from the defaults, so that no setting left by an earlier test shows in the picture.
    RenderSettings::Reset();
    auto& rs = RenderSettings::Current();
    rs.fog = true;
    rs.fogMode = FogMode::ExponentialSquared;
    rs.fogColor = Color::FromBytes(186, 171, 166);
    rs.fogDensity = 0.0056f;
    rs.ambientMode = AmbientMode::Trilight;
    // The ambient colours have a strength of 0.72 already multiplied in, alpha included: 0.56 *
    // 0.72 = 0.4032 for the sky's red.
    rs.ambientSkyColor = Color(0.4032f, 0.4392f, 0.504f, 0.72f);
    rs.ambientEquatorColor = Color(0.3744f, 0.36f, 0.3816f, 0.72f);
    rs.ambientGroundColor = Color(0.3168f, 0.2736f, 0.2592f, 0.72f);
    if (Shader* sky = Shader::Find("Coast/SunsetSky")) {
        rs.skybox = std::make_shared<Material>(sky);
        rs.skybox->SetTexture("_SkyTex", Texture2D::Load("Coast/EveningSky"));
        rs.skybox->SetTexture("_HorizonTex", Texture2D::Load("Coast/Horizon"));
    }
    GameObject* daylight = GameObject::Create("Daylight");
    daylight->transform()->SetRotation(Quaternion::Euler(20, 132, 0));
    Light* sun = daylight->AddComponent<Light>();
    sun->color = Color(1, 0.9f, 0.8f);
    sun->intensity = 1.5f;
    rs.sun = sun;
}

void Keep(const Image& img, const char* name) {
    // The variable only has to be set; its value is not looked at.
    if (!std::getenv("VESTREL_TEST_KEEP")) return;
    auto dir = std::filesystem::temp_directory_path() / "vestrel-world-tests";
    std::filesystem::create_directories(dir);
    auto png = ImageCodec::EncodePng(img);
    FileUtil::WriteAtomically(dir / name, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    std::printf("kept %s\n", (dir / name).string().c_str());
}

// Mean colour of a square around a screen point, 3 by 3 pixels by default. The point's y is used
// directly as the row, so the image and WorldToScreenPoint must count rows from the same edge.
Color Region(const Image& img, Vector3 screen, int half = 1) {
    Color sum(0, 0, 0, 0);
    int n = 0;
    for (int y = static_cast<int>(screen.y) - half; y <= static_cast<int>(screen.y) + half; ++y)
        for (int x = static_cast<int>(screen.x) - half; x <= static_cast<int>(screen.x) + half; ++x) {
            // Pixels beyond the border are left out of both the sum and the count. If none remain,
            // the result is the zero colour and nothing is divided by 0.
            if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
            sum = sum + img.pixels[static_cast<size_t>(y) * img.width + x].ToColor();
            ++n;
        }
    return n ? sum / static_cast<float>(n) : sum;
}

// Sums the three channel differences, so it runs from 0 to 3 for colours within 0 to 1. Alpha is
// ignored.
float Difference(Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }

class BridgeScreenshot : public BridgeTest {
protected:
    static void SetUpTestSuite() {
        // Has to come before the context is made. The 0 keeps a driver that the environment
        // already names.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        context_ = new HeadlessGlContext(W, H);
    }
    static void TearDownTestSuite() {
        delete context_;
        context_ = nullptr;
    }
    void SetUp() override {
        BridgeTest::SetUp();
        // A skip here leaves out the test body, but TearDown still runs, so it must also cope with
        // no backend having been set.
        if (!context_->ok()) GTEST_SKIP() << "No GLES 3 context: " << context_->error();
        auto backend = GlesBackend::Create();
        if (!backend) GTEST_SKIP() << "No GLES 3 backend";
        Graphics::SetBackend(std::move(backend));
        Screen::SetSize(W, H);
        QualitySettings::Reset();
    }
    // The base fixture is torn down while the backend is still installed, and the backend goes
    // last. The context outlives both, until the suite ends.
    void TearDown() override {
        BridgeTest::TearDown();
        RenderSettings::Reset();
        Graphics::SetBackend(nullptr);
    }
    // A failed read is recorded as a test failure and gives an empty image, in which Region finds
    // no pixels.
    Image Render() {
        RenderSystem::RenderFrame();
        auto img = Graphics::backend()->ReadScreenPixels();
        EXPECT_TRUE(img.has_value());
        return img ? *img : Image{};
    }
    static HeadlessGlContext* context_;
};
HeadlessGlContext* BridgeScreenshot::context_ = nullptr;

}  // namespace

// From the scenic start on the promenade, looking out over the bay at dusk:
// the towers, cables and deck stand against the evening sky.
TEST_F(BridgeScreenshot, BridgeStandsOnTheSkylineFromTheScenicStart) {
    DuskLook();
    GameObject* world = GameObject::Create("World");
    auto surface = std::make_shared<Material>(Shader::Find("lit"));
    surface->SetFloat("_Smoothness", 0.3f);
    // The bridge is given this block's address, so the block is declared first and outlives it.
    MaterialPropertyBlock tint;
    SuspensionBridge bridge(BridgeSite{world->transform(), surface, &tint});
    bridge.BuildBridge();

    GameObject* cam = GameObject::Create("Follow Camera");
    // Above the scenic course's start, turned out to sea toward the main span.
    Vector3 eye = GwangalliCourse::Scenic().At(0, 0).position + Vector3(0, 3.2f, 0);
    cam->transform()->SetPosition(eye);
    // Aims at z = 45, midway between the tower probes at -1 and 91, so that both towers fit in the
    // picture.
    cam->transform()->SetRotation(Quaternion::LookRotation(Vector3(-102, 8, 45) - eye));
    Camera* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 40;
    camera->nearClipPlane = 0.1f;
    camera->farClipPlane = 520;

    Image shot = Render();
    Keep(shot, "bridge_dusk.png");
    // The camera and the daylight are not children of the world object, so the second picture
    // differs only by what hangs under it.
    world->SetActive(false);
    Image empty = Render();
    world->SetActive(true);

    // The near leg of each tower and the deck at mid-span: each shows the
    // bridge, not the sky behind it.
    struct Probe {
        const char* what;
        Vector3 at;
    } probes[] = {
        {"south tower", SuspensionBridge::DeckPoint(1.99f, 10, -1)},
        {"north tower", SuspensionBridge::DeckPoint(1.99f, 10, 91)},
        {"deck at mid-span", SuspensionBridge::DeckPoint(0, 5.3f, 45)},
    };
    for (const Probe& p : probes) {
        Vector3 s = camera->WorldToScreenPoint(p.at);
        // A point behind the camera would still project to some x and y, but they would mean
        // nothing.
        ASSERT_GT(s.z, 0) << p.what;
        // The 2-pixel margin keeps the whole 3 by 3 square inside: an x just under 638 reads
        // columns 636 to 638 of 0 to 639.
        ASSERT_TRUE(s.x > 2 && s.x < W - 2 && s.y > 2 && s.y < H - 2) << p.what << " is out of the picture";
        // 0.03 over three channels is about 0.01 each, or 2 to 3 steps of 255: enough to tell the
        // bridge from the sky even through the fog.
        EXPECT_GT(Difference(Region(shot, s), Region(empty, s)), 0.03f) << p.what;
    }
}

}  // namespace vestrel
