#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "director/test/DirectorRig.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/HeadlessGlContext.h"
#include "rules/StageTrackCatalog.h"
#include "screens/MusicShelf.h"

using namespace vestrel;

namespace {

struct Size {
    const char* name;
    int width, height;
    AppLanguage language;
};

class MusicShelfPictures : public ::testing::TestWithParam<Size> {};

// The shelf drawn over the lit home screen on the GLES renderer.
TEST_P(MusicShelfPictures, DrawsTheShelfOverHome) {
    const Size& screen = GetParam();
    // The landscape home scene takes minutes under a software renderer: drawn only when asked for.
    if (screen.width > screen.height && !std::getenv("VESTREL_TEST_KEEP"))
        GTEST_SKIP() << "set VESTREL_TEST_KEEP=1 for the landscape picture";
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    HeadlessGlContext context(screen.width, screen.height);
    if (!context.ok()) GTEST_SKIP() << "no GLES 3 context: " << context.error();
    test::StartEngine(true, screen.width, screen.height);
    if (!test::UseGles()) GTEST_SKIP() << "no GLES 3 backend";
    FixedCourseDemo* d = test::CreateDirector();
    GameLocale::Set(screen.language, false);
    test::Frame(1.0 / 30, false);
    d->OpenMusicShelf(StageTrackCatalog::AlbumGwangalli, StageTrackCatalog::TrackGoldenWave);
    d->musicShelf.ShowMusicShelfToast("Lobby BGM: Golden Wave");
    for (int i = 0; i < 3; ++i) test::Frame(1.0 / 30, i == 2);
    auto image = Graphics::backend()->ReadScreenPixels();
    ASSERT_TRUE(image.has_value());
    test::KeepScreenPicture("vestrel-screens-tests", std::string("music-shelf-") + screen.name + ".png");

    float s = GuiKit::NativeUiScale();
    MusicShelfLayout l = LayOutMusicShelf(GuiKit::NativeSafeRect(s));
    // The scrim and panel cover the home scene: the panel reads as its dark blue.
    Color32 panel = test::GuiPixel(*image, Vector2(l.panel.x + 6, l.panel.center().y), s);
    EXPECT_LT(panel.r + panel.g + panel.b, 120);
    EXPECT_GT(panel.b, panel.r);
    // The deck's progress bar track is lighter than the deck around it.
    MusicDeckLayout deck = LayOutMusicDeck(l.deck, l.wide);
    Color32 bar = test::GuiPixel(*image, Vector2(deck.bar.center().x + deck.tw * 0.3f, deck.bar.center().y), s);
    Color32 around = test::GuiPixel(*image, Vector2(deck.bar.center().x + deck.tw * 0.3f, deck.bar.y + 14), s);
    EXPECT_GT(bar.r + bar.g + bar.b, around.r + around.g + around.b);
    Scene::Clear();
    Graphics::SetBackend(std::make_unique<NullBackend>());
    GameLocale::Reset();
}

INSTANTIATE_TEST_SUITE_P(Sizes, MusicShelfPictures,
                         ::testing::Values(Size{"portrait_en", 540, 960, AppLanguage::En},
                                           Size{"landscape_ko", 960, 540, AppLanguage::Ko}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
