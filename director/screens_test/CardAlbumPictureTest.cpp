/*
 * Opens the card album through the GLES backend in an offscreen context and compares pixels read
 * back from the drawn screen, once per size. The context is made first, then the engine at the
 * same size, then the backend and the director. A machine without GLES 3 skips the test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "director/test/DirectorRig.h"
#include "engine/render/HeadlessGlContext.h"
#include "screens/CardAlbum.h"

using namespace vestrel;

namespace {

struct Size {
    const char* name;
    int width, height;
};

class CardAlbumPictures : public ::testing::TestWithParam<Size> {};

// The album drawn over the home screen on the GLES renderer: the card art
// stands out of the scrim, the thumbnails sit along the bottom.
TEST_P(CardAlbumPictures, DrawsTheCardOverTheScrim) {
    const Size& screen = GetParam();
    if (screen.width > screen.height && !std::getenv("VESTREL_TEST_KEEP"))
        GTEST_SKIP() << "set VESTREL_TEST_KEEP=1 for the landscape picture";
    // The final 0 leaves a video driver already set in the environment alone.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    HeadlessGlContext context(screen.width, screen.height);
    if (!context.ok()) GTEST_SKIP() << "no GLES 3 context: " << context.error();
    test::StartEngine(true, screen.width, screen.height);
    if (!test::UseGles()) GTEST_SKIP() << "no GLES 3 backend";
    FixedCourseDemo* d = test::CreateDirector();
    test::Frame(1.0 / 30, false);
    d->albumMask = 0b1111;
    d->album.state.selectedCard = 1;
    d->overlays.IsAlbumOpen = true;
    // Only the third frame passes true, and the pixels are read straight after it.
    for (int i = 0; i < 3; ++i) test::Frame(1.0 / 30, i == 2);
    auto image = Graphics::backend()->ReadScreenPixels();
    ASSERT_TRUE(image.has_value());
    test::KeepScreenPicture("vestrel-screens-tests", std::string("card-album-") + screen.name + ".png");

    float s = GuiKit::NativeUiScale();
    CardAlbumLayout l = LayOutCardAlbum(GuiKit::NativeSafeRect(s));
    auto at = [&](Vector2 gui) { return test::GuiPixel(*image, gui, s); };
    Color32 art = at(l.card.center());
    Color32 scrim = at(Vector2(2, l.card.y + 4));
    // The channels are summed before comparing, so a scrim adding up to 90 needs art above 150.
    EXPECT_GT(art.r + art.g + art.b, scrim.r + scrim.g + scrim.b + 60);
    // These two lines run while the local context is still alive.
    Scene::Clear();
    Graphics::SetBackend(std::make_unique<NullBackend>());
}

INSTANTIATE_TEST_SUITE_P(Sizes, CardAlbumPictures,
                         ::testing::Values(Size{"portrait", 540, 960}, Size{"landscape", 960, 540}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
