#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "rules/RunnerCatalog.h"
#include "screens/HomeLayout.h"
#include "screens/IdolHubLayout.h"
#include "screens/test/HomeDirector.h"

using namespace vestrel;

TEST(IdolHubLayout, PanelAndSlotSizes) {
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
            EXPECT_EQ(s.y, l.contentTop + 2);
        }
        EXPECT_NEAR(l.slots[2].xMax(), l.x0 + l.innerWidth, 0.01f);
        // The rows stack inside the panel and the close button stays clear of the tabs.
        EXPECT_LT(l.tactics.y, l.shelf.y);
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
        EXPECT_EQ(l.rightChevron.y, safe.y + 0.5f * safe.height - 36);
    }
    // In portrait the chevrons stand at the screen's edges above the panel.
    IdolHubLayout p = LayOutIdolHub({0, 0, 390, 844});
    EXPECT_EQ(p.rightChevron.x, 390 - 48);
    EXPECT_EQ(p.leftChevron.x, 2);
    EXPECT_LE(p.rightChevron.yMax(), p.panel.y);
}

TEST(IdolHubLayout, ShelfCardsGapsAndTapTargets) {
    ShelfMetrics m = MeasureShelf(366, 4);
    EXPECT_NEAR(m.cardWidth, 156, 1e-4f);
    EXPECT_NEAR(m.maxOffset, 164 * 4 - 8 - 366, 1e-4f);
    EXPECT_EQ(MeasureShelf(366, 2).maxOffset, 0);
    struct Hit {
        float x, offset;
        int card;
    } hits[] = {{0, 0, 0}, {155.9f, 0, 0}, {157, 0, -1}, {164, 0, 1}, {10, 164, 1}, {300, 600, -1}, {-1, 0, -1}};
    for (const Hit& h : hits) EXPECT_EQ(ShelfCardAt(h.x, h.offset, m, 4), h.card) << h.x << " at " << h.offset;

    struct Target {
        int editing;
        std::array<int, 3> slots;
        int target;
    } targets[] = {
        {-1, {-1, -1, -1}, 1}, {-1, {0, -1, 2}, 1}, {-1, {0, 1, -1}, 2}, {-1, {-1, 1, 2}, 0},
        {-1, {0, 1, 2}, -1},   {2, {0, 1, 2}, 2},
    };
    for (const Target& t : targets) EXPECT_EQ(ShelfTapTarget(t.editing, t.slots), t.target);

    EXPECT_FALSE(IsFarShelfDrag({6, 0}));
    EXPECT_FALSE(IsFarShelfDrag({4, 4.8f}));
    EXPECT_TRUE(IsFarShelfDrag({7, 0}));
    EXPECT_TRUE(IsFarShelfDrag({-5, 5}));
}

