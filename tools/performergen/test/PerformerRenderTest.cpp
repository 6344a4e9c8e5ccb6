// Both performers and an infected through the GLES renderer, at rest and
// mid-stride. VESTREL_TEST_KEEP=1 keeps the pictures in the temp folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/model/Model.h"
#include "engine/model/ModelExtras.h"
#include "engine/render/Camera.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Graphics.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tools/performergen/test/InfectedTake.h"

using namespace vestrel;

namespace {
constexpr int W = 480, H = 360;

// Share of pixels that differ from the clear colour inside a column band.
float Coverage(const Image& img, int x0, int x1) {
    // The band runs from x0 up to but not including x1 over the full height, so neighbouring bands
    // share no column. It must not be empty, because the count is the divisor.
    int hit = 0, all = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = x0; x < x1; ++x) {
            Color c = img.pixels[static_cast<size_t>(y) * img.width + x].ToColor();
            // Relies on a black clear colour: the sum of the three channels is then the distance
            // from it. The small margin ignores nearly black pixels, so very dark parts of a
            // figure are not counted.
            hit += (c.r + c.g + c.b) > 0.06f;
            ++all;
        }
    return static_cast<float>(hit) / all;
}

// Does nothing unless the variable is set; its value is not looked at.
void Keep(const Image& img, const char* name) {
    if (!std::getenv("VESTREL_TEST_KEEP")) return;
    auto png = ImageCodec::EncodePng(img);
    auto file = std::filesystem::temp_directory_path() / name;
    FileUtil::WriteAtomically(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    std::printf("kept %s\n", file.string().c_str());
}
}  // namespace

