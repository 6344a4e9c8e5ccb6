/*
 * Checks the idol hub in two layers: pure functions for its layout, shelf, photo card and text,
 * then the live hub driven by pointer and keys. The fixture turns GUI units into screen pixels,
 * feeds one input at a time and runs a frame after it, so the hub sees a press, a move and a
 * release as separate steps. Tests on the live hub take their tap points from the same layout
 * functions the first layer checks. Gesture, tab and selection are read from the hub's shared
 * state.
 */
#include <gtest/gtest.h>

#include "engine/app/FrameLoop.h"
#include "engine/core/Log.h"
#include "rules/RunnerCatalog.h"
#include "screens/HomeLayout.h"
#include "screens/IdolHubLayout.h"
#include "director/screens_test/HomeDirector.h"

using namespace vestrel;

TEST(IdolHubLayout, PanelAndSlotSizes) {
    // Portrait panels take 52% of the height, held between 358 and 452: 600 gives 312 and is
    // raised, 1000 gives 520 and is cut. Landscape panels take 49% of the width up to 456, so 700
    // gives 343. Three slots share the panel less 24 units of margin and two gaps of 6: (390 - 24
    // - 12) / 3 is 118.
    struct Case {
        const char* name;
        Rect safe;
        bool wide, compact;
        Rect panel;
        float slotWidth, slotHeight;
    } cases[] = {
        // Portrait: the panel spans the width at 52% of the height, bottom-aligned.
        {"tall phone", {0, 0, 390, 844}, false, false, {0, 844 - 438.88f, 390, 438.88f}, 118, 58},
        {"short portrait keeps its floor", {0, 0, 390, 600}, false, false, {0, 242, 390, 358}, 118, 58},
        {"very tall portrait stops at the ceiling", {0, 0, 390, 1000}, false, false, {0, 548, 390, 452}, 118, 58},
        {"portrait shorter than the floor", {0, 0, 300, 340}, false, false, {0, 0, 300, 340}, 88, 58},
        // Landscape: right-aligned, full height; a short one is compact.
        {"landscape phone", {10, 0, 844, 390}, true, false, {10 + 844 - 413.56f, 0, 413.56f, 390}, 125.853f, 58},
        {"short landscape", {0, 0, 700, 320}, true, true, {700 - 343, 0, 343, 320}, 102.333f, 48},
        {"wide tablet stops at the ceiling", {0, 0, 1200, 700}, true, false, {744, 0, 456, 700}, 140, 58},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IdolHubLayout l = LayOutIdolHub(c.safe);
        EXPECT_EQ(l.wide, c.wide);
        EXPECT_EQ(l.compact, c.compact);
        EXPECT_NEAR(l.panel.x, c.panel.x, 0.01f);
        EXPECT_NEAR(l.panel.y, c.panel.y, 0.01f);
        EXPECT_NEAR(l.panel.width, c.panel.width, 0.01f);
        EXPECT_NEAR(l.panel.height, c.panel.height, 0.01f);
        for (const Rect& s : l.slots) {
            EXPECT_NEAR(s.width, c.slotWidth, 0.01f);
            EXPECT_EQ(s.height, c.slotHeight);
            // All three slots share one top edge, 2 units below the start of the content.
            EXPECT_EQ(s.y, l.contentTop + 2);
        }
        // The last slot ending at the inner edge shows that widths and gaps fill the row exactly.
        EXPECT_NEAR(l.slots[2].xMax(), l.x0 + l.innerWidth, 0.01f);
        // The rows stack inside the panel and the close button stays clear of the tabs.
        EXPECT_LT(l.tactics.y, l.shelf.y);
        // The button row may touch its 10-unit gap, so the comparison allows for float rounding.
        EXPECT_LE(l.shelf.yMax() + 10, l.buttonRowY + 0.01f);
        EXPECT_LE(l.buttonRowY + l.buttonRowHeight, l.panel.yMax());
        EXPECT_LE(l.tabBar.xMax(), l.close.x);
    }
}

TEST(IdolHubLayout, RightChevronStaysLeftOfThePanelInLandscape) {
    // 4:3 and other squarish landscapes have a panel wider than half the screen.
    for (Rect safe : {Rect{0, 0, 520, 390}, Rect{0, 0, 1024, 768}, Rect{20, 0, 844, 390}, Rect{0, 0, 600, 500}}) {
        SCOPED_TRACE(safe.width);
        IdolHubLayout l = LayOutIdolHub(safe);
        ASSERT_TRUE(l.wide);
        EXPECT_LE(l.rightChevron.xMax(), l.panel.x);
        EXPECT_GT(l.rightChevron.x, l.leftChevron.xMax());
        // The chevron's top is 36 units above the middle of the safe area: on a height of 390 that
        // is 159.
        EXPECT_EQ(l.rightChevron.y, safe.y + 0.5f * safe.height - 36);
    }
    // In portrait the chevrons stand at the screen's edges above the panel.
    IdolHubLayout p = LayOutIdolHub({0, 0, 390, 844});
    EXPECT_EQ(p.rightChevron.x, 390 - 48);
    EXPECT_EQ(p.leftChevron.x, 2);
    EXPECT_LE(p.rightChevron.yMax(), p.panel.y);
}

