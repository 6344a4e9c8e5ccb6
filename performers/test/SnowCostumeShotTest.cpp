// A headless render of Snow's costume on the body with shorts, greeting on
// the home stage: the silk shader compiles and draws the drape and the
// trainers. VESTREL_TEST_KEEP=1 keeps the picture in the temporary folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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
#include "performers/SnowStageStyle.h"

using namespace vestrel;

namespace {

// Renders one frame off screen and judges it by its pixels. The fixture shares one GL context
// across its suite and gives each test a fresh backend, light and log listener. The test body
// caches the rig, fits the head, samples the pose, renders, then projects the bounds of the
// costume's parts into the picture and measures how much there differs from the background. A
// second test, outside the fixture, checks which material the silk falls back to. W and H size the
// context and the screen alike.
constexpr int W = 540, H = 720;

class SnowCostumeShot : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The final 0 keeps a driver the caller has already chosen. The variable has to be in
        // place before the context is constructed.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        context_ = new HeadlessGlContext(W, H);
    }
    static void TearDownTestSuite() {
        delete context_;
        context_ = nullptr;
    }
    void SetUp() override {
        std::vector<std::filesystem::path> roots;
        for (const char* var : {"VESTREL_MODEL_ASSETS", "VESTREL_ASSETS"})
            if (const char* dir = std::getenv(var)) roots.emplace_back(dir);
        Resources::SetRoots(roots);
        listener_ = Log::AddListener([this](LogLevel level, const std::string& m) {
            // Only the costume's own complaints: other suites in this binary
            // may leave GPU state behind that the frame reports on.
            if (level != LogLevel::Info && m.find("Snow") != std::string::npos) problems.push_back(m);
        });
        // A skip in SetUp still runs TearDown, so the listener registered above is removed on this
        // path too. It captures this and must not outlive the test.
        if (!context_->ok()) GTEST_SKIP() << "No GLES 3 context: " << context_->error();
        auto backend = GlesBackend::Create();
        if (!backend) GTEST_SKIP() << "No GLES 3 backend";
        Graphics::SetBackend(std::move(backend));
        Screen::SetSize(W, H);
        QualitySettings::Reset();
        RenderSettings::Reset();
        auto& rs = RenderSettings::Current();
        rs.ambientMode = AmbientMode::Trilight;
        rs.ambientSkyColor = Color(0.55f, 0.58f, 0.68f, 1);
        rs.ambientEquatorColor = Color(0.4f, 0.4f, 0.46f, 1);
        rs.ambientGroundColor = Color(0.2f, 0.18f, 0.22f, 1);
        GameObject* key = GameObject::Create("Stage light");
        key->transform()->SetRotation(Quaternion::Euler(35, 160, 0));
        Light* light = key->AddComponent<Light>();
        light->intensity = 1.3f;
        rs.sun = light;
    }
    void TearDown() override {
        Log::RemoveListener(listener_);
        Scene::Clear();
        Model::ClearCache();
        RenderSettings::Reset();
        // The backend is dropped while context_ still exists; the context itself lasts until the
        // suite ends.
        Graphics::SetBackend(nullptr);
        Resources::SetRoots({});
    }
    static void Keep(const Image& img, const char* name) {
        if (!std::getenv("VESTREL_TEST_KEEP")) return;
        auto dir = std::filesystem::temp_directory_path() / "vestrel-performer-shots";
        std::filesystem::create_directories(dir);
        auto png = ImageCodec::EncodePng(img);
        // PNG data contains zero bytes, so the view is given an explicit length.
        FileUtil::WriteAtomically(dir / name, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
        std::printf("kept %s\n", (dir / name).string().c_str());
    }
    // Snow's casting head as the layer reads it: three hair pieces and two eyes.
    static Transform* Head(Transform* bone) {
        GameObject* head = GameObject::Create("StarterHead", bone);
        auto hair = std::make_shared<Material>(Shader::Find("lit"));
        hair->SetColor("_BaseColor", Color(0.86f, 0.88f, 0.95f, 1));
        // Offsets and sizes are local to the head. The costume is fitted by the names of the hair
        // pieces, so renaming one leaves the costume off.
        struct Piece {
            const char* name;
            Vector3 at, size;
        } pieces[] = {{"L_SilverWaves", {0, 0.12f, -0.03f}, {0.2f, 0.09f, 0.2f}},
                      {"L_WaveEdges", {0, 0.0f, -0.09f}, {0.19f, 0.2f, 0.05f}},
                      {"L_FairyCurtains", {0, 0.06f, 0.07f}, {0.17f, 0.05f, 0.03f}},
                      {"eye_l", {0.03f, 0.07f, 0.085f}, {0.02f, 0.02f, 0.01f}},
                      {"eye_r", {-0.03f, 0.07f, 0.085f}, {0.02f, 0.02f, 0.01f}}};
        for (const Piece& p : pieces) {
            GameObject* go = GameObject::Create(p.name, head->transform());
            go->transform()->SetLocalPosition(p.at);
            go->transform()->SetLocalScale(p.size);
            go->AddComponent<MeshFilter>()->sharedMesh = PrimitiveMeshes::Get(PrimitiveType::Cube);
            go->AddComponent<MeshRenderer>()->SetSharedMaterial(hair);
        }
        return head->transform();
    }
    // How much of a box around a screen point differs from the background.
    static float Covered(const Image& img, Vector3 screen, Color background, int half) {
        // The box is 2 * half + 1 pixels a side. With half = 10 that is 441 pixels, so a share
        // above 0.9 needs at least 397 hits.
        int hit = 0, n = 0;
        for (int y = static_cast<int>(screen.y) - half; y <= static_cast<int>(screen.y) + half; ++y)
            for (int x = static_cast<int>(screen.x) - half; x <= static_cast<int>(screen.x) + half; ++x) {
                // Pixels outside the image are left out of n as well, so a box cut by the border
                // is judged on its visible part.
                if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
                Color c = img.pixels[static_cast<size_t>(y) * img.width + x].ToColor();
                // The three channel differences are summed before the comparison: 0.03 on each
                // gives 0.09 and counts, 0.02 on each gives 0.06 and does not.
                hit += std::fabs(c.r - background.r) + std::fabs(c.g - background.g) + std::fabs(c.b - background.b) > 0.08f;
                ++n;
            }
        // A box wholly outside the image yields 0, which fails the caller's check instead of
        // dividing by zero.
        return n ? static_cast<float>(hit) / n : 0.0f;
    }
    std::vector<std::string> problems;
    static HeadlessGlContext* context_;

private:
    int listener_ = 0;
};
HeadlessGlContext* SnowCostumeShot::context_ = nullptr;

}  // namespace

