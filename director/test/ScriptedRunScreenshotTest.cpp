#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "DirectorRig.h"
#include "screens/CourseCard.h"
#include "engine/core/FileUtil.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/ImageCodec.h"

using namespace vestrel;

namespace {
constexpr int W = 780, H = 420;
constexpr double Step = 1.0 / 30.0;

// VESTREL_TEST_KEEP=1 keeps the pictures for a look, in the temp folder.
void Keep(const Image& image, const char* name) {
    if (!std::getenv("VESTREL_TEST_KEEP")) return;
    auto dir = std::filesystem::temp_directory_path() / "vestrel-director-tests";
    std::filesystem::create_directories(dir);
    auto png = ImageCodec::EncodePng(image);
    FileUtil::WriteAtomically(dir / name, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    std::printf("kept %s\n", (dir / name).string().c_str());
}

Image Shot() {
    auto image = Graphics::backend()->ReadScreenPixels();
    EXPECT_TRUE(image.has_value());
    return image ? *image : Image{};
}

// How different two pictures are: the share of pixels that changed visibly.
float Changed(const Image& a, const Image& b) {
    if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return 1;
    int changed = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        changed += std::abs(a.pixels[i].r - b.pixels[i].r) + std::abs(a.pixels[i].g - b.pixels[i].g) > 24;
    return static_cast<float>(changed) / a.pixels.size();
}

// A tap where the GUI draws `gui` (virtual units), as the window feeds it.
void Tap(Vector2 gui) {
    Vector2 at = gui * FixedCourseDemo::GuiScale();
    Input::FeedMouseButton(0, true, at);
    test::Frame(Step, false);
    Input::FeedMouseButton(0, false, at);
    test::Frame(Step, false);
}
}  // namespace

// The whole road of a scenic run as a player sees it, on the GLES renderer:
// home, a tap on the start button, the run, the result screen and its home button.
TEST(ScriptedRun, HomeRunAndResultOnScreen) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    HeadlessGlContext context(W, H);
    if (!context.ok()) GTEST_SKIP() << "no GLES 3 context: " << context.error();
    test::StartEngine(true, W, H);
    if (!test::UseGles()) GTEST_SKIP() << "no GLES 3 backend";
    FixedCourseDemo* director = test::CreateDirector();
    for (int i = 0; i < 5; ++i) test::Frame(Step);
    Image home = Shot();
    Keep(home, "home.png");
    ASSERT_TRUE(director->IsHome);

    Tap(director->CurrentHomeLayout().WorldTourButton().center());
    ASSERT_TRUE(director->overlays.coursePickerOpen) << "World Tour did not open the map hub";
    MapHubLayout hub = director->mapHub.CurrentMapHubLayout();
    Tap(LayOutCourseCard(hub.card, hub.wide).button.center());
    ASSERT_TRUE(director->IsLiveRun()) << "the course card's start button did not start a run";
    for (int i = 0; i < 150; ++i) test::Frame(Step, i >= 147);
    Image midRun = Shot();
    Keep(midRun, "mid-run.png");
    EXPECT_GT(director->run->LeadDistance(), 10);
    EXPECT_GT(Changed(home, midRun), 0.05f);

    for (int i = 0; i < 3000 && !director->IsResultScreen(); ++i) test::Frame(Step, false);
    ASSERT_TRUE(director->IsResultScreen());
    for (int i = 0; i < 10; ++i) test::Frame(Step, i >= 7);
    Image result = Shot();
    Keep(result, "result.png");
    EXPECT_GT(Changed(midRun, result), 0.01f);

    // The result card's round Home button, second in its row.
    Rect safe = GuiKit::NativeSafeRect(GuiKit::NativeUiScale());
    float inset = GuiKit::ScreenMargin(safe);
    ASSERT_TRUE(director->NextCourseAfter(&*director->activeCourse));
    Tap({safe.x + inset + 55 + 24, safe.yMax() - inset - 26});
    EXPECT_TRUE(director->IsHome);

    Scene::Clear();
    Graphics::SetBackend(std::make_unique<NullBackend>());
}