TEST(IdolHubLayout, ShelfCardsGapsAndTapTargets) {
    // Cards are 156 wide with 8 between them, a pitch of 164. Four take 648 units, which leaves
    // 282 to scroll in a view of 366, while two take 320 and fit.
    ShelfMetrics m = MeasureShelf(366, 4);
    EXPECT_NEAR(m.cardWidth, 156, 1e-4f);
    EXPECT_NEAR(m.maxOffset, 164 * 4 - 8 - 366, 1e-4f);
    EXPECT_EQ(MeasureShelf(366, 2).maxOffset, 0);
    // The offset is added to x before the card is found. 10 at offset 164 is 174 and hits card 1,
    // 157 falls in the gap between the first two cards, and 900 lies past the fourth.
    struct Hit {
        float x, offset;
        int card;
    } hits[] = {{0, 0, 0}, {155.9f, 0, 0}, {157, 0, -1}, {164, 0, 1}, {10, 164, 1}, {300, 600, -1}, {-1, 0, -1}};
    for (const Hit& h : hits) EXPECT_EQ(ShelfCardAt(h.x, h.offset, m, 4), h.card) << h.x << " at " << h.offset;

    // A slot being edited wins even when it is filled. Otherwise the empty slots are tried in the
    // order centre, last, first, and a full squad gives -1.
    struct Target {
        int editing;
        std::array<int, 3> slots;
        int target;
    } targets[] = {
        {-1, {-1, -1, -1}, 1}, {-1, {0, -1, 2}, 1}, {-1, {0, 1, -1}, 2}, {-1, {-1, 1, 2}, 0},
        {-1, {0, 1, 2}, -1},   {2, {0, 1, 2}, 2},
    };
    for (const Target& t : targets) EXPECT_EQ(ShelfTapTarget(t.editing, t.slots), t.target);

    // The length of the movement decides, not its sides: {4, 4.8} is about 6.2 long and still a
    // tap, while {-5, 5} is about 7.1 and a drag, although neither of its sides reaches 6.
    EXPECT_FALSE(IsFarShelfDrag({6, 0}));
    EXPECT_FALSE(IsFarShelfDrag({4, 4.8f}));
    EXPECT_TRUE(IsFarShelfDrag({7, 0}));
    EXPECT_TRUE(IsFarShelfDrag({-5, 5}));
}

TEST(IdolHubLayout, PhotoCardFadeAndEasing) {
    // A fresh step leaves the card 72 units aside, fading with the distance.
    struct Fade {
        float shift, cardWidth, opacity;
    } fades[] = {{72, 358, 1 - 72 / (1.15f * 358)}, {-72, 150, 1 - 72.0f / 220}, {0, 358, 1}, {500, 150, 0}};
    // The card fades out over 1.15 times its width, but over no less than 220 units. 150 wide
    // would give 172.5, so 220 counts, and a shift of 500 lies beyond that and is held at zero.
    for (const Fade& f : fades) EXPECT_NEAR(PhotoCardOpacity(f.shift, f.cardWidth), f.opacity, 1e-5f) << f.shift;
    // Frames longer than a twentieth of a second ease no further than one that long.
    EXPECT_NEAR(PhotoEaseFactor(1 / 60.0f), 1 - std::exp(-0.25f), 1e-6f);
    // The factor is 1 - exp(-15 t) with t held at 0.05, so half a second gives about 0.53 and not
    // nearly 1.
    EXPECT_EQ(PhotoEaseFactor(0.5f), PhotoEaseFactor(0.05f));
    // A negative frame time moves nothing.
    EXPECT_EQ(PhotoEaseFactor(-1), 0);
    // The factor is the share of the offset removed: a quarter of 72 is 18, which leaves 54.
    EXPECT_NEAR(EasePhotoOffset(72, 0.25f), 54, 1e-4f);
    EXPECT_EQ(EasePhotoOffset(0.6f, 0.25f), 0);  // snaps to rest below half a unit
    EXPECT_EQ(EasePhotoOffset(-0.6f, 0.2f), 0);
    // 0.54 is still above the half unit, so it stays; a factor of 0.2 would leave 0.48 and snap.
    EXPECT_NEAR(EasePhotoOffset(-0.6f, 0.1f), -0.54f, 1e-6f);
}

