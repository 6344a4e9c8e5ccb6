// Opens every screen and overlay of the game through the director at phone
// and tablet sizes, portrait and landscape, in the four languages, and checks
// each repaint's draw list against the layout rules (LayoutAudit.h). Every
// breach is listed with its screen, size, language, text and rects.
//
// With VESTREL_CONTACT_SHEET=1 the ContactSheet cases draw the same screens
// on the GLES renderer, in Korean, tiled into one PNG per size in the build
// folder ("contact-sheet-390x844.png").
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "director/audit/LayoutAudit.h"
#include "director/test/DirectorRig.h"
#include "engine/core/Input.h"
#include "engine/gui/GuiAudit.h"
#include "engine/render/HeadlessGlContext.h"
#include "screens/CastingPanel.h"
#include "screens/WorldGlobe.h"
#include "director/screens_test/GuiPointer.h"

using namespace vestrel;
using namespace vestrel::audit;

namespace {

constexpr double Step = 1.0 / 30.0;

struct Size {
    const char* name;
    int width, height;
    // Insets of a phone's notch and home bar, in pixels.
    int insetTop = 0, insetBottom = 0;
};

const Size Sizes[] = {
    {"390x844", 390, 844},     {"844x390", 844, 390},       {"360x640", 360, 640},
    {"640x360", 640, 360},     {"1170x2532", 1170, 2532, 141, 102}, {"2048x1536", 2048, 1536},
};

const AppLanguage Languages[] = {AppLanguage::Ko, AppLanguage::En, AppLanguage::Ja, AppLanguage::Zh};
const char* LanguageName(AppLanguage l) {
    switch (l) {
        case AppLanguage::Ko: return "ko";
        case AppLanguage::En: return "en";
        case AppLanguage::Ja: return "ja";
        case AppLanguage::Zh: return "zh";
    }
    return "?";
}

void Frames(int n, bool render = false) {
    for (int i = 0; i < n; ++i) test::Frame(Step, render && i == n - 1);
}

void Tap(const Rect& gui) {
    Vector2 at = gui.center() * GuiKit::NativeUiScale();
    Input::FeedMouseButton(0, true, at);
    test::Frame(Step, false);
    Input::FeedMouseButton(0, false, at);
    test::Frame(Step, false);
}

// How a screen is reached from a director just past its splash at home.
enum class Start { Home, ScenicRun, EncounterRun };
struct ScreenCase {
    const char* name;
    Start start;
    std::function<void(FixedCourseDemo&)> open;
};

void ToResult(FixedCourseDemo& d) {
    test::RunToEnd(d);
    // The finishers walk to their marks and pose and the camera comes round:
    // the screen as it settles.
    Frames(150);
    d.runResult.revealElapsed = FixedCourseDemo::ResultClockLimit;
}

const std::vector<ScreenCase>& Screens() {
    using Tab = FixedCourseDemo::MapHubTab;
    using Hub = FixedCourseDemo::IdolHubTab;
    static const std::vector<ScreenCase> all = {
        {"home", Start::Home, [](FixedCourseDemo&) {}},
        {"map-courses", Start::Home, [](FixedCourseDemo& d) { d.mapHub.OpenWorldTourHub(Tab::Courses); }},
        {"map-globe", Start::Home, [](FixedCourseDemo& d) { d.mapHub.OpenWorldTourHub(Tab::Globe); }},
        {"globe-korea", Start::Home,
         [](FixedCourseDemo& d) {
             d.mapHub.OpenWorldTourHub(Tab::Globe);
             globe::View v = globe::PresetView(globe::Preset::Korea);
             d.mapHub.FlyGlobeTo(v.lat, v.lon, v.zoom);
             Frames(60);  // the flight ends
         }},
        {"spot-picker", Start::Home, [](FixedCourseDemo& d) { d.mapHub.OpenWorldTourHub(Tab::HomeSpot); }},
        {"hub-squad", Start::Home, [](FixedCourseDemo& d) { d.OpenIdolHub(Hub::Squad, -1); }},
        {"hub-profile", Start::Home, [](FixedCourseDemo& d) { d.OpenIdolHub(Hub::Profile, -1); }},
        {"hub-gear", Start::Home, [](FixedCourseDemo& d) { d.OpenIdolHub(Hub::Gear, -1); }},
        {"hub-photo", Start::Home, [](FixedCourseDemo& d) { d.OpenIdolHub(Hub::Photo, -1); }},
        {"casting", Start::Home, [](FixedCourseDemo& d) { d.OpenCastingPanel(); }},
        {"casting-result", Start::Home,
         [](FixedCourseDemo& d) {
             d.OpenCastingPanel();
             if (d.idolCasting) d.idolCasting->starGems = 700;
             Frames(1);
             test::GuiScreenSize g = test::CurrentGuiScreen();
             Tap(LayOutCastingPanel(g.width, g.height, g.safe).buttons[1]);
             Frames(15);
         }},
        {"album", Start::Home, [](FixedCourseDemo& d) { d.overlays.IsAlbumOpen = true; }},
        {"idle-sheet", Start::Home, [](FixedCourseDemo& d) { d.overlays.idlePanelOpen = true; }},
        {"music-shelf", Start::Home, [](FixedCourseDemo& d) { d.OpenMusicShelf("", ""); }},
        {"cheer-room", Start::Home, [](FixedCourseDemo& d) { d.OpenCheerRoom(-1); }},
        {"items", Start::Home,
         [](FixedCourseDemo& d) { d.OpenItemsPanel(-1, 0, 0, FixedCourseDemo::ItemsReturnTarget::Home); }},
        {"stage-production", Start::Home,
         [](FixedCourseDemo& d) { d.OpenItemsPanel(-1, 1, 0, FixedCourseDemo::ItemsReturnTarget::Home); }},
        {"settings", Start::Home, [](FixedCourseDemo& d) { d.overlays.audioSettingsOpen = true; }},
        {"settings-reset", Start::Home,
         [](FixedCourseDemo& d) { d.overlays.audioSettingsOpen = d.overlays.resetConfirmOpen = true; }},
        {"download-sheet", Start::Home, [](FixedCourseDemo& d) { d.overlays.otaPanelOpen = true; }},
        {"run-hud", Start::EncounterRun, [](FixedCourseDemo&) {}},
        {"run-scenic", Start::ScenicRun, [](FixedCourseDemo&) {}},
        {"pause", Start::EncounterRun, [](FixedCourseDemo& d) { d.paused = true; }},
        {"camera-menu", Start::EncounterRun, [](FixedCourseDemo& d) { d.cameraMenuOpen = true; }},
        {"tutorial-1", Start::ScenicRun, [](FixedCourseDemo& d) { d.tutorial.SetTutorialStep(1); }},
        {"tutorial-2", Start::ScenicRun, [](FixedCourseDemo& d) { d.tutorial.SetTutorialStep(2); }},
        {"tutorial-3", Start::ScenicRun, [](FixedCourseDemo& d) { d.tutorial.SetTutorialStep(3); }},
        {"tutorial-4", Start::EncounterRun, [](FixedCourseDemo& d) { d.tutorial.SetTutorialStep(4); }},
        {"burst-callout", Start::EncounterRun,
         [](FixedCourseDemo& d) {
             d.stagePerformance.LastCalloutText = "STAGE BURST +731";
             d.stagePerformance.LastCalloutAt = Time::unscaledTime() - 0.75f;  // high in its rise, still opaque
         }},
        {"finish", Start::ScenicRun, [](FixedCourseDemo& d) { test::RunToEnd(d); }},
        {"result", Start::ScenicRun, ToResult},
        {"result-tip", Start::ScenicRun,
         [](FixedCourseDemo& d) {
             ToResult(d);
             d.tutorial.SetTutorialStep(5);
         }},
        {"result-hidden-ui", Start::ScenicRun,
         [](FixedCourseDemo& d) {
             ToResult(d);
             d.ending.state.hideUi = true;
             Frames(10);
         }},
        {"result-encounter", Start::EncounterRun, ToResult},
    };
    return all;
}

// A director on the screen, the GUI's record of its last repaint kept.
FixedCourseDemo* Open(const ScreenCase& screen, const Size& size, AppLanguage language, bool gles) {
    test::StartEngine(false, size.width, size.height);  // the tutorial shows only outside batch mode
    if (gles && !test::UseGles()) return nullptr;
    Log::SetConsoleEnabled(false);
    vestrel::Screen::SetSafeAreaInsets(0, size.insetTop, 0, size.insetBottom);
    PlayerPrefs::SetInt(SplashStory::StorySeenKey, 1);
    PlayerPrefs::SetInt(RunTutorial::TutorialDoneKey, 1);
    GameLocale::Set(language, false);
    FixedCourseDemo* d = test::CreateDirector();
    Frames(1);
    for (int i = 0; i < 200 && d->story.state.splashActive; ++i) d->story.AdvanceOpeningSplash(0.1f);
    Frames(1);
    if (screen.start != Start::Home) {
        test::BeginRunOn(*d, screen.start == Start::ScenicRun ? 1 : 3, screen.start == Start::ScenicRun ? "02-03" : "02-11");
        d->AdvancePresentation(12);
    }
    screen.open(*d);
    Frames(2);
    GuiAudit::SetEnabled(true);
    test::Frame(Step, true);  // the GUI's repaint runs in the render step
    GuiAudit::SetEnabled(false);
    return d;
}

// A breach the layout keeps on purpose: the screen, the rule, and the start
// of the text it concerns (empty: any).
struct Allowed {
    const char* screen;
    Breach::Kind kind;
    const char* text;
    const char* size = "";  // empty: any
};
// Each entry is a layout kept on purpose, with the reason beside it; none
// is needed now.
const std::vector<Allowed> AllowedBreaches = {};

bool IsAllowed(const char* screen, const char* size, const Breach& b) {
    for (const Allowed& a : AllowedBreaches) {
        if ((a.screen[0] && std::strcmp(a.screen, screen) != 0) || a.kind != b.kind) continue;
        if (a.size[0] && std::strcmp(a.size, size) != 0) continue;
        if (b.text.rfind(a.text, 0) == 0) return true;
    }
    return false;
}

class ScreenLayoutAudit : public ::testing::TestWithParam<Size> {};

}  // namespace

