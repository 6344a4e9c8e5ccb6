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

// Pixels whose colour differs noticeably between two renders of one size.
int DifferentPixels(const Image& a, const Image& b) {
    int n = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        Color x = a.pixels[i].ToColor(), y = b.pixels[i].ToColor();
        if (std::fabs(x.r - y.r) + std::fabs(x.g - y.g) + std::fabs(x.b - y.b) > 0.1f) ++n;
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

// Each shot is drawn twice, the second time without what it is about (the
// start stripe, the stage): the two must differ.
TEST_F(WorldShotsTest, TheThreeShotsRender) {
    // As in the director, the rig comes after the world, so it is no backdrop to hide.
    CoastalStreet& w = Street();
    sun->gameObject()->SetActive(false);
    AddShotSun(director->transform());
    Camera* camera = AddShotCamera(director->transform());
    auto render = [] {
        RenderSystem::RenderFrame();
        auto img = Graphics::backend()->ReadScreenPixels();
        EXPECT_TRUE(img.has_value());
        return img ? *img : Image{};
    };
    float brightness[3] = {};
    for (int i = 0; i < 3; ++i) {
        const WorldShot& shot = WorldShots[i];
        const GwangalliCourse& course = *shot.courseId ? Course(shot.courseId) : GwangalliCourse::Scenic();
        StageShot(w, course, shot, camera);
        Image full = render();
        Keep(full, std::string(shot.name) + ".png");
        brightness[i] = MeanBrightness(full);
        GameObject* subject = (i == 0 ? w.scenicStartStripe : w.speedMarkersRoot)->gameObject();
        subject->SetActive(false);
        int changed = DifferentPixels(full, render());
        subject->SetActive(true);
        EXPECT_GT(changed, i == 0 ? 20 : W * H / 50) << shot.name;
    }
    EXPECT_LT(brightness[2], brightness[0]) << "Jongno is night";
}

}  // namespace
