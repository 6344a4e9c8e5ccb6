/*
 * Checks the card tray of the spot picker. The geometry tests lay out a strip with LayOutSpotTray
 * and hit-test points on it with SpotTrayCardAt, with no director involved. The board tests open
 * the picker on a HomeDirector, overwrite its state to stage a case, call SelectRunnerOnSpotShelf
 * and read the state back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Time.h"
#include "rules/RunnerCatalog.h"
#include "screens/HomeChannels.h"
#include "screens/SpotTray.h"
#include "director/screens_test/HomeDirector.h"

namespace vestrel {
namespace {

const Rect Tray(16, 814, 508, 74);

TEST(SpotTray, CardsShrinkToTheirLeastWidthThenOverlapToSpanTheTray) {
    // The strip starts 52 into the tray and is 446 wide, from x 68 to 514. Four cards take 4 x 54
    // + 3 x 10 = 246, leaving 100 on each side, so the first is at 168. Fifteen at width 42 need
    // 630, so the gap turns negative, about -13.1.
    struct Case {
        int idols;
        float firstX, width, gap;
    } cases[] = {
        {0, 68, 54, 0},
        {1, 264, 54, 0},
        {4, 168, 54, 10},
        {15, 68, 42, (446.0f - 630) / 14},
    };
    for (const Case& c : cases) {
        SpotTrayStrip s = LayOutSpotTray(Tray, c.idols);
        EXPECT_FLOAT_EQ(s.firstX, c.firstX) << c.idols;
        EXPECT_FLOAT_EQ(s.cardWidth, c.width) << c.idols;
        EXPECT_FLOAT_EQ(s.gap, c.gap) << c.idols;
        EXPECT_FLOAT_EQ(s.cardY, 820) << c.idols;
        EXPECT_FLOAT_EQ(s.cardHeight, 62) << c.idols;
    }
    EXPECT_FLOAT_EQ(LayOutSpotTray(Tray, 15).Card(14, false).xMax(), Tray.x + 52 + 446) << "overlapping cards still end at the strip's edge";
}

TEST(SpotTray, ThePressGoesToTheCardDrawnOnTop) {
    SpotTrayStrip s = LayOutSpotTray(Tray, 15);
    Rect one = s.Card(1, false), two = s.Card(2, false);
    ASSERT_LT(two.x, one.xMax());
    // Card 1 ends near 138.9 and card 2 starts near 125.7, so this x lies inside both.
    float overlap = (two.x + one.xMax()) / 2;
    EXPECT_EQ(SpotTrayCardAt(s, {overlap, 850}, -1), 2);
    EXPECT_EQ(SpotTrayCardAt(s, {one.x + 1, 850}, -1), 1);
    // The last argument is the raised card, -1 for none; resting cards start at y 820.
    EXPECT_EQ(SpotTrayCardAt(s, {overlap, 817}, 1), 1) << "only the raised card reaches that high";
    EXPECT_EQ(SpotTrayCardAt(s, {overlap, 817}, -1), -1);
    EXPECT_EQ(SpotTrayCardAt(s, {40, 850}, -1), -1) << "the counter is not a card";
}

using SpotTrayBoard = test::HomeDirector;

TEST_F(SpotTrayBoard, AnIdolPastAFullBoardIsRefusedWithAFlash) {
    ASSERT_GE(RunnerCatalog::Count(), 4);
    d->SetHomeChannels({0, 1, 2});
    d->spotPicker.OpenHomeSpotPicker();
    d->spotPicker.SelectRunnerOnSpotShelf(2);
    EXPECT_EQ(d->spotPicker.state.spotPickWho, 2);
    // The shipped roster is smaller than the board; stand-ins fill the other places.
    d->spotPicker.state.spotChannels = {0, 1, 2, 40, 41};
    d->spotPicker.state.spotPickWho = 0;
    d->spotPicker.SelectRunnerOnSpotShelf(3);
    EXPECT_EQ(d->spotPicker.state.spotPickWho, 0) << "a full board selects nothing";
    EXPECT_EQ(d->spotPicker.state.spotChannels.size(), 5u);
    // Reading with operator[] here would insert the very entry that must be absent.
    EXPECT_EQ(d->spotPicker.state.spotPicks.count(3), 0u);
    EXPECT_NEAR(d->spotPicker.state.spotBoardFullAt, Time::unscaledTime(), 1e-3);

    // With one place free, the same call appends runner 3 and gives it its home spot as its pick.
    d->spotPicker.state.spotChannels.pop_back();
    d->spotPicker.SelectRunnerOnSpotShelf(3);
    EXPECT_EQ(d->spotPicker.state.spotChannels, (std::vector<int>{0, 1, 2, 40, 3}));
    EXPECT_EQ(d->spotPicker.state.spotPicks[3], d->homeSpotBook.HomeSpotOf(3));
    EXPECT_EQ(d->spotPicker.state.spotPickWho, 3);
}

TEST_F(SpotTrayBoard, SelectingAnIdolWhosePickIsInSeoulSwitchesTheMap) {
    const GwangalliCourse* seoul = nullptr;
    for (const GwangalliCourse& course : d->courses)
        if (course.Chapter() == 2) seoul = &course;
    if (!seoul) GTEST_SKIP() << "no Jongno course loaded";
    d->SetHomeChannels({0, 1});
    d->spotPicker.OpenHomeSpotPicker();
    d->spotPicker.state.spotPickWho = 0;
    // Start on the other chapter, so that the switch to 2 shows.
    d->mapHub.state.mapChapter = 1;
    d->spotPicker.state.spotPicks[1] = {seoul->Id(), 30};
    d->spotPicker.SelectRunnerOnSpotShelf(1);
    EXPECT_EQ(d->mapHub.state.mapChapter, 2);
    EXPECT_EQ(d->mapHub.state.cachedProjectedChapter, 0);
}

}  // namespace
}  // namespace vestrel