namespace {

class IdolHub : public test::HomeDirector {
protected:
    void SetUp() override {
        test::HomeDirector::SetUp();
        for (const RunnerProfile& p : RunnerCatalog::Roster()) d->idolCasting->EnsureUnlocked(p.Id());
    }
    static float Scale() { return FixedCourseDemo::GuiScale(); }
    IdolHubLayout Layout() const {
        float s = Scale();
        return LayOutIdolHub(UsableSafeArea(GuiKit::NativeSafeRect(s), Screen::width() / s, Screen::height() / s));
    }
    void Open(SquadLineup lineup) {
        d->squad = lineup;
        d->OpenIdolHub(FixedCourseDemo::IdolHubTab::Squad, -1);
        test::Frame();
    }
    // A point inside card i, the shelf scrolled to bring it into view first.
    Vector2 Card(int i) {
        IdolHubLayout l = Layout();
        ShelfMetrics m = MeasureShelf(l.innerWidth, RunnerCatalog::Count());
        d->shelfOffset = std::min(m.maxOffset, m.pitch * i);
        test::Frame();
        return {l.shelf.x + m.pitch * i - d->shelfOffset + 20, l.shelf.y + 20};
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
    void Carry(Vector2 from, Vector2 to) {
        Press(from);
        Move({from.x, from.y - 12});
        Move(to);
    }
    static SquadLineup Of(int a, int b, int c) {
        SquadLineup l;
        l.Assign(0, a);
        l.Assign(1, b);
        l.Assign(2, c);
        return l;
    }
};

TEST_F(IdolHub, TheIdolsButtonOpensTheSquadPageAndEscapeClosesIt) {
    Rect idols = d->CurrentHomeLayout().IdolsButton();
    Press(idols.center());
    Release(idols.center());
    ASSERT_TRUE(d->squadPanelOpen);
    EXPECT_EQ(d->idolHubTab, FixedCourseDemo::IdolHubTab::Squad);
    EXPECT_NEAR(d->formationSlots[1].width, Layout().slots[1].width, 1e-3f);
    Input::FeedKey(KeyCode::Escape, true);
    test::Frame();
    Input::FeedKey(KeyCode::Escape, false);
    test::Frame();
    EXPECT_FALSE(d->squadPanelOpen);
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
        Open(Of(0, -1, -1));
        Vector2 at = Card(2);
        Press(at);
        Move(at + c.move);
        Release(at + c.move);
        EXPECT_EQ(d->squad.Item(1), c.centre);
        EXPECT_EQ(d->shelfGesture, FixedCourseDemo::ShelfGesture::None);
    }
}

TEST_F(IdolHub, DropsSwapFillAndAreRefused) {
    Open(Of(0, 1, -1));
    IdolHubLayout l = Layout();
    // A card carried diagonally onto the empty anchor fills it.
    Carry(Card(3), l.slots[2].center());
    EXPECT_EQ(d->shelfGesture, FixedCourseDemo::ShelfGesture::Carry);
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
    RunnerProfile ota("ota-1", "Ota", RunnerGrade::R, RunnerAccess::Featured, "", "", "", true, true, "", "", "", 1,
                      "", RunnerRole::Striker);
    int index = RunnerCatalog::RegisterOrUpdateOta(ota);
    ASSERT_EQ(index, RunnerCatalog::BuiltInCount);
    Open(Of(0, 1, -1));
    IdolHubLayout l = Layout();
    Carry(Card(index), l.slots[2].center());
    ASSERT_EQ(d->pressedRunner, index);
    RunnerCatalog::ClearOta();  // a sync that ends mid-drag takes the idol away
    // The frame logs and swallows a throwing pass, so listen for errors.
    int errors = 0;
    int listener = Log::AddListener([&](LogLevel level, const std::string&) { errors += level == LogLevel::Error; });
    Release(l.slots[2].center());
    Log::RemoveListener(listener);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(d->squad.Item(2), -1);
    EXPECT_EQ(d->shelfGesture, FixedCourseDemo::ShelfGesture::None);
}

TEST_F(IdolHub, ShelfScrollsByDragAndWheelWithinItsRange) {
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
    d->shelfOffset = 100;
    test::Frame();
    Vector2 at(l.shelf.x + 100, l.shelf.y + 30);
    Press(at);
    Move(at + Vector2(10, 0));
    Move(at + Vector2(30, 0));
    EXPECT_EQ(d->shelfGesture, FixedCourseDemo::ShelfGesture::Scroll);
    EXPECT_FLOAT_EQ(d->shelfOffset, 70);
    Release(at + Vector2(30, 0));
    EXPECT_EQ(d->squad.Item(0), 0);  // a scroll drops nothing
    // The wheel moves 22 units a step and stops at both ends.
    struct Wheel {
        float start, steps, expected;
    } wheels[] = {{70, 1, 92}, {70, -2, 26}, {10, -1, 0}, {maxOffset - 5, 1, maxOffset}};
    for (const Wheel& w : wheels) {
        d->shelfOffset = w.start;
        Input::FeedMouseMove(at * Scale());
        Input::FeedScroll({0, -w.steps});
        test::Frame();
        EXPECT_FLOAT_EQ(d->shelfOffset, w.expected) << w.start << " by " << w.steps;
    }
}

TEST_F(IdolHub, StepsWrapAroundTheRoster) {
    int count = RunnerCatalog::Count();
    ASSERT_GT(count, 1);
    d->OpenIdolHub(FixedCourseDemo::IdolHubTab::Profile, 0);
    d->StepIdolHubPerformer(-1);
    EXPECT_EQ(d->idolHubPerformer, count - 1);
    EXPECT_EQ(d->hubPhotoSlideOffset, -72);
    d->StepIdolHubPerformer(1);
    d->StepIdolHubPerformer(0);
    EXPECT_EQ(d->idolHubPerformer, 1);
    EXPECT_EQ(d->hubPhotoSlideOffset, 72);
}

}  // namespace