TEST(IdolHubLayout, ProfileStatsLine) {
    // The bonus is included in the total and repeated in brackets, and a zero bonus drops the
    // brackets. The reduction is rounded to a whole percent first, so 0.001 becomes 0 and the DEF
    // part is left out.
    struct Case {
        int hpBonus, atkBonus;
        float reduction;
        const char* line;
    } cases[] = {
        {0, 0, 0, "HP 100  ·  ATK 20"},
        {12, 0, 0.125f, "HP 112(+12)  ·  ATK 20  ·  DEF +12%"},  // half to even
        {0, 3, 0.135f, "HP 100  ·  ATK 23(+3)  ·  DEF +14%"},
        {0, 0, 0.001f, "HP 100  ·  ATK 20"},
    };
    for (const Case& c : cases) EXPECT_EQ(IdolProfileStatsLine(100, c.hpBonus, 20, c.atkBonus, c.reduction), c.line);
}

TEST(IdolHubLayout, StampIconsShrinkToNothingButNeverBelow) {
    // The icons share what the 4-unit gaps leave. Twenty icons have 19 gaps, so (342 - 76) / 20 is
    // 13.3, and 86 gaps need 344 units, more than the row has.
    struct Case {
        float available;
        int n;
        float largest, want;
    } cases[] = {
        {342, 4, 20, 20},          // room to spare: the largest size
        {342, 20, 20, 13.3f},      // shrinks to share the row
        {342, 87, 20, 0},          // 86 gaps alone overfill the row
        {342, 100, 20, 0},         // more icons than gaps fit: zero, not negative
        {40, 0, 19, 19},           // no courses: nothing to share
        {40, 1, 19, 19},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(StampIconSize(c.available, c.n, c.largest), c.want, 0.01f) << c.n << " in " << c.available;
}

TEST(IdolHubLayout, ProfileTilesKeepTheirWidthAndScroll) {
    // Tiles are at most 82 wide with gaps of 6. Five share 366 - 24 and get 68.4 each. Six would
    // get only 56, so they keep the minimum width and the row scrolls.
    struct Case {
        float width;
        int count;
        float tile;
        bool scrolls;
    } cases[] = {{366, 1, 82, false}, {366, 4, 82, false}, {366, 5, 68.4f, false},
                 {366, 6, ProfileTileMinWidth, true}, {366, 15, ProfileTileMinWidth, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        ProfileTileRow row = LayOutProfileTiles(c.width, c.count);
        EXPECT_NEAR(row.tileWidth, c.tile, 1e-3f);
        EXPECT_EQ(row.scrolls, c.scrolls);
        // The content ends with the last tile, with no gap after it.
        EXPECT_NEAR(row.Tile(c.count - 1).xMax(), row.contentWidth, 1e-3f);
        if (!c.scrolls) { EXPECT_LE(row.contentWidth, c.width + 1e-3f); }
    }
}

TEST(IdolHubLayout, ShelfArtCropCentresHighAndStaysInside) {
    struct Case {
        // The crop is in fractions of the picture, with y counted from the bottom. In the first
        // case the picture's shape is 0.5 and the card's 1.56, so the band is 0.5 / 1.56 or 0.3205
        // high. In the last, a band of 0.5 around 0.82 would reach 1.07, so it is moved down to
        // start at 0.5.
        float areaW, areaH, texW, texH;
        Rect crop;
    } cases[] = {
        // A squat card over a tall portrait: full width, a band 82% of the way up.
        {156, 100, 512, 1024, {0, 0.82f - 0.3205f / 2, 1, 0.3205f}},
        // Over a picture of the same shape: the whole picture.
        {100, 100, 256, 256, {0, 0, 1, 1}},
        // A tall card over a wide picture: centred across, the full height.
        {50, 200, 400, 200, {0.4375f, 0, 0.125f, 1}},
        // A band wider than 36% would leave the top: held at the top edge.
        {100, 100, 256, 512, {0, 0.5f, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.areaW / c.areaH);
        Rect r = ShelfArtCrop(c.areaW, c.areaH, c.texW, c.texH);
        EXPECT_NEAR(r.x, c.crop.x, 1e-3f);
        EXPECT_NEAR(r.y, c.crop.y, 1e-3f);
        EXPECT_NEAR(r.width, c.crop.width, 1e-3f);
        EXPECT_NEAR(r.height, c.crop.height, 1e-3f);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.yMax(), 1 + 1e-6f);
    }
}

namespace {

class IdolHub : public test::HomeDirector {
protected:
    void SetUp() override {
        test::HomeDirector::SetUp();
        // A locked idol cannot simply be placed in the squad, so every idol of the roster is
        // unlocked before a test begins.
        for (const RunnerProfile& p : RunnerCatalog::Roster()) d->idolCasting->EnsureUnlocked(p.Id());
    }
    static float Scale() { return FixedCourseDemo::GuiScale(); }
    // The usable area in GUI units. Screen sizes are in pixels, so they are divided by the scale
    // first.
    static Rect Safe() {
        float s = Scale();
        return UsableSafeArea(GuiKit::NativeSafeRect(s), Screen::width() / s, Screen::height() / s);
    }
    IdolHubLayout Layout() const { return LayOutIdolHub(Safe()); }
    // Press and release each run their own frame at the same point, so no drag distance builds up.
    void Tap(Vector2 gui) {
        Press(gui);
        Release(gui);
    }
    void Key(KeyCode key) {
        Input::FeedKey(key, true);
        test::Frame();
        Input::FeedKey(key, false);
        test::Frame();
    }
    // Sets the squad and then opens the squad tab with no performer chosen. The frame at the end
    // lays the page out before any tap.
    void Open(SquadLineup lineup) {
        d->squad = lineup;
        d->OpenIdolHub(FixedCourseDemo::IdolHubTab::Squad, -1);
        test::Frame();
    }
    // A point inside card i, the shelf scrolled to bring it into view first.
    Vector2 Card(int i) {
        IdolHubLayout l = Layout();
        ShelfMetrics m = MeasureShelf(l.innerWidth, RunnerCatalog::Count());
        // The last cards cannot reach the left edge, so the offset stops at its maximum. With four
        // cards in 366 units, card 3 wants 492 but gets 282, and the point lies 492 - 282 + 20 or
        // 230 units into the shelf.
        d->idolHub.state.shelfOffset = std::min(m.maxOffset, m.pitch * i);
        // The hub has to run once at the new offset before the press arrives.
        test::Frame();
        return {l.shelf.x + m.pitch * i - d->idolHub.state.shelfOffset + 20, l.shelf.y + 20};
    }
    void Press(Vector2 gui) {
        Input::FeedMouseButton(0, true, gui * Scale());
        test::Frame();
    }
    void Move(Vector2 gui) {
        Input::FeedMouseMove(gui * Scale());
        test::Frame();
    }
    void Release(Vector2 gui) {
        Input::FeedMouseButton(0, false, gui * Scale());
        test::Frame();
    }
    // The first move goes 12 units straight up, which is past the tap distance and not sideways,
    // so the hub takes it as a carry and not as a scroll. The button stays down, and the caller
    // has to Release.
    void Carry(Vector2 from, Vector2 to) {
        Press(from);
        Move({from.x, from.y - 12});
        Move(to);
    }
    // Fills the slots from first to last; -1 leaves one empty.
    static SquadLineup Of(int a, int b, int c) {
        SquadLineup l;
        l.Assign(0, a);
        l.Assign(1, b);
        l.Assign(2, c);
        return l;
    }
};

TEST_F(IdolHub, TheIdolsButtonOpensTheSquadPageAndEscapeClosesIt) {
    EXPECT_TRUE(d->HomeStoryPillShown()) << "plain home";
    Rect idols = d->CurrentHomeLayout().IdolsButton();
    Press(idols.center());
    Release(idols.center());
    ASSERT_TRUE(d->overlays.squadPanelOpen);
    EXPECT_EQ(d->idolHub.state.idolHubTab, FixedCourseDemo::IdolHubTab::Squad);
    // The slots kept in the hub's state have the width the layout function gives, so points taken
    // from that function hit the real slots.
    EXPECT_NEAR(d->idolHub.state.formationSlots[1].width, Layout().slots[1].width, 1e-3f);
    // The story pill would lie over the hub's panel on a squarish screen: hidden on every tab.
    for (auto tab : {FixedCourseDemo::IdolHubTab::Squad, FixedCourseDemo::IdolHubTab::Profile,
                     FixedCourseDemo::IdolHubTab::Gear, FixedCourseDemo::IdolHubTab::Photo}) {
        d->idolHub.state.idolHubTab = tab;
        EXPECT_FALSE(d->HomeStoryPillShown()) << static_cast<int>(tab);
    }
    d->idolHub.state.idolHubTab = FixedCourseDemo::IdolHubTab::Squad;
    Input::FeedKey(KeyCode::Escape, true);
    test::Frame();
    Input::FeedKey(KeyCode::Escape, false);
    test::Frame();
    EXPECT_FALSE(d->overlays.squadPanelOpen);
    EXPECT_TRUE(d->HomeStoryPillShown()) << "back home";
}

TEST_F(IdolHub, TapsAgainstDragThresholds) {
    // The centre is empty, so a tap on a card puts that idol there; a 7-unit
    // sideways movement scrolls instead and fills nothing.
    struct Case {
        Vector2 move;
        int centre;
    } cases[] = {{{6, 0}, 2}, {{0, -6}, 2}, {{7, 0}, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move.x);
        // Opened afresh for each case, as a tap that counts fills the centre slot.
        Open(Of(0, -1, -1));
        Vector2 at = Card(2);
        Press(at);
        Move(at + c.move);
        Release(at + c.move);
        EXPECT_EQ(d->squad.Item(1), c.centre);
        // The release ends the gesture whether it was a tap or a scroll.
        EXPECT_EQ(d->idolHub.state.shelfGesture, vestrel::IdolHub::ShelfGesture::None);
    }
}

TEST_F(IdolHub, DropsSwapFillAndAreRefused) {
    Open(Of(0, 1, -1));
    IdolHubLayout l = Layout();
    // A card carried diagonally onto the empty anchor fills it.
    Carry(Card(3), l.slots[2].center());
    // Checked while the button is still down, since the release clears the gesture.
    EXPECT_EQ(d->idolHub.state.shelfGesture, vestrel::IdolHub::ShelfGesture::Carry);
    Release(l.slots[2].center());
    EXPECT_EQ(d->squad.Item(2), 3);
    // A slot's idol dropped on another slot swaps with it.
    Carry(l.slots[0].center(), l.slots[1].center());
    Release(l.slots[1].center());
    EXPECT_EQ(d->squad.Item(0), 1);
    EXPECT_EQ(d->squad.Item(1), 0);
    // Dropped back on its own slot, or anywhere off the slots, nothing changes.
    Carry(l.slots[1].center(), l.slots[1].center() + Vector2(2, 2));
    Release(l.slots[1].center() + Vector2(2, 2));
    // Idol 2 is in none of the slots, so a drop taken by one of them would show in the checks
    // below.
    Carry(Card(2), {l.x0 + 20, l.tactics.center().y});
    Release({l.x0 + 20, l.tactics.center().y});
    EXPECT_EQ(d->squad.Item(0), 1);
    EXPECT_EQ(d->squad.Item(1), 0);
    EXPECT_EQ(d->squad.Item(2), 3);
}

TEST_F(IdolHub, ADropOfAnIdolThatLeftTheRosterMidDragDropsNothing) {
    // Without casting records every idol counts as unlocked, so only the
    // roster check stands between the drop and the squad.
    d->idolCasting.reset();
    // The guest is registered before the hub opens, so the shelf has a card for it. It comes right
    // after the built-in idols, which makes its index BuiltInCount.
    RunnerProfile ota("ota-1", "Ota", RunnerGrade::R, RunnerAccess::Featured, "", "", "", true, true, "", "", "", 1,
                      "", RunnerRole::Striker);
    int index = RunnerCatalog::RegisterOrUpdateOta(ota);
    ASSERT_EQ(index, RunnerCatalog::BuiltInCount);
    Open(Of(0, 1, -1));
    IdolHubLayout l = Layout();
    Carry(Card(index), l.slots[2].center());
    // The drag remembers the idol by index. After the roster is cut back, that index points past
    // its end.
    ASSERT_EQ(d->idolHub.state.pressedRunner, index);
    RunnerCatalog::ClearOta();  // a sync that ends mid-drag takes the idol away
    // The frame logs and swallows a throwing pass, so listen for errors.
    int errors = 0;
    int listener = Log::AddListener([&](LogLevel level, const std::string&) { errors += level == LogLevel::Error; });
    Release(l.slots[2].center());
    // The listener captures a local counter by reference, so it is removed before the test ends.
    Log::RemoveListener(listener);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(d->squad.Item(2), -1);
    EXPECT_EQ(d->idolHub.state.shelfGesture, vestrel::IdolHub::ShelfGesture::None);
}

TEST_F(IdolHub, ShelfScrollsByDragAndWheelWithinItsRange) {
    // Fills the catalogue up to eight idols, so the shelf has room to scroll however many are
    // built in.
    for (int k = RunnerCatalog::Count(); k < 8; ++k) {
        std::string id = "guest" + std::to_string(k);
        RunnerCatalog::RegisterOrUpdateOta(RunnerProfile(id, id, RunnerGrade::R, RunnerAccess::FreeStarter, "", "", "",
                                                         true, true, "", "", "", 1, "", RunnerRole::Striker));
    }
    Open(Of(0, 1, 2));
    IdolHubLayout l = Layout();
    float maxOffset = MeasureShelf(l.innerWidth, RunnerCatalog::Count()).maxOffset;
    ASSERT_GT(maxOffset, 200);
    // Dragging is relative to the offset at the press.
    d->idolHub.state.shelfOffset = 100;
    test::Frame();
    Vector2 at(l.shelf.x + 100, l.shelf.y + 30);
    Press(at);
    Move(at + Vector2(10, 0));
    Move(at + Vector2(30, 0));
    EXPECT_EQ(d->idolHub.state.shelfGesture, vestrel::IdolHub::ShelfGesture::Scroll);
    // The last point is 30 units from the press, so 100 becomes 70. Adding up the two moves of 10
    // and 30 would have given 60.
    EXPECT_FLOAT_EQ(d->idolHub.state.shelfOffset, 70);
    Release(at + Vector2(30, 0));
    EXPECT_EQ(d->squad.Item(0), 0);  // a scroll drops nothing
    // The wheel moves 22 units a step and stops at both ends.
    struct Wheel {
        // A positive step moves towards the end of the shelf and is fed as a negative scroll. 70
        // goes to 92 on one step and to 26 on two back, while 10 - 22 stops at 0.
        float start, steps, expected;
    } wheels[] = {{70, 1, 92}, {70, -2, 26}, {10, -1, 0}, {maxOffset - 5, 1, maxOffset}};
    for (const Wheel& w : wheels) {
        d->idolHub.state.shelfOffset = w.start;
        // The pointer is placed over the shelf first, so the wheel is meant for it.
        Input::FeedMouseMove(at * Scale());
        Input::FeedScroll({0, -w.steps});
        test::Frame();
        EXPECT_FLOAT_EQ(d->idolHub.state.shelfOffset, w.expected) << w.start << " by " << w.steps;
    }
}

TEST_F(IdolHub, StepsWrapAroundTheRoster) {
    int count = RunnerCatalog::Count();
    ASSERT_GT(count, 1);
    d->OpenIdolHub(FixedCourseDemo::IdolHubTab::Profile, 0);
    // One step back from idol 0 lands on the last one, and the new card starts 72 units to the
    // left.
    d->idolHub.StepIdolHubPerformer(-1);
    EXPECT_EQ(d->idolHub.state.idolHubPerformer, count - 1);
    EXPECT_EQ(d->idolHub.state.hubPhotoSlideOffset, -72);
    d->idolHub.StepIdolHubPerformer(1);
    // A step of 0 counts as one forward: from the last idol the first call wraps to 0 and the
    // second goes on to 1.
    d->idolHub.StepIdolHubPerformer(0);
    EXPECT_EQ(d->idolHub.state.idolHubPerformer, 1);
    EXPECT_EQ(d->idolHub.state.hubPhotoSlideOffset, 72);
}

TEST_F(IdolHub, ArrowKeysStepTheIdolOnlyOnTheIdolTabs) {
    using Tab = FixedCourseDemo::IdolHubTab;
    // Each case starts from idol 0. The squad tab ignores the key, and the left arrow on the gear
    // tab wraps to the last idol.
    struct Case {
        Tab tab;
        KeyCode key;
        int performer;
    } cases[] = {{Tab::Squad, KeyCode::RightArrow, 0},
                 {Tab::Profile, KeyCode::RightArrow, 1},
                 {Tab::Gear, KeyCode::LeftArrow, RunnerCatalog::Count() - 1},
                 {Tab::Photo, KeyCode::RightArrow, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tab));
        d->OpenIdolHub(c.tab, 0);
        test::Frame();
        Key(c.key);
        EXPECT_EQ(d->idolHub.state.idolHubPerformer, c.performer);
        EXPECT_EQ(d->idolHub.state.idolHubTab, c.tab);
    }
}

TEST_F(IdolHub, TrainingCostsFundsAndIsRefusedShortOfThem) {
    d->OpenIdolHub(FixedCourseDemo::IdolHubTab::Profile, 0);
    test::Frame();
    IdolHubLayout l = Layout();
    Rect area = l.ContentArea();
    // The profile card starts 48 units down, below the row of tiles, and is lower in a compact
    // panel.
    float cardBottom = area.y + 48 + (l.compact ? 132 : 144);
    const std::string name = RunnerCatalog::DisplayName(0);
    struct Case {
        std::int64_t funds;
        int level;
        bool trains;
    } cases[] = {{159, 1, false}, {160, 1, true}, {274, 2, false}, {275, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.funds);
        ASSERT_EQ(d->RunnerLevel(0), c.level);
        d->economy->credits = c.funds;
        d->idolHub.state.hubToastUntil = -10;  // the toast would move the button down
        test::Frame();
        // The button starts 10 below the card but is held 44 above the bottom of the content, and
        // the tap goes 22 down into it.
        float y = std::min(cardBottom + 10, area.yMax() - 44);
        Tap({area.x + 40, y + 22});
        EXPECT_EQ(d->RunnerLevel(0), c.level + (c.trains ? 1 : 0));
        EXPECT_EQ(d->economy->Funds(), c.trains ? 0 : c.funds);
        if (c.trains) {
            EXPECT_EQ(d->idolHub.state.hubToastText,
                      name + " Lv." + std::to_string(c.level) + " → Lv." + std::to_string(c.level + 1) + "!");
        }
        // A refused training shows no toast, and the time set above has long passed.
        EXPECT_EQ(Time::unscaledTime() < d->idolHub.state.hubToastUntil, c.trains);
    }
}

TEST_F(IdolHub, AProfileRowOfManyIdolsScrollsToItsLastTile) {
    // Twelve idols are more than the row can show at the tiles' minimum width.
    for (int k = RunnerCatalog::Count(); k < 12; ++k) {
        std::string id = "guest" + std::to_string(k);
        RunnerCatalog::RegisterOrUpdateOta(RunnerProfile(id, id, RunnerGrade::R, RunnerAccess::FreeStarter, "", "", "",
                                                         true, true, "", "", "", 1, "", RunnerRole::Striker));
    }
    int count = RunnerCatalog::Count();
    d->OpenIdolHub(FixedCourseDemo::IdolHubTab::Profile, 0);
    test::Frame();
    Rect area = Layout().ContentArea();
    ProfileTileRow row = LayOutProfileTiles(area.width, count);
    ASSERT_TRUE(row.scrolls);
    Vector2 inRow(area.x + area.width / 2, area.y + 20);
    Input::FeedMouseMove(inRow * Scale());
    // Forty steps are far more than the row needs, so it stops at its end: the content's width
    // less the visible width.
    Input::FeedScroll({0, -40});
    test::Frame();
    float scrolled = d->idolHub.state.hubProfileTileScroll.x;
    EXPECT_NEAR(scrolled, row.contentWidth - area.width, 0.5f);
    Rect last = row.Tile(count - 1);
    // Tiles are laid out from the start of the content, so the scrolled distance is taken off to
    // find the last one on the screen.
    Tap({area.x + last.center().x - scrolled, area.y + 20});
    EXPECT_EQ(d->idolHub.state.idolHubPerformer, count - 1);
}

TEST_F(IdolHub, PhotoSwipesStepBySpeedAndDirectionAndWrapAround) {
    int count = RunnerCatalog::Count();
    IdolPhotoLayout l = LayOutIdolPhoto(Safe());
    struct Case {
        Vector2 move;
        double pause;  // seconds held before the release
        int performer;
    } cases[] = {
        {{-30, 0}, 0, 1},           // short and quick: next
        {{-30, 0}, 0.4, 0},         // short and slow: nothing
        {{50, 0}, 0.4, count - 1},  // long enough at any speed: back, wrapping
        {{50, 50}, 0, 0},           // as steep as wide: nothing
        {{-40, -20}, 0, 1},         // quick and mostly sideways: next
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move.x + 1000 * c.pause);
        // Opening at idol 0 again keeps one case's step out of the next.
        d->OpenIdolHub(FixedCourseDemo::IdolHubTab::Photo, 0);
        test::Frame();
        Vector2 at = l.card.center();
        Press(at);
        EXPECT_TRUE(d->idolHub.state.hubPhotoSwiping);
        // Two moves bring the card to the full distance, and the hub's drag value has to match the
        // whole way from the press.
        Move(at + c.move * 0.5f);
        Move(at + c.move);
        EXPECT_NEAR(d->idolHub.state.hubPhotoDragX, c.move.x, 1e-3f);
        // One long frame with the button held and the pointer still lowers the speed, so only the
        // distance can make the swipe count.
        if (c.pause > 0) test::Frame(c.pause);
        Release(at + c.move);
        EXPECT_FALSE(d->idolHub.state.hubPhotoSwiping);
        EXPECT_EQ(d->idolHub.state.idolHubPerformer, c.performer);
    }
}

TEST_F(IdolHub, PhotoSwipeEndsOnFocusLossAndChevronsNeverArmIt) {
    IdolPhotoLayout l = LayOutIdolPhoto(Safe());
    d->OpenIdolHub(FixedCourseDemo::IdolHubTab::Photo, 0);
    test::Frame();
    // Focus goes while the card is held 60 units aside: no step, no offset left behind.
    Vector2 at = l.card.center();
    Press(at);
    Move(at + Vector2(-30, 0));
    Move(at + Vector2(-60, 0));
    FrameLoop::SetFocus(false);
    test::Frame();
    // Both values are copied while the window is still out of focus, so they show what losing it
    // did and not what its return might change.
    bool swiping = d->idolHub.state.hubPhotoSwiping;
    float drag = d->idolHub.state.hubPhotoDragX;
    FrameLoop::SetFocus(true);
    EXPECT_FALSE(swiping);
    EXPECT_EQ(drag, 0);
    EXPECT_EQ(d->idolHub.state.idolHubPerformer, 0);
    // The chevrons stand over the card's edges; their press is theirs alone.
    ASSERT_TRUE(l.card.Contains(l.rightChevron.center()));
    Press(l.rightChevron.center());
    EXPECT_FALSE(d->idolHub.state.hubPhotoSwiping);
    Release(l.rightChevron.center());
    // The chevron still steps the idol, so its press was used and not merely ignored by the card.
    EXPECT_EQ(d->idolHub.state.idolHubPerformer, 1);
    EXPECT_FALSE(d->idolHub.state.hubPhotoSwiping);
}

TEST_F(IdolHub, PhotoSlideEasesOncePerFrame) {
    d->OpenIdolHub(FixedCourseDemo::IdolHubTab::Photo, 0);
    test::Frame();
    // One frame of a sixtieth leaves 72 exp(-0.25), about 56. Half a second counts as a twentieth
    // and leaves 72 exp(-0.75), about 34. Easing more than once in a frame would leave less than
    // either.
    struct Case {
        double frame;
        float left;
    } cases[] = {{1 / 60.0, 72 * std::exp(-0.25f)}, {0.5, 72 * std::exp(-0.75f)}};
    for (const Case& c : cases) {
        d->idolHub.StepIdolHubPerformer(1);
        ASSERT_EQ(d->idolHub.state.hubPhotoSlideOffset, 72);
        test::Frame(c.frame);
        EXPECT_NEAR(d->idolHub.state.hubPhotoSlideOffset, c.left, 1e-3f) << c.frame;
    }
}

TEST_F(IdolHub, GearTabCraftShowsItsBurstWhereTheButtonIs) {
    d->economy->AddFunds(1'000'000'000);
    ASSERT_EQ(d->stageItems->LevelOf(StageGearId::PearlNecklace), 0);
    d->OpenIdolHub(FixedCourseDemo::IdolHubTab::Gear, 0);
    test::Frame();
    IdolHubLayout l = Layout();
    // The button's place below is worked out for the narrow portrait panel.
    ASSERT_FALSE(l.wide);
    Rect area = l.ContentArea();
    // The first picker row's craft button, 66 wide on a narrow panel.
    float right = area.width - 6;
    // The button ends 14 units inside the content's right edge, and its middle lies 131 below the
    // top, with half of its 38 units on either side.
    Rect craft(area.x + right - 66 - 8, area.y + 100 + 31 - 19, 66, 38);
    Tap(craft.center());
    EXPECT_EQ(d->stageItems->LevelOf(StageGearId::PearlNecklace), 1);
    // Both start at -1, so the 0 expected below has to come from the call. Crafting also puts the
    // piece on the idol, in the first slot.
    int g0 = -1, g1 = -1;
    d->stageItems->GetIdolSlots(RunnerCatalog::All()[0].Id(), g0, g1);
    EXPECT_EQ(g0, 0);
    EXPECT_FALSE(d->items.state.itemToastText.empty());
    EXPECT_GT(d->items.state.itemToastUntil, Time::unscaledTime());
    int born = 0;
    for (const CheerParticle& p : d->cheerParticles.particles) {
        // Entries with no life left are idle places in the list and have no position worth
        // checking.
        if (p.Life <= 0) continue;
        ++born;
        EXPECT_TRUE(craft.Contains(p.StartPos)) << p.StartPos.x << "," << p.StartPos.y;
    }
    // Without a count the loop would also pass when no particle was born.
    EXPECT_GT(born, 0);
}

TEST_F(IdolHub, GearAndInfoButtonsTakeTheirPressFromTheShelf) {
    d->economy->AddFunds(1'000'000'000);
    // Idol 1 wears gear in its second slot only.
    ASSERT_TRUE(d->stageItems->TryCraftAndEquipToSlot(&*d->economy, StageGearId::RoseRing,
                                                      RunnerCatalog::All()[1].Id(), 1));
    Open(Of(0, 1, 2));
    IdolHubLayout l = Layout();
    // The button lies on top of the slot, so one tap could reach both.
    Tap(FormationGearButtonRect(l.slots[1]).center());
    EXPECT_EQ(d->idolHub.state.idolHubTab, FixedCourseDemo::IdolHubTab::Gear);
    EXPECT_EQ(d->idolHub.state.idolHubPerformer, 1);
    // The gear tab opens on the slot that holds the worn piece, not on the first.
    EXPECT_EQ(d->items.state.itemsSelectedSlot, 1);
    EXPECT_EQ(d->idolHub.state.editingSlot, -1);  // the slot itself never saw the tap

    d->idolHub.state.idolHubTab = FixedCourseDemo::IdolHubTab::Squad;
    // Card scrolls the shelf as well, so it has to run before the offset is read for the
    // rectangle.
    Vector2 inCard = Card(3);
    ShelfMetrics m = MeasureShelf(l.innerWidth, RunnerCatalog::Count());
    Rect card(l.shelf.x + m.pitch * 3 - d->idolHub.state.shelfOffset, l.shelf.y, m.cardWidth, l.shelf.height);
    ASSERT_TRUE(card.Contains(inCard));
    Tap(ShelfCardGearButtonRect(card).center());
    // On a shelf card this button leads to the profile tab, while the one on a slot leads to the
    // gear tab.
    EXPECT_EQ(d->idolHub.state.idolHubTab, FixedCourseDemo::IdolHubTab::Profile);
    EXPECT_EQ(d->idolHub.state.idolHubPerformer, 3);
    EXPECT_EQ(d->idolHub.state.editingSlot, -1);
    // The squad is as it was, so the card under the button did not also take the press as a choice
    // of idol 3.
    EXPECT_EQ(d->squad.Item(0), 0);
    EXPECT_EQ(d->squad.Item(1), 1);
    EXPECT_EQ(d->squad.Item(2), 2);
}

}  // namespace