// One test renders four views in turn and reuses the same figures, so each view starts from the
// poses, places and hidden objects the one before it left behind.
TEST(PerformerRender, PerformersAndAnInfectedStandAndRun) {
    std::vector<std::filesystem::path> roots;
    // An unset variable adds no root. The generated assets are listed ahead of the committed ones.
    for (const char* var : {"VESTREL_MODEL_ASSETS", "VESTREL_ASSETS"})
        if (const char* dir = std::getenv(var)) roots.emplace_back(dir);
    Resources::SetRoots(roots);
    HeadlessGlContext context(W, H);
    // The backend is created only on a working context, and a machine without one skips the test
    // instead of failing it.
    std::unique_ptr<RenderBackend> backend = context.ok() ? GlesBackend::Create() : nullptr;
    if (!backend) GTEST_SKIP() << "No GLES 3 context (" << context.error() << "); set SDL_VIDEODRIVER=offscreen with Mesa installed";
    Graphics::SetBackend(std::move(backend));
    Screen::SetSize(W, H);
    RenderSettings::Reset();

    const char* paths[] = {"Performers/Mina", "Performers/Harin", "Encounters/Alley-visitor"};
    GameObject* figures[3] = {};
    std::shared_ptr<Model> models[3];
    for (int i = 0; i < 3; ++i) {
        models[i] = Model::Load(paths[i]);
        ASSERT_TRUE(models[i]) << paths[i];
        figures[i] = models[i]->Instantiate();
        // Puts the figures at x = -0.9, 0 and 0.9, one in each third of the picture, which the
        // coverage bands rely on.
        figures[i]->transform()->SetPosition({(i - 1) * 0.9f, 0, 0});
        figures[i]->transform()->SetRotation(Quaternion::Euler(0, 200, 0));  // facing the camera, a little turned
    }
    // Only the two performers are sampled; the infected stays in the pose it was instantiated
    // with.
    for (int i = 0; i < 2; ++i) models[i]->GetClip("rest")->SampleAnimation(figures[i], 0);
    GameObject* eye = GameObject::Create("Eye");
    auto* camera = eye->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    // Coverage measures brightness against black, so another background would count as figure.
    camera->backgroundColor = Color::black;
    camera->fieldOfView = 40;
    eye->transform()->SetPosition({0, 1.0f, -4.2f});
    eye->transform()->LookAt({0, 0.9f, 0});
    GameObject* sun = GameObject::Create("Sun");
    sun->AddComponent<Light>();
    sun->transform()->SetRotation(Quaternion::Euler(35, 20, 0));

    RenderSystem::RenderFrame();
    auto rest = Graphics::backend()->ReadScreenPixels();
    ASSERT_TRUE(rest);
    Keep(*rest, "vestrel-performers-rest.png");
    // Each band is 160 columns wide, and more than 4 percent of it, about 2300 pixels, must be
    // lit. One absent figure fails its own band.
    for (int i = 0; i < 3; ++i) EXPECT_GT(Coverage(*rest, i * W / 3, (i + 1) * W / 3), 0.04f) << paths[i];

    // Mid-stride, seen from the side: the right foot just after its strike.
    for (int i = 0; i < 2; ++i) {
        figures[i]->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
        auto stride = models[i]->GetClip("stride");
        // Mina is taken at 0.12 of the cycle and Harin at 0.37, so one picture shows two phases of
        // the stride.
        stride->SampleAnimation(figures[i], stride->length() * (0.12f + 0.25f * i));
    }
    // The infected at the full reach of its approach, in profile toward them.
    for (auto* e : figures[2]->GetComponentsInChildren<ModelExtras>(true))
        if (e->extras.contains("InfectedMotion")) {
            const Json& motion = e->extras["InfectedMotion"];
            std::vector<Transform*> bones;
            // The order of the extras is kept, because the take's rotations are assigned by
            // position in this list.
            for (const auto& p : motion["bones"]) bones.push_back(e->gameObject()->transform()->Find(p.get<std::string>()));
            test::ApplyTakeFrame(bones, motion["approach"], test::TakeFrames(motion["approach"]) - 1);
        }
    figures[2]->transform()->SetRotation(Quaternion::Euler(0, -90, 0));
    RenderSystem::RenderFrame();
    auto run = Graphics::backend()->ReadScreenPixels();
    ASSERT_TRUE(run);
    Keep(*run, "vestrel-performers-stride.png");
    EXPECT_GT(Coverage(*run, 0, 2 * W / 3), 0.04f);
    EXPECT_GT(Coverage(*run, 2 * W / 3, W), 0.02f);

    // Over the rail: at the clip distance of the rail and a metre past it.
    figures[2]->SetActive(false);
    for (int i = 0; i < 2; ++i) {
        auto rail = models[i]->GetClip("rail");
        // Maps a distance between 64.6 and 69.4 onto 0 to 1 of the clip. Mina at 67 gets 2.4 / 4.8
        // = 0.5, and Harin at 68 gets 3.4 / 4.8, about 0.71.
        float at = (67.0f + i - 64.6f) / (69.4f - 64.6f);
        rail->SampleAnimation(figures[i], rail->length() * at);
    }
    RenderSystem::RenderFrame();
    auto vault = Graphics::backend()->ReadScreenPixels();
    ASSERT_TRUE(vault);
    Keep(*vault, "vestrel-performers-vault.png");
    // The infected is hidden by now, so only the performers' two thirds are measured.
    EXPECT_GT(Coverage(*vault, 0, 2 * W / 3), 0.04f);

    // Mina's face close up, plain and then acknowledging the lens (squint, smile, cheeks).
    figures[1]->SetActive(false);
    // Clears the vault pose, and the lines below move Mina from x = -0.9 to the middle, in front
    // of the close camera.
    models[0]->GetClip("rest")->SampleAnimation(figures[0], 0);
    figures[0]->transform()->SetPosition(Vector3::zero);
    figures[0]->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
    eye->transform()->SetPosition({0, 1.59f, -0.55f});
    eye->transform()->LookAt({0, 1.57f, 0});
    auto* face = figures[0]->transform()->Find("Group_0/MinaFace_01")->gameObject()->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(face);
    RenderSystem::RenderFrame();
    auto plain = Graphics::backend()->ReadScreenPixels();
    // The three weights stay on together, so the second picture shows the shapes combined.
    for (const char* shape : {"wink", "smile", "LensSmile"}) face->SetBlendShapeWeight(face->sharedMesh->GetBlendShapeIndex(shape), 100);
    RenderSystem::RenderFrame();
    auto smiling = Graphics::backend()->ReadScreenPixels();
    // Released before the assertions, so a failed one that leaves the test here does not leave the
    // backend set once the context is gone.
    Graphics::SetBackend(nullptr);
    ASSERT_TRUE(plain && smiling);
    Keep(*plain, "vestrel-performers-face.png");
    Keep(*smiling, "vestrel-performers-face-lens.png");
    // Only asks that the pictures differ: shapes that never reached the renderer would give two
    // identical ones.
    EXPECT_NE(plain->pixels, smiling->pixels);
    // The scene and the model cache outlive the test body, so they are emptied here for whatever
    // runs next in the same process.
    Scene::Clear();
    Model::ClearCache();
}
