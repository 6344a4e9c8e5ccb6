// The home stage is the first and most frequent view: at every tier the
// featured idol stands in light, not blown out. Inside her screen box, fewer
// than one pixel in a hundred may have all three channels at 250 or more.
// One case a tier and shape of phone, so CTest runs them side by side;
// VESTREL_TEST_KEEP=1 keeps the pictures in the temp folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DirectorRig.h"
#include "avatars/HumanoidMotionMirror.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/Renderer.h"
#include "performers/RunnerView.h"
#include "rules/GraphicsQuality.h"

using namespace vestrel;

namespace {

struct HomeShot {
    const char* name;
    GraphicsTier tier;
    int width, height;
};

const HomeShot Shots[] = {
    {"low_portrait", GraphicsTier::Low, 390, 844},    {"low_landscape", GraphicsTier::Low, 844, 390},
    {"high_portrait", GraphicsTier::High, 390, 844},  {"high_landscape", GraphicsTier::High, 844, 390},
    {"ultra_portrait", GraphicsTier::Ultra, 390, 844}, {"ultra_landscape", GraphicsTier::Ultra, 844, 390},
};

// The screen box (pixels, y up) of everything the view draws.
bool ScreenBox(const Camera& camera, Transform* root, int width, int height, int box[4]) {
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (Renderer* r : root->gameObject()->GetComponentsInChildren<Renderer>(false)) {
        if (!r->enabled) continue;
        Bounds b = r->bounds();
        for (int k = 0; k < 8; ++k) {
            Vector3 c = b.center + Vector3(k & 1 ? b.extents.x : -b.extents.x, k & 2 ? b.extents.y : -b.extents.y,
                                           k & 4 ? b.extents.z : -b.extents.z);
            Vector3 s = camera.WorldToScreenPoint(c);
            if (s.z <= 0) continue;
            lo[0] = std::min(lo[0], s.x), lo[1] = std::min(lo[1], s.y);
            hi[0] = std::max(hi[0], s.x), hi[1] = std::max(hi[1], s.y);
        }
    }
    box[0] = std::clamp(static_cast<int>(lo[0]), 0, width);
    box[1] = std::clamp(static_cast<int>(lo[1]), 0, height);
    box[2] = std::clamp(static_cast<int>(hi[0]) + 1, 0, width);
    box[3] = std::clamp(static_cast<int>(hi[1]) + 1, 0, height);
    return box[2] > box[0] && box[3] > box[1];
}

// The game mounts the idol models through the avatar layer's hooks.
class HomeStageShots : public ::testing::TestWithParam<HomeShot> {
protected:
    void SetUp() override { HumanoidMotionMirror::InstallHooks(); }
    void TearDown() override {
        RunnerView::MountHumanoidHook = nullptr;
        RunnerView::DressPerformerHook = nullptr;
        PerformerMotion::SyncPoseHook = nullptr;
        PerformerMotion::RefitIdleDrapeHook = nullptr;
    }
};

}  // namespace

TEST_P(HomeStageShots, TheFeaturedIdolIsNotBlownOut) {
    const HomeShot& shot = GetParam();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    HeadlessGlContext context(shot.width, shot.height);
    if (!context.ok()) GTEST_SKIP() << "no GLES 3 context: " << context.error();
    test::StartEngine(false, shot.width, shot.height);
    Log::SetConsoleEnabled(false);
    GuiLayer::SetScreenSize(shot.width, shot.height);
    PlayerPrefs::SetInt(SplashStory::StorySeenKey, 1);
    PlayerPrefs::SetInt(GraphicsQuality::PrefKey, static_cast<int>(shot.tier));
    if (!test::UseGles()) GTEST_SKIP() << "no GLES 3 backend";
    FixedCourseDemo* director = test::CreateDirector();
    test::Frame(0, false);
    director->story.state.splashActive = false;
    ASSERT_TRUE(director->IsHome);
    ASSERT_EQ(director->graphicsTier, shot.tier);
    for (int i = 0; i < 30; ++i) test::Frame(1.0 / 30, i >= 28);
    auto image = Graphics::backend()->ReadScreenPixels();
    ASSERT_TRUE(image.has_value());
    test::KeepScreenPicture("vestrel-home-stage", std::string(shot.name) + ".png");

    int featured = director->HomeFeaturedPerformer();
    ASSERT_GE(featured, 0);
    ASSERT_LT(static_cast<size_t>(featured), director->views.size());
    ASSERT_TRUE(director->views[static_cast<size_t>(featured)]);
    ASSERT_NE(director->views[static_cast<size_t>(featured)]->Humanoid(), nullptr) << "the idol model is mounted";
    int box[4];
    ASSERT_TRUE(ScreenBox(*director->followCamera, director->views[static_cast<size_t>(featured)]->Root(), image->width,
                          image->height, box));
    int clipped = 0, all = 0;
    for (int y = box[1]; y < box[3]; ++y)
        for (int x = box[0]; x < box[2]; ++x) {
            const Color32& c = image->pixels[static_cast<size_t>(y) * image->width + x];
            clipped += c.r >= 250 && c.g >= 250 && c.b >= 250;
            ++all;
        }
    EXPECT_GT(all, image->width * image->height / 20) << "the idol is on the stage";
    EXPECT_LT(static_cast<float>(clipped), 0.01f * static_cast<float>(all)) << clipped << " of " << all << " pixels clipped";
    Scene::Clear();
    Graphics::SetBackend(std::make_unique<NullBackend>());
}

INSTANTIATE_TEST_SUITE_P(Tiers, HomeStageShots, ::testing::ValuesIn(Shots), [](const auto& info) { return std::string(info.param.name); });