TEST_P(ScreenLayoutAudit, EveryScreenKeepsTheLayoutRules) {
    const Size& size = GetParam();
    int breaches = 0;
    std::string report;
    for (AppLanguage language : Languages) {
        for (const ScreenCase& screen : Screens()) {
            FixedCourseDemo* d = Open(screen, size, language, false);
            ASSERT_TRUE(d);
            DrawnScreen drawn{&GuiLayer::drawList(), GuiAudit::texts(), GuiAudit::controls(), size.width, size.height,
                              {}};
            Rect safe = vestrel::Screen::safeArea();
            drawn.safe = Rect(safe.x, float(size.height) - safe.yMax(), safe.width, safe.height);
            if (std::getenv("VESTREL_AUDIT_VERBOSE"))
                std::printf("%s %s %s: %zu texts, %zu controls, %zu commands\n", screen.name, size.name,
                            LanguageName(language), drawn.texts.size(), drawn.controls.size(),
                            drawn.list->commands().size());
            for (const Breach& b : Check(drawn)) {
                if (IsAllowed(screen.name, size.name, b)) continue;
                ++breaches;
                report += std::string(screen.name) + " " + size.name + " " + LanguageName(language) + ": " +
                          Describe(b) + "\n";
            }
            Scene::Clear();
        }
    }
    vestrel::Screen::SetSafeAreaInsets(0, 0, 0, 0);
    EXPECT_EQ(breaches, 0) << report;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenLayoutAudit, ::testing::ValuesIn(Sizes),
                         [](const auto& info) { return std::string("s") + info.param.name; });

