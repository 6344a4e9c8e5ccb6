// Headless renders of three idols idling on the home stage and of a finish
// formation, posed by the home idle and the ending. VESTREL_TEST_KEEP=1
// keeps the pictures in the temporary folder to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/Shader.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "performers/PerformerMotion.h"
#include "performers/RunnerView.h"
#include "performers/SnowStageStyle.h"

using namespace vestrel;

namespace {

// Poses performers on a small stage, renders a single frame off screen and checks by pixel counts
// that they appear where they were placed. The fixture holds one GL context for the suite and
// builds the light and the stage root anew for each test. The tests share one path: place and pose
// the performers, add a camera, render, keep the picture if asked, then project known points and
// compare the pixels there with the background. Two tests go through RunnerView for three idols,
// and the last drives a single performer in costume directly.
constexpr int W = 540, H = 540;

void Keep(const Image& img, const char* name) {
    // Without the variable nothing is written, so ordinary runs leave no files behind.
    if (!std::getenv("VESTREL_TEST_KEEP")) return;
    auto dir = std::filesystem::temp_directory_path() / "vestrel-performer-shots";
    std::filesystem::create_directories(dir);
    auto png = ImageCodec::EncodePng(img);
    // The image bytes may include zeros, so the length is passed along with the pointer.
    FileUtil::WriteAtomically(dir / name, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    std::printf("kept %s\n", (dir / name).string().c_str());
}

class StageShot : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Has to come before the context is made; the 0 leaves a driver that is already set as it
        // is.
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
        // Both skips leave SetUp before world is created, and TearDown still runs afterwards, so
        // it must cope with a half-built stage.
        if (!context_->ok()) GTEST_SKIP() << "No GLES 3 context: " << context_->error();
        auto backend = GlesBackend::Create();
        if (!backend) GTEST_SKIP() << "No GLES 3 backend";
        Graphics::SetBackend(std::move(backend));
        Screen::SetSize(W, H);
        QualitySettings::Reset();
        RenderSettings::Reset();
        auto& rs = RenderSettings::Current();
        rs.ambientMode = AmbientMode::Trilight;
        rs.ambientSkyColor = Color(0.55f, 0.5f, 0.62f, 1);
        rs.ambientEquatorColor = Color(0.42f, 0.36f, 0.42f, 1);
        rs.ambientGroundColor = Color(0.2f, 0.16f, 0.2f, 1);
        GameObject* key = GameObject::Create("Stage light");
        key->transform()->SetRotation(Quaternion::Euler(35, 160, 0));
        Light* light = key->AddComponent<Light>();
        light->intensity = 1.3f;
        rs.sun = light;
        // Parent for the performers of a test. The views made under it are locals of the test
        // body, so they are gone before TearDown clears the scene.
        world = GameObject::Create("Stage");
    }
    void TearDown() override {
        Scene::Clear();
        Model::ClearCache();
        RenderSettings::Reset();
        // The GL context outlives the backend, since it is deleted only when the suite ends.
        Graphics::SetBackend(nullptr);
        Resources::SetRoots({});
    }
    // A camera in front of the stage, looking back at the idols who face it.
    Camera* Look(Vector3 eye, Vector3 at) {
        GameObject* cam = GameObject::Create("Camera");
        cam->transform()->SetPosition(eye);
        cam->transform()->SetRotation(Quaternion::LookRotation(at - eye));
        Camera* camera = cam->AddComponent<Camera>();
        camera->fieldOfView = 34;
        camera->nearClipPlane = 0.1f;
        camera->farClipPlane = 50;
        camera->backgroundColor = Color(0.09f, 0.07f, 0.12f, 1);
        return camera;
    }
    std::vector<std::unique_ptr<RunnerView>> Squad() {
        std::vector<std::unique_ptr<RunnerView>> views;
        for (int i = 0; i < 3; ++i) views.push_back(std::make_unique<RunnerView>(world->transform(), i));
        return views;
    }
    // Returns a value, so it cannot use ASSERT. A failed read is recorded here and an empty image
    // handed back, leaving the caller to go on to its own checks.
    Image Render() {
        RenderSystem::RenderFrame();
        auto img = Graphics::backend()->ReadScreenPixels();
        EXPECT_TRUE(img.has_value());
        return img ? *img : Image{};
    }
    // How much of a column band around a screen point differs from the background.
    static float Covered(const Image& img, Vector3 screen, Color background) {
        // The band is 13 pixels wide and takes every second row. Well inside a 540 pixel image
        // that is 270 * 13 = 3510 samples, so a share of 0.3 stands for 1053 of them. Only the
        // point's x matters.
        int hit = 0, n = 0;
        for (int y = 0; y < img.height; y += 2)
            for (int x = static_cast<int>(screen.x) - 6; x <= static_cast<int>(screen.x) + 6; ++x) {
                // y comes from the image itself, so only columns can fall outside.
                if (x < 0 || x >= img.width) continue;
                Color c = img.pixels[static_cast<size_t>(y) * img.width + x].ToColor();
                hit += std::fabs(c.r - background.r) + std::fabs(c.g - background.g) + std::fabs(c.b - background.b) > 0.08f;
                ++n;
            }
        // With no column inside the image the share is 0, so an idol out of view fails the check.
        return n ? static_cast<float>(hit) / n : 0.0f;
    }
    GameObject* world = nullptr;
    static HeadlessGlContext* context_;
};
HeadlessGlContext* StageShot::context_ = nullptr;

}  // namespace

