// The home stage is the first and most frequent view: at every tier the
// featured idol stands in light, not blown out. Inside her screen box, fewer
// than one pixel in a hundred may have all three channels at 250 or more.
// At the tiers with depth of field, she stays sharp and the backdrop blurs
// smoothly: no grain or scratches in it and no light rim around her.
// One case a tier and shape of phone, so CTest runs them side by side;
// VESTREL_TEST_KEEP=1 keeps the pictures in the temp folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>
#include <string>

#include "DirectorRig.h"
#include "avatars/HumanoidMotionMirror.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/PostProcessSettings.h"
#include "engine/render/RenderSystem.h"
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

// The scene alone, drawn now, without the GUI over it.
Image SceneFrame() {
    RenderSystem::RenderFrame();
    auto image = Graphics::backend()->ReadScreenPixels();
    return image ? *image : Image{};
}

float Luma(const Color32& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// Chessboard distance of every pixel to the nearest marked one, capped at `limit`.
std::vector<int> DistanceTo(const std::vector<bool>& marked, int width, int height, int limit) {
    std::vector<int> d(marked.size(), limit);
    std::deque<int> open;
    for (size_t i = 0; i < marked.size(); ++i)
        if (marked[i]) d[i] = 0, open.push_back(static_cast<int>(i));
    while (!open.empty()) {
        int i = open.front();
        open.pop_front();
        int x = i % width, y = i / width;
        if (d[static_cast<size_t>(i)] + 1 >= limit) continue;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                auto n = static_cast<size_t>(ny * width + nx);
                if (d[n] <= d[static_cast<size_t>(i)] + 1) continue;
                d[n] = d[static_cast<size_t>(i)] + 1;
                open.push_back(static_cast<int>(n));
            }
    }
    return d;
}

struct BackdropLook {
    float speckle = 0;  // mean |3x3 mean - 9x9 mean| of luma over the backdrop
    float rim = 0;      // mean luma just outside her outline less a little farther out
};

// outside: every pixel's distance to the idol (0 on her). The speckle is a
// band of sizes from a few pixels to about ten: the pattern of a lens blur
// with too few taps, but not the film grain, which the small box averages out.
BackdropLook Measure(const Image& image, const std::vector<int>& outside) {
    BackdropLook look;
    const int w = image.width, h = image.height;
    auto at = [&](int x, int y) { return static_cast<size_t>(y * w + x); };
    std::vector<double> sums(static_cast<size_t>((w + 1) * (h + 1)), 0.0);  // summed-area table of luma
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            sums[static_cast<size_t>((y + 1) * (w + 1) + x + 1)] = Luma(image.pixels[at(x, y)]) +
                                                                  sums[static_cast<size_t>(y * (w + 1) + x + 1)] +
                                                                  sums[static_cast<size_t>((y + 1) * (w + 1) + x)] -
                                                                  sums[static_cast<size_t>(y * (w + 1) + x)];
    auto boxMean = [&](int x, int y, int r) {
        auto s = [&](int sx, int sy) { return sums[static_cast<size_t>(sy * (w + 1) + sx)]; };
        return (s(x + r + 1, y + r + 1) - s(x - r, y + r + 1) - s(x + r + 1, y - r) + s(x - r, y - r)) /
               static_cast<double>((2 * r + 1) * (2 * r + 1));
    };
    double speckle = 0;
    long speckleCount = 0;
    for (int y = 4; y < h - 4; ++y)
        for (int x = 4; x < w - 4; ++x) {
            if (outside[at(x, y)] < 8) continue;
            speckle += std::fabs(boxMean(x, y, 1) - boxMean(x, y, 4));
            ++speckleCount;
        }
    double nearSum = 0, farSum = 0;
    long nearCount = 0, farCount = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int d = outside[at(x, y)];
            if (d >= 1 && d <= 3) nearSum += Luma(image.pixels[at(x, y)]), ++nearCount;
            if (d >= 6 && d <= 9) farSum += Luma(image.pixels[at(x, y)]), ++farCount;
        }
    look.speckle = speckleCount ? static_cast<float>(speckle / static_cast<double>(speckleCount)) : 0;
    if (nearCount && farCount)
        look.rim = static_cast<float>(nearSum / static_cast<double>(nearCount) - farSum / static_cast<double>(farCount));
    return look;
}

// The game mounts the idol models through the avatar layer's hooks.
class HomeStageShots : public ::testing::TestWithParam<HomeShot> {
protected:
    void SetUp() override { HumanoidMotionMirror::InstallHooks(); }
    // Home at the shot's tier and size on the GLES renderer, past the splash;
    // null, with the reason, when this machine has no GLES 3.
    FixedCourseDemo* OpenHome(const HomeShot& shot, std::string& why) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        context = std::make_unique<HeadlessGlContext>(shot.width, shot.height);
        if (!context->ok()) {
            why = "no GLES 3 context: " + context->error();
            return nullptr;
        }
        test::StartEngine(false, shot.width, shot.height);
        Log::SetConsoleEnabled(false);
        GuiLayer::SetScreenSize(shot.width, shot.height);
        PlayerPrefs::SetInt(SplashStory::StorySeenKey, 1);
        PlayerPrefs::SetInt(GraphicsQuality::PrefKey, static_cast<int>(shot.tier));
        if (!test::UseGles()) {
            why = "no GLES 3 backend";
            return nullptr;
        }
        FixedCourseDemo* director = test::CreateDirector();
        test::Frame(0, false);
        director->story.state.splashActive = false;
        EXPECT_TRUE(director->IsHome);
        EXPECT_EQ(director->graphicsTier, shot.tier);
        return director;
    }
    std::unique_ptr<HeadlessGlContext> context;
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
    std::string why;
    FixedCourseDemo* director = OpenHome(shot, why);
    if (!director) GTEST_SKIP() << why;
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

