#include <gtest/gtest.h>

#include <cstdio>

#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/model/test/ModelTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Graphics.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"

using namespace vestrel;
using vestrel::test::ModelTest;

namespace {
constexpr int W = 160, H = 120;

float Brightness(const Image& img, int x, int y) {
    Color c = img.pixels[static_cast<size_t>(y) * img.width + x].ToColor();
    return (c.r + c.g + c.b) / 3;
}
}  // namespace

// The rock through the GLES renderer, lit from the camera's side: it shows
// bright only if its faces and normals point outwards after the mirror (a
// turned winding would cull the near side and show the dark inside of the far one).
TEST_F(ModelTest, TheRockRendersLitFromOutside) {
    HeadlessGlContext context(W, H);
    std::unique_ptr<RenderBackend> backend = context.ok() ? GlesBackend::Create() : nullptr;
    if (!backend)
        GTEST_SKIP() << "No GLES 3 context (" << context.error() << "); set SDL_VIDEODRIVER=offscreen with Mesa installed";
    Graphics::SetBackend(std::move(backend));
    Screen::SetSize(W, H);
    RenderSettings::Reset();

    auto rock = Model::Load("Coast/BridgeCapeScan");
    ASSERT_TRUE(rock);
    rock->Instantiate();
    GameObject* eye = GameObject::Create("Eye");
    auto* camera = eye->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color::black;
    eye->transform()->SetPosition({0, 2, -20});
    eye->transform()->LookAt({0, 0, 0});
    GameObject* sun = GameObject::Create("Sun");
    sun->AddComponent<Light>();
    sun->transform()->SetRotation(Quaternion::Euler(20, 10, 0));

    RenderSystem::RenderFrame();
    auto img = Graphics::backend()->ReadScreenPixels();
    Graphics::SetBackend(nullptr);
    ASSERT_TRUE(img);
    if (std::getenv("VESTREL_TEST_KEEP")) {
        auto png = ImageCodec::EncodePng(*img);
        auto file = std::filesystem::temp_directory_path() / "vestrel-model-rock.png";
        FileUtil::WriteAtomically(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
        std::printf("kept %s\n", file.string().c_str());
    }
    EXPECT_GT(Brightness(*img, W / 2, H / 2), 0.25f);
    EXPECT_LT(Brightness(*img, 2, H - 3), 0.02f);  // the corner is background
}
