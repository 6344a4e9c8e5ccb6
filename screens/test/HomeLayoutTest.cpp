/*
 * Holds the lobby's geometry and gesture rules to worked numbers: where the dock, ribbon, supply
 * pill and chevrons go for a screen and its safe area, which open panel is shown, how far back the
 * lens stands, and what a released press means. The functions take their input as arguments and
 * return a value, so the tests share no state. Some results are checked against each other, such
 * as the dock against the header button it hangs under.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "screens/HomeLayout.h"

namespace vestrel {
namespace {

TEST(HomeLayout, PhonePortraitPlacesDockRibbonPillAndChevrons) {
    HomeLayout l = LayOutHome(390, 844, {0, 47, 390, 763}, {300, 66.5f, 48, 48});
    EXPECT_FALSE(l.landscape);
    // The inset here is 5 % of the safe width, 0.05 * 390.
    EXPECT_FLOAT_EQ(l.inset, 19.5f);
    EXPECT_FLOAT_EQ(l.ribbonWidth, 340);  // the safe width less the insets, capped
    // Built up from the safe area's bottom: 47 + 763 - 19.5 - 56 for the buttons. The ribbon sits
    // 44 higher, its own 36 plus a gap of 8.
    EXPECT_FLOAT_EQ(l.dockY, 734.5f);
    EXPECT_FLOAT_EQ(l.ribbonY, 690.5f);
    ASSERT_TRUE(l.supplyPill);
    // The pill ends at the right inset: 193.5 + 177 = 370.5 = 390 - 19.5.
    EXPECT_FLOAT_EQ(l.supplyPill->x, 193.5f);
    EXPECT_FLOAT_EQ(l.supplyPill->width, 177);
    EXPECT_FLOAT_EQ(l.supplyPill->y, 66.5f);
    ASSERT_TRUE(l.chevronY);
    // The chevron's middle stands at 54 % of the safe height; 38 is half of its 76 units.
    EXPECT_NEAR(*l.chevronY, 47 + 0.54f * 763 - 38, 1e-3);
    EXPECT_FLOAT_EQ(l.WorldTourButton().width, 340 - 66);
}

TEST(HomeLayout, ShortLandscapeHidesChevronsRatherThanCoverTheRibbon) {
    HomeLayout l = LayOutHome(844, 390, {47, 0, 750, 369}, {700, 24, 48, 48});
    EXPECT_TRUE(l.landscape);
    EXPECT_FLOAT_EQ(l.inset, 24);
    EXPECT_FLOAT_EQ(l.ribbonWidth, 315);
    // The same stacking from the bottom as in portrait: 369 - 24 - 56, then 44 less for the
    // ribbon.
    EXPECT_FLOAT_EQ(l.dockY, 289);
    EXPECT_FLOAT_EQ(l.ribbonY, 245);
    EXPECT_FALSE(l.chevronY);
    ASSERT_TRUE(l.supplyPill);
    EXPECT_FLOAT_EQ(l.supplyPill->width, 212);

    // A taller landscape screen has the room and shows them below the header.
    HomeLayout tall = LayOutHome(1024, 768, {0, 0, 1024, 768}, {0, 24, 48, 48});
    ASSERT_TRUE(tall.chevronY);
    // Both sides carry the half height of 38, so this compares middles; the chevron's top must be
    // at least 142 below the top of the content.
    EXPECT_GE(*tall.chevronY + 38, tall.top + 48 + 8 + 86 + 38);
    EXPECT_LE(*tall.chevronY + 76, tall.ribbonY);
}

TEST(HomeLayout, NarrowHeaderDropsTheSupplyPill) {
    EXPECT_FALSE(LayOutHome(200, 400, {0, 0, 200, 400}, {}).supplyPill);
    EXPECT_TRUE(LayOutHome(300, 600, {0, 0, 300, 600}, {}).supplyPill);
}

TEST(HomeLayout, EmptyOrBrokenSafeAreaMeansTheWholeScreen) {
    // The NaN width needs its own case because any ordered comparison with NaN is false, so a
    // plain test for a width of 0 or less would let it through.
    for (Rect safe : {Rect(0, 0, 0, 0), Rect(10, 10, -40, 300), Rect(0, 0, NAN, 100)}) {
        Rect used = UsableSafeArea(safe, 390, 844);
        EXPECT_EQ(used.width, 390);
        EXPECT_EQ(used.height, 844);
        // The raw rectangle goes in here, so the layout has to make the same fallback itself.
        HomeLayout l = LayOutHome(390, 844, safe, {});
        EXPECT_GT(l.ribbonWidth, 0);
        EXPECT_FLOAT_EQ(l.dockY, 844 - 19.5f - 56);
    }
}

TEST(HomeDock, PortraitPhoneIsOneColumnOfFourUnderTheHeaderButton) {
    Rect safe(0, 47, 390, 763);
    HomeDockLayout d = LayOutHomeDock(safe);
    Rect header = HomeHeaderRightButton(safe);
    EXPECT_FALSE(d.landscape);
    // Four cells of 32, three gaps of 5 and a margin of 5 at both ends: 128 + 15 + 10 = 153. The
    // step from cell to cell is therefore 37.
    EXPECT_FLOAT_EQ(d.dock.height, 153);
    EXPECT_FLOAT_EQ(d.dock.xMax(), header.xMax());
    EXPECT_FLOAT_EQ(d.dock.y, header.yMax() + 8);
    for (int i = 0; i < 4; ++i) {
        Rect c = d.Cell(i);
        EXPECT_FLOAT_EQ(c.width, 98) << i;
        EXPECT_FLOAT_EQ(c.height, 32) << i;
        EXPECT_FLOAT_EQ(c.x, d.dock.x + 5) << i;
        EXPECT_FLOAT_EQ(c.y, d.dock.y + 5 + 37 * i) << i;
        EXPECT_LE(c.yMax(), d.dock.yMax()) << i;
    }
}

TEST(HomeDock, LandscapeIsTwoColumnsOfTwo) {
    Rect safe(47, 0, 750, 369);
    HomeDockLayout d = LayOutHomeDock(safe);
    EXPECT_TRUE(d.landscape);
    // Two cells of 94 with a gap and two margins of 5 give 203; two rows of 32 give 79 in the same
    // way.
    EXPECT_FLOAT_EQ(d.dock.width, 203);
    EXPECT_FLOAT_EQ(d.dock.height, 79);
    EXPECT_FLOAT_EQ(d.dock.xMax(), HomeHeaderRightButton(safe).xMax());
    // Cells fill row by row: 0 and 1 on top, 2 and 3 beneath.
    const float xs[] = {0, 99, 0, 99}, ys[] = {0, 0, 37, 37};
    for (int i = 0; i < 4; ++i) {
        Rect c = d.Cell(i);
        EXPECT_FLOAT_EQ(c.width, 94) << i;
        EXPECT_FLOAT_EQ(c.x, d.dock.x + 5 + xs[i]) << i;
        EXPECT_FLOAT_EQ(c.y, d.dock.y + 5 + ys[i]) << i;
        EXPECT_LE(c.xMax(), d.dock.xMax()) << i;
    }
    // Between 1.15 and 1.2 the dock is already landscape while the lobby is not.
    EXPECT_TRUE(LayOutHomeDock({0, 0, 460, 390}).landscape);
    // 460 / 390 is about 1.18, between the two limits.
    EXPECT_FALSE(LayOutHome(460, 390, {0, 0, 460, 390}, {}).landscape);
}

TEST(HomeRibbon, AStreakOfTwoGivesTheFlameSixteenUnitsOfTheBar) {
    Rect ribbon(19.5f, 690.5f, 340, 36);
    HomeRibbonLayout one = LayOutHomeRibbon(ribbon, 1), two = LayOutHomeRibbon(ribbon, 2);
    EXPECT_FALSE(one.flame);
    ASSERT_TRUE(two.flame);
    // The flame's room comes out of the bar, so the bar must end before the flame starts and the
    // flame must stay inside the ribbon.
    EXPECT_FLOAT_EQ(one.cheerBar.width - two.cheerBar.width, 16);
    EXPECT_LE(two.cheerBar.xMax(), two.flame->x);
    EXPECT_LE(two.flame->xMax(), ribbon.xMax());
    // 320 is the ribbon's width less 20, which makes the title 136.4 wide.
    EXPECT_FLOAT_EQ(one.title.width, 0.62f * 320 - 62);

    // A narrow ribbon keeps its floors.
    HomeRibbonLayout narrow = LayOutHomeRibbon({0, 0, 60, 36}, 5);
    // The same formula would give 0.62 * 40 - 62 = -37.2 here, so without the floor the width
    // would be negative.
    EXPECT_FLOAT_EQ(narrow.title.width, 48);
    EXPECT_FLOAT_EQ(narrow.cheerBar.width, 20);
}

TEST(HomeRibbon, SquadDotsSitCentredOnTheButtonsBottomEdge) {
    Rect button(19.5f, 734.5f, 58, 56);
    Rect first = SquadDotRect(button, 0), last = SquadDotRect(button, 2);
    EXPECT_NEAR((first.x + last.xMax()) / 2, button.center().x, 1e-4);
    EXPECT_FLOAT_EQ(first.yMax(), button.yMax() - 1);
    // The dots step by 7.5, which puts the middle one of the three on the button's centre line.
    EXPECT_FLOAT_EQ(SquadDotRect(button, 1).x - first.x, 7.5f);
}

TEST(HomePanels, OnlyTheFirstOpenPanelWins) {
    EXPECT_EQ(FirstOpenHomePanel({}), HomePanel::None);
    HomePanelFlags all{true, true, true, true, true, true};
    EXPECT_EQ(FirstOpenHomePanel(all), HomePanel::SpotPicker);
    all.spotPicker = false;
    EXPECT_EQ(FirstOpenHomePanel(all), HomePanel::CoursePicker);
    // The flags are filled by position, so reordering the struct's fields would change what these
    // lines test. Here the fourth and sixth are set and the fourth wins.
    EXPECT_EQ(FirstOpenHomePanel({false, false, false, true, false, true}), HomePanel::Settings);
    EXPECT_EQ(FirstOpenHomePanel({false, false, false, false, false, true}), HomePanel::Ota);
}

struct LensCase {
    const char* name;
    HomeLensInput in;
    float fov, distance, height;
};

// In portrait the squad distances fit a half width to be covered: distance * tan(20°) * 9/16 is
// 1.28 for three members and 0.82 for two. In landscape three members get the same 1.28 from 49 %
// of the screen's width. The zero-size window fits an aspect held at 0.25, which keeps the
// division finite. Outside the squad tab the pinch simply scales the distance, so 0.5 halves
// 3.36368 to 1.68184.
TEST(HomeLens, DistanceFieldOfViewAndAim) {
    const float portrait = 9.0f / 16, landscape = 16.0f / 9;
    const LensCase cases[] = {
        {"one idol portrait", {portrait}, 32, 3.36368f, 1.23f},
        {"one idol landscape", {landscape}, 32, 2.85596f, 1.33f},
        {"full look portrait", {portrait, true}, 35, 4.84834f, 0.93f},
        {"pinched in", {portrait, false, false, false, 1, 0.5f}, 32, 1.68184f, 1.23f},
        {"three on the squad tab, portrait", {portrait, false, true, true, 3}, 40, 6.25204f, 1.23f},
        {"three on the squad tab, landscape", {landscape, false, true, true, 3}, 40, 4.03711f, 1.33f},
        {"two on the squad tab, portrait", {portrait, false, true, true, 2}, 40, 4.00521f, 1.23f},
        // The squad frame ignores the pinch; one member needs no widening.
        {"one on the squad tab", {portrait, false, true, true, 1, 0.5f}, 40, 2.65f, 1.23f},
        {"zero-size window", {0, false, true, true, 3}, 40, 14.0671f, 1.23f},
    };
    for (const LensCase& c : cases) {
        HomeLens lens = HomeLensFor(c.in);
        EXPECT_FLOAT_EQ(lens.fieldOfView, c.fov) << c.name;
        EXPECT_NEAR(lens.distance, c.distance, 1e-3) << c.name;
        EXPECT_FLOAT_EQ(lens.height, c.height) << c.name;
        EXPECT_TRUE(std::isfinite(lens.distance)) << c.name;
    }
    // A NaN aspect must not reach the camera either, as it would spread into whatever is computed
    // from the distance.
    EXPECT_TRUE(std::isfinite(HomeLensFor({NAN}).distance));
}

// A unit of drag turns the yaw by 0.42 degrees and the pitch by 0.26 the other way, so 1000 units
// overshoot either pitch stop. Yaw has no stop: 170 + 21 = 191 comes back as -169.
TEST(HomeOrbit, PitchStopsAndYawWraps) {
    EXPECT_FLOAT_EQ(OrbitHomeAngles(0, 0, 0, 1000).y, HomeOrbitMinPitch);
    EXPECT_FLOAT_EQ(OrbitHomeAngles(0, 0, 0, -1000).y, HomeOrbitMaxPitch);
    EXPECT_NEAR(OrbitHomeAngles(170, 0, 50, 0).x, -169, 1e-3);  // 170 + 21 wraps past 180
    EXPECT_NEAR(OrbitHomeAngles(-170, 0, -50, 0).x, 169, 1e-3);
    EXPECT_FLOAT_EQ(OrbitHomeAngles(0, 10, 0, -10).y, 12.6f);  // dragging up raises the camera
}

// Exactly 8 units is still a press; the limit has to be passed. Positions are in pixels and are
// divided by the scale, so at scale 2 a move of 16 is 8 units and one of 17 is 8.5.
TEST(HomeOrbit, PressBecomesOrbitBeyondEightUnits) {
    EXPECT_FALSE(PressBecomesOrbit({100, 100}, {108, 100}, 1));
    EXPECT_TRUE(PressBecomesOrbit({100, 100}, {108.5f, 100}, 1));
    EXPECT_FALSE(PressBecomesOrbit({100, 100}, {116, 100}, 2));  // 8 units at twice the scale
    EXPECT_TRUE(PressBecomesOrbit({100, 100}, {117, 100}, 2));
}

// The cases fix the order of the decisions. A flick is looked for first, even while orbiting, then
// a running orbit ends, and only a press that never orbited can be a tap. A flick to the left goes
// to the next channel. It has to be clearly sideways: 60 across with 50 down is refused although
// the sideways part is larger.
TEST(HomeOrbit, ReleaseAgainstThresholds) {
    struct Case {
        Vector2 travel;
        float seconds;
        bool orbiting, canFlick;
        HomeRelease want;
    } cases[] = {
        {{-60, 5}, 0.2f, true, true, HomeRelease::NextChannel},
        {{60, 5}, 0.2f, false, true, HomeRelease::PreviousChannel},
        {{-60, 5}, 0.2f, false, false, HomeRelease::None},     // no flick in the spot preview
        {{-60, 5}, 0.4f, true, true, HomeRelease::EndOrbit},   // too slow for a flick
        {{-44, 0}, 0.1f, false, true, HomeRelease::None},      // not far enough, not a tap either
        {{-60, 50}, 0.1f, true, true, HomeRelease::EndOrbit},  // too steep for a flick
        {{0, 0}, 0.3f, true, true, HomeRelease::EndOrbit},     // an orbit that came back is no tap
        {{8, 8}, 0.3f, false, true, HomeRelease::Tap},
        {{9, 9}, 0.3f, false, true, HomeRelease::None},
        {{0, 0}, 0.7f, false, true, HomeRelease::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyHomeRelease(c.travel, c.seconds, c.orbiting, c.canFlick), c.want)
            << c.travel.x << "," << c.travel.y << " after " << c.seconds;
}

}  // namespace
}  // namespace vestrel