class HomeDepthOfField : public HomeStageShots {};

const HomeShot DofShots[] = {
    {"high_portrait", GraphicsTier::High, 390, 844},   {"high_landscape", GraphicsTier::High, 844, 390},
    {"ultra_portrait", GraphicsTier::Ultra, 390, 844}, {"ultra_landscape", GraphicsTier::Ultra, 844, 390},
};

// The same frame with the tier's depth of field and without, then the idol
// alone on a flat ground for her outline. The blurred backdrop must be far
// smoother than the sharp one (the film grain the stage adds stays in both):
// a 24-tap disc over the same radius left about a fifth of the sharp
// backdrop's speckle, the blur now under a tenth. No light rim just outside
// her, and she must be as sharp as without.
TEST_P(HomeDepthOfField, KeepsTheIdolSharpAndBlursTheBackdropSmoothly) {
    const HomeShot& shot = GetParam();
    std::string why;
    FixedCourseDemo* director = OpenHome(shot, why);
    if (!director) GTEST_SKIP() << why;
    for (int i = 0; i < 30; ++i) test::Frame(1.0 / 30, false);
    ASSERT_TRUE(director->homeDof && director->homeDof->active) << "the tier blurs the home backdrop";
    int featured = director->HomeFeaturedPerformer();
    ASSERT_GE(featured, 0);
    ASSERT_LT(static_cast<size_t>(featured), director->views.size());
    ASSERT_TRUE(director->views[static_cast<size_t>(featured)]);

    Image blurred = SceneFrame();
    test::KeepScreenPicture("vestrel-home-stage", std::string("dof_") + shot.name + ".png");
    director->homeDof->active = false;
    Image sharp = SceneFrame();
    test::KeepScreenPicture("vestrel-home-stage", std::string("sharp_") + shot.name + ".png");

    director->runtimeFilmGrain->active = false;
    director->runtimeBloom->active = false;
    director->runtimeVignette->active = false;
    auto hers = director->views[static_cast<size_t>(featured)]->Root()->gameObject()->GetComponentsInChildren<Renderer>(false);
    std::set<Renderer*> own(hers.begin(), hers.end());
    for (Renderer* r : Renderer::all())
        if (!own.count(r)) r->enabled = false;
    director->followCamera->clearFlags = CameraClearFlags::SolidColor;
    director->followCamera->backgroundColor = Color(0, 1, 0, 1);
    Image alone = SceneFrame();
    ASSERT_EQ(alone.pixels.size(), blurred.pixels.size());
    ASSERT_EQ(sharp.pixels.size(), blurred.pixels.size());
    const Color32 ground = alone.pixels[alone.pixels.size() - 1];
    std::vector<bool> idol(alone.pixels.size());
    int idolPixels = 0;
    for (size_t i = 0; i < idol.size(); ++i) {
        const Color32& c = alone.pixels[i];
        idol[i] = std::abs(c.r - ground.r) > 10 || std::abs(c.g - ground.g) > 10 || std::abs(c.b - ground.b) > 10;
        idolPixels += idol[i];
    }
    ASSERT_GT(idolPixels, static_cast<int>(idol.size() / 20)) << "her outline is found";

    std::vector<int> outside = DistanceTo(idol, alone.width, alone.height, 16);
    std::vector<bool> backdrop(idol.size());
    for (size_t i = 0; i < idol.size(); ++i) backdrop[i] = !idol[i];
    std::vector<int> inside = DistanceTo(backdrop, alone.width, alone.height, 16);
    double change = 0;
    long inner = 0;
    for (size_t i = 0; i < idol.size(); ++i)
        if (inside[i] >= 4) change += std::fabs(Luma(blurred.pixels[i]) - Luma(sharp.pixels[i])), ++inner;
    ASSERT_GT(inner, 0);
    BackdropLook withDof = Measure(blurred, outside), without = Measure(sharp, outside);
    std::printf("%s: speckle %.2f (sharp %.2f), rim %.2f (sharp %.2f), change on her %.2f\n", shot.name, withDof.speckle,
                without.speckle, withDof.rim, without.rim, change / static_cast<double>(inner));
    EXPECT_LT(change / static_cast<double>(inner), 3.0) << "she stays sharp";
    EXPECT_LT(withDof.speckle, 0.13f * without.speckle) << "the blurred backdrop is smooth";
    EXPECT_LT(withDof.rim, std::max(without.rim, 0.0f) + 3.0f) << "no light rim around her";
    Scene::Clear();
    Graphics::SetBackend(std::make_unique<NullBackend>());
}

INSTANTIATE_TEST_SUITE_P(Tiers, HomeStageShots, ::testing::ValuesIn(Shots), [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Tiers, HomeDepthOfField, ::testing::ValuesIn(DofShots), [](const auto& info) { return std::string(info.param.name); });
