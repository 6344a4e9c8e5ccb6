#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/GuiEventQueue.h"
#include "engine/core/GuiPass.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/gui/GUI.h"
#include "engine/render/Texture2D.h"
#include "engine/render/NullBackend.h"

using namespace vestrel;

namespace {

// Draws at twice the scale, as the game's screens do on a phone.
class ScaledButton : public Behaviour {
public:
    int clicks = 0, passes = 0;
    void OnGUI() override {
        ++passes;
        Matrix4x4 saved = GUI::matrix();
        GUI::SetMatrix(Matrix4x4::Scale({2, 2, 1}));
        if (GUI::Button({10, 10, 50, 20}, GUIContent("눌러"))) ++clicks;
        GUI::SetMatrix(saved);
    }
};

class EnginePass : public ::testing::Test {
protected:
    void SetUp() override {
        test::ResetGui();
        Scene::Clear();
        Input::Reset();
        GuiEventQueue::Clear();
        Screen::SetSize(400, 300);
        GuiLayer::Install();
    }
    void TearDown() override {
        GuiPass::SetHooks(nullptr, nullptr);
        Scene::Clear();
        Screen::Reset();
        test::ResetGui();
    }
};

}  // namespace

TEST_F(EnginePass, ClickThroughTheEngineQueueAndPass) {
    auto* button = GameObject::Create("gui")->AddComponent<ScaledButton>();
    Scene::RunUpdate();  // starts the behaviour
    Input::BeginFrame();
    Input::FeedMouseButton(0, true, {40, 40});  // GUI (20, 20): inside
    Input::FeedMouseButton(0, false, {42, 41});
    GuiPass::Run();
    EXPECT_EQ(button->clicks, 1);
    // Each input event and the repaint come with a layout pass: six in all.
    EXPECT_EQ(button->passes, 6);
    EXPECT_FALSE(GuiLayer::drawList().empty());
    // The event queue's positions are left as the engine gave them.
    EXPECT_TRUE(GuiEventQueue::events().empty());

    // A touch that starts outside the button and ends inside clicks nothing.
    Input::BeginFrame();
    Input::FeedTouch(7, TouchPhase::Began, {300, 250});
    Input::FeedTouch(7, TouchPhase::Ended, {40, 40});
    GuiPass::Run();
    EXPECT_EQ(button->clicks, 1);
    EXPECT_EQ(GUIUtility::hotControl, 0);
}

TEST_F(EnginePass, EngineTexturesAreDrawnByReference) {
    Texture2D texture(4, 2, TextureFormat::RGBA32, false);
    texture.SetPixel(0, 0, Color::red);

    // The white texture draws as plain white and shares a batch with text;
    // a picture gets a batch of its own.
    test::Frame({}, [&] {
        GUI::DrawTexture({0, 0, 40, 40}, Texture2D::WhiteTexture().get(), ScaleMode::StretchToFill, true, 0,
                         Color::red, 1, 8);
        GUI::Label({0, 0, 100, 20}, GUIContent("글"));
        GUI::DrawTexture({50, 0, 40, 20}, &texture, ScaleMode::ScaleToFit);
    });
    const auto& commands = GuiLayer::drawList().commands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_TRUE(commands[0].texture == nullptr);
    EXPECT_EQ(commands[2].texture, &texture);
    EXPECT_EQ(commands[2].rect, Rect(50, 0, 40, 20));
    EXPECT_EQ(GuiLayer::drawList().CountBatches(), 1);

    // The null backend counts what a screen draws, for batch runs.
    NullBackend null;
    null.DrawGui(GuiLayer::drawList());
    EXPECT_EQ(null.lastGuiStats().batches, 1);
    EXPECT_EQ(null.lastGuiStats().quads, 2);
    EXPECT_EQ(null.lastGuiStats().glyphs, 1);
    EXPECT_EQ(null.lastGuiStats().drawCalls, 0);
}
