/*
 * Checks cheering at three depths: the pure helpers that fill the send buttons and lay out the
 * room, the SendCheer rule that moves sticks into fans and gems, and the drawn room driven by
 * pointer and keys. The screen tests open the room through the director, run a frame so that it is
 * drawn, then tap rects computed again by the same layout function. Results are read back from the
 * director's fandom record and its cheer and overlay state, so each step needs a frame before its
 * checks.
 */
#include <gtest/gtest.h>

#include "director/screens_test/HomeDirector.h"
#include "rules/CheerFandomState.h"
#include "rules/IdleEconomy.h"
#include "rules/IdolCastingState.h"
#include "rules/RunnerCatalog.h"
#include "screens/CheerRoom.h"

using namespace vestrel;

namespace {

// The ×5 button turns on at exactly five sticks, while the other two turn on from one. With four
// sticks, ALL IN offers 4 and ×5 stays disabled.
TEST(CheerSendButtons, EnabledStatesFollowTheSticksHeld) {
    struct Case {
        int sticks;
        bool one, five;
        const char* allIn;
        bool allInEnabled;
    } cases[] = {
        {0, false, false, "응원봉 없음", false},
        {1, true, false, "ALL IN (1)", true},
        {4, true, false, "ALL IN (4)", true},
        {5, true, true, "ALL IN (5)", true},
        {120, true, true, "ALL IN (120)", true},
    };
    // One array serves all the rows, so a flag that the filler failed to write would carry over
    // from the row before.
    std::array<CheerSendButton, 3> b;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sticks);
        FillCheerSendButtons(c.sticks, b);
        EXPECT_EQ(b[0].enabled, c.one);
        EXPECT_EQ(b[1].enabled, c.five);
        EXPECT_EQ(b[2].label, c.allIn);
        EXPECT_EQ(b[2].enabled, c.allInEnabled);
        // The ALL IN amount is the whole stock, and it is 0 when the button is disabled.
        EXPECT_EQ(b[2].amount, c.sticks);
        EXPECT_TRUE(b[2].gold);
        EXPECT_FALSE(b[0].gold || b[1].gold);
    }
}

class CheerSend : public ::testing::Test {
protected:
    void SetUp() override { test::StartEngine(); }
    CheerFandomState FandomWith(int sticks, int sentToMina) {
        CheerFandomState f;
        // The sticks to be sent are granted on top of those to be kept. FandomWith(20, 4) adds 24
        // and sends 4, which leaves 20 in hand and 4 already counted for mina.
        f.AddSticks(sticks + sentToMina);
        bool up;
        if (sentToMina > 0) f.SendSticks("mina", sentToMina, up);
        return f;
    }
};

