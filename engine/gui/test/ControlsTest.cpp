/*
 * Drives the immediate-mode controls with made-up pointer, key and wheel events and checks what
 * comes out. A test hands Frame some events and a callback that declares the controls; the
 * callback runs for an event and again for the repaint, so results gather in captured locals. What
 * must outlast a pass, such as the hot control and the keyboard control, sits in static GUI state,
 * which lets a press in one Frame meet its release in a later one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/gui/GUI.h"
#include "engine/gui/GUISkin.h"
#include "engine/core/Utf8.h"
#include "GuiTestSupport.h"

using namespace vestrel;
using namespace vestrel::test;

namespace {

// Resets on both sides of a test, because the GUI's state is static and a leftover hot control or
// focused field would reach the next test.
class Controls : public ::testing::Test {
protected:
    void SetUp() override { ResetGui(); }
    void TearDown() override { ResetGui(); }

    // Counts clicks of one button over a sequence of frames of one event each.
    int ClicksOver(std::vector<Event> events, Rect button = {100, 100, 80, 40}) {
        // A Frame per event means the press has to survive between frames through the hot control.
        // The default button spans x 100 to 180 and y 100 to 140, so (120, 110) hits it while (10,
        // 10) and (300, 300) miss.
        int clicks = 0;
        for (const Event& e : events) {
            Frame({e}, [&] {
                if (GUI::Button(button, GUIContent("확인"))) ++clicks;
            });
        }
        return clicks;
    }
};

}  // namespace

TEST_F(Controls, ButtonClicksOnlyOnReleaseInside) {
    EXPECT_EQ(ClicksOver({Pointer(EventType::MouseDown, 120, 110), Pointer(EventType::MouseUp, 121, 112)}), 1);
    EXPECT_EQ(GUIUtility::hotControl, 0);
    // Pressed inside, dragged out, released outside: nothing.
    EXPECT_EQ(ClicksOver({Pointer(EventType::MouseDown, 120, 110), Pointer(EventType::MouseDrag, 300, 300),
                          Pointer(EventType::MouseUp, 300, 300)}),
              0);
    EXPECT_EQ(GUIUtility::hotControl, 0);
    // Pressed outside and released inside: nothing either.
    EXPECT_EQ(ClicksOver({Pointer(EventType::MouseDown, 10, 10), Pointer(EventType::MouseUp, 120, 110)}), 0);
    // Out and back in before the release still clicks.
    EXPECT_EQ(ClicksOver({Pointer(EventType::MouseDown, 120, 110), Pointer(EventType::MouseDrag, 300, 300),
                          Pointer(EventType::MouseDrag, 130, 120), Pointer(EventType::MouseUp, 130, 120)}),
              1);
    // The right button does not press.
    EXPECT_EQ(ClicksOver({Pointer(EventType::MouseDown, 120, 110, 1), Pointer(EventType::MouseUp, 120, 110, 1)}), 0);
}

TEST_F(Controls, HotControlKeepsTheDrag) {
    // Two overlapping buttons: the one that took the press owns every drag and
    // the release, even over the other one.
    int firstClicks = 0, secondClicks = 0;
    bool dragSeenBySecond = false;
    auto gui = [&] {
        if (GUI::Button({0, 0, 100, 100}, GUIContent("A"))) ++firstClicks;
        Event* e = Event::current;
        // This check has to stand between the two buttons: using an event changes its type, so
        // here it shows what the first button left for the second.
        if (e->type == EventType::MouseDrag && Rect(50, 0, 100, 100).Contains(e->mousePosition)) dragSeenBySecond = true;
        if (GUI::Button({50, 0, 100, 100}, GUIContent("B"))) ++secondClicks;
    };
    Frame({Pointer(EventType::MouseDown, 10, 10)}, gui);
    int hot = GUIUtility::hotControl;
    EXPECT_NE(hot, 0);
    // (120, 50) is outside A, which ends at x 100, and inside B, which runs from 50 to 150. By
    // position alone B would get this drag.
    Frame({Pointer(EventType::MouseDrag, 120, 50)}, gui);
    EXPECT_EQ(GUIUtility::hotControl, hot);
    EXPECT_FALSE(dragSeenBySecond);  // the first button used it
    Frame({Pointer(EventType::MouseUp, 120, 50)}, gui);
    EXPECT_EQ(firstClicks, 0);  // released outside the first button
    EXPECT_EQ(secondClicks, 0);
    EXPECT_EQ(GUIUtility::hotControl, 0);
}

TEST_F(Controls, UsedEventReachesNoLaterControl) {
    int clicks = 0;
    bool sawRawRelease = false;
    auto gui = [&] {
        Event* e = Event::current;
        // A control earlier in the pass consumes the press.
        if (e->type == EventType::MouseDown) e->Use();
        // With the press already used, the button does not become hot, and the release in the same
        // Frame finds no press to complete.
        if (GUI::Button({0, 0, 100, 100}, GUIContent("x"))) ++clicks;
        if (e->rawType == EventType::MouseUp && e->type == EventType::Used) sawRawRelease = true;
    };
    Frame({Pointer(EventType::MouseDown, 10, 10), Pointer(EventType::MouseUp, 10, 10)}, gui);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(GUIUtility::hotControl, 0);

    // A release used by the button is still visible by its raw type.
    clicks = 0;
    auto plain = [&] {
        if (GUI::Button({0, 0, 100, 100}, GUIContent("x"))) ++clicks;
        Event* e = Event::current;
        if (e->rawType == EventType::MouseUp && e->type == EventType::Used) sawRawRelease = true;
    };
    Frame({Pointer(EventType::MouseDown, 10, 10), Pointer(EventType::MouseUp, 10, 10)}, plain);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(sawRawRelease);
}

TEST_F(Controls, MousePositionsThroughAScaledMatrix) {
    Vector2 seen, seenInGroup, seenAfter;
    int clicks = 0;
    auto gui = [&] {
        Matrix4x4 saved = GUI::matrix();
        // The scale applies first, then the move by (10, 20). The pointer goes through the
        // inverse: (122.5 - 10) / 2.5 = 45 and (107.5 - 20) / 2.5 = 35.
        GUI::SetMatrix(Matrix4x4::Translate({10, 20, 0}) * Matrix4x4::Scale({2.5f, 2.5f, 1}));
        seen = Event::current->mousePosition;
        GUI::BeginGroup({40, 30, 100, 100});
        seenInGroup = Event::current->mousePosition;
        if (GUI::Button({0, 0, 20, 10}, GUIContent("ok"))) ++clicks;
        GUI::EndGroup();
        GUI::SetMatrix(saved);
        seenAfter = Event::current->mousePosition;
    };
    // Screen (10 + 2.5 * 45, 20 + 2.5 * 35) is GUI (45, 35), group (5, 5).
    Frame({Pointer(EventType::MouseDown, 122.5f, 107.5f), Pointer(EventType::MouseUp, 122.5f, 107.5f)}, gui);
    EXPECT_FLOAT_EQ(seen.x, 45);
    EXPECT_FLOAT_EQ(seen.y, 35);
    EXPECT_FLOAT_EQ(seenInGroup.x, 5);
    EXPECT_FLOAT_EQ(seenInGroup.y, 5);
    EXPECT_FLOAT_EQ(seenAfter.x, 122.5f);
    EXPECT_EQ(clicks, 1);
    // The same press outside the scaled button (screen 60, 60 is GUI 20, 16) misses.
    Frame({Pointer(EventType::MouseDown, 60, 60), Pointer(EventType::MouseUp, 60, 60)}, gui);
    EXPECT_EQ(clicks, 1);

    // Drag deltas scale too.
    Vector2 delta;
    Event drag = Pointer(EventType::MouseDrag, 50, 50);
    drag.delta = {10, -5};
    Frame({drag}, [&] {
        GUI::SetMatrix(Matrix4x4::Scale({2, 2, 1}));
        // The type test keeps other passes, such as the repaint, from overwriting the delta. At
        // scale 2 the screen delta (10, -5) reads as (5, -2.5).
        if (Event::current->type == EventType::MouseDrag) delta = Event::current->delta;
    });
    EXPECT_EQ(delta, Vector2(5, -2.5f));
}

TEST_F(Controls, BadMatrixAndRectsHitAndDrawNothing) {
    int clicks = 0;
    // A NaN scale, a zero scale that has no inverse, and an infinite offset. The last has an
    // ordinary scale part, so checking the scale alone would not catch it.
    for (Matrix4x4 m : {Matrix4x4::Scale({NAN, 1, 1}), Matrix4x4::Scale({0, 0, 1}), Matrix4x4::Translate({INFINITY, 0, 0})}) {
        Frame({Pointer(EventType::MouseDown, 10, 10), Pointer(EventType::MouseUp, 10, 10)}, [&] {
            GUI::SetMatrix(m);
            if (GUI::Button({0, 0, 100, 100}, GUIContent("x"))) ++clicks;
            GUI::Label({0, 0, 100, 100}, GUIContent("글자"));
            GUI::DrawTexture({0, 0, 50, 50}, nullptr, ScaleMode::StretchToFill, true, 0, Color::red, 2, 8);
        });
        EXPECT_TRUE(GuiLayer::drawList().empty());
    }
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(GUIUtility::hotControl, 0);

    // Zero width, negative size, NaN position and infinite width. Plain comparisons would put (1,
    // 1) inside the last one, as 0 <= 1 < INFINITY, so it has to be refused for not being finite.
    for (Rect r : {Rect(0, 0, 0, 10), Rect(0, 0, -50, -50), Rect(NAN, 0, 10, 10), Rect(0, 0, INFINITY, 10)}) {
        Frame({Pointer(EventType::MouseDown, 1, 1), Pointer(EventType::MouseUp, 1, 1)}, [&] {
            if (GUI::Button(r, GUIContent("x"))) ++clicks;
            GUI::Box(r, GUIContent("x"));
            GUI::DrawTexture(r, nullptr, ScaleMode::ScaleToFit, true, 0, Color::white, 1, 4);
            GUI::TextField(r, "abc");
            GUI::BeginGroup(r);
            // This label's own rect is fine; it disappears because the group around it lets
            // nothing through.
            GUI::Label({0, 0, 10, 10}, GUIContent("inside"));
            GUI::EndGroup();
        });
        EXPECT_TRUE(GuiLayer::drawList().empty());
    }
    EXPECT_EQ(clicks, 0);
}

TEST_F(Controls, TooltipOfTheHoveredControl) {
    auto gui = [] {
        GUI::Button({0, 0, 100, 40}, GUIContent("저장", {}, "진행 상황을 저장합니다"));
        GUI::Button({0, 50, 100, 40}, GUIContent("Quit"));
    };
    Frame({Pointer(EventType::MouseMove, 10, 10)}, gui);
    EXPECT_EQ(GUI::tooltip, "진행 상황을 저장합니다");
    // (10, 60) is in the second button, which has no tooltip, so the text left by the first Frame
    // has to go.
    Frame({Pointer(EventType::MouseMove, 10, 60)}, gui);
    EXPECT_EQ(GUI::tooltip, "");
}

TEST_F(Controls, ReleaseWithoutItsControlEndsThePress) {
    bool show = true;
    auto gui = [&] {
        // With show false the button that took the press is no longer declared and cannot give up
        // the hot control itself. The GUI has to clear it on the release, or the old id would stay
        // hot.
        if (show) GUI::Button({0, 0, 100, 100}, GUIContent("x"));
    };
    Frame({Pointer(EventType::MouseDown, 10, 10)}, gui);
    EXPECT_NE(GUIUtility::hotControl, 0);
    show = false;
    Frame({Pointer(EventType::MouseUp, 10, 10)}, gui);
    EXPECT_EQ(GUIUtility::hotControl, 0);
}

TEST_F(Controls, RepeatButtonToggleAndDisabled) {
    int held = 0;
    auto repeat = [&] {
        if (GUI::RepeatButton({0, 0, 50, 50}, GUIContent("+"))) ++held;
    };
    // The press pass itself returns false: this Frame adds one for its repaint and the two empty
    // Frames add one apiece, which makes 3.
    Frame({Pointer(EventType::MouseDown, 5, 5)}, repeat);
    Frame({}, repeat);
    Frame({}, repeat);
    EXPECT_EQ(held, 3);  // once per repaint while held
    Frame({Pointer(EventType::MouseUp, 5, 5)}, repeat);
    Frame({}, repeat);
    EXPECT_EQ(held, 3);

    bool value = false, changed = false;
    auto toggle = [&] {
        value = GUI::Toggle({0, 0, 50, 20}, value, GUIContent("자동"));
        // Gathered with an or, because a later pass in which nothing changed would overwrite a
        // plain assignment with false.
        changed = changed || GUI::changed;
    };
    Frame({Pointer(EventType::MouseDown, 5, 5), Pointer(EventType::MouseUp, 5, 5)}, toggle);
    EXPECT_TRUE(value);
    EXPECT_TRUE(changed);

    int clicks = 0;
    Frame({Pointer(EventType::MouseDown, 5, 5), Pointer(EventType::MouseUp, 5, 5)}, [&] {
        // The pointer at (5, 5) is over both controls. value is true by now, so a toggle that
        // ignored enabled would turn it false.
        GUI::enabled = false;
        if (GUI::Button({0, 0, 50, 50}, GUIContent("x"))) ++clicks;
        value = GUI::Toggle({0, 0, 50, 20}, value, GUIContent("x"));
    });
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(value);
}

TEST_F(Controls, TextFieldEditsWithCaretSelectionAndTypedText) {
    std::string text = "abc";
    bool textInputOn = false;
    TextInput::SetHandler([&](const Rect&) { textInputOn = true; }, [&] { textInputOn = false; });
    auto field = [&] { text = GUI::TextField({10, 10, 200, 30}, text, 12); };
    auto typed = [&](std::vector<Event> events) { Frame(events, field); };

    // x 205 is near the field's right end and past the end of the text, so the caret lands behind
    // the last letter.
    typed({Pointer(EventType::MouseDown, 205, 20), Pointer(EventType::MouseUp, 205, 20)});
    EXPECT_NE(GUIUtility::keyboardControl, 0);
    EXPECT_TRUE(textInputOn);
    typed(Typed(U"한글"));
    EXPECT_EQ(text, "abc한글");
    // Backspace takes off a whole character, all three bytes of 글, and the arrows step over 한 and
    // c. The caret ends between b and c, where the X then goes.
    typed({Key(KeyCode::Backspace), Key(KeyCode::LeftArrow), Key(KeyCode::LeftArrow)});
    EXPECT_EQ(text, "abc한");
    typed(Typed(U"X"));
    EXPECT_EQ(text, "abXc한");
    // Shift-selection then typing replaces it.
    typed({Key(KeyCode::Home), Key(KeyCode::RightArrow, EventModifiers::Shift),
           Key(KeyCode::RightArrow, EventModifiers::Shift)});
    typed(Typed(U"漢"));
    EXPECT_EQ(text, "漢Xc한");
    // Select all and cut, then paste twice.
    typed({Key(KeyCode::A, EventModifiers::Control), Key(KeyCode::X, EventModifiers::Control)});
    EXPECT_EQ(text, "");
    typed({Key(KeyCode::V, EventModifiers::Control), Key(KeyCode::V, EventModifiers::Control)});
    EXPECT_EQ(text, "漢Xc한漢Xc한");
    // The length cap counts characters, not bytes; control characters are dropped.
    typed(Typed(U"123456789\n"));
    // The two pastes gave 8 characters, so 4 of the 9 digits fit. In bytes the pastes alone come
    // to 16, which a byte cap of 12 would have cut short.
    EXPECT_EQ(Utf8::Count(text), 12u);
    typed({Key(KeyCode::Delete)});  // at the end: nothing
    EXPECT_EQ(Utf8::Count(text), 12u);

    // A press elsewhere ends the edit and the text input.
    typed({Pointer(EventType::MouseDown, 500, 500), Pointer(EventType::MouseUp, 500, 500)});
    EXPECT_EQ(GUIUtility::keyboardControl, 0);
    EXPECT_FALSE(textInputOn);
    std::string before = text;
    typed(Typed(U"z"));
    EXPECT_EQ(text, before);
}

// Malformed bytes are edited as the single boxes they show: taking away what
// stood between them never joins them into a character with the caret inside.
TEST_F(Controls, TextFieldEditsMalformedBytesAsTheBoxesTheyShow) {
    // The literal is split because A is a hex digit and would otherwise be read as part of the
    // \xE4 escape. Without the A, the lead byte and the two continuation bytes would form one
    // valid UTF-8 character.
    std::string text = "\xE4" "A" "\xB8\xAD";  // a lead byte, A, two continuation bytes
    auto field = [&] { text = GUI::TextField({10, 10, 200, 30}, text, 20); };
    auto typed = [&](std::vector<Event> events) { Frame(events, field); };
    typed({Pointer(EventType::MouseDown, 205, 20), Pointer(EventType::MouseUp, 205, 20)});
    // The caret moves by four units here: the lead byte, A, and the two continuation bytes one by
    // one. Two steps left put it behind A. The edit writes malformed bytes back as U+FFFD, EF BF
    // BD, so they can no longer join.
    typed({Key(KeyCode::LeftArrow), Key(KeyCode::LeftArrow), Key(KeyCode::Backspace)});
    EXPECT_EQ(text, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD") << "three boxes, not a joined character";
    typed(Typed(U"B"));
    EXPECT_EQ(text, "\xEF\xBF\xBD" "B" "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST_F(Controls, TextFieldShowsComposition) {
    std::string text = "ab";
    auto field = [&] { text = GUI::TextField({0, 0, 200, 30}, text); };
    Frame({Pointer(EventType::MouseDown, 150, 10), Pointer(EventType::MouseUp, 150, 10)}, field);
    // Taken with the field already focused, so whatever focus itself draws is in both counts and
    // the difference is the composition alone.
    std::size_t glyphsBefore = GuiLayer::drawList().glyphs().size();
    // The platform posts the composition (from any thread); the next pass shows it.
    TextInput::PostComposition("한");
    Frame({}, field);
    EXPECT_EQ(GUIUtility::compositionString, "한");
    EXPECT_EQ(GuiLayer::drawList().glyphs().size(), glyphsBefore + 1);
    EXPECT_EQ(text, "ab");  // composing text is not committed
    TextInput::PostComposition("");
    Frame({}, field);
    EXPECT_EQ(GuiLayer::drawList().glyphs().size(), glyphsBefore);
}

TEST_F(Controls, ResetContextStartsTheGuiOver) {
    std::string text = "ab";
    bool textInputOn = false;
    TextInput::SetHandler([&](const Rect&) { textInputOn = true; }, [&] { textInputOn = false; });
    Frame({Pointer(EventType::MouseDown, 150, 10), Pointer(EventType::MouseUp, 150, 10)},
          [&] { text = GUI::TextField({0, 0, 200, 30}, text); });
    ASSERT_NE(GUIUtility::keyboardControl, 0);
    ASSERT_TRUE(textInputOn);
    // These differ from the values expected after the reset, so the checks below cannot pass by
    // accident.
    GUI::color = Color::red;
    GUI::depth = 3;
    GUI::language = TextLanguage::Japanese;
    GUIUtility::hotControl = 9;

    GUI::ResetContext();
    EXPECT_EQ(GUIUtility::keyboardControl, 0);
    EXPECT_EQ(GUIUtility::hotControl, 0);
    EXPECT_EQ(GUI::color, Color::white);
    EXPECT_EQ(GUI::depth, 0);
    EXPECT_EQ(GUI::language, TextLanguage::Korean);
    EXPECT_TRUE(GuiLayer::drawList().empty());
    EXPECT_FALSE(textInputOn);  // the input method goes off with the field
}

TEST_F(Controls, StylesMayOverrideTheGuiLanguage) {
    // Draws one character and folds its place in the glyph atlas into an int, x * 4096 + y, which
    // is unique while y stays below 4096. Equal results mean the same atlas entry; -1 means
    // nothing was drawn.
    auto atlasSpot = [](const GUIStyle& style) {
        Frame({}, [&] { GUI::Label({0, 0, 100, 40}, GUIContent("直"), style); });
        const auto& glyphs = GuiLayer::drawList().glyphs();
        return glyphs.empty() ? -1 : glyphs[0].atlasX * 4096 + glyphs[0].atlasY;
    };
    GUIStyle style;
    style.fontSize = 30;
    GUI::language = TextLanguage::Japanese;
    int japanese = atlasSpot(style);
    GUI::language = TextLanguage::SimplifiedChinese;
    int chinese = atlasSpot(style);
    style.language = TextLanguage::Japanese;
    EXPECT_NE(japanese, chinese);
    // GUI::language is still SimplifiedChinese here, so the Japanese glyph can come from the style
    // alone.
    EXPECT_EQ(atlasSpot(style), japanese);
}

TEST_F(Controls, ScrollViewClipsOffsetsAndTakesTheWheel) {
    Vector2 scroll;
    int clicks = 0;
    auto gui = [&] {
        // The new position is returned and passed in again on the next pass. Content 500 tall in a
        // view of 100 lets y run from 0 to 400.
        scroll = GUI::BeginScrollView({100, 100, 200, 100}, scroll, {0, 0, 200, 500});
        if (GUI::Button({0, 60, 200, 40}, GUIContent("row"))) ++clicks;
        GUI::EndScrollView();
    };
    Event wheel = Pointer(EventType::ScrollWheel, 150, 150);
    wheel.delta = {0, 3};
    Frame({wheel}, gui);
    EXPECT_FLOAT_EQ(scroll.y, 60);
    // The row now sits at the top of the view.
    Frame({Pointer(EventType::MouseDown, 150, 110), Pointer(EventType::MouseUp, 150, 110)}, gui);
    // The row starts at content y 60, so with scroll 60 it covers screen y 100 to 140 and the
    // press at 110 hits. Unscrolled it would begin at 160.
    EXPECT_EQ(clicks, 1);
    // Scrolling stops at the end of the content.
    wheel.delta = {0, 1000};
    Frame({wheel}, gui);
    EXPECT_FLOAT_EQ(scroll.y, 400);
    // Outside the view the wheel does nothing.
    Event outside = Pointer(EventType::ScrollWheel, 10, 10);
    outside.delta = {0, -5};
    Frame({outside}, gui);
    EXPECT_FLOAT_EQ(scroll.y, 400);
    // What is drawn inside is clipped to the view.
    for (const GuiDrawCommand& c : GuiLayer::drawList().commands()) {
        if (c.kind == GuiDrawCommand::Kind::Quad && c.rect.width == 200 && c.rect.height == 40) {
            EXPECT_EQ(c.clip, Rect(100, 100, 200, 100));
        }
    }
}

TEST_F(Controls, UnbalancedGroupsAreClosed) {
    // This Frame leaves a group open and ends a scroll view that was not begun; the next ends a
    // group it did not begin. A leaked group would shift the pointer by (10, 10) and give (20,
    // 20).
    Frame({}, [] {
        GUI::BeginGroup({10, 10, 50, 50});
        GUI::EndScrollView();
    });
    Vector2 p;
    Frame({Pointer(EventType::MouseMove, 30, 30)}, [&] {
        GUI::EndGroup();
        p = Event::current->mousePosition;
    });
    EXPECT_EQ(p, Vector2(30, 30));
}

TEST_F(Controls, FocusMovesBetweenFieldsWithoutDroppingTheKeyboard) {
    std::string a = "first", b = "second";
    int offs = 0;
    TextInput::SetHandler([](const Rect&) {}, [&] { ++offs; });
    auto gui = [&] {
        a = GUI::TextField({0, 0, 200, 30}, a);
        b = GUI::TextField({0, 40, 200, 30}, b);
    };
    Frame({Pointer(EventType::MouseDown, 10, 10), Pointer(EventType::MouseUp, 10, 10)}, gui);
    int first = GUIUtility::keyboardControl;
    // (12, 50) is in the second field, which spans y 40 to 70. Focus passes straight across,
    // without turning text input off in between.
    Frame({Pointer(EventType::MouseDown, 12, 50), Pointer(EventType::MouseUp, 12, 50)}, gui);
    EXPECT_NE(GUIUtility::keyboardControl, first);
    EXPECT_NE(GUIUtility::keyboardControl, 0);
    EXPECT_EQ(offs, 0);
    Frame(Typed(U"!"), gui);
    EXPECT_EQ(a, "first");
    EXPECT_EQ(b, "s!econd");  // the caret went where the press was
}

TEST_F(Controls, ClearingTheHotControlCancelsAPress) {
    // What a scroll view does when a press on a button turns into a drag.
    int clicks = 0;
    auto gui = [&] {
        Event* e = Event::current;
        // Runs before the button in the pass, so the button no longer owns the press when the
        // release arrives. (10, 30) is still inside it, so position alone would have allowed a
        // click.
        if (e->type == EventType::MouseDrag) GUIUtility::hotControl = 0;
        if (GUI::Button({0, 0, 100, 100}, GUIContent("x"))) ++clicks;
    };
    Frame({Pointer(EventType::MouseDown, 10, 10), Pointer(EventType::MouseDrag, 10, 30),
           Pointer(EventType::MouseUp, 10, 30)},
          gui);
    EXPECT_EQ(clicks, 0);
}