// Mid-idle: each idol out of phase by her roster index, the featured one waving.
TEST_F(StageShot, ThreeIdolsIdleOnTheHomeStage) {
    auto views = Squad();
    // The first view stands for all three: without models there is nothing to pose.
    if (!views[0]->Performer()) GTEST_SKIP() << "the performer models are missing";
    const float time = 4.2f;
    for (int i = 0; i < 3; ++i) {
        // The idols stand at x = -0.95, 0 and 0.95.
        views[i]->Root()->SetPositionAndRotation({0.95f * (i - 1), 0, 0}, Quaternion::identity);
        HomeReaction r = i == 1 ? HomeReaction::Wave : HomeReaction::None;
        // The second argument shifts each idol's idle: 4.2, 11.5 and 18.8 for the three indices.
        views[i]->Performer()->SampleHomeIdle(time, i * 7.3f + time, r, 0.9f);
    }
    Camera* camera = Look({0, 1.15f, 4.6f}, {0, 0.95f, 0});
    Image shot = Render();
    Keep(shot, "home_stage_idle.png");
    for (int i = 0; i < 3; ++i) {
        // A point 0.9 above the idol's root, projected to find her column in the picture.
        Vector3 at = camera->WorldToScreenPoint(views[i]->Root()->TransformPoint({0, 0.9f, 0}));
        EXPECT_GT(Covered(shot, at, camera->backgroundColor), 0.3f) << "idol " << i << " stands on the stage";
    }
}

// A finish formation held after the hit: the finger heart's vee, the centre
// idol in front, the side idols toed in, the one on the camera's right mirrored.
TEST_F(StageShot, FinishFormationHoldsTheFingerHeart) {
    auto views = Squad();
    if (!views[0]->Performer()) GTEST_SKIP() << "the performer models are missing";
    const auto pose = PerformerMotion::EndingPose::FingerHeart;
    const auto formation = PerformerMotion::FormationFor(pose);
    const float clock = PerformerMotion::EndingHit + 0.9f;
    // The camera looks down -z, so its right is -x in the world.
    const Vector3 right(-1, 0, 0), facing(0, 0, 1);
    // Slots run from -1 to 1 around the centre, while the views are indexed from 0, hence the
    // shift by one.
    for (int slot = -1; slot <= 1; ++slot) {
        RunnerView& v = *views[static_cast<size_t>(slot + 1)];
        Vector4 spot = PerformerMotion::FormationSpot(formation, slot, 3);
        // The formation is laid out as the camera sees it: x goes along the camera's right and z
        // towards the camera.
        Vector3 at = right * spot.x + facing * spot.z;
        // spot.w is an angle in degrees. Multiplying by the slot turns the two sides in opposite
        // directions and leaves the centre idol looking straight ahead.
        Vector3 look = facing - right * std::tan(spot.w * 3.14159265f / 180) * static_cast<float>(slot);
        v.Root()->SetPositionAndRotation(at, Quaternion::LookRotation(look));
        // The ending is played through in steps of a thirtieth of a second, as a game loop would.
        // The ending clock is -1 for the first 1.2 seconds, then enters at EndingHit - 2.4 and
        // closes in on EndingHit + 0.9 as wait nears 4.5.
        for (float wait = 0; wait <= 4.5f; wait += 1.0f / 30)
            v.ShowEnding(pose, wait, wait < 1.2f ? -1 : clock - 4.5f + wait, 0, slot > 0, -5.0f * slot);
    }
    Camera* camera = Look({0, 1.25f, 5.6f}, {0, 0.95f, 0});
    Image shot = Render();
    Keep(shot, "finish_formation.png");
    for (auto& v : views) {
        // Names the idol in the failure messages of this pass.
        SCOPED_TRACE(v->Index());
        Vector3 at = camera->WorldToScreenPoint(v->Root()->TransformPoint({0, 0.9f, 0}));
        EXPECT_GT(Covered(shot, at, camera->backgroundColor), 0.2f);
        // The held pose must have brought the face to full joy, which also shows that the clock
        // got past the build-up.
        EXPECT_FLOAT_EQ(v->Performer()->FaceJoy, 1);
    }
}