TEST_F(SnowCostumeShot, DrapeAndTrainersOnTheHomeStage) {
    auto model = Model::Load("Performers/Harin");
    if (!model) GTEST_SKIP() << "the performer models are missing";
    PerformerMotion* m = PerformerMotion::AddTo(model->Instantiate(), *model);
    m->SetStagePresence("cast-l-snow");
    // RigHead is read on the next line, so the rig has to be found first.
    m->EnsureRigCached();
    m->FitCastingWardrobe(Head(m->RigHead()));
    ASSERT_TRUE(m->HasSnowStyle());
    m->SampleHomeIdle(2.0f);
    // A missing shader leaves the silk on lit, which could still cover enough pixels to pass the
    // checks below, so the shader is checked by itself.
    ASSERT_EQ(SnowStageStyle::Silk()->shader(), Shader::Find("Performers/SnowJacquard"));

    GameObject* cam = GameObject::Create("Camera");
    const Vector3 eye(-0.7f, 1.05f, 2.4f), at(0, 0.8f, 0);
    cam->transform()->SetPosition(eye);
    cam->transform()->SetRotation(Quaternion::LookRotation(at - eye));
    Camera* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 38;
    camera->nearClipPlane = 0.1f;
    camera->farClipPlane = 30;
    camera->backgroundColor = Color(0.09f, 0.07f, 0.12f, 1);
    RenderSystem::RenderFrame();
    auto shot = Graphics::backend()->ReadScreenPixels();
    ASSERT_TRUE(shot.has_value());
    // Written before the checks, so a failing run leaves its picture too.
    Keep(*shot, "snow_costume.png");
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(problems.empty()) << problems.front();

    SnowStageStyle* s = m->SnowStyle();
    Vector3 drape = camera->WorldToScreenPoint(s->Drape()->GetComponent<MeshRenderer>()->bounds().center);
    EXPECT_GT(Covered(*shot, drape, camera->backgroundColor, 10), 0.9f) << "the drape is drawn";
    for (int side = 0; side < 2; ++side) {
        Vector3 foot = camera->WorldToScreenPoint(s->Trainer(side)->GetComponent<MeshRenderer>()->bounds().center);
        // Here the box is 7 by 7, 49 pixels, and a share above 0.8 needs 40 of them.
        EXPECT_GT(Covered(*shot, foot, camera->backgroundColor, 3), 0.8f) << "trainer " << side;
    }
}

// Without the jacquard the costume still wears a material: plain lit.
TEST(SnowSilk, PlainLitWhenTheShaderIsMissing) {
    std::vector<std::string> warnings;
    int listener = Log::AddListener([&](LogLevel level, const std::string& m) {
        if (level == LogLevel::Warning) warnings.push_back(m);
    });
    // The variable is tested first because a path cannot be built from a null pointer.
    Resources::SetRoots({std::getenv("VESTREL_ASSETS") ? std::getenv("VESTREL_ASSETS") : "assets"});
    auto silk = SnowStageStyle::SilkOn("Performers/NoSuchSilk");
    // The same name is asked for twice so that the count at the end shows one warning for both
    // calls.
    auto again = SnowStageStyle::SilkOn("Performers/NoSuchSilk");
    Log::RemoveListener(listener);
    Resources::SetRoots({});
    ASSERT_TRUE(silk && again);
    EXPECT_EQ(silk->shader(), Shader::Find("lit"));
    EXPECT_EQ(warnings.size(), 1u);
}
