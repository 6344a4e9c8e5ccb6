/*
 * Builds the scenic coast and one harbour set on a headless GLES context, draws one frame from
 * each of several viewpoints and writes the frames as PNG files. The backend and screen size are
 * set first, then the world is built, then each view gets a camera of its own for a single frame.
 * Error messages logged during building and drawing are counted, and the test ends by expecting
 * none. The scene, render settings and backend are global, so they are put back at the end for the
 * tests that follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Cubemap.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Graphics.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SphericalHarmonicsL2.h"
#include "engine/render/Texture2D.h"
#include "rules/GwangalliCourse.h"
#include "world/HarbourSets.h"
#include "world/MillakBend.h"
#include "world/WorldFactories.h"
#include "world/test/CoastTestKit.h"

namespace vestrel {

namespace {

constexpr int W = 480, H = 320;

// A probe is nine coefficients for each of three colour channels: 27 floats of 4 bytes, 108 in
// all. A missing file or one of another length is not copied, so the result is a
// default-constructed probe and the shot still goes ahead.
SphericalHarmonicsL2 Probe(const char* path) {
    auto bytes = Resources::LoadBytes(path);
    SphericalHarmonicsL2 sh;
    if (bytes && bytes->size() == 108) std::memcpy(sh.coefficients.data(), bytes->data(), 108);
    return sh;
}

// The scenic coast as the world builds it, under a dusk sky and sun.
void BuildCoast(WorldFactories& world, Transform* root) {
    BuildScenicCoast(world, root);
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetLocalRotation(Quaternion::Euler(24, -70, 0));
    auto* light = sun->AddComponent<Light>();
    light->color = Color(1, 0.78f, 0.6f, 1);
    light->intensity = 1.2f;
    RenderSettings& rs = RenderSettings::Current();
    rs.sun = light;
    auto sky = std::make_shared<Material>(Shader::Find("Coast/SunsetSky"));
    sky->SetTexture("_SkyTex", Texture2D::Load("Coast/EveningSky"));
    sky->SetTexture("_HorizonTex", Texture2D::Load("Coast/Horizon"));
    rs.skybox = sky;
    // The custom modes go with the cubemap and the probe assigned beside them; change a mode and
    // its asset together.
    rs.defaultReflectionMode = DefaultReflectionMode::Custom;
    rs.customReflection = Cubemap::Load("Coast/PromenadeReflection");
    rs.ambientMode = AmbientMode::Custom;
    rs.ambientProbe = Probe("Coast/PromenadeIrradiance");
}

// Draws one frame from a camera made for it. The pixels are read back before the camera goes, and
// it is destroyed at once so that the next view does not find two cameras in the scene. The result
// is empty when the read-back fails, which the caller asserts on.
std::optional<Image> Shot(Vector3 eye, Vector3 euler) {
    GameObject* cam = GameObject::Create("Camera");
    cam->transform()->SetLocalPositionAndRotation(eye, Quaternion::Euler(euler));
    cam->AddComponent<Camera>()->fieldOfView = 55;
    RenderSystem::RenderFrame();
    auto image = Graphics::backend()->ReadScreenPixels();
    GameObject::DestroyImmediate(cam);
    return image;
}

}  // namespace

// Headless views of the built coast, kept beside the test binary to be
// looked at: from the scenic course's start, from the lookout pavilion back
// over the bay, and over the net loft at the harbour finish. Each must draw without a shader error and show more
// than the sky.
TEST(CoastShot, CoastFromTheStartTheLookoutAndTheNetLoft) {
    Resources::SetRoots({VESTREL_BUILT_ASSETS, VESTREL_SOURCE_DIR "/assets"});
    HeadlessGlContext context{W, H};
    // A machine without a GLES 3 context skips the test, since there would be nothing to draw
    // with.
    if (!context.ok()) GTEST_SKIP() << "No GLES 3 context (" << context.error() << ")";
    auto backend = GlesBackend::Create();
    if (!backend) GTEST_SKIP() << "No GLES backend";
    Graphics::SetBackend(std::move(backend));
    Screen::SetSize(W, H);
    MillakBend::Reset();
    int errors = 0;
    int listener = Log::AddListener([&](LogLevel level, const std::string&) {
        if (level == LogLevel::Error) ++errors;
    });

    Transform* root = GameObject::Create("World")->transform();
    WorldFactories world;
    world.surface = std::make_shared<Material>(Shader::Find("lit"));
    world.scenicFixtures = GameObject::Create("Scenic coast fixtures", root)->transform();
    BuildCoast(world, root);
    Transform* district = GameObject::Create("Gwangalli district", root)->transform();
    // Only this course's harbour set is built; the third view looks at it.
    for (const auto& course : GwangalliCourse::LoadAll())
        if (course.Id() == "07-16") HarbourSets(world, district).BuildHarbourStage(course, true);

    struct View {
        const char* file;
        Vector3 eye, euler;
    } views[] = {{"coast_start.png", {0.5f, 1.7f, -3}, {6, -8, 0}},
                 {"coast_lookout.png", {-5.6f, 1.65f, 137.4f}, {4, 228, 0}},
                 {"coast_net_loft.png", {88.5f, 1.6f, 236}, {8, 60, 0}}};
    for (const View& v : views) {
        auto image = Shot(v.eye, v.euler);
        ASSERT_TRUE(image) << v.file;
        // The lower half is ground and water, not sky: it varies.
        float lo = 10, hi = -10;
        // Rows 0 to 105 of 320 are read, with every seventh pixel across: 69 samples a row. Row 0
        // is the bottom of the picture.
        for (int y = 0; y < H / 3; ++y)
            for (int x = 0; x < W; x += 7) {
                float g = image->pixels[static_cast<size_t>(y * W + x)].ToColor().grayscale();
                lo = std::min(lo, g);
                hi = std::max(hi, g);
            }
        // A frame of one flat colour has a spread of 0 and fails here. The picture is still
        // written below, so a failed view can be looked at.
        EXPECT_GT(hi - lo, 0.05f) << v.file;
        std::filesystem::path out = std::filesystem::path(VESTREL_TEST_OUTPUT) / v.file;
        EXPECT_TRUE(FileUtil::WriteAtomically(out, ImageCodec::EncodePng(*image))) << out;
    }
    EXPECT_EQ(errors, 0);

    Log::RemoveListener(listener);
    Scene::Clear();
    // The settings still hold the sun, sky, reflection and probe set by BuildCoast; the next test
    // in this process would otherwise start with them.
    RenderSettings::Reset();
    Graphics::SetBackend(nullptr);
    MillakBend::Reset();
}

}  // namespace vestrel
