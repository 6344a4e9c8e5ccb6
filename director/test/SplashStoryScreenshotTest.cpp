#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "DirectorRig.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/ImageCodec.h"
#include "engine/video/VideoPlayer.h"

using namespace vestrel;

namespace {

enum class View { Splash, StoryPlaying, StoryFailed };

struct Shot {
    const char* name;
    View view;
    int width, height;
};

const Shot Shots[] = {
    {"splash-portrait", View::Splash, 390, 844},       {"splash-landscape", View::Splash, 844, 390},
    {"story-playing", View::StoryPlaying, 844, 390},   {"story-failed-portrait", View::StoryFailed, 390, 844},
    {"story-failed-landscape", View::StoryFailed, 844, 390},
};

// VESTREL_TEST_KEEP=1 keeps the pictures for a look, in the temp folder.
void Keep(const Image& image, const std::string& name) {
    if (!std::getenv("VESTREL_TEST_KEEP")) return;
    auto dir = std::filesystem::temp_directory_path() / "vestrel-director-tests";
    std::filesystem::create_directories(dir);
    auto png = ImageCodec::EncodePng(image);
    FileUtil::WriteAtomically(dir / name, std::span<const std::uint8_t>(png));
}

// The colour at a GUI point (y down), from a picture whose row 0 is the bottom.
Color32 At(const Image& image, Vector2 gui) {
    float s = FixedCourseDemo::GuiScale();
    int x = int(gui.x * s), y = image.height - 1 - int(gui.y * s);
    return image.pixels[std::size_t(y) * image.width + x];
}
int Brightness(Color32 c) { return c.r + c.g + c.b; }

void Stage(FixedCourseDemo& d, View view) {
    if (view == View::Splash) {
        d.story.state.splashElapsed = 1.2f;  // faded in, the progress most of the way
        return;
    }
    d.story.state.splashActive = false;
    d.story.OpenEp0StoryCutscene();
    if (view == View::StoryFailed) {
        d.story.state.ep0StoryElapsed = 3;
        return;
    }
    for (int i = 0; i < 2000 && d.story.ep0VideoPlayer && d.story.ep0VideoPlayer->time() < 2.5; ++i) {
        while (d.story.ep0VideoPlayer->isBuffering()) std::this_thread::sleep_for(std::chrono::microseconds(250));
        test::Frame(1.0 / 30, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

// The splash at both shapes of a phone, the story playing its video and the
// card that stands in when it cannot, on the GLES renderer; one case a shot,
// so CTest runs them side by side.
class SplashStoryShots : public ::testing::TestWithParam<Shot> {};

TEST_P(SplashStoryShots, DrawsTheSplashAndTheStory) {
    const Shot& shot = GetParam();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    HeadlessGlContext context(shot.width, shot.height);
    if (!context.ok()) GTEST_SKIP() << "no GLES 3 context: " << context.error();
    test::StartEngine(false, shot.width, shot.height);
    Log::SetConsoleEnabled(false);
    GuiLayer::SetScreenSize(shot.width, shot.height);
    auto noVideo = std::filesystem::temp_directory_path() / "vestrel-story-no-video";
    std::filesystem::create_directories(noVideo);
    std::vector<std::filesystem::path> roots{VESTREL_BUILT_ASSETS, VESTREL_SOURCE_DIR "/assets"};
    if (shot.view == View::StoryFailed) roots.insert(roots.begin(), noVideo);
    Resources::SetRoots(roots);
    PlayerPrefs::SetInt(SplashStory::StorySeenKey, 1);
    Graphics::SetBackend(GlesBackend::Create());
    if (!Graphics::backend()) GTEST_SKIP() << "no GLES 3 backend";
    FixedCourseDemo* director = test::CreateDirector();
    test::Frame(0, false);
    Stage(*director, shot.view);
    for (int i = 0; i < 2; ++i) test::Frame(0, i == 1);
    auto image = Graphics::backend()->ReadScreenPixels();
    ASSERT_TRUE(image.has_value());
    Keep(*image, std::string("story-") + shot.name + ".png");

    Rect safe = GuiKit::NativeSafeRect(FixedCourseDemo::GuiScale());
    Vector2 centre{safe.x + safe.width / 2, safe.y + safe.height / 2};
    if (shot.view == View::Splash) {
        // The title's face is near white; the backdrop is a dark blue.
        float k = shot.width >= 1.15f * shot.height ? 0.2f : 0.17f;
        Vector2 title{centre.x, safe.y + k * safe.height + 2 + 28};
        EXPECT_GT(Brightness(At(*image, title)), 600) << "the title";
        EXPECT_TRUE(director->story.state.splashActive);
    } else if (shot.view == View::StoryPlaying) {
        ASSERT_TRUE(director->story.Ep0VideoShown()) << "the video never played";
        // The stand-in video's moving shapes: the frame is not one colour.
        int lo = 765, hi = 0;
        for (float x = 0.1f; x < 0.95f; x += 0.1f)
            for (float y = 0.2f; y < 0.9f; y += 0.1f) {
                int b = Brightness(At(*image, {x * shot.width, y * shot.height}));
                lo = std::min(lo, b);
                hi = std::max(hi, b);
            }
        EXPECT_GT(hi - lo, 120) << "the picture shows";
    } else {
        EXPECT_TRUE(director->story.state.ep0StoryFailed);
        // The glass card lifts the middle above the veiled poster's corners.
        EXPECT_GT(Brightness(At(*image, {centre.x, centre.y - 60})), 0);
    }
    Scene::Clear();
    Graphics::SetBackend(std::make_unique<NullBackend>());
}

INSTANTIATE_TEST_SUITE_P(Shots, SplashStoryShots, ::testing::ValuesIn(Shots), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});
