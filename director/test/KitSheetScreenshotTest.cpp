/*
 * Draws the GUI kit's whole sheet through the GLES backend into a headless context, saves the
 * picture and probes a few pixels of its first icons. The context comes first, then the asset
 * roots, the backend and the screen sizes, and only then the GUI frame. The frame is recorded,
 * drawn and read back before the backend is removed. Without a GLES 3 context the cases are
 * skipped.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "screens/GuiKit.h"
#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/gui/GUI.h"
#include "engine/gui/test/GlTestContext.h"
#include "engine/gui/test/GuiTestSupport.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Graphics.h"
#include "rules/GameLocale.h"

using namespace vestrel;
using namespace vestrel::test;

namespace {

struct Shot {
    const char* file;
    int width, height;
    AppLanguage language;
};

// The sheet at a phone's portrait and landscape size, in Korean and English.
class KitSheet : public ::testing::TestWithParam<Shot> {};

// Takes a point in GUI units from the top left and returns red + green + blue, from 0 to 765.
// There is no bounds check, so the point must lie inside the picture.
int Brightness(const std::vector<std::uint8_t>& rgba, int width, float guiX, float guiY, float scale) {
    const std::uint8_t* p = &rgba[(std::size_t(guiY * scale) * width + std::size_t(guiX * scale)) * 4];
    return p[0] + p[1] + p[2];
}

}  // namespace

TEST_P(KitSheet, DrawsEveryIconAndControl) {
    const Shot& shot = GetParam();
    GlTestContext gl(shot.width, shot.height);
    if (!gl.ok()) GTEST_SKIP() << "no headless GLES 3 context: " << gl.error();
    // The GUI is drawn by the render backend, which must own the icons'
    // uploads: the kit builds them on first use, with this backend current.
    const char* assets = std::getenv("VESTREL_ASSETS");
    Resources::SetRoots({assets ? assets : VESTREL_SOURCE_DIR "/assets"});
    Graphics::SetBackend(GlesBackend::Create());
    ASSERT_TRUE(Graphics::backend());
    Graphics::backend()->SetScreenSize(shot.width, shot.height);
    ResetGui();
    Screen::SetSize(shot.width, shot.height);
    GuiLayer::SetScreenSize(shot.width, shot.height);
    AppLanguage saved = GameLocale::Current();
    GameLocale::Set(shot.language, false);
    GuiKit kit;
    float s = GuiKit::NativeUiScale();
    Frame({}, [&] {
        GuiKit::ScaledFrame frame(s);
        kit.DrawSheet(float(shot.width) / s, float(shot.height) / s);
    });
    // The language is global, so it is put back before any assertion can end the test.
    GameLocale::Set(saved, false);
    gl.Clear(0, 0, 0, true);
    GuiLayer::Draw();
    auto px = gl.Read(true);
    // The pixels are already copied out, and the context is still alive for the backend to be
    // released in.
    Graphics::SetBackend(nullptr);
    Screen::Reset();
    EXPECT_TRUE(GlTestContext::KeepPng(shot.file, px, shot.width, shot.height));

    // The first icons of the grid: Play is filled at its middle, Pause is open there.
    const float cell = shot.width > shot.height ? 30 : 34;
    // These sums must follow the sheet's own layout. In portrait the cell is 34, so the icon row's
    // middle is at 62 + 17 = 79, Play's at 29 and Pause's at 63.
    const float cellY = 12 + 28 + 22 + cell / 2, play = 12 + cell / 2, pause = play + cell;
    // A point just inside the bottom left corner gives the bare background, against which the gap
    // in Pause is compared.
    int sky = Brightness(px, shot.width, 2, float(shot.height) / s - 2, s);
    EXPECT_GT(Brightness(px, shot.width, play, cellY, s), 600);
    EXPECT_LT(Brightness(px, shot.width, pause, cellY, s), sky + 60);
    EXPECT_GT(Brightness(px, shot.width, pause - 5, cellY, s), 600) << "the left bar of Pause";
}

INSTANTIATE_TEST_SUITE_P(Shots, KitSheet,
                         ::testing::Values(Shot{"kit-sheet-portrait-ko.png", 780, 1688, AppLanguage::Ko},
                                           Shot{"kit-sheet-portrait-en.png", 780, 1688, AppLanguage::En},
                                           Shot{"kit-sheet-landscape-ko.png", 1688, 780, AppLanguage::Ko},
                                           Shot{"kit-sheet-landscape-en.png", 1688, 780, AppLanguage::En}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             // Cuts the 10 characters of "kit-sheet-" and the 4 of ".png", leaving
                             // for example "portrait-ko". GoogleTest allows no dashes in a
                             // parameter name, so they become underscores.
                             name = name.substr(10, name.size() - 14);
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });
