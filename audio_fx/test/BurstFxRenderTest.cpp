// The burst effects and the wind streaks drawn through the real GLES 3
// backend: they must light the frame where they stand and leave the rest of
// it alone, without a shader error. VESTREL_BURST_SHOTS=DIR keeps the frames.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "audio_fx/BurstShockwaveFx.h"
#include "audio_fx/RunSpeedFeelFx.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Graphics.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderSystem.h"

using namespace vestrel;

namespace {
// A portrait frame of 57,600 pixels. Context and screen are both given this size, and the sample
// box and the streak limit are derived from it.
constexpr int W = 180, H = 320;

// The fixture holds the log hook and the GL context. SetUp creates no graphics, so a test calls
// Ready first and can skip itself on a machine without GLES 3.
struct BurstRenderTest : ::testing::Test {
    void SetUp() override {
        Resources::SetRoots({VESTREL_SOURCE_ASSETS});
        // Gathers error messages as they are logged, so that a shader failure while drawing can
        // fail the test at its end. The lambda captures this, so TearDown has to remove the
        // listener before the fixture is destroyed.
        hook = Log::AddListener([this](LogLevel level, const std::string& m) {
            if (level == LogLevel::Error) errors.push_back(m);
        });
    }
    // The scene and the backend are let go here while the GL context still exists; the context is
    // a member and dies only with the fixture, after TearDown.
    void TearDown() override {
        Log::RemoveListener(hook);
        Scene::Clear();
        Graphics::SetBackend(nullptr);
        Resources::SetRoots({});
    }
    // A dim floor seen from a broadcast camera behind and above the runner.
    Camera* Stage() {
        GameObject* floor = GameObject::Create("Floor");
        floor->transform()->SetLocalScale({3, 1, 3});
        floor->AddComponent<MeshFilter>()->sharedMesh = PrimitiveMeshes::Get(PrimitiveType::Plane);
        auto grey = std::make_shared<Material>(Shader::Find("unlit"));
        grey->SetColor("_BaseColor", Color(0.16f, 0.17f, 0.2f, 1));
        floor->AddComponent<MeshRenderer>()->SetSharedMaterial(grey);
        GameObject* eye = GameObject::Create("Eye");
        eye->SetTag("MainCamera");
        auto* cam = eye->AddComponent<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = Color(0.05f, 0.06f, 0.09f, 1);
        cam->fieldOfView = 48;
        cam->farClipPlane = 80;
        // The 16 degree pitch drops the view axis by 7.5 * tan 16, about 2.15, on the way to the
        // origin. It therefore passes about 1.05 above the point where the bursts are spawned,
        // which keeps them in the middle of the frame.
        eye->transform()->SetPositionAndRotation({0, 3.2f, -7.5f}, Quaternion::Euler(16, 0, 0));
        return cam;
    }
    // Draws the scene as it stands and reads the pixels back. No update runs here, so a test must
    // pose its effect by hand before the call. The name is used just for the optional PNG.
    Image Shot(const std::string& name) {
        RenderSystem::RenderFrame();
        auto image = Graphics::backend()->ReadScreenPixels();
        EXPECT_TRUE(image);
        if (!image) return {};
        if (const char* dir = std::getenv("VESTREL_BURST_SHOTS")) {
            auto png = ImageCodec::EncodePng(*image);
            std::ofstream(std::string(dir) + "/" + name + ".png", std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
        return *image;
    }
    // Mean of red, green and blue over the box, scaled to 0..1; x1 and y1 are exclusive. A box of
    // pixels (51, 51, 51) gives 153 / 765 = 0.2, and an empty box gives 0.
    static float Brightness(const Image& img, int x0, int y0, int x1, int y1) {
        double sum = 0;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++n) {
                const Color32& c = img.pixels[static_cast<size_t>(y) * img.width + x];
                sum += c.r + c.g + c.b;
            }
        return static_cast<float>(sum / (3.0 * 255 * std::max(n, 1)));
    }
    bool Ready() {
        context = std::make_unique<HeadlessGlContext>(W, H);
        std::unique_ptr<RenderBackend> backend = context->ok() ? GlesBackend::Create() : nullptr;
        if (!backend) return false;
        Graphics::SetBackend(std::move(backend));
        Screen::SetSize(W, H);
        return true;
    }
    std::unique_ptr<HeadlessGlContext> context;
    std::vector<std::string> errors;
    int hook = 0;
};
}  // namespace

TEST_F(BurstRenderTest, EachStyleLightsTheStageAtItsImpact) {
    if (!Ready()) GTEST_SKIP() << "No GLES 3 context";
    Stage();
    Image empty = Shot("burst_none");
    for (BurstStyle style : {BurstStyle::HeelStomp, BurstStyle::MartialPalm, BurstStyle::HealBloom, BurstStyle::EclipseSnap}) {
        for (bool simple : {false, true}) {
            BurstShockwaveFx* fx = BurstShockwaveFx::Spawn({}, Quaternion::identity, true, style, false, simple);
            // A burst has most of its layers at alpha 0 at time zero, so it is moved on by hand to
            // a moment when they show. The simple form lives about half as long and is sampled
            // earlier.
            fx->Sample(simple ? 0.14f : 0.3f);
            std::string name = std::string(simple ? "burst_simple_" : "burst_full_") + BurstShockwaveFx::StyleName(style);
            Image lit = Shot(name);
            SCOPED_TRACE(name);
            // The middle of the frame, around the runner's feet, brightens.
            EXPECT_GT(Brightness(lit, W / 4, H / 4, 3 * W / 4, 3 * H / 4),
                      Brightness(empty, W / 4, H / 4, 3 * W / 4, 3 * H / 4) + 0.03f);
            // Removed at once, because no frame end runs in this loop and a burst left standing
            // would also light the next shot.
            GameObject::DestroyImmediate(fx->gameObject());
        }
    }
    for (const auto& e : errors) ADD_FAILURE() << e;
}

TEST_F(BurstRenderTest, WindStreaksRingTheViewDuringAFullBurst) {
    if (!Ready()) GTEST_SKIP() << "No GLES 3 context";
    Camera* cam = Stage();
    Image empty = Shot("streaks_none");
    RunSpeedFeelFx fx(GameObject::Create("Director")->transform(), cam);
    std::array<Vector3, 1> at{Vector3(0, 0, 0)}, forward{Vector3::forward};
    // Twelve steps of a thirtieth of a second bring the streaks 0.4 s into the burst before the
    // frame is drawn.
    for (int k = 0; k < 12; ++k) fx.Update(cam, 1 / 30.0f, true, true, false, true, 1.2f, at, forward, 1);
    Image lit = Shot("streaks_full");
    // Thin bright lines, not a wash over the view.
    int brighter = 0;
    // Compares the two shots pixel by pixel; each comparison adds 0 or 1. Where the empty stage
    // has red plus green of 30, the lit pixel counts from 71 upward.
    for (size_t k = 0; k < lit.pixels.size(); ++k)
        brighter += lit.pixels[k].r + lit.pixels[k].g > empty.pixels[k].r + empty.pixels[k].g + 40;
    EXPECT_GT(brighter, 10);
    // At most 2,879 pixels may brighten, just under 5% of the frame; a glow over the whole view
    // would go far past that.
    EXPECT_LT(brighter, W * H / 20);
    for (const auto& e : errors) ADD_FAILURE() << e;
}