namespace {

// Snow's casting head as her costume reads it: three hair pieces and two eyes.
Transform* SnowHead(Transform* bone) {
    GameObject* head = GameObject::Create("StarterHead", bone);
    // One material serves all five pieces, eyes included; the light colour keeps them clear of the
    // dark background.
    auto hair = std::make_shared<Material>(Shader::Find("lit"));
    hair->SetColor("_BaseColor", Color(0.86f, 0.88f, 0.95f, 1));
    struct Piece {
        const char* name;
        Vector3 at, size;
    } pieces[] = {{"L_SilverWaves", {0, 0.12f, -0.03f}, {0.2f, 0.09f, 0.2f}},
                  {"L_WaveEdges", {0, 0.0f, -0.09f}, {0.19f, 0.2f, 0.05f}},
                  {"L_FairyCurtains", {0, 0.06f, 0.07f}, {0.17f, 0.05f, 0.03f}},
                  {"eye_l", {0.03f, 0.07f, 0.085f}, {0.02f, 0.02f, 0.01f}},
                  {"eye_r", {-0.03f, 0.07f, 0.085f}, {0.02f, 0.02f, 0.01f}}};
    // Position and scale are local, so the pieces follow the head bone through the pose.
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
float BoxCovered(const Image& img, Vector3 screen, Color background, int half) {
    // Unlike the band above, this samples each pixel of a square around the point, for parts too
    // small to fill a column. With half = 8 it covers 17 * 17 = 289 pixels, with half = 2 only 25.
    int hit = 0, n = 0;
    for (int y = static_cast<int>(screen.y) - half; y <= static_cast<int>(screen.y) + half; ++y)
        for (int x = static_cast<int>(screen.x) - half; x <= static_cast<int>(screen.x) + half; ++x) {
            if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
            Color c = img.pixels[static_cast<size_t>(y) * img.width + x].ToColor();
            // The comparison yields 0 or 1 and is added to the count. A summed channel difference
            // of 0.08 or less is taken as background.
            hit += std::fabs(c.r - background.r) + std::fabs(c.g - background.g) + std::fabs(c.b - background.b) > 0.08f;
            ++n;
        }
    return n ? static_cast<float>(hit) / n : 0.0f;
}

}  // namespace

// Snow greeting in her costume on the body with shorts: the silk shader
// compiles and draws the drape and both trainers.
TEST_F(StageShot, SnowCostumeGreetsOnTheHomeStage) {
    auto model = Model::Load("Performers/Harin");
    if (!model) GTEST_SKIP() << "the performer models are missing";
    std::vector<std::string> problems;
    // Registered before the costume is fitted and drawn, so that messages from the shader's first
    // use are caught.
    int listener = Log::AddListener([&](LogLevel level, const std::string& m) {
        // Only the costume's own complaints (its shader's compile errors among them).
        if (level != LogLevel::Info && m.find("Snow") != std::string::npos) problems.push_back(m);
    });
    PerformerMotion* m = PerformerMotion::AddTo(model->Instantiate(world->transform()), *model);
    m->SetStagePresence("cast-l-snow");
    // The rig's head bone is needed as parent of the casting head, so it is looked up before
    // fitting.
    m->EnsureRigCached();
    m->FitCastingWardrobe(SnowHead(m->RigHead()));
    ASSERT_TRUE(m->HasSnowStyle());
    m->SampleHomeIdle(2.0f);
    // Tells the real silk from its lit fallback, which a coverage check would not do.
    ASSERT_EQ(SnowStageStyle::Silk()->shader(), Shader::Find("Performers/SnowJacquard"));

    Camera* camera = Look({-0.7f, 1.05f, 2.9f}, {0, 0.8f, 0});
    Image shot = Render();
    Log::RemoveListener(listener);
    Keep(shot, "snow_costume.png");
    // front() runs only if the check fails, and then there is at least one entry.
    EXPECT_TRUE(problems.empty()) << problems.front();
    SnowStageStyle* s = m->SnowStyle();
    Vector3 drape = camera->WorldToScreenPoint(s->Drape()->GetComponent<MeshRenderer>()->bounds().center);
    // A share above 0.9 needs 261 of the 289 pixels.
    EXPECT_GT(BoxCovered(shot, drape, camera->backgroundColor, 8), 0.9f) << "the drape is drawn";
    for (int side = 0; side < 2; ++side) {
        Vector3 foot = camera->WorldToScreenPoint(s->Trainer(side)->GetComponent<MeshRenderer>()->bounds().center);
        // The trainers get a smaller box, where more than 0.8 means at least 21 of 25 pixels.
        EXPECT_GT(BoxCovered(shot, foot, camera->backgroundColor, 2), 0.8f) << "trainer " << side;
    }
}