namespace {

// The picture scaled down into a tile of the sheet, rows top first.
void PasteTile(const Image& shot, Image& sheet, int left, int top, int tileW, int tileH) {
    for (int y = 0; y < tileH; ++y) {
        int sy = shot.height - 1 - std::min(shot.height - 1, y * shot.height / tileH);
        for (int x = 0; x < tileW; ++x) {
            int sx = std::min(shot.width - 1, x * shot.width / tileW);
            sheet.pixels[std::size_t(top + y) * sheet.width + (left + x)] = shot.pixels[std::size_t(sy) * shot.width + sx];
        }
    }
}

class ContactSheet : public ::testing::TestWithParam<Size> {};

}  // namespace

// Every screen of the audit at one size, in Korean, on one PNG in the build
// folder, in the order of the list; a software GL frame of each screen is
// slow, so only when asked for.
// VESTREL_AUDIT_ONLY=name draws that screen alone.
TEST_P(ContactSheet, DrawsEveryScreen) {
    const Size& size = GetParam();
    if (!std::getenv("VESTREL_CONTACT_SHEET")) GTEST_SKIP() << "set VESTREL_CONTACT_SHEET=1 to draw the contact sheet";
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    HeadlessGlContext context(size.width, size.height);
    if (!context.ok()) GTEST_SKIP() << "no GLES 3 context: " << context.error();
    const int columns = 6, gap = 6;
    const int tileW = size.width > size.height ? 320 : 180;
    const int tileH = tileW * size.height / size.width;
    const int count = int(Screens().size()), rows = (count + columns - 1) / columns;
    Image sheet{columns * (tileW + gap) + gap, rows * (tileH + gap) + gap, {}};
    sheet.pixels.assign(std::size_t(sheet.width) * sheet.height, Color32{24, 26, 32, 255});
    const char* only = std::getenv("VESTREL_AUDIT_ONLY");
    for (int i = 0; i < count; ++i) {
        const ScreenCase& screen = Screens()[std::size_t(i)];
        if (only && std::strstr(screen.name, only) != screen.name) continue;
        SCOPED_TRACE(screen.name);
        ASSERT_TRUE(Open(screen, size, AppLanguage::Ko, true));
        auto shot = Graphics::backend()->ReadScreenPixels();
        ASSERT_TRUE(shot.has_value());
        // VESTREL_AUDIT_SHOTS=DIR keeps each screen whole as well, for a closer look.
        if (const char* dir = std::getenv("VESTREL_AUDIT_SHOTS")) {
            auto whole = ImageCodec::EncodePng(*shot);
            FileUtil::WriteAtomically(std::filesystem::path(dir) / (std::string(screen.name) + "-" + size.name + ".png"),
                                      std::span<const std::uint8_t>(whole));
        }
        PasteTile(*shot, sheet, gap + (i % columns) * (tileW + gap), gap + (i / columns) * (tileH + gap), tileW, tileH);
        Scene::Clear();
        Graphics::SetBackend(std::make_unique<NullBackend>());
    }
    vestrel::Screen::SetSafeAreaInsets(0, 0, 0, 0);
    // The sheet is written top row first; the codec takes rows bottom first.
    Image flipped = sheet;
    for (int y = 0; y < sheet.height; ++y)
        std::copy_n(&sheet.pixels[std::size_t(y) * sheet.width], sheet.width,
                    &flipped.pixels[std::size_t(sheet.height - 1 - y) * sheet.width]);
    auto png = ImageCodec::EncodePng(flipped);
    std::filesystem::path file = std::filesystem::path(VESTREL_BINARY_DIR) / (std::string("contact-sheet-") + size.name + ".png");
    EXPECT_TRUE(FileUtil::WriteAtomically(file, std::span<const std::uint8_t>(png)));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ContactSheet, ::testing::ValuesIn(Sizes),
                         [](const auto& info) { return std::string("s") + info.param.name; });
