/*
 * Checks the picker that places home idols on the course map, from its layout up to drag gestures
 * on the board. Opening it copies the saved channels, or the squad when none are saved, into
 * working lists; taps and drags change those lists, Apply writes them to the preferences, and
 * closing discards them. The tests shape the working state directly, step a frame so that map and
 * pieces are up to date, then aim input at them. Points are in GUI units until GuiScale turns them
 * into pixels, and gesture times come from the length of the frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/PlayerPrefs.h"
#include "rules/GameLocale.h"
#include "rules/RunnerCatalog.h"
#include "screens/HomeChannels.h"
#include "screens/SpotPicker.h"
#include "screens/SpotTray.h"
#include "director/screens_test/HomeDirector.h"

namespace vestrel {
namespace {

// Compares the four numbers one by one, so a failure names the side that moved as well as the
// case.
void ExpectRect(const Rect& got, const Rect& want, const char* what) {
    EXPECT_FLOAT_EQ(got.x, want.x) << what;
    EXPECT_FLOAT_EQ(got.y, want.y) << what;
    EXPECT_FLOAT_EQ(got.width, want.width) << what;
    EXPECT_FLOAT_EQ(got.height, want.height) << what;
}

TEST(SpotPicker, ButtonsTrayAndMapShareTheSafeArea) {
    // In portrait the button row is 96 + 8 + 76 + 8 + 192 = 380 wide and centred, so it starts at
    // (540 - 380) / 2 = 80. Above it the tray ends at 888 and the map at 806, each with 8 to
    // spare. In landscape the map stops at 780 wide and is centred at x = 90.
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
    void SetUp() override {
        test::HomeDirector::SetUp();
        // The base has already started a director, which may have read saved channels and spots.
        // Deleting the keys is therefore not enough: the cached copies are emptied and marked as
        // not loaded, so the next read goes to the store.
        PlayerPrefs::DeleteKey(HomeChannelsKey);
        PlayerPrefs::DeleteKey(HomeSpotKey);
        d->homeStage.state.homeChannels.clear();
        d->homeStage.state.homeChannelsLoaded = false;
        d->homeSpotBook.state.homeSpots.clear();
        d->homeSpotBook.state.homeSpotsLoaded = false;
    }
    void Tap(const Rect& gui) {
        // Presses the middle of a rectangle given in GUI units and lets go one frame later at the
        // same place, so it counts as a tap and not as a drag.
        Vector2 at = gui.center() * FixedCourseDemo::GuiScale();
        Input::FeedMouseButton(0, true, at);
        test::Frame();
        Input::FeedMouseButton(0, false, at);
        test::Frame();
    }
    std::vector<int> Squad() const {
        std::vector<int> all;
        for (int party = 0; party < d->squad.Count(); ++party) all.push_back(d->squad.PerformerAt(party));
        return all;
    }
};

TEST_F(SpotPickerScreen, TheSquadFillsAnUnsavedBoardAndApplySavesItAsChannels) {
    ASSERT_GE(d->squad.Count(), 1);
    int featured = d->HomeFeaturedPerformer();
    d->spotPicker.OpenHomeSpotPicker();
    ASSERT_TRUE(d->overlays.spotPickerOpen);
    EXPECT_EQ(d->spotPicker.state.spotChannels, Squad());
    EXPECT_EQ(d->spotPicker.state.spotPickWho, featured);
    for (int idol : d->spotPicker.state.spotChannels) EXPECT_EQ(d->spotPicker.state.spotPicks[idol], HomeSpotBook::DefaultHomeSpot());

    ASSERT_FALSE(d->courses.empty());
    const GwangalliCourse& course = d->courses.back();
    d->spotPicker.state.spotPicks[featured] = {course.Id(), 40};
    for (int idol : d->spotPicker.state.spotChannels)
        if (idol != featured) d->spotPicker.state.spotPicks[idol] = {"gone", 12};  // placed on the scenic course
    test::Frame();
    Tap(d->spotPicker.CurrentSpotPickerLayout().apply);
    EXPECT_FALSE(d->overlays.spotPickerOpen);
    EXPECT_TRUE(PlayerPrefs::HasKey(HomeChannelsKey));
    // Marking both caches as not loaded forces a read from the preferences, which shows that Apply
    // stored the board and did not just change memory.
    d->homeStage.state.homeChannelsLoaded = false;
    d->homeSpotBook.state.homeSpotsLoaded = false;
    EXPECT_EQ(d->HomeChannelRoster(), Squad());
    // Apply does not keep the distance as picked: it passes through ClearHomeSpot, so the expected
    // value is worked out in the same way.
    EXPECT_EQ(d->homeSpotBook.HomeSpotOf(featured), (FixedCourseDemo::HomeSpot{course.Id(), HomeSpotBook::ClearHomeSpot(course, 40)}));
    EXPECT_EQ(d->HomeFeaturedPerformer(), featured);
    const GwangalliCourse& scenic = GwangalliCourse::Scenic();
    for (int idol : d->spotPicker.state.spotChannels)
        if (idol != featured) {
            EXPECT_EQ(d->homeSpotBook.HomeSpotOf(idol), (FixedCourseDemo::HomeSpot{scenic.Id(), HomeSpotBook::ClearHomeSpot(scenic, 12)}));
        }
}

TEST_F(SpotPickerScreen, BottomRowLabelsShowWholeInEveryLanguage) {
    // The labels are measured here outside any drawing, so the styles have to be prepared by hand
    // first.
    d->kit.PrepareMenuStyles();
    struct Button {
        Rect SpotPickerLayout::*rect;
        const MapTexts* text;
    } buttons[] = {{&SpotPickerLayout::preview, &SpotPreviewText},
                   {&SpotPickerLayout::remove, &SpotRemoveText},
                   {&SpotPickerLayout::apply, &SpotApplyText}};
    // A phone's safe area in GUI units, both ways up.
    for (Rect safe : {Rect(0, 0, 390, 693), Rect(0, 0, 693, 390)}) {
        SpotPickerLayout l = LayOutSpotPicker(safe);
        for (AppLanguage language : {AppLanguage::Ko, AppLanguage::En, AppLanguage::Ja, AppLanguage::Zh}) {
            GameLocale::Set(language, false);
            for (const Button& b : buttons) {
                const std::string& label = MapText(*b.text);
                // The room for the text is what the icon leaves of the button, not the button's
                // full width.
                float width = GuiKit::IconTextLabelWidth(l.*b.rect);
                GUIStyle& style = d->kit.FitMenuLabel(d->kit.menuButton, label, width, 15, SpotLabelFloor);
                EXPECT_LE(style.CalcSize(GUIContent(label)).x, width) << label << " in " << safe.width << " wide";
            }
        }
    }
    // The language is global; later tests would inherit the last one of the loop.
    GameLocale::Reset();
}

TEST_F(SpotPickerScreen, RemoveSelectsTheNeighbourAndStopsAtOneIdol) {
    int a = 0, b = 1, c = 2;
    ASSERT_GE(RunnerCatalog::Count(), 3);
    d->SetHomeChannels({a, b, c});
    d->spotPicker.OpenHomeSpotPicker();
    d->spotPicker.state.spotPickWho = c;
    test::Frame();
    // LayOutSpotPicker takes only the safe area, so one rectangle serves for all three taps.
    Rect remove = d->spotPicker.CurrentSpotPickerLayout().remove;
    Tap(remove);
    EXPECT_EQ(d->spotPicker.state.spotChannels, (std::vector<int>{a, b}));
    EXPECT_EQ(d->spotPicker.state.spotPickWho, b) << "the last idol removed selects the new last";
    EXPECT_EQ(d->spotPicker.state.spotPicks.count(c), 0u);
    d->spotPicker.state.spotPickWho = a;
    // Removing the first idol selects the one that moves into its place, here idol 1, the only one
    // left.
    Tap(remove);
    EXPECT_EQ(d->spotPicker.state.spotChannels, (std::vector<int>{b}));
    EXPECT_EQ(d->spotPicker.state.spotPickWho, b);
    Tap(remove);
    EXPECT_EQ(d->spotPicker.state.spotChannels, (std::vector<int>{b})) << "a single idol cannot be removed";

    d->mapHub.CloseWorldTourHub();
    EXPECT_FALSE(d->overlays.spotPickerOpen);
    // The next read has to come from the store, where SetHomeChannels left all three.
    d->homeStage.state.homeChannelsLoaded = false;
    EXPECT_EQ(d->HomeChannelRoster(), (std::vector<int>{a, b, c})) << "closing discards the board";
}

TEST_F(SpotPickerScreen, PreviewShowsThePickOnTheStageAndEscapeReturnsToTheMap) {
    d->spotPicker.OpenHomeSpotPicker();
    int who = d->spotPicker.state.spotPickWho;
    ASSERT_GE(who, 0);
    test::Frame();
    Tap(d->spotPicker.CurrentSpotPickerLayout().preview);
    EXPECT_TRUE(d->overlays.spotPreviewing);
    EXPECT_EQ(d->HomeFeaturedPerformer(), who);
    Input::FeedKey(KeyCode::Escape, true);
    test::Frame();
    // The press alone ends the preview; the release is fed only so that the key does not stay
    // down.
    Input::FeedKey(KeyCode::Escape, false);
    EXPECT_FALSE(d->overlays.spotPreviewing);
    EXPECT_TRUE(d->overlays.spotPickerOpen);
    d->spotPicker.EnterSpotPreview(-1);
    EXPECT_FALSE(d->overlays.spotPreviewing) << "only a board idol can be previewed";
}

TEST_F(SpotPickerScreen, TappingATrayCardPutsTheIdolOnTheBoard) {
    ASSERT_GE(RunnerCatalog::Count(), 2);
    d->SetHomeChannels({0});
    d->spotPicker.OpenHomeSpotPicker();
    d->idolCasting.reset();  // every idol counts as unlocked
    test::Frame();
    SpotTrayStrip strip = LayOutSpotTray(d->spotPicker.CurrentSpotPickerLayout().tray, RunnerCatalog::Count());
    Tap(strip.Card(1, false));
    // A new idol joins at the end of the board and becomes the selected one.
    EXPECT_EQ(d->spotPicker.state.spotChannels, (std::vector<int>{0, 1}));
    EXPECT_EQ(d->spotPicker.state.spotPickWho, 1);
    EXPECT_TRUE(d->overlays.spotPickerOpen);
}

TEST_F(SpotPickerScreen, APressOnARouteMovesTheSelectedIdolThere) {
    d->SetHomeChannels({0, 1});
    d->spotPicker.OpenHomeSpotPicker();
    d->spotPicker.state.spotPickWho = 1;
    test::Frame();
    // The map rectangle is filled in when the map is drawn, so the frame above must come first;
    // SpotOnMap and SnapToCourse both measure against it.
    ASSERT_GT(d->spotPicker.state.lastSpotDistrictRect.width, 10);
    // Looks for a route that can be hit: in the chapter shown, projected on the map and not the
    // scenic course.
    int index = -1;
    for (int i = 0; i < static_cast<int>(d->courses.size()) && index < 0; ++i)
        if (d->courses[i].Chapter() == d->mapHub.state.mapChapter && d->spotPicker.RouteProjected(i) && !d->courses[i].IsScenic()) index = i;
    ASSERT_GE(index, 0);
    const GwangalliCourse& course = d->courses[index];
    FixedCourseDemo::HomeSpot target{course.Id(), HomeSpotBook::ClearHomeSpot(course, 0.5f * float(course.Length()))};
    Vector2 point;
    ASSERT_TRUE(d->spotPicker.SpotOnMap(target, d->spotPicker.state.lastSpotDistrictRect, point));
    FixedCourseDemo::HomeSpot snapped;
    // The expected pick comes from SnapToCourse and not from target, because going to the map and
    // back need not return exactly the same distance.
    ASSERT_TRUE(d->spotPicker.SnapToCourse(point, d->spotPicker.state.lastSpotDistrictRect, snapped));
    Vector2 gui = point;
    Input::FeedMouseButton(0, true, gui * FixedCourseDemo::GuiScale());
    test::Frame();
    Input::FeedMouseButton(0, false, gui * FixedCourseDemo::GuiScale());
    test::Frame();
    EXPECT_EQ(d->spotPicker.state.spotPicks[1], snapped);
    EXPECT_EQ(d->spotPicker.state.spotPicks[0], HomeSpotBook::DefaultHomeSpot()) << "only the selected idol moves";
    // A point 2000 units below the route has no course within reach, so the snap reports failure.
    EXPECT_FALSE(d->spotPicker.SnapToCourse({point.x, point.y + 2000}, d->spotPicker.state.lastSpotDistrictRect, snapped));
}


TEST_F(SpotPickerScreen, ThePreviewAndApplyStandTheIdolOnItsSpotsCourse) {
    d->spotPicker.OpenHomeSpotPicker();
    int who = d->spotPicker.state.spotPickWho;
    ASSERT_GE(who, 0);
    const GwangalliCourse* busan = nullptr;
    const GwangalliCourse* jongno = nullptr;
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
        d->spotPicker.state.spotPicks[who] = {c.course->Id(), c.distance};
        d->spotPicker.EnterSpotPreview(who);
        ASSERT_TRUE(d->overlays.spotPreviewing);
        EXPECT_EQ(d->homeStage.state.homeShownCourse, c.course->Id());
        ASSERT_LT(who, static_cast<int>(d->views.size()));
        ASSERT_TRUE(d->views[who]);
        // The idol stands at the cleared distance, not the picked one, so the expected position
        // has to go through ClearHomeSpot as well.
        Vector3 want = c.course->At(HomeSpotBook::ClearHomeSpot(*c.course, c.distance), 0).position;
        Vector3 got = d->views[who]->Root()->localPosition();
        EXPECT_NEAR((got - want).magnitude(), 0, 1e-3f) << c.course->Id();
        // Ends the preview by hand so that the next case enters it anew and not from within the
        // last one.
        d->overlays.spotPreviewing = false;
    }
    d->spotPicker.state.spotPicks[who] = {jongno->Id(), 30};
    test::Frame();
    Tap(d->spotPicker.CurrentSpotPickerLayout().apply);
    ASSERT_FALSE(d->overlays.spotPickerOpen);
    EXPECT_EQ(d->homeStage.state.homeShownCourse, jongno->Id()) << "the applied spot stays behind the home stage";

    d->ReturnHome();
    EXPECT_EQ(d->homeStage.state.homeShownCourse, jongno->Id()) << "coming home shows the saved spot again";
    // The stored key, the loaded flag and the cached map all have to go, or the old spot could
    // still be found.
    PlayerPrefs::DeleteKey(HomeSpotKey);
    d->homeSpotBook.state.homeSpotsLoaded = false;
    d->homeSpotBook.state.homeSpots.clear();
    d->ReturnHome();
    EXPECT_EQ(d->homeStage.state.homeShownCourse, GwangalliCourse::Scenic().Id()) << "without a saved spot the stage is the promenade";
}


// The frame length is a parameter because holds and double taps are judged by elapsed time; by
// default a step is a sixtieth of a second.
void Press(Vector2 gui, double seconds = 1.0 / 60.0) {
    Input::FeedMouseButton(0, true, gui * FixedCourseDemo::GuiScale());
    test::Frame(seconds);
}
void Move(Vector2 gui, double seconds = 1.0 / 60.0) {
    Input::FeedMouseMove(gui * FixedCourseDemo::GuiScale());
    test::Frame(seconds);
}
void Release(Vector2 gui, double seconds = 1.0 / 60.0) {
    Input::FeedMouseButton(0, false, gui * FixedCourseDemo::GuiScale());
    test::Frame(seconds);
}

// Two idols on one route of the shown city, apart enough that their pieces do not fan out.
class SpotBoardGestures : public SpotPickerScreen {
protected:
    // Set by SetUp from the first course that qualifies. It points into d->courses, so that list
    // must not be rebuilt while a test runs.
    const GwangalliCourse* route = nullptr;
    void SetUp() override {
        SpotPickerScreen::SetUp();
        d->SetHomeChannels({0, 1});
        d->spotPicker.OpenHomeSpotPicker();
        d->idolCasting.reset();
        test::Frame();
        for (int i = 0; i < static_cast<int>(d->courses.size()) && !route; ++i)
            if (d->courses[i].Chapter() == d->mapHub.state.mapChapter && d->spotPicker.RouteProjected(i) && !d->courses[i].IsScenic())
                route = &d->courses[i];
        ASSERT_TRUE(route);
        d->spotPicker.state.spotPicks[0] = At(0.15f);
        d->spotPicker.state.spotPicks[1] = At(0.85f);
        d->spotPicker.state.spotPickWho = 0;
        test::Frame();
        // The selected idol comes last in the piece order; with idol 0 selected that gives 1, 0.
        ASSERT_EQ(d->spotPicker.state.spotPieceOrder, (std::vector<int>{1, 0}));
    }
    // Takes a fraction of the route's length, 0 to 1, and passes it through ClearHomeSpot, so that
    // the spots set and the spots expected carry the same distance.
    FixedCourseDemo::HomeSpot At(float fraction) const {
        return {route->Id(), HomeSpotBook::ClearHomeSpot(*route, fraction * float(route->Length()))};
    }
    Vector2 MapPoint(const FixedCourseDemo::HomeSpot& spot) {
        Vector2 point;
        // EXPECT and not ASSERT, which only works in functions returning void.
        EXPECT_TRUE(d->spotPicker.SpotOnMap(spot, d->spotPicker.state.lastSpotDistrictRect, point));
        return point;
    }
    Vector2 PieceOf(int who) const {
        // The two lists run in parallel: entry i of the order names the idol whose rectangle is
        // entry i. If the idol has no piece, the test is marked as failed but goes on with a
        // default point.
        for (std::size_t i = 0; i < d->spotPicker.state.spotPieceOrder.size(); ++i)
            if (d->spotPicker.state.spotPieceOrder[i] == who) return d->spotPicker.state.spotPieceRects[i].center();
        ADD_FAILURE() << "no piece for " << who;
        return {};
    }
};

TEST_F(SpotBoardGestures, AHeldOrDoubleTappedPieceOpensThePreview) {
    struct Case {
        const char* what;
        float firstHold;   // seconds between the first press and its release (or the end of the hold)
        float slide;       // units the finger slides during the hold
        bool releaseFirst;
        float secondTapAfter;  // < 0: no second press
        bool previews;
    } cases[] = {
        {"a still hold of half a second", 0.55f, 0, false, -1, true},
        {"a hold that trembles a little", 0.55f, 6, false, -1, true},
        {"a hold that slides away moves the idol instead", 0.55f, 40, false, -1, false},
        {"a quick tap", 0.05f, 0, true, -1, false},
        {"a double tap", 0.05f, 0, true, 0.2f, true},
        {"two slow taps", 0.05f, 0, true, 0.5f, false},
    };
    for (const Case& c : cases) {
        d->overlays.spotPreviewing = false;
        d->spotPicker.state.spotPicks[0] = At(0.15f);
        d->spotPicker.state.spotPicks[1] = At(0.85f);
        d->spotPicker.state.spotPickWho = 0;
        // Forgets the last tap and, with the one-second frame below, keeps a tap of one case from
        // pairing up with the first tap of the next.
        d->spotPicker.state.lastPieceTapWho = -1;
        test::Frame(1.0);
        Vector2 piece = PieceOf(1);
        Press(piece);
        EXPECT_EQ(d->spotPicker.state.spotPickWho, 1) << c.what << ": a press selects the piece";
        EXPECT_EQ(d->spotPicker.state.spotPicks[1], At(0.85f)) << c.what << ": selecting does not move it";
        Vector2 end = piece + Vector2(c.slide, 0);
        // A slide of 6 stays within the tolerance for a still finger, while 40 turns the hold into
        // a drag.
        if (c.slide > 0) Move(end);
        if (c.releaseFirst) {
            // The frame of the release carries the length of the tap, 0.05 seconds. In the double
            // tap the second press then comes 0.2 seconds plus one default frame later, soon
            // enough for a preview; after 0.5 seconds it is too late.
            Release(end, c.firstHold);
            EXPECT_EQ(d->spotPicker.state.pieceDownWho, -1) << c.what;
            if (c.secondTapAfter >= 0) {
                test::Frame(c.secondTapAfter);
                Press(piece);
                Release(piece);
            }
        } else {
            // The hold is a single long frame, followed by a move to the end point and the
            // release, neither of which may close a preview that has opened.
            test::Frame(c.firstHold);
            Move(end);
            Release(end);
        }
        EXPECT_EQ(d->overlays.spotPreviewing, c.previews) << c.what;
        if (c.slide > 10) { EXPECT_NE(d->spotPicker.state.spotPicks[1], At(0.85f)) << c.what; }
        if (c.slide > 0 && c.slide <= 10) { EXPECT_EQ(d->spotPicker.state.spotPicks[1], At(0.85f)) << c.what << ": a tremble moves nothing"; }
    }
}

TEST_F(SpotBoardGestures, ATapLandsWithARingButADragDoesNot) {
    Vector2 target = MapPoint(At(0.5f));
    Press(target);
    // The target lies halfway between the two pieces, so the press hits the route and the
    // selection stays with idol 0.
    EXPECT_EQ(d->spotPicker.state.spotPickWho, 0);
    Vector2 landed = MapPoint(d->spotPicker.state.spotPicks[0]);
    EXPECT_NEAR(d->spotPicker.state.spotLandAt, Time::unscaledTime(), 0.1f) << "the press starts the landing ring";
    EXPECT_NEAR((d->spotPicker.state.spotLandPos - landed).magnitude(), 0, 0.5f);
    float rung = d->spotPicker.state.spotLandAt;
    Vector2 along = MapPoint(At(0.6f));
    // The frame of 0.2 seconds lets enough time pass that a ring started by the drag would show a
    // later time.
    Move(along, 0.2);
    Release(along);
    EXPECT_FLOAT_EQ(d->spotPicker.state.spotLandAt, rung) << "dragging and releasing add no ring";
    EXPECT_NEAR(d->spotPicker.state.spotPicks[0].Distance, At(0.6f).Distance, 0.05f * float(route->Length()));
}

TEST_F(SpotBoardGestures, AnIdolInTheOtherCityIsGuidedBackByATapOnARoute) {
    const GwangalliCourse* other = nullptr;
    for (const GwangalliCourse& course : d->courses)
        if (!other && course.Chapter() != d->mapHub.state.mapChapter && !course.IsScenic()) other = &course;
    ASSERT_TRUE(other);
    d->spotPicker.state.spotPicks[0] = {other->Id(), 10};
    test::Frame();
    EXPECT_EQ(d->spotPicker.state.spotPieceOrder, (std::vector<int>{1})) << "an idol in the other city has no piece here";
    Press(MapPoint(At(0.4f)));
    Release(MapPoint(At(0.4f)));
    const GwangalliCourse* landed = d->homeSpotBook.FindCourse(d->spotPicker.state.spotPicks[0].CourseId);
    ASSERT_TRUE(landed);
    EXPECT_EQ(landed->Chapter(), d->mapHub.state.mapChapter) << "the tap brings the idol to this city";

    // The city switch of the map belongs to the map.
    Rect tabs(d->mapHub.state.mapShownRect.x + 10, d->mapHub.state.mapShownRect.y + 8, 114, 30);
    FixedCourseDemo::HomeSpot before = d->spotPicker.state.spotPicks[0];
    // The switch lies inside the map's rectangle, yet a press on it must not reach the routes
    // below and move the idol.
    Press(tabs.center());
    Release(tabs.center());
    EXPECT_EQ(d->spotPicker.state.spotPicks[0], before);
}

TEST_F(SpotBoardGestures, ATrayCardDraggedOntoTheMapLandsWhereItIsDropped) {
    ASSERT_GE(RunnerCatalog::Count(), 3);
    SpotPickerLayout l = d->spotPicker.CurrentSpotPickerLayout();
    SpotTrayStrip strip = LayOutSpotTray(l.tray, RunnerCatalog::Count());
    Vector2 card = strip.Card(2, false).center();
    struct Case {
        const char* what;
        bool onMap;
    } cases[] = {{"dropped on a route", true}, {"dropped back on the tray", false}};
    for (const Case& c : cases) {
        // Puts back what the first case changed: idol 2 leaves the board and loses its pick, since
        // a leftover pick would hide whether the drop on the tray falls back to the saved spot.
        d->spotPicker.state.spotChannels = {0, 1};
        d->spotPicker.state.spotPicks.erase(2);
        d->spotPicker.state.spotPickWho = 0;
        test::Frame();
        Press(card);
        Move(card + Vector2(30, 0));
        EXPECT_FALSE(d->spotPicker.state.shelfDragging) << c.what << ": sideways within the tray is no drag";
        // In the second case the card still passes over the map first and is then taken back, so
        // the drag has really begun before it is dropped on the tray.
        Vector2 drop = c.onMap ? MapPoint(At(0.5f)) : card;
        Move(MapPoint(At(0.5f)));
        EXPECT_TRUE(d->spotPicker.state.shelfDragging) << c.what;
        EXPECT_EQ(d->spotPicker.state.spotPickWho, 2) << c.what;
        EXPECT_EQ(d->spotPicker.state.spotPicks[0], At(0.15f)) << c.what << ": the board does not move the selected idol under a card";
        Move(drop);
        Release(drop);
        EXPECT_FALSE(d->spotPicker.state.shelfDragging);
        // Even a card let go over the tray joins the board; only its spot depends on where it was
        // dropped.
        EXPECT_EQ(d->spotPicker.state.spotChannels, (std::vector<int>{0, 1, 2})) << c.what;
        if (c.onMap) {
            EXPECT_EQ(d->spotPicker.state.spotPicks[2].CourseId, route->Id()) << c.what;
            EXPECT_NEAR(d->spotPicker.state.spotLandAt, Time::unscaledTime(), 0.1f) << c.what;
        } else {
            EXPECT_EQ(d->spotPicker.state.spotPicks[2], d->homeSpotBook.HomeSpotOf(2)) << c.what << ": kept at its saved or default spot";
        }
    }
}

TEST_F(SpotBoardGestures, AFullBoardDropsTheDraggedCard) {
    ASSERT_GE(RunnerCatalog::Count(), 3);
    // The shipped roster is smaller than the board; stand-ins without picks fill the other places.
    d->spotPicker.state.spotChannels = {0, 1, 40, 41, 42};
    test::Frame();
    SpotTrayStrip strip = LayOutSpotTray(d->spotPicker.CurrentSpotPickerLayout().tray, RunnerCatalog::Count());
    Vector2 card = strip.Card(2, false).center();
    Press(card);
    // Idol 2 would be the sixth on a board of five. It is turned away while the card is dragged
    // out, before any release.
    Move(MapPoint(At(0.5f)));
    EXPECT_FALSE(d->spotPicker.state.shelfDragging);
    EXPECT_EQ(d->spotPicker.state.shelfDragWho, -1);
    EXPECT_NEAR(d->spotPicker.state.spotBoardFullAt, Time::unscaledTime(), 0.1f) << "the counter flashes";
    Release(MapPoint(At(0.5f)));
    EXPECT_EQ(d->spotPicker.state.spotChannels.size(), 5u);
}

}  // namespace
}  // namespace vestrel
