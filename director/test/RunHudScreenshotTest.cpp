/*
 * Draws the run and result screens on a headless GLES context, one case for each pairing of a size
 * and language with a scene. A case starts the engine, has Stage drive a director into the wanted
 * state, draws three frames and reads the screen back. It fails if no picture comes back or if the
 * portrait in a live scenic run is too dark. Scene, backend and language are shared by the
 * process, so a finished case resets them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "DirectorRig.h"
#include "engine/core/FileUtil.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/ImageCodec.h"

using namespace vestrel;

namespace {
constexpr double Step = 1.0 / 30.0;

enum class View { OneRunner, TwoRunners, ThreeRunners, Paused, AudioSheet, Cleared, TimeUp };

// The name ends up in both the test name and the picture's file name.
struct Shot {
    const char* name;
    View scene;
};

const Shot Shots[] = {{"hud-1", View::OneRunner},     {"hud-2", View::TwoRunners}, {"hud-3", View::ThreeRunners},
                      {"paused", View::Paused},       {"audio-sheet", View::AudioSheet},
                      {"result-clear", View::Cleared}, {"result-time-up", View::TimeUp}};

struct Size {
    const char* name;
    int width, height;
    AppLanguage language;
};

// One case a screen and size, so CTest runs them side by side.
class RunHudShots : public ::testing::TestWithParam<std::tuple<Size, Shot>> {};

// VESTREL_TEST_KEEP=1 keeps the pictures for a look, in the temp folder.
void Keep(const Image& image, const std::string& name) {
    // Being set is what counts; the value is not looked at.
    if (!std::getenv("VESTREL_TEST_KEEP")) return;
    auto dir = std::filesystem::temp_directory_path() / "vestrel-director-tests";
    std::filesystem::create_directories(dir);
    auto png = ImageCodec::EncodePng(image);
    // The file name carries shot and size, so cases running side by side write different files.
    FileUtil::WriteAtomically(dir / name, std::span<const std::uint8_t>(png));
}

// Red + green + blue at a GUI point (y down), from a picture whose row 0 is the bottom.
int Brightness(const Image& image, Vector2 gui, float scale) {
    // With an image 844 high and a scale of 1, GUI y 10 reads row 833. The point must lie inside
    // the picture, as nothing clamps it.
    int x = int(gui.x * scale), y = image.height - 1 - int(gui.y * scale);
    const Color32& p = image.pixels[std::size_t(y) * image.width + x];
    return p.r + p.g + p.b;
}

// The id must exist, because the search result is dereferenced unchecked. The reference points
// into director.courses.
const GwangalliCourse& Course(const FixedCourseDemo& director, const char* id) {
    return *std::find_if(director.courses.begin(), director.courses.end(),
                         [&](const GwangalliCourse& c) { return c.Id() == id; });
}

// Squad and course are set before BeginRun, and the overlays, the ending or a replacement run come
// after it.
void Stage(FixedCourseDemo& d, View scene) {
    int count = scene == View::OneRunner ? 1 : scene == View::TwoRunners ? 2 : scene == View::Cleared ? 1 : 3;
    const char* course = scene == View::OneRunner || scene == View::Cleared ? "02-03" : "02-11";
    d.squad = SquadLineup::Default(count);
    d.AdvanceSelectedCourse(&Course(d, course));
    d.BeginRun();
    d.AdvancePresentation(scene == View::OneRunner ? 12 : 20);
    if (scene == View::Paused) d.paused = true;
    if (scene == View::AudioSheet) d.overlays.audioSettingsOpen = true;
    if (scene == View::Cleared) test::RunToEnd(d);
    if (scene == View::TimeUp) {
        // An encounter nobody finishes inside the 90 seconds.
        d.run.emplace(SquadLineup::Default(3), CaptureScenario::CourseDefault, 800, 300, 40, 88, 560, 3, 5, 200,
                      std::span<const RunnerStatMod>(), 1);
        // 95 seconds is past the 90 second limit, so this encounter ends on time.
        d.run->Advance(95);
    }
    // Puts the reveal clock at its limit, so the picture does not depend on how few frames follow.
    if (d.IsResultScreen()) d.runResult.revealElapsed = FixedCourseDemo::ResultClockLimit;
}
}  // namespace

// A run screen at one size and language, drawn over the scene on the GLES renderer.
TEST_P(RunHudShots, DrawsTheRunScreens) {
    const auto& [screen, shot] = GetParam();
    // The last argument, 0, leaves a driver already chosen in the environment alone.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    HeadlessGlContext context(screen.width, screen.height);
    if (!context.ok()) GTEST_SKIP() << "no GLES 3 context: " << context.error();
    test::StartEngine(true, screen.width, screen.height);
    if (!test::UseGles()) GTEST_SKIP() << "no GLES 3 backend";
    FixedCourseDemo* director = test::CreateDirector();
    GameLocale::Set(screen.language, false);
    Stage(*director, shot.scene);
    // The flag is true on the third frame alone, the one read back below.
    for (int i = 0; i < 3; ++i) test::Frame(Step, i == 2);
    auto image = Graphics::backend()->ReadScreenPixels();
    ASSERT_TRUE(image.has_value());
    Keep(*image, std::string("run-") + shot.name + "-" + screen.name + ".png");

    // The first runner's portrait is the generated art, lit, not the dark backing.
    if (director->IsLiveRun() && !director->run->Encounter()) {
        float scale = FixedCourseDemo::GuiScale();
        // False for the encounter argument fits here, since the branch has ruled encounters out.
        FixedCourseDemo::RunControlLayout layout(GuiKit::NativeSafeRect(scale), director->run->Count(), false);
        float side = layout.Hud.height - 12;
        // A bar 48 high gives a side of 36 and a point 24 right of and 20.4 below the bar's
        // corner.
        Vector2 face{layout.Hud.x + 6 + side / 2, layout.Hud.y + 6 + side * 0.4f};
        EXPECT_GT(Brightness(*image, face, scale), 300);
    }
    Scene::Clear();
    // Swapped while the context still exists, as the context is destroyed when the test returns.
    Graphics::SetBackend(std::make_unique<NullBackend>());
    GameLocale::Set(AppLanguage::En, false);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RunHudShots,
                         ::testing::Combine(::testing::Values(Size{"portrait-ko", 390, 844, AppLanguage::Ko},
                                                              Size{"portrait-en", 390, 844, AppLanguage::En},
                                                              Size{"landscape-ko", 844, 390, AppLanguage::Ko},
                                                              Size{"landscape-en", 844, 390, AppLanguage::En}),
                                            ::testing::ValuesIn(Shots)),
                         [](const auto& info) {
                             std::string name = std::string(std::get<0>(info.param).name) + "_" +
                                                std::get<1>(info.param).name;
                             // GoogleTest names take no dashes: portrait-ko with hud-1 becomes
                             // portrait_ko_hud_1.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