// Totals of 5 and 15 sent sticks reach levels 2 and 3: 4 + 1 = 5, 14 + 1 = 15, while 5 + 9 = 14
// stays at level 2. Each stick brings 8 fans, so 3 sticks give 24, but only when an economy is
// passed. The level gems need a casting record, and without one the toast leaves them out too.
TEST_F(CheerSend, LevelThresholdPaysFiftyGemsOnlyToACastingRecord) {
    struct Case {
        int sentBefore, amount;
        bool economy, casting;
        bool leveled;
        int level, levelGems;
        std::int64_t fans;
        const char* toast;
    } cases[] = {
        {4, 1, true, true, true, 2, 50, 8, "Mina 팬덤 Lv.2 (+50 젬!)"},
        {14, 1, true, true, true, 3, 50, 8, "Mina 팬덤 Lv.3 (+50 젬!)"},
        {4, 1, true, false, true, 2, 0, 8, "Mina 팬덤 Lv.2"},
        {0, 3, true, true, false, 1, 0, 24, "Mina에게 응원봉 +3 · 그룹 팬 +24"},
        {0, 3, false, true, false, 1, 0, 0, "Mina에게 응원봉 +3"},
        {5, 9, false, false, false, 2, 0, 0, "Mina에게 응원봉 +9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toast);
        CheerFandomState fandom = FandomWith(20, c.sentBefore);
        IdleEconomy economy;
        IdolCastingState casting;
        // The gems are compared as a difference, so the test does not depend on the balance a new
        // casting record starts with.
        int gemsBefore = casting.StarGems();
        CheerSendResult r = SendCheer(fandom, c.economy ? &economy : nullptr, c.casting ? &casting : nullptr,
                                      "mina", c.amount);
        ASSERT_TRUE(r.sent);
        EXPECT_EQ(r.spent, c.amount);
        EXPECT_EQ(r.leveledUp, c.leveled);
        EXPECT_EQ(r.level, c.level);
        EXPECT_EQ(r.levelGems, c.levelGems);
        EXPECT_EQ(r.fans, c.fans);
        EXPECT_EQ(fandom.Sticks(), 20 - c.amount);
        if (c.casting) {
            // Milestone gems are paid into the same balance but reported apart from the level
            // gems, so the two must be added.
            EXPECT_EQ(casting.StarGems() - gemsBefore, r.levelGems + r.milestoneGems);
        }
        if (c.economy) {
            EXPECT_EQ(economy.TotalFans(), c.fans);
        }
        // The toast takes the display name, while SendCheer above takes the runner id.
        EXPECT_EQ(CheerSendToast("Mina", r), c.toast);
    }
}

// A send is refused for an empty stock, an empty runner id or a zero amount, and the refusals
// leave the three sticks untouched. That count also matters to the last check, which asks for 5
// and must spend 3.
TEST_F(CheerSend, NothingToSpendChangesNothing) {
    CheerFandomState empty;
    IdolCastingState casting;
    EXPECT_FALSE(SendCheer(empty, nullptr, &casting, "mina", 1).sent);
    CheerFandomState some = FandomWith(3, 0);
    EXPECT_FALSE(SendCheer(some, nullptr, nullptr, "", 1).sent);
    EXPECT_FALSE(SendCheer(some, nullptr, nullptr, "mina", 0).sent);
    EXPECT_EQ(some.Sticks(), 3);
    // Asking for more than is held spends what is there, and says so.
    CheerSendResult r = SendCheer(some, nullptr, nullptr, "mina", 5);
    EXPECT_EQ(r.spent, 3);
    EXPECT_EQ(CheerSendToast("Mina", r), "Mina에게 응원봉 +3");
}

// The portrait panel is the 390 wide safe area less 12 on each side, so 366. Four thumbnails of 46
// with gaps of 8 take 208, and centred on 195 they start at 91.
TEST(CheerRoomLayout, NarrowPortraitStripShowsOnlyTheThumbnailsThatFit) {
    CheerRoomLayout wide = LayOutCheerRoom(390, 844, {0, 47, 390, 763}, 4, true);
    EXPECT_FALSE(wide.landscape);
    EXPECT_EQ(wide.thumbCount, 4);
    EXPECT_FLOAT_EQ(wide.panelWidth, 366);
    EXPECT_FLOAT_EQ(wide.thumbs[0].x, 12 + 183 - (4 * 46 + 3 * 8) / 2.0f);

    CheerRoomLayout narrow = LayOutCheerRoom(390, 844, {0, 47, 390, 763}, 15, true);
    // Six thumbnails take 6 * 46 + 5 * 8 = 316 and fit the card. A seventh would make it 370,
    // wider than the 366 panel, so the other nine of the fifteen are left out.
    EXPECT_EQ(narrow.thumbCount, 6);
    EXPECT_LE(narrow.thumbs[narrow.thumbCount - 1].xMax(), narrow.card.xMax() - 10);
    // Without stage items the gear link is absent and the name line is wider.
    CheerRoomLayout bare = LayOutCheerRoom(390, 844, {0, 47, 390, 763}, 4, false);
    EXPECT_EQ(bare.gear.width, 0);
    EXPECT_FLOAT_EQ(bare.nameLine.width - wide.nameLine.width, 74);

    CheerRoomLayout land = LayOutCheerRoom(844, 390, {47, 0, 750, 369}, 4, true);
    EXPECT_TRUE(land.landscape);
    EXPECT_FLOAT_EQ(land.panelWidth, 360);
    // In landscape the card stands against the right edge of the safe area, at 47 + 750 less the
    // margin of 12, which is 785.
    EXPECT_FLOAT_EQ(land.card.xMax(), 47 + 750 - 12);
    EXPECT_FLOAT_EQ(land.card.height, 256);
}

// The room drawn by the director, driven through the pointer as a player would.
class CheerRoomScreen : public test::HomeDirector {
protected:
    // Works out the rects in GUI units from the current screen, roster size and stage items. It
    // must pass the same inputs as the room does, or the taps would miss their controls.
    CheerRoomLayout Layout() const {
        float s = GuiKit::NativeUiScale();
        return LayOutCheerRoom(Screen::width() / s, Screen::height() / s, GuiKit::NativeSafeRect(s),
                               RunnerCatalog::Count(), d->stageItems.has_value());
    }
    // The layout is in GUI units and the input in pixels, hence the scale. Press and release each
    // get their own frame, so the room sees them as two separate events.
    void Tap(const Rect& r) {
        Vector2 at = r.center() * GuiKit::NativeUiScale();
        Input::FeedMouseButton(0, true, at);
        test::Frame();
        Input::FeedMouseButton(0, false, at);
        test::Frame();
    }
};

TEST_F(CheerRoomScreen, AllInWithFourSticksSpendsThemAndBurstsTen) {
    // The stock is set directly, which pins it at four whatever the director loaded.
    d->cheerFandom->sticks = 4;
    d->OpenCheerRoom(0);
    test::Frame();
    CheerRoomLayout l = Layout();
    Tap(l.send[1]);  // ×5 is disabled with 4 sticks
    EXPECT_EQ(d->cheerFandom->Sticks(), 4);
    // An empty toast shows that the disabled button did nothing at all, not even report a refusal.
    EXPECT_TRUE(d->cheer.state.cheerToastText.empty());
    Tap(l.send[2]);
    EXPECT_EQ(d->cheerFandom->Sticks(), 0);
    EXPECT_EQ(d->cheerFandom->SentTo("mina"), 4);
    EXPECT_EQ(d->cheerParticles.cursor, 10);
    EXPECT_GE(d->cheer.state.cheerReactStartAt, 0);
    EXPECT_NE(d->cheer.state.cheerToastText.find("응원봉 +4"), std::string::npos);
}

TEST_F(CheerRoomScreen, ASyncThatShrinksTheRosterRepairsTheSelection) {
    RunnerProfile extra("late", "Late", RunnerGrade::R, RunnerAccess::FreeStarter, "", "", "", true, true, "", "",
                        "", 1, "", RunnerRole::Healer);
    int index = RunnerCatalog::RegisterOrUpdateOta(extra);
    // The four built-in runners hold 0 to 3, so the first downloaded one lands on 4. The checks
    // below rely on that number.
    ASSERT_EQ(index, 4);
    d->OpenCheerRoom(index);
    test::Frame();
    ASSERT_EQ(d->cheer.state.cheerSelectedPerformer, 4);
    // This leaves the open room with selection 4 on a roster of four. The next frame must fall
    // back to performer 0 and show that view, without closing the room.
    RunnerCatalog::ClearOta();
    test::Frame();
    EXPECT_TRUE(d->overlays.cheerRoomOpen);
    EXPECT_EQ(d->cheer.state.cheerSelectedPerformer, 0);
    ASSERT_TRUE(d->views[0]);
    EXPECT_TRUE(d->views[0]->IsActive());
}

TEST_F(CheerRoomScreen, BiasToggleSetsAndClearsAndLockedIdolHandsOverToCasting) {
    d->OpenCheerRoom(1);
    test::Frame();
    CheerRoomLayout l = Layout();
    Tap(l.bias);
    EXPECT_EQ(d->cheerFandom->BiasStageId(), "harin");
    EXPECT_NE(d->cheer.state.cheerToastText.find("팬덤 컬러"), std::string::npos);
    // The same button on the same performer now clears the choice, so the id goes back to empty
    // and the toast tells of the restored stage lighting.
    Tap(l.bias);
    EXPECT_EQ(d->cheerFandom->BiasStageId(), "");
    EXPECT_EQ(d->cheer.state.cheerToastText, "코스 기본 무대 조명으로 복원");

    d->idolCasting->unlockedSet.clear();
    // Emptying the unlocked set may still leave runners who count as unlocked, so a locked one is
    // searched for among the thumbnails laid out. If there is none, the rest is skipped.
    int locked = -1;
    for (int i = 0; i < l.thumbCount && locked < 0; ++i)
        if (!d->idolCasting->IsUnlocked(i)) locked = i;
    if (locked < 0) GTEST_SKIP() << "every built-in idol is a free starter";
    Tap(l.thumbs[locked]);
    EXPECT_FALSE(d->overlays.cheerRoomOpen);
}

TEST_F(CheerRoomScreen, EscapeClosesAndWithoutFandomTheRoomClosesItself) {
    d->OpenCheerRoom(0);
    test::Frame();
    Input::FeedKey(KeyCode::Escape, true);
    test::Frame();
    // The release is fed so that Escape is no longer held when the room is opened a second time.
    Input::FeedKey(KeyCode::Escape, false);
    EXPECT_FALSE(d->overlays.cheerRoomOpen);

    d->OpenCheerRoom(0);
    // The record is taken away after opening, so it is the room's own frame that has to notice and
    // close it.
    d->cheerFandom.reset();
    test::Frame();
    EXPECT_FALSE(d->overlays.cheerRoomOpen);
}

}  // namespace
