/*
 * Checks the spot picker's layout, then drives the picker through simulated taps and keys. The
 * screen tests open the picker, edit its working board of channels and picks, and then apply,
 * preview or close. Apply writes the board to PlayerPrefs, whereas closing the hub drops it. Saved
 * values are also held in memory behind loaded flags, so a test that wants to see what was really
 * stored clears those flags before reading.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/PlayerPrefs.h"
#include "rules/RunnerCatalog.h"
#include "screens/HomeChannels.h"
#include "screens/SpotPicker.h"
#include "screens/SpotTray.h"
#include "screens/test/HomeDirector.h"

namespace vestrel {
namespace {

void ExpectRect(const Rect& got, const Rect& want, const char* what) {
    EXPECT_FLOAT_EQ(got.x, want.x) << what;
    EXPECT_FLOAT_EQ(got.y, want.y) << what;
    EXPECT_FLOAT_EQ(got.width, want.width) << what;
    EXPECT_FLOAT_EQ(got.height, want.height) << what;
}

// The rows stack upwards from the bottom of the safe area. In the portrait case the buttons end at
// 944, 16 above the edge; the tray ends at 888 and the map at 806, each 8 above the row below it.
// In landscape the map and tray stop at 780 wide and are centred, which gives x = (960 - 780) / 2
// = 90. Where room runs out, the least sizes win: the short map ends at 202, over the tray that
// starts at 160, and the narrow Apply ends at 308, past the safe area's right edge at 220.
TEST(SpotPicker, ButtonsTrayAndMapShareTheSafeArea) {
    struct Case {
        const char* what;
        Rect safe;
        bool wide;
        Rect preview, remove, apply, map, tray;
    } cases[] = {
        {"portrait", {0, 0, 540, 960}, false, {80, 896, 96, 48}, {184, 896, 76, 48}, {268, 896, 192, 48},
         {16, 68, 508, 738}, {16, 814, 508, 74}},
        {"landscape, map capped", {0, 0, 960, 540}, true, {290, 476, 108, 48}, {406, 476, 86, 48},
         {500, 476, 170, 48}, {90, 68, 780, 322}, {90, 398, 780, 70}},
        {"short: the map keeps its least height", {0, 0, 320, 300}, false, {10, 242, 96, 48},
         {114, 242, 76, 48}, {198, 242, 112, 48}, {10, 62, 300, 140}, {10, 160, 300, 74}},
        {"narrow: Apply keeps its least width", {20, 40, 200, 700}, false, {30, 682, 96, 48},
         {134, 682, 76, 48}, {218, 682, 90, 48}, {30, 102, 180, 490}, {30, 600, 180, 74}},
    };
    for (const Case& c : cases) {
        SpotPickerLayout l = LayOutSpotPicker(c.safe);
        EXPECT_EQ(l.wide, c.wide) << c.what;
        ExpectRect(l.preview, c.preview, c.what);
        ExpectRect(l.remove, c.remove, c.what);
        ExpectRect(l.apply, c.apply, c.what);
        ExpectRect(l.map, c.map, c.what);
        ExpectRect(l.tray, c.tray, c.what);
    }
}

class SpotPickerScreen : public test::HomeDirector {
protected:
    // Stored keys and loaded copies both have to go: with either left, channels or spots from an
    // earlier test could fill the board. The base SetUp must run first because it provides the
    // director used here.
    void SetUp() override {
        test::HomeDirector::SetUp();
        PlayerPrefs::DeleteKey(HomeChannelsKey);
        PlayerPrefs::DeleteKey(HomeSpotKey);
        d->homeChannels.clear();
        d->homeChannelsLoaded = false;
        d->homeSpots.clear();
        d->homeSpotsLoaded = false;
    }
    // Layout rectangles are in GUI units while the input feed takes scaled positions, hence the
    // multiplication. Press and release get a frame each so that the screen sees both changes.
    void Tap(const Rect& gui) {
        Vector2 at = gui.center() * FixedCourseDemo::GuiScale();
        Input::FeedMouseButton(0, true, at);
        test::Frame();
        Input::FeedMouseButton(0, false, at);
        test::Frame();
    }
    // Keeps party order, because the board is compared with it element by element.
    std::vector<int> Squad() const {
        std::vector<int> all;
        for (int party = 0; party < d->squad.Count(); ++party) all.push_back(d->squad.PerformerAt(party));
        return all;
    }
};

TEST_F(SpotPickerScreen, TheSquadFillsAnUnsavedBoardAndApplySavesItAsChannels) {
    ASSERT_GE(d->squad.Count(), 1);
    int featured = d->HomeFeaturedPerformer();
    d->OpenHomeSpotPicker();
    ASSERT_TRUE(d->spotPickerOpen);
    EXPECT_EQ(d->spotChannels, Squad());
    EXPECT_EQ(d->spotPickWho, featured);
    for (int idol : d->spotChannels) EXPECT_EQ(d->spotPicks[idol], FixedCourseDemo::DefaultHomeSpot());

    ASSERT_FALSE(d->courses.empty());
    const GwangalliCourse& course = d->courses.back();
    // The featured idol gets a real course and the others an unknown course id, so one Apply
    // covers both the kept spot and the fallback.
    d->spotPicks[featured] = {course.Id(), 40};
    for (int idol : d->spotChannels)
        if (idol != featured) d->spotPicks[idol] = {"gone", 12};  // placed on the scenic course
    test::Frame();
    Tap(d->CurrentSpotPickerLayout().apply);
    EXPECT_FALSE(d->spotPickerOpen);
    EXPECT_TRUE(PlayerPrefs::HasKey(HomeChannelsKey));
    // Forces the roster and spots to be read back from PlayerPrefs; otherwise the checks below
    // could pass on values still in memory.
    d->homeChannelsLoaded = false;
    d->homeSpotsLoaded = false;
    EXPECT_EQ(d->HomeChannelRoster(), Squad());
    // The distance comes back as adjusted by ClearHomeSpot, so the expected value goes through the
    // same function instead of using the raw 40.
    EXPECT_EQ(d->HomeSpotOf(featured), (FixedCourseDemo::HomeSpot{course.Id(), FixedCourseDemo::ClearHomeSpot(course, 40)}));
    EXPECT_EQ(d->HomeFeaturedPerformer(), featured);
    const GwangalliCourse& scenic = GwangalliCourse::Scenic();
    for (int idol : d->spotChannels)
        if (idol != featured)
            EXPECT_EQ(d->HomeSpotOf(idol), (FixedCourseDemo::HomeSpot{scenic.Id(), FixedCourseDemo::ClearHomeSpot(scenic, 12)}));
}

TEST_F(SpotPickerScreen, RemoveSelectsTheNeighbourAndStopsAtOneIdol) {
    int a = 0, b = 1, c = 2;
    ASSERT_GE(RunnerCatalog::Count(), 3);
    d->SetHomeChannels({a, b, c});
    d->OpenHomeSpotPicker();
    d->spotPickWho = c;
    test::Frame();
    // The rectangle is taken once and reused for three taps, which relies on the layout not
    // depending on how many idols are on the board.
    Rect remove = d->CurrentSpotPickerLayout().remove;
    Tap(remove);
    EXPECT_EQ(d->spotChannels, (std::vector<int>{a, b}));
    EXPECT_EQ(d->spotPickWho, b) << "the last idol removed selects the new last";
    EXPECT_EQ(d->spotPicks.count(c), 0u);
    // Removing the first idol covers the other direction: the selection moves to the one that
    // takes its place, b.
    d->spotPickWho = a;
    Tap(remove);
    EXPECT_EQ(d->spotChannels, (std::vector<int>{b}));
    EXPECT_EQ(d->spotPickWho, b);
    Tap(remove);
    EXPECT_EQ(d->spotChannels, (std::vector<int>{b})) << "a single idol cannot be removed";

    d->CloseWorldTourHub();
    EXPECT_FALSE(d->spotPickerOpen);
    // Makes the roster come from the saved channels, which still hold all three idols because
    // Apply was not tapped.
    d->homeChannelsLoaded = false;
    EXPECT_EQ(d->HomeChannelRoster(), (std::vector<int>{a, b, c})) << "closing discards the board";
}

TEST_F(SpotPickerScreen, PreviewShowsThePickOnTheStageAndEscapeReturnsToTheMap) {
    d->OpenHomeSpotPicker();
    int who = d->spotPickWho;
    ASSERT_GE(who, 0);
    test::Frame();
    Tap(d->CurrentSpotPickerLayout().preview);
    EXPECT_TRUE(d->spotPreviewing);
    EXPECT_EQ(d->HomeFeaturedPerformer(), who);
    Input::FeedKey(KeyCode::Escape, true);
    test::Frame();
    Input::FeedKey(KeyCode::Escape, false);
    EXPECT_FALSE(d->spotPreviewing);
    EXPECT_TRUE(d->spotPickerOpen);
    // An index that is not on the board must leave the preview off.
    d->EnterSpotPreview(-1);
    EXPECT_FALSE(d->spotPreviewing) << "only a board idol can be previewed";
}

TEST_F(SpotPickerScreen, TappingATrayCardPutsTheIdolOnTheBoard) {
    ASSERT_GE(RunnerCatalog::Count(), 2);
    // Starts with idol 0 alone so that tapping card 1 has to add an idol and select it, not merely
    // select one already there.
    d->SetHomeChannels({0});
    d->OpenHomeSpotPicker();
    d->idolCasting.reset();  // every idol counts as unlocked
    test::Frame();
    SpotTrayStrip strip = LayOutSpotTray(d->CurrentSpotPickerLayout().tray, RunnerCatalog::Count());
    Tap(strip.Card(1, false));
    EXPECT_EQ(d->spotChannels, (std::vector<int>{0, 1}));
    EXPECT_EQ(d->spotPickWho, 1);
    EXPECT_TRUE(d->spotPickerOpen);
}

TEST_F(SpotPickerScreen, APressOnARouteMovesTheSelectedIdolThere) {
    d->SetHomeChannels({0, 1});
    d->OpenHomeSpotPicker();
    d->spotPickWho = 1;
    test::Frame();
    // The district rectangle is recorded while a frame runs, so the projections below need the
    // frame above and a map of usable width.
    ASSERT_GT(d->lastSpotDistrictRect.width, 10);
    int index = -1;
    // Takes the first course that is in the shown chapter, has a projected route and is not
    // scenic; a press needs a route on the map to snap to.
    for (int i = 0; i < static_cast<int>(d->courses.size()) && index < 0; ++i)
        if (d->courses[i].Chapter() == d->mapChapter && d->RouteProjected(i) && !d->courses[i].IsScenic()) index = i;
    ASSERT_GE(index, 0);
    const GwangalliCourse& course = d->courses[index];
    FixedCourseDemo::HomeSpot target{course.Id(), FixedCourseDemo::ClearHomeSpot(course, 0.5f * float(course.Length()))};
    Vector2 point;
    ASSERT_TRUE(d->SpotOnMap(target, d->lastSpotDistrictRect, point));
    // The target only serves to find a point on the map. The expected pick is what SnapToCourse
    // makes of that point, since snapping along the projected route need not return the exact
    // starting distance.
    FixedCourseDemo::HomeSpot snapped;
    ASSERT_TRUE(d->SnapToCourse(point, d->lastSpotDistrictRect, snapped));
    Vector2 gui = point;
    Input::FeedMouseButton(0, true, gui * FixedCourseDemo::GuiScale());
    test::Frame();
    Input::FeedMouseButton(0, false, gui * FixedCourseDemo::GuiScale());
    test::Frame();
    EXPECT_EQ(d->spotPicks[1], snapped);
    EXPECT_EQ(d->spotPicks[0], FixedCourseDemo::DefaultHomeSpot()) << "only the selected idol moves";
    // A point 2000 units lower is far outside the snap radius, so the press must be refused.
    EXPECT_FALSE(d->SnapToCourse({point.x, point.y + 2000}, d->lastSpotDistrictRect, snapped));
}


TEST_F(SpotPickerScreen, ThePreviewAndApplyStandTheIdolOnItsSpotsCourse) {
    d->OpenHomeSpotPicker();
    int who = d->spotPickWho;
    ASSERT_GE(who, 0);
    const GwangalliCourse* busan = nullptr;
    const GwangalliCourse* jongno = nullptr;
    // Keeps the first match of each kind, so the cases cover one chapter 1 course, one Jongno
    // course and, separately, the scenic one.
    for (const GwangalliCourse& course : d->courses) {
        if (course.IsScenic()) continue;
        if (!busan && course.Chapter() == 1) busan = &course;
        if (!jongno && course.IsJongno()) jongno = &course;
    }
    ASSERT_TRUE(busan && jongno);
    struct Case {
        const GwangalliCourse* course;
        float distance;
    } cases[] = {{jongno, 30}, {busan, 0.5f * float(busan->Length())}, {&GwangalliCourse::Scenic(), 20}};
    for (const Case& c : cases) {
        d->spotPicks[who] = {c.course->Id(), c.distance};
        d->EnterSpotPreview(who);
        ASSERT_TRUE(d->spotPreviewing);
        EXPECT_EQ(d->homeShownCourse, c.course->Id());
        ASSERT_LT(who, static_cast<int>(d->views.size()));
        ASSERT_TRUE(d->views[who]);
        // The idol stands at the cleared distance with no sideways offset, so the expected
        // position is computed that way and not from the raw pick.
        Vector3 want = c.course->At(FixedCourseDemo::ClearHomeSpot(*c.course, c.distance), 0).position;
        Vector3 got = d->views[who]->Root()->localPosition();
        EXPECT_NEAR((got - want).magnitude(), 0, 1e-3f) << c.course->Id();
        // Leaves the preview by hand so that the next case's ASSERT_TRUE proves a new entry and
        // not a leftover flag.
        d->spotPreviewing = false;
    }
    d->spotPicks[who] = {jongno->Id(), 30};
    test::Frame();
    Tap(d->CurrentSpotPickerLayout().apply);
    ASSERT_FALSE(d->spotPickerOpen);
    EXPECT_EQ(d->homeShownCourse, jongno->Id()) << "the applied spot stays behind the home stage";

    d->ReturnHome();
    EXPECT_EQ(d->homeShownCourse, jongno->Id()) << "coming home shows the saved spot again";
    // The stored key, the loaded flag and the spots in memory are all cleared, so ReturnHome has
    // no saved spot to find and must fall back to the scenic course.
    PlayerPrefs::DeleteKey(HomeSpotKey);
    d->homeSpotsLoaded = false;
    d->homeSpots.clear();
    d->ReturnHome();
    EXPECT_EQ(d->homeShownCourse, GwangalliCourse::Scenic().Id()) << "without a saved spot the stage is the promenade";
}

}  // namespace
}  // namespace vestrel
