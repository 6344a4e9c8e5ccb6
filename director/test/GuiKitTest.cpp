/*
 * Drives the screens' shared GUI toolkit with made-up pointer and wheel events and checks what it
 * computes, draws and reports. Drawing tests run a frame and read back its draw commands by index,
 * so the order in which a widget paints its layers is part of what they fix. Scrolling tests feed
 * one event per frame with a fixed time step, since dead zone, inertia and clicks depend on state
 * carried from frame to frame. GUI state, clock and screen are global, so the fixtures reset them
 * around each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "screens/GuiKit.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/gui/test/GuiTestSupport.h"

using namespace vestrel;
using namespace vestrel::test;

namespace {

// Holds a fresh GuiKit for each test, so styles and scroll state built by one test do not reach
// the next. The globals behind it are reset on both sides.
class Kit : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGui();
        Time::Reset();
        Screen::Reset();
    }
    void TearDown() override {
        // A test that disables the GUI and then stops early would otherwise leave it disabled for
        // later tests.
        GUI::enabled = true;
        ResetGui();
        Screen::Reset();
        Time::Reset();
    }
    // Returns a copy of the command list, so a test can keep the idle, hovered and disabled
    // recordings side by side while later frames draw anew.
    std::vector<GuiDrawCommand> Recorded(std::vector<Event> events, const std::function<void()>& draw) {
        Frame(std::move(events), draw);
        return GuiLayer::drawList().commands();
    }
    GuiKit kit;
};

// Blended colours go through float arithmetic, so channels are compared within 1e-5; the label
// tells which layer failed.
void ExpectColor(Color got, Color want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 1e-5f) << what;
    EXPECT_NEAR(got.g, want.g, 1e-5f) << what;
    EXPECT_NEAR(got.b, want.b, 1e-5f) << what;
    EXPECT_NEAR(got.a, want.a, 1e-5f) << what;
}

}  // namespace

// The scale is the shorter side divided by 390, held between 1 and 4. A side of 320 gives 0.82 and
// is raised to 1, 780 gives 2, and 2000 gives 5.13 and is cut to 4. Swapping width and height
// changes nothing.
TEST_F(Kit, ScaleFollowsTheShortSideWithinOneToFour) {
    struct {
        int w, h;
        float scale;
    } cases[] = {{1080, 2400, 1080.0f / 390}, {2400, 1080, 1080.0f / 390}, {320, 568, 1}, {390, 844, 1},
                 {1560, 3000, 4}, {2000, 3000, 4}, {780, 1688, 2}};
    for (auto c : cases) {
        Screen::SetSize(c.w, c.h);
        EXPECT_FLOAT_EQ(GuiKit::NativeUiScale(), c.scale) << c.w << " x " << c.h;
    }
}

TEST_F(Kit, SafeRectInGuiUnitsFromTheTop) {
    Screen::SetSize(1080, 2400);
    // The insets are in pixels. Width loses 30 + 0 and height loses 100 + 50, leaving 1050 x 2250,
    // which is then divided by the scale.
    Screen::SetSafeAreaInsets(30, 100, 0, 50);
    float s = GuiKit::NativeUiScale();
    Rect safe = GuiKit::NativeSafeRect(s);
    EXPECT_FLOAT_EQ(safe.x, 30 / s);
    EXPECT_FLOAT_EQ(safe.y, 100 / s) << "the notch at the top";
    EXPECT_FLOAT_EQ(safe.width, 1050 / s);
    EXPECT_FLOAT_EQ(safe.height, 2250 / s);
    // The margin is 5% of the width up to a cap: 390 gives 19.5, while 844 would give 42.2 and
    // stops at 24.
    EXPECT_FLOAT_EQ(GuiKit::ScreenMargin({0, 0, 390, 800}), 19.5f);
    EXPECT_FLOAT_EQ(GuiKit::ScreenMargin({0, 0, 844, 390}), 24);
}

TEST_F(Kit, ScaledFrameRestoresTheTransformEvenWhenDrawingThrows) {
    Frame({}, [] {
        // Starting from a shifted matrix tells restoring the caller's transform apart from
        // resetting to identity: afterwards the scale must be 1 and the x offset still 5.
        GUI::SetMatrix(Matrix4x4::Translate({5, 7, 0}));
        try {
            // The exception leaves the scope while the frame is alive, so the restore has to come
            // from its destructor during unwinding.
            GuiKit::ScaledFrame frame(2.5f);
            EXPECT_FLOAT_EQ(GUI::matrix()(0, 0), 2.5f);
            throw std::runtime_error("a screen failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_FLOAT_EQ(GUI::matrix()(0, 0), 1);
        EXPECT_FLOAT_EQ(GUI::matrix()(0, 3), 5);
    });
}

TEST_F(Kit, FitMenuLabelShrinksDownToTwelve) {
    Frame({}, [&] {
        kit.PrepareMenuStyles();
        GUIStyle& style = kit.menuButton;
        const std::string longLabel = "다음 스테이지로 이동하기 Next stage";
        EXPECT_EQ(kit.FitMenuLabel(style, longLabel, 40, 16).fontSize, 12) << "cannot fit: the floor";
        // The fitted size is written into the style passed in and stays there, so a caller sharing
        // that style must fit again before each label.
        EXPECT_EQ(&kit.FitMenuLabel(style, longLabel, 40, 16), &style) << "the shared style is changed";
        EXPECT_EQ(kit.FitMenuLabel(style, longLabel, 40, 11).fontSize, 11) << "below the floor stays";
        EXPECT_EQ(kit.FitMenuLabel(style, longLabel, 40, 11, 8).fontSize, 8) << "a lower floor of its own";
        EXPECT_EQ(kit.FitMenuLabel(style, "홈", 200, 16).fontSize, 16) << "fits at once";
        // In between, the largest size that fits within width - 3.
        float width = 0;
        // Ends with the style at size 14 and the width measured at that size. Passing that width +
        // 3 makes 14 just fit once the 3-unit allowance is taken off, while 16 has to shrink.
        for (int size : {16, 14}) {
            style.fontSize = size;
            width = style.CalcSize(GUIContent(longLabel)).x;
            if (size == 14) break;
        }
        int fitted = kit.FitMenuLabel(style, longLabel, width + 3, 16).fontSize;
        EXPECT_EQ(fitted, 14);
        EXPECT_EQ(kit.measureLabel.text, longLabel);
    });
}

TEST_F(Kit, StyleSetsAreBuiltOnceWithTheirMetrics) {
    Frame({}, [&] {
        // The body ends by setting the title size to 30, so running it again for another event
        // would fail the check for 42. Limiting it to the repaint keeps it to one pass.
        if (Event::current->type != EventType::Repaint) return;
        kit.PrepareMenuStyles();
        kit.EnsureCheerStyles();
        kit.PrepareEconomyStyles();
        EXPECT_EQ(kit.menuTitle.fontSize, 42);
        EXPECT_TRUE(kit.menuTitle.bold());
        EXPECT_FALSE(kit.menuTitle.wordWrap);
        EXPECT_EQ(kit.menuTitle.clipping, TextClipping::Clip);
        EXPECT_FLOAT_EQ(kit.menuTitle.padding.horizontal(), 0);
        EXPECT_FALSE(kit.menuCaption.bold());
        EXPECT_EQ(kit.menuButton.alignment, TextAnchor::MiddleCenter);
        EXPECT_FLOAT_EQ(kit.menuButton.padding.left, 0) << "a copy of the title";
        EXPECT_EQ(kit.otaFieldStyle.fontSize, 15);
        EXPECT_EQ(kit.cheerMicroCenterStyle.fontSize, 10);
        EXPECT_TRUE(kit.cheerMicroCenterStyle.bold());
        EXPECT_EQ(kit.cheerGradeStyle.fontSize, 26);
        EXPECT_EQ(kit.ecoValueStyle.alignment, TextAnchor::MiddleRight);
        ExpectColor(kit.ecoValueStyle.normal.textColor, RewardVisuals::XpGold, "value text");
        ASSERT_TRUE(kit.menuShade);
        EXPECT_EQ(kit.menuShade->name, "Menu vignette");
        // Later calls keep what callers changed.
        kit.menuTitle.fontSize = 30;
        // Preparing again must not rebuild the styles, or the 30 would return to 42.
        kit.PrepareMenuStyles();
        EXPECT_EQ(kit.menuTitle.fontSize, 30);
    });
    auto shade = GuiKit::MenuShadePixels();
    // A 64-step ramp whose alpha is 0.95 * (1 - i / 63)^1.3: 0.95 at index 0, about 0.38 at 32 and
    // 0 at 63.
    ASSERT_EQ(shade.size(), 64u);
    EXPECT_EQ(shade[0], Color32::FromColor(Color(0.035f, 0.055f, 0.09f, 0.95f)));
    EXPECT_EQ(shade[63].a, 0);
    EXPECT_EQ(shade[32].a, Color32::ToByte(0.95f * std::pow(1 - 32.0f / 63, 1.3f)));
}

TEST_F(Kit, GlassLightensOnHoverAndDimsWhenDisabled) {
    const Rect r(100, 100, 60, 60);
    // The pointer is parked outside the button so that nothing hovers. The commands come in the
    // order fill, rim, icon, which the indexes below rely on.
    auto idle = Recorded({Pointer(EventType::MouseMove, 10, 10)}, [&] { kit.DrawIconButton(r, HudIcon::Play, true, false); });
    ASSERT_GE(idle.size(), 3u);
    ExpectColor(idle[0].color, GuiKit::MenuCream, "primary fill");
    ExpectColor(idle[1].color, GuiKit::MenuCreamRim, "primary rim");
    EXPECT_FLOAT_EQ(idle[1].borders.x, 1.8f);
    EXPECT_FLOAT_EQ(idle[0].radii.x, 30) << "a circle";
    EXPECT_FLOAT_EQ(idle[2].rect.width, 0.58f * 60);
    ExpectColor(idle[2].color, GuiKit::MenuIconWarm, "icon tint");

    auto hot = Recorded({Pointer(EventType::MouseMove, 130, 130)}, [&] { kit.DrawIconButton(r, HudIcon::Play, true, false); });
    Color lit = GuiKit::MenuCream;
    // Hover moves each channel 14% of the way to white, alpha included, so a translucent fill also
    // grows more opaque.
    lit = lit + (Color(1, 1, 1, 1) - lit) * 0.14f;
    ExpectColor(hot[0].color, lit, "hovered fill, alpha too");
    ExpectColor(hot[1].color, GuiKit::MenuCreamRim, "the rim is not lightened");
    auto shown = Recorded({Pointer(EventType::MouseMove, 130, 130)}, [&] { kit.DrawIconButton(r, HudIcon::Play, true, true); });
    ExpectColor(shown[0].color, GuiKit::MenuCream, "display-only never hovers");

    // The disabled look replaces both the primary and the secondary palette, and the pointer lies
    // over the button to show that hover adds nothing.
    for (bool primary : {true, false}) {
        auto off = Recorded({Pointer(EventType::MouseMove, 130, 130)}, [&] {
            // The flag is switched inside the callback and put back before it ends, so it covers
            // this one button and not the rest of the frame.
            GUI::enabled = false;
            kit.DrawIconButton(r, HudIcon::Play, primary, false);
            GUI::enabled = true;
        });
        ExpectColor(off[0].color, Color(0.07f, 0.09f, 0.14f, 0.22f), "disabled fill, hover ignored");
        ExpectColor(off[1].color, Color(1, 1, 1, 0.12f), "disabled rim");
        ExpectColor(off[2].color, GuiKit::MenuIconDisabled, "disabled tint");
    }
    auto secondary = Recorded({}, [&] { kit.DrawIconTextButton({0, 0, 200, 50}, HudIcon::Home, "Home", false, true); });
    ExpectColor(secondary[0].color, GuiKit::MenuInk, "secondary fill");
    EXPECT_FLOAT_EQ(secondary[1].borders.x, 1.2f);
    EXPECT_FLOAT_EQ(secondary[0].radii.x, 16);
    EXPECT_FLOAT_EQ(secondary[2].rect.x, 10);
    EXPECT_FLOAT_EQ(secondary[2].rect.width, 22) << "min(0.48 x 50, 22)";
}

TEST_F(Kit, BadgesDotBeforeText) {
    const Rect r(100, 100, 44, 44);
    // A dot colour wins over the badge text: with both given, "3" is not drawn. The 11-unit disc
    // ends at x = 142, 2 units inside the button's right edge at 144.
    auto dot = Recorded({}, [&] { kit.DrawIconButton(r, HudIcon::Gift, false, false, "3", RewardVisuals::HpLow); });
    ASSERT_EQ(dot.size(), 5u) << "glass, rim, icon, disc, rim; no pill or text";
    EXPECT_EQ(dot[3].rect, Rect(131, 101, 11, 11));
    ExpectColor(dot[3].color, RewardVisuals::HpLow, "dot");
    auto pill = Recorded({}, [&] { kit.DrawIconButton(r, HudIcon::Gift, false, false, "3"); });
    ASSERT_GE(pill.size(), 5u);
    // The pill overhangs the corner: it ends at 146, 2 past the right edge, and starts 3 above the
    // top.
    EXPECT_EQ(pill[3].rect, Rect(122, 97, 24, 16));
    // Badge text borrows the shared button style and leaves it at size 11, so later users of that
    // style must set their own size.
    EXPECT_EQ(kit.menuButton.fontSize, 11);
    ExpectColor(pill[4].color, Color(0.08f, 0.10f, 0.16f, 1), "badge text");
}

// Runs the same press and release through each button kind. The last two lambdas ignore their
// argument because those buttons take no display-only flag.
TEST_F(Kit, ButtonsClickOnReleaseInsideAndNotWhenDisplayOnly) {
    const Rect r(100, 100, 120, 44);
    using Draw = std::function<bool(bool displayOnly)>;
    const Draw buttons[] = {
        [&](bool d) { return kit.DrawIconButton(r, HudIcon::Play, false, d); },
        [&](bool d) { return kit.DrawIconTextButton(r, HudIcon::Replay, "다시 달리기", true, d); },
        [&](bool d) { return kit.DrawHomeButton(r, "Home", false, d); },
        [&](bool) { return kit.DrawDockLabeledIconButton(r, HudIcon::Map, "지도", false); },
        [&](bool) { return kit.DrawHomeEdgeChevron(r, true, 3); },
    };
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        for (bool displayOnly : {false, true}) {
            if (displayOnly && i >= 3) continue;  // no display-only form
            int clicks = 0;
            // Press and release go in separate frames, so the button must remember the press
            // between them. The release is one unit away and still inside.
            for (Event e : {Pointer(EventType::MouseDown, 150, 120), Pointer(EventType::MouseUp, 151, 121)})
                Frame({e}, [&] { clicks += buttons[i](displayOnly); });
            EXPECT_EQ(clicks, displayOnly ? 0 : 1) << "button " << i;
            // Drops any press still held, so one button's state cannot decide the next one's
            // result.
            GUIUtility::hotControl = 0;
        }
    }
}

TEST_F(Kit, ChevronMirrorsForTheLeftAndNudgesOutward) {
    const Rect hit(0, 100, 48, 96);
    // Both sides use the same hit area, centred on x = 24, so differences come from the side flag,
    // the nudge and the hover state alone.
    auto left = Recorded({Pointer(EventType::MouseMove, 20, 140)}, [&] { kit.DrawHomeEdgeChevron(hit, true, 4); });
    ASSERT_EQ(left.size(), 3u) << "backdrop, shadow, icon";
    ExpectColor(left[0].color, Color(0.05f, 0.07f, 0.13f, 0.42f), "hover backdrop");
    EXPECT_EQ(left[0].rect, Rect(4, 108, 40, 80));
    // Centre 24 less half of a 40-unit icon, then 4 outward: x = 0 on the left, and 8 on the right
    // below.
    EXPECT_FLOAT_EQ(left[2].rect.x, 24 - 20 - 4);
    EXPECT_FLOAT_EQ(left[1].rect.y, left[2].rect.y + 2) << "the shadow sits lower";
    EXPECT_LT(left[2].uv.width, 0) << "mirrored";
    EXPECT_FLOAT_EQ(left[2].color.a, 0.98f);
    auto right = Recorded({Pointer(EventType::MouseMove, 300, 300)}, [&] { kit.DrawHomeEdgeChevron(hit, false, 4); });
    // Without a backdrop the indexes shift by one: 0 is now the shadow and 1 the icon.
    ASSERT_EQ(right.size(), 2u) << "no backdrop while idle";
    EXPECT_FLOAT_EQ(right[1].rect.x, 24 - 20 + 4);
    EXPECT_GT(right[1].uv.width, 0);
    EXPECT_FLOAT_EQ(right[0].color.a, 0.44f);
    EXPECT_FLOAT_EQ(right[1].color.a, 0.74f);
}

TEST_F(Kit, DockButtonLaysOutTallAndShortCells) {
    auto tall = Recorded({}, [&] { kit.DrawDockLabeledIconButton({0, 0, 64, 60}, HudIcon::Squad, "Squad", true, RewardVisuals::HpLow); });
    // A 60-unit cell gets a 24-unit icon, centred at (64 - 24) / 2 = 20. The 50-unit cell below
    // gets a 20-unit icon at x = 22, closer to the top.
    EXPECT_EQ(tall[2].rect, Rect(20, 7, 24, 24));
    EXPECT_FLOAT_EQ(tall[0].radii.x, 14);
    // The dot is the last command, so it paints over the icon and caption.
    EXPECT_EQ(tall.back().rect, Rect(53, 5, 6, 6)) << "the dot";
    auto shortCell = Recorded({}, [&] { kit.DrawDockLabeledIconButton({0, 0, 64, 50}, HudIcon::Squad, "Squad", false); });
    EXPECT_EQ(shortCell[2].rect, Rect(22, 6, 20, 20));
    ExpectColor(kit.cheerMicroCenterStyle.normal.textColor, GuiKit::MenuIconLight, "caption in the tint");
}

namespace {

// A vertical list 200 x 300 over 600 units of content, with a button in it.
class Scroll : public Kit {
protected:
    const Rect view{0, 0, 200, 300};
    // Fixed in view space: it does not move with the scroll position, so a press at (50, 120) hits
    // it in each gesture.
    const Rect button{10, 100, 120, 40};
    Vector2 pos;
    // Largest scroll offsets, not content sizes: 600 of content less the 300-unit view leaves 300.
    float maxX = 0, maxY = 300;
    int clicks = 0;

    void Step(std::vector<Event> events, float dt = 1.0f / 60) {
        Time::BeginFrame(dt);
        Frame(std::move(events), [&] {
            // Handled before the button, so the scroll view sees each event first and can take the
            // press over once it becomes a drag.
            kit.HandleMobileScrollView(7, view, pos, maxX, maxY);
            if (GUI::Button(button, GUIContent("선택"))) ++clicks;
        });
    }
    // Press, one move and release; the position right after the move (the
    // release lets it coast on).
    Vector2 Gesture(Vector2 from, Vector2 to) {
        Step({Pointer(EventType::MouseDown, from.x, from.y)});
        Step({Pointer(EventType::MouseDrag, to.x, to.y)});
        Vector2 moved = pos;
        Step({Pointer(EventType::MouseUp, to.x, to.y)});
        return moved;
    }
};

}  // namespace

TEST_F(Scroll, AShortMoveClicksTheButtonAPastDeadZoneMoveScrolls) {
    EXPECT_FLOAT_EQ(Gesture({50, 120}, {50, 114}).y, 0);
    EXPECT_EQ(clicks, 1) << "6 units: still a tap";
    EXPECT_FLOAT_EQ(pos.y, 0);
    // The whole 8 units are applied, not just the part beyond the dead zone.
    EXPECT_FLOAT_EQ(Gesture({50, 120}, {50, 112}).y, 8);
    EXPECT_EQ(clicks, 1) << "8 units: a scroll, and the release clicks nothing";
    EXPECT_GT(pos.y, 8) << "and coasts on";
    EXPECT_EQ(GUIUtility::hotControl, 0);
    EXPECT_EQ(kit.mobileScrollActiveId, -1);
    EXPECT_FALSE(kit.mobileScrollDragging);
}

TEST_F(Scroll, BothAxesStartPastTheDeadZoneAndThenFollowFreely) {
    maxX = 300;
    struct {
        Vector2 drag;
        bool starts;
    } cases[] = {{{8, 3}, true}, {{3, 8}, true}, {{6, 6}, false}, {{-8, -8}, true}};
    for (auto c : cases) {
        pos = {100, 100};
        Step({Pointer(EventType::MouseDown, 100, 150)});
        Step({Pointer(EventType::MouseDrag, 100 + c.drag.x, 150 + c.drag.y)});
        EXPECT_EQ(kit.mobileScrollDragging, c.starts) << c.drag.x << ", " << c.drag.y;
        Vector2 want = c.starts ? Vector2(100 - c.drag.x, 100 - c.drag.y) : Vector2(100, 100);
        EXPECT_EQ(pos, want) << "no axis lock once dragging";
        Step({Pointer(EventType::MouseUp, 100 + c.drag.x, 150 + c.drag.y)});
        // The release leaves a coasting speed, which is cleared so that it does not run into the
        // next case.
        kit.mobileScrollVelocity = {};
    }
}

TEST_F(Scroll, FlingCoastsWithExponentialDecayAndAPressStopsIt) {
    Step({Pointer(EventType::MouseDown, 50, 250)});
    // Seven moves of 10 units at 1/60 s each are a finger speed of 600 units per second. The check
    // below asks for more than 300, leaving room for smoothing.
    for (int y = 240; y >= 180; y -= 10) Step({Pointer(EventType::MouseDrag, 50, float(y))});
    Step({Pointer(EventType::MouseUp, 50, 180)});
    EXPECT_EQ(kit.mobileScrollInertiaId, 7);
    float before = pos.y;
    Vector2 v = kit.mobileScrollVelocity;
    EXPECT_GT(v.y, 300) << "the content was pushed up";
    Step({});
    // The step uses the speed from before the decay; the speed is then multiplied by exp(-7.5 /
    // 60), about 0.88.
    EXPECT_NEAR(pos.y, before + v.y / 60, 1e-3f);
    EXPECT_NEAR(kit.mobileScrollVelocity.y, v.y * std::exp(-7.5f / 60), 1e-2f);
    // A second repaint pass in the same frame takes no second step.
    float once = pos.y;
    // Calls Frame without advancing the clock, so this counts as the same frame and the inertia
    // must not be applied twice.
    Frame({}, [&] { kit.HandleMobileScrollView(7, view, pos, maxX, maxY); });
    EXPECT_FLOAT_EQ(pos.y, once);

    int frames = 0;
    // Exponential decay alone does not reach zero, so the coasting needs a cut-off that clears
    // both speed and id. The frame limit makes a missing cut-off fail instead of hang.
    while (kit.mobileScrollInertiaId == 7 && frames < 1000) {
        Step({});
        ++frames;
    }
    EXPECT_LT(frames, 1000);
    EXPECT_EQ(kit.mobileScrollVelocity, Vector2());
    EXPECT_LE(pos.y, maxY);

    // Fling again, then press: the coasting stops at once.
    pos.y = 0;
    Step({Pointer(EventType::MouseDown, 50, 250)});
    for (int y = 240; y >= 200; y -= 10) Step({Pointer(EventType::MouseDrag, 50, float(y))});
    Step({Pointer(EventType::MouseUp, 50, 200)});
    Step({});
    Step({Pointer(EventType::MouseDown, 50, 250)});
    EXPECT_EQ(kit.mobileScrollVelocity, Vector2());
    float held = pos.y;
    Step({});
    EXPECT_FLOAT_EQ(pos.y, held);
}

TEST_F(Scroll, WheelScrollsTheScrollableAxis) {
    Event wheel = Pointer(EventType::ScrollWheel, 50, 50);
    wheel.delta = {0, 2};
    Step({wheel});
    // A wheel delta of 2 moves 56 units, 28 for each unit of delta.
    EXPECT_FLOAT_EQ(pos.y, 56);
    // With no vertical range left, the same vertical delta has to act on x.
    maxY = 0;
    maxX = 300;
    pos = {};
    Step({wheel});
    EXPECT_FLOAT_EQ(pos.x, 56) << "a horizontal strip takes the wheel sideways";
    Event outside = Pointer(EventType::ScrollWheel, 500, 50);
    outside.delta = {0, 2};
    Step({outside});
    EXPECT_FLOAT_EQ(pos.x, 56);
}

TEST_F(Scroll, TinyOverflowDoesNotScrollAndShowsNoThumb) {
    // An overflow of 1 unit counts as none, and a stale offset of 5 is pulled back to 0 even
    // without input. At 1.5 the view scrolls, and a 50-unit drag is clamped to 1.5.
    maxY = 1;
    pos = {0, 5};
    Step({});
    EXPECT_FLOAT_EQ(pos.y, 0) << "held at 0";
    EXPECT_FLOAT_EQ(Gesture({50, 200}, {50, 150}).y, 0);
    maxY = 1.5f;
    EXPECT_FLOAT_EQ(Gesture({50, 200}, {50, 150}).y, 1.5f) << "scrolls";
    EXPECT_FALSE(GuiKit::VerticalThumb(view, pos.y, 301.5f)) << "a thumb needs more than 2";
}

TEST_F(Kit, ScrollThumbsStayInsideTheirTrack) {
    auto end = GuiKit::VerticalThumb({0, 0, 200, 300}, 300, 600);
    ASSERT_TRUE(end);
    // The track runs from 4 to 296, 292 long. Half of the content is visible, so the thumb is 146,
    // and at full scroll it starts at 150 and ends on the track's end.
    EXPECT_EQ(*end, Rect(196, 150, 3, 146));
    auto top = GuiKit::HorizontalThumb({0, 0, 200, 300}, 0, 2000);
    ASSERT_TRUE(top);
    // A tenth of the 192-unit track would be 19.2, so the minimum length applies.
    EXPECT_EQ(*top, Rect(4, 296, 22, 3)) << "the 22-unit floor";
    // A view under 30 units: the thumb is as long as its track, never longer.
    for (float scroll : {0.0f, 40.0f, 80.0f}) {
        // The track is 54 to 66, just 12 units, so its length overrides the 22-unit minimum. The
        // offsets run from 0 to the full range, 100 - 20 = 80.
        auto small = GuiKit::VerticalThumb({0, 50, 100, 20}, scroll, 100);
        ASSERT_TRUE(small);
        EXPECT_FLOAT_EQ(small->height, 12);
        EXPECT_GE(small->y, 54);
        EXPECT_LE(small->yMax(), 66);
    }
    // Margins of 4 at both ends use up all 8 units.
    EXPECT_FALSE(GuiKit::VerticalThumb({0, 0, 100, 8}, 0, 100)) << "no track, no thumb";
    auto drawn = Recorded({}, [] { GuiKit::DrawMobileScrollIndicator({0, 0, 200, 300}, {0, 0}, 500, 600); });
    // The content exceeds the view on both axes, so there is one thumb for each, rounded by half
    // its 3-unit thickness.
    ASSERT_EQ(drawn.size(), 2u);
    ExpectColor(drawn[0].color, Color(1, 1, 1, 0.34f), "thumb");
    EXPECT_FLOAT_EQ(drawn[0].radii.x, 1.5f);
}
