/*
 * Checks static engine services by setting their state or passing text in, then comparing what
 * they return. The locale and meminfo parsers take their input as an argument, so those cases do
 * not depend on the machine's own settings. Screen, the GUI event queue and the scene outlive a
 * single test, so the tests that change them put them back at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/GuiEventQueue.h"
#include "engine/core/GuiPass.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/SystemInfo.h"

using namespace vestrel;

TEST(Screen, SafeAreaIsTheScreenLessInsetsWithBottomLeftOrigin) {
    Screen::SetSize(390, 844);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 390, 844));
    // The second inset comes off the top and the fourth off the bottom: 844 - 47 - 34 leaves a
    // height of 763, and y is 34 because it counts up from the bottom edge.
    Screen::SetSafeAreaInsets(0, 47, 0, 34);
    EXPECT_EQ(Screen::safeArea(), Rect(0, 34, 390, 763));
    Screen::SetSafeAreaInsets(300, 0, 300, 0);  // wider than the screen
    // Side insets of 300 + 300 exceed the width of 390, and the width stops at 0 instead of going
    // to -210.
    EXPECT_EQ(Screen::safeArea().width, 0);
    Screen::SetSize(844, 390);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Landscape);
    Screen::Reset();
    EXPECT_EQ(Screen::width(), 1280);
}

TEST(Application, SystemLanguageFromLocale) {
    // Encoding and modifier suffixes do not affect the result. Chinese needs the region or script
    // to choose a variant, and a bare "zh" stays the general one.
    struct Case { const char* locale; SystemLanguage expected; } cases[] = {
        {"ko_KR.UTF-8", SystemLanguage::Korean},    {"ja_JP", SystemLanguage::Japanese},
        {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified}, {"zh_TW", SystemLanguage::ChineseTraditional},
        {"zh-Hant", SystemLanguage::ChineseTraditional},    {"zh", SystemLanguage::Chinese},
        {"en_GB", SystemLanguage::English},         {"C", SystemLanguage::English},
        {"POSIX", SystemLanguage::English},         {"C.UTF-8", SystemLanguage::English},
        {"de_DE@euro", SystemLanguage::German},     {"xx_YY", SystemLanguage::Unknown},
        {"", SystemLanguage::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(Application::LanguageFromLocale(c.locale), c.expected) << c.locale;
}

TEST(SystemInfo, MemoryFromMeminfoAndDefaults) {
    // The kB figure is divided by 1024 and rounded down: 16318480 / 1024 is 15936.02, so 15936.
    // Text without a MemTotal line gives 0.
    EXPECT_EQ(SystemInfo::MemoryFromMeminfo("MemTotal:       16318480 kB\nMemFree:  1 kB\n"), 15936);
    EXPECT_EQ(SystemInfo::MemoryFromMeminfo("MemFree: 1 kB\n"), 0);
    EXPECT_EQ(SystemInfo::MemoryFromMeminfo(""), 0);
    EXPECT_FALSE(SystemInfo::deviceModel().empty());
    EXPECT_EQ(SystemInfo::graphicsDeviceName(), "Null Device");
}

namespace {
std::vector<std::string> guiCalls;
struct GuiRecorder : Behaviour {
    void OnGUI() override {
        const char* names[] = {"down", "up", "move", "drag", "scroll", "keydown", "keyup", "layout", "repaint", "used", "ignore"};
        // The event type's numeric value indexes the names, so their order must match the
        // EventType enumerators.
        guiCalls.push_back(name() + ":" + names[static_cast<int>(Event::current->type)]);
        if (Event::current->type == EventType::MouseDown && name() == "first") Event::current->Use();
    }
};
}  // namespace

TEST(GuiPass, EachEventGoesToEveryBehaviourAfterALayoutThenARepaint) {
    GameObject::Create("first")->AddComponent<GuiRecorder>();
    GameObject::Create("second")->AddComponent<GuiRecorder>();
    Scene::RunUpdate();  // start them
    int before = 0, after = 0;
    // The hooks capture locals by reference, so they must be removed before this test returns.
    GuiPass::SetHooks([&](Event&) { ++before; }, [&](Event&) { ++after; });
    Event down;
    down.type = EventType::MouseDown;
    GuiEventQueue::Push(down);
    GuiPass::Run();
    GuiPass::SetHooks(nullptr, nullptr);
    // The first behaviour used the press, so the second sees it as used.
    EXPECT_EQ(guiCalls, (std::vector<std::string>{"first:layout", "second:layout", "first:down", "second:used",
                                                  "first:layout", "second:layout", "first:repaint",
                                                  "second:repaint"}));
    // Four events pass through: layout and press, then layout and repaint. The hooks run once per
    // event, not once per behaviour, hence 4 and not 8.
    EXPECT_EQ(before, 4);
    EXPECT_EQ(after, 4);
    EXPECT_EQ(Event::current, nullptr);
    EXPECT_TRUE(GuiEventQueue::events().empty());
    Scene::Clear();
}
