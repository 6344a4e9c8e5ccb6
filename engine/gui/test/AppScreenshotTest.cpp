/*
 * Runs the application for two frames at 400x200 with one behaviour that draws a rounded panel and
 * a centred label, then checks pixels of the screenshot it leaves on disk. Arguments go through
 * the real command-line parser, and the scene object is created only after the app has started and
 * the render system and GUI layer are in place. The behaviour's drawing reaches the test only as
 * the PNG, read back once the app is gone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "GuiTestSupport.h"
#include "engine/app/App.h"
#include "engine/app/CommandLine.h"
#include "engine/core/Behaviour.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/GuiPass.h"
#include "engine/core/Scene.h"
#include "engine/gui/GUI.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"

using namespace vestrel;

namespace {

class GlassPanel : public Behaviour {
public:
    void OnGUI() override {
        Matrix4x4 saved = GUI::matrix();
        // At scale 2 the rectangle {20, 20, 160, 60} covers pixels 40 to 360 across and 40 to 160
        // down, which the sample points in the test rely on.
        GUI::SetMatrix(Matrix4x4::Scale({2, 2, 1}));
        const Texture2D* white = Texture2D::WhiteTexture().get();
        GUI::DrawTexture({20, 20, 160, 60}, white, ScaleMode::StretchToFill, true, 0, Color(0.9f, 0.3f, 0.2f, 1), 0, 12);
        GUIStyle title;
        title.fontSize = 16;
        title.fontStyle = FontStyle::Bold;
        title.alignment = TextAnchor::MiddleCenter;
        title.normal.textColor = Color::white;
        GUI::Label({20, 20, 160, 60}, GUIContent("무대 Stage 舞台"), title);
        GUI::SetMatrix(saved);
    }
};

}  // namespace

// The whole frame the way the program runs it: window, frame loop, GUI pass,
// render step and the screenshot option.
TEST(AppScreenshot, GuiDrawsInTheProgramsFrame) {
    // The final 0 keeps a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The process id keeps test processes running at once out of each other's folders.
    auto dir = std::filesystem::temp_directory_path() / ("vestrel-gui-app-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string error;
    auto cl = CommandLine::Parse({"--frames", "2", "--size", "400x200", "--data", (dir / "data").string(),
                                  "--screenshot", (dir / "shot.png").string()},
                                 error);
    ASSERT_TRUE(cl) << error;
    if (const char* assets = std::getenv("VESTREL_ASSETS")) cl->assets = assets;
    test::ResetGui();
    {
        App app;
        if (!app.Start(*cl, error)) GTEST_SKIP() << "no window: " << error;
        RenderSystem::Start(false);
        GuiLayer::Install();
        GameObject::Create("panel")->AddComponent<GlassPanel>();
        EXPECT_EQ(app.Run(), 0);
        GuiPass::SetHooks(nullptr, nullptr);
        Scene::Clear();
    }
    RenderSystem::Uninstall();
    auto bytes = FileUtil::ReadBytes(dir / "shot.png");
    ASSERT_TRUE(bytes);
    auto image = ImageCodec::DecodePng(*bytes);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 400);
    // Rows are stored bottom first, so yTop 100 of 200 reads row 99.
    auto at = [&](int x, int yTop) { return image->pixels[std::size_t(image->height - 1 - yTop) * image->width + x]; };
    Color32 fill = at(50, 100);  // inside the panel (GUI 25, 50), left of the text
    // 0.9 * 255 is 229.5 and 0.3 * 255 is 76.5; the tolerance of 2 absorbs rounding.
    EXPECT_NEAR(fill.r, 230, 2);
    EXPECT_NEAR(fill.g, 77, 2);
    int white = 0;
    // The panel's green is about 77, so only glyph pixels pass 200 along its middle row.
    for (int x = 100; x < 300; ++x) white += at(x, 100).g > 200;
    EXPECT_GT(white, 10);  // the label's glyphs
    EXPECT_NE(at(5, 5), fill);  // outside: the window's clear colour
    // VESTREL_TEST_KEEP=1 keeps the screenshot for a look, in the temp folder.
    if (std::getenv("VESTREL_TEST_KEEP")) {
        auto kept = std::filesystem::temp_directory_path() / "vestrel-gui-tests";
        std::filesystem::create_directories(kept);
        std::filesystem::copy_file(dir / "shot.png", kept / "gui-app.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::remove_all(dir);
}
