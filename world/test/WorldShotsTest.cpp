#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/core/FileUtil.h"
#include "engine/core/Screen.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Graphics.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderSystem.h"
#include "world/test/CoastalStreetFixture.h"
#include "world/test/WorldShots.h"

using namespace vestrel;

namespace {

constexpr int W = 240, H = 160;

float MeanBrightness(const Image& img) {
    double sum = 0;
    for (const Color32& p : img.pixels) sum += (p.r + p.g + p.b) / (3.0 * 255);
    return static_cast<float>(sum / std::max<size_t>(1, img.pixels.size()));
}

// Pixels that stand out from the top-left corner's, which shows the sky.
int DrawnPixels(const Image& img) {
    Color sky = img.pixels.back().ToColor();  // rows run from the bottom
    int n = 0;
    for (const Color32& p : img.pixels) {
        Color c = p.ToColor();
        if (std::fabs(c.r - sky.r) + std::fabs(c.g - sky.g) + std::fabs(c.b - sky.b) > 0.1f) ++n;
    }
    return n;
}

// VESTREL_TEST_KEEP=1 keeps the shots for a look, in the temp folder.
void Keep(const Image& img, const std::string& name) {
    if (!std::getenv("VESTREL_TEST_KEEP")) return;
    auto dir = std::filesystem::temp_directory_path() / "vestrel-world-shots";
    std::filesystem::create_directories(dir);
    auto png = ImageCodec::EncodePng(img);
    FileUtil::WriteAtomically(dir / name, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    std::printf("kept %s\n", (dir / name).string().c_str());
}

// The world drawn through the GLES 3 renderer on an offscreen context; skipped
// where there is none.
class WorldShotsTest : public CoastalStreetTest {
protected:
    void SetUp() override {
        CoastalStreetTest::SetUp();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        context = std::make_unique<HeadlessGlContext>(W, H);
        if (!context->ok()) GTEST_SKIP() << "No GLES 3 context (" << context->error() << ")";
        auto backend = GlesBackend::Create();
        if (!backend) GTEST_SKIP() << "No GLES 3 backend";
        Graphics::SetBackend(std::move(backend));
        Screen::SetSize(W, H);
    }
    void TearDown() override {
        CoastalStreetTest::TearDown();
        context.reset();
    }
    std::unique_ptr<HeadlessGlContext> context;
};

TEST_F(WorldShotsTest, TheThreeShotsRender) {
    // As in the director, the rig comes after the world, so it is no backdrop to hide.
    CoastalStreet& w = Street();
    sun->gameObject()->SetActive(false);
    AddShotSun(director->transform());
    Camera* camera = AddShotCamera(director->transform());
    float brightness[3] = {};
    int drawn[3] = {};
    for (int i = 0; i < 3; ++i) {
        const WorldShot& shot = WorldShots[i];
        const GwangalliCourse& course = *shot.courseId ? Course(shot.courseId) : GwangalliCourse::Scenic();
        StageShot(w, course, shot, camera);
        RenderSystem::RenderFrame();
        auto img = Graphics::backend()->ReadScreenPixels();
        ASSERT_TRUE(img.has_value()) << shot.name;
        Keep(*img, std::string(shot.name) + ".png");
        brightness[i] = MeanBrightness(*img);
        drawn[i] = DrawnPixels(*img);
    }
    EXPECT_GT(drawn[0], 0) << "the start stripe";
    EXPECT_GT(drawn[1], 4 * drawn[0]) << "the stage stands on the district course";
    EXPECT_GT(drawn[2], 4 * drawn[0]) << "and on the Jongno course";
    EXPECT_LT(brightness[2], brightness[0]) << "Jongno is night";
}

}  // namespace
