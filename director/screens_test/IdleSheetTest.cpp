/*
 * Checks the idle income sheet, first as plain layout and text functions and then on a live
 * director with its panel open. The screen tests work out a button's rectangle with the same
 * layout functions, tap it and read the economy, the message and the open panels afterwards. The
 * tapped rectangles therefore have to follow the sheet's layout whenever that changes.
 */
#include <gtest/gtest.h>

#include "engine/core/Input.h"
#include "rules/CheerFandomState.h"
#include "rules/IdleEconomy.h"
#include "rules/IdolCastingState.h"
#include "rules/RunnerCatalog.h"
#include "screens/IdleSheet.h"
#include "director/screens_test/GuiPointer.h"
#include "director/screens_test/HomeDirector.h"

using namespace vestrel;

namespace {

TEST(IdleSheetFrame, SizeFollowsTheSafeAreaUpToItsCaps) {
    // The sheet leaves 20 units of the safe area in each direction and stops at 410 by 656. A safe
    // area of 693 by 390 gives 410 by 370, and one of 390 by 844 gives 370 by 656.
    struct Case {
        Rect safe;
        float w, h;
    } cases[] = {
        {Rect(0, 0, 390, 844), 370, 656},
        {Rect(0, 0, 693, 390), 410, 370},
        {Rect(0, 47, 390, 763), 370, 656},
        {Rect(20, 0, 1000, 1000), 410, 656},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.safe.width << "x" << c.safe.height);
        IdleSheetLayout l = LayOutIdleSheet(c.safe.width, c.safe.height, c.safe);
        EXPECT_FLOAT_EQ(l.sheet.width, c.w);
        EXPECT_FLOAT_EQ(l.sheet.height, c.h);
        // Centring is on the safe area and not on the screen, which shows in the cases whose
        // origin is not zero.
        EXPECT_FLOAT_EQ(l.sheet.center().x, c.safe.center().x);
        EXPECT_FLOAT_EQ(l.sheet.center().y, c.safe.center().y);
        EXPECT_FLOAT_EQ(l.wallets[2].xMax(), l.sheet.xMax() - 14);
    }
}

TEST(IdleSheetFrame, TheIdolListNeverRunsPastTheSheet) {
    struct Case {
        Rect safe;
        bool message;
    } cases[] = {
        {Rect(0, 0, 693, 390), false},
        {Rect(0, 0, 693, 390), true},
        {Rect(0, 0, 390, 844), true},
        {Rect(0, 0, 400, 300), true},  // lower than the gauge: no list at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.safe.height << (c.message ? " with message" : ""));
        IdleSheetLayout l = LayOutIdleSheet(c.safe.width, c.safe.height, c.safe);
        IdleListLayout list = LayOutIdleList(l, c.message, 4);
        EXPECT_GE(list.view.height, 0);
        // On a very low screen the list would begin below the sheet's inner edge. Its height is
        // then zero and its bottom equals its own top, which the second value allows for.
        EXPECT_LE(list.view.yMax(), std::max(l.sheet.yMax() - 14, list.view.y));
        // Content that fits is reported as tall as the view, so only a greater height means
        // scrolling, and that costs 6 more units of width, 34 in place of 28.
        EXPECT_GE(list.contentHeight, list.view.height);
        // A list that scrolls leaves room for its thumb.
        EXPECT_FLOAT_EQ(list.contentWidth, list.contentHeight > list.view.height ? l.sheet.width - 34 : l.sheet.width - 28);
    }
    IdleListLayout tall = LayOutIdleList(LayOutIdleSheet(390, 844, Rect(0, 0, 390, 844)), false, 4);
    // 94 is the sheet's top edge, (844 - 656) / 2, so without a message the list begins 306 units
    // below it.
    EXPECT_FLOAT_EQ(tall.view.y, 146 + 94 + 138 + 22);
}

TEST(SupplyPill, NarrowPillsDropTheGemsThenEverything) {
    // Both limits belong to the larger content: 68 already shows the funds and 164 the gems.
    // Without casting there are no gems to show, even at 200.
    struct Case {
        float width;
        bool casting;
        SupplyPillContent content;
    } cases[] = {
        {67.9f, true, SupplyPillContent::None},   {68, true, SupplyPillContent::Funds},
        {163.9f, true, SupplyPillContent::Funds}, {164, true, SupplyPillContent::FundsAndGems},
        {200, false, SupplyPillContent::Funds},   {40, false, SupplyPillContent::None},
    };
    for (const Case& c : cases) EXPECT_EQ(SupplyPillContentFor(c.width, c.casting), c.content) << c.width;
}

TEST(IdleTexts, ClaimAndTrainingMessages) {
    // The payout lists fans, funds, sticks and gems. Zero gems drop out of the text while zero
    // sticks are still written as +0, and 1200 is shortened to 1.2K.
    EXPECT_EQ(IdleClaimMessage({1200, 340, 3, 0}, false), "정산 완료! 팬 +1.2K · 정산 +340 · 봉 +3");
    EXPECT_EQ(IdleClaimMessage({5, 2, 0, 80}, true), "게릴라 라이브! 팬 +5 · 정산 +2 · 봉 +0 · 젬 +80!");
    EXPECT_EQ(IdleTrainingMessage("Mina", 3, 4), "Mina Lv.3 → Lv.4 트레이닝 완료!");
    IdleClaimButton waiting = IdleClaimButtonFor(0, 0, 0);
    EXPECT_FALSE(waiting.enabled);
    EXPECT_STREQ(waiting.label, "팬덤 모이는 중...");
    // One stick or one fan is enough to wake the button.
    EXPECT_TRUE(IdleClaimButtonFor(0, 0, 1).enabled);
    EXPECT_STREQ(IdleClaimButtonFor(1, 0, 0).label, "팬덤 정산 받기");
}

// The sheet on the director, pressed through the pointer.
class IdleScreen : public test::HomeDirector {
protected:
    // The panel is opened through its flag, and the frame lets the sheet run once before a test
    // taps it.
    void SetUp() override {
        test::HomeDirector::SetUp();
        ASSERT_TRUE(d->economy);
        d->overlays.idlePanelOpen = true;
        test::Frame();
    }
    static IdleSheetLayout Layout() {
        test::GuiScreenSize g = test::CurrentGuiScreen();
        return LayOutIdleSheet(g.width, g.height, g.safe);
    }
    static void Tap(const Rect& r) { test::TapGui(r); }
    // Asks for the payout at the present second with the director's own rates. The claim test
    // expects the fan total to rise by exactly this amount, so the rates have to match those the
    // button uses.
    IdleEconomy::Payout Pending() const {
        return d->economy->PeekPendingFandom(d->CurrentBuzzLevel(), d->CurrentFanRateMultiplier(),
                                             d->CurrentFundRateMultiplier(), IdleEconomy::NowUtcSeconds());
    }
};

TEST_F(IdleScreen, RightAfterAClaimTheButtonWaitsAndTheMessageShowsThreeSeconds) {
    // Three hours of waiting give a payout above zero, and clearing the remainders keeps fractions
    // of earlier claims out of it.
    d->economy->lastClaimUtc = IdleEconomy::NowUtcSeconds() - 3 * 3600;
    d->economy->fanRemainder = d->economy->creditRemainder = d->economy->stickRemainder = 0;
    IdleEconomy::Payout before = Pending();
    ASSERT_GT(before.fans, 0);
    std::int64_t fans = d->economy->TotalFans();
    Tap(Layout().claim);
    EXPECT_EQ(d->economy->TotalFans(), fans + before.fans);
    IdleEconomy::Payout after = Pending();
    EXPECT_FALSE(IdleClaimButtonFor(after.fans, after.funds, after.sticks).enabled);
    // The small tolerance covers the frames that run between the claim and this reading.
    EXPECT_NEAR(d->idleSheet.state.idleToastUntil - Time::unscaledTime(), IdleClaimToastSeconds, 0.05);
    EXPECT_NE(d->idleSheet.state.idleToastMessage.find("정산 완료!"), std::string::npos);
    // A second press on the waiting button pays nothing and keeps the message's time.
    float until = d->idleSheet.state.idleToastUntil;
    Tap(Layout().claim);
    EXPECT_EQ(d->economy->TotalFans(), fans + before.fans);
    EXPECT_FLOAT_EQ(d->idleSheet.state.idleToastUntil, until);
    EXPECT_TRUE(d->overlays.idlePanelOpen);
}

TEST_F(IdleScreen, TheClaimMessageReportsOnlyWhatTheRecordsTook) {
    // The sticks and gems are what each case should add to the records. Without the fandom record
    // the sticks read +0, and without casting the gem part is left out.
    struct Case {
        bool fandom, casting;
        int sticks, gems;
        const char* message;
    } cases[] = {
        {true, true, 3, 30, "정산 완료! 팬 +10 · 정산 +5 · 봉 +3 · 젬 +30!"},
        {false, true, 3, 30, "정산 완료! 팬 +10 · 정산 +5 · 봉 +0 · 젬 +30!"},
        {true, false, 3, 30, "정산 완료! 팬 +10 · 정산 +5 · 봉 +3"},
        {false, false, 0, 0, "정산 완료! 팬 +10 · 정산 +5 · 봉 +0"},
    };
    // The loop empties these records, so each case starts again from the copies.
    std::optional<CheerFandomState> fandom = d->cheerFandom;
    std::optional<IdolCastingState> casting = d->idolCasting;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        d->cheerFandom = fandom;
        d->idolCasting = casting;
        if (!c.fandom) d->cheerFandom.reset();
        if (!c.casting) d->idolCasting.reset();
        // Far from a fandom level-up, so the gift adds no gems of its own.
        if (d->cheerFandom) d->cheerFandom = CheerFandomState{};
        // Read after the records are prepared, so the difference below comes from the claim alone.
        int sticks = d->cheerFandom ? d->cheerFandom->Sticks() : 0;
        int gems = d->idolCasting ? d->idolCasting->StarGems() : 0;
        // Three sticks, 30 gems, no guerrilla live, 10 fans and 5 funds.
        d->idleSheet.ApplyFandomClaimBonus(3, 30, false, 10, 5);
        EXPECT_EQ(d->idleSheet.state.idleToastMessage, c.message);
        if (d->cheerFandom) { EXPECT_EQ(d->cheerFandom->Sticks(), sticks + c.sticks); }
        if (d->idolCasting) { EXPECT_EQ(d->idolCasting->StarGems(), gems + c.gems); }
    }
}

TEST_F(IdleScreen, TrainingPaysTheCostAndShowsItsMessageForTwoPointFourSeconds) {
    int idol = d->CurrentHomePerformerIndex();
    int level = d->RunnerLevel(idol);
    std::int64_t cost = IdleEconomy::UpgradeFundCost(level);
    // Exactly the price, so a paid training leaves zero.
    d->economy->credits = cost;
    IdleSheetLayout l = Layout();
    IdleListLayout list = LayOutIdleList(l, false, RunnerCatalog::Count());
    // The training button is 78 wide, ends 8 units inside the content's right edge and starts 12
    // below the top of its row. Rows follow the catalogue index.
    Rect train(list.view.x + list.contentWidth - 86, list.view.y + IdleSheetLayout::RowPitch * float(idol) + 12, 78, 40);
    ASSERT_LE(train.yMax(), list.view.yMax()) << "the row must be in view";
    Tap(train);
    EXPECT_EQ(d->economy->Funds(), 0);
    EXPECT_GT(d->RunnerLevel(idol), level);
    EXPECT_NEAR(d->idleSheet.state.idleToastUntil - Time::unscaledTime(), IdleTrainingToastSeconds, 0.05);
    EXPECT_NE(d->idleSheet.state.idleToastMessage.find("트레이닝 완료!"), std::string::npos);
}

TEST_F(IdleScreen, EscapeOrAPressOutsideClosesTheSheet) {
    Input::FeedKey(KeyCode::Escape, true);
    test::Frame();
    EXPECT_FALSE(d->overlays.idlePanelOpen);
    d->overlays.idlePanelOpen = true;
    test::Frame();
    IdleSheetLayout l = Layout();
    // A small square starting 4 units below the sheet, so the tap lands outside it.
    Tap(Rect(l.sheet.x, l.sheet.yMax() + 4, 4, 4));
    EXPECT_FALSE(d->overlays.idlePanelOpen);
}

}  // namespace

namespace {

// Shares the fixture's setup under a suite name of its own.
class IdleList : public IdleScreen {};

TEST_F(IdleList, ALockedIdolOffersOnlyTheAuditionWhichOpensTheCastingPanel) {
    int locked = d->idolCasting->FirstLockedPerformerIndex();
    if (locked < 0) GTEST_SKIP() << "every idol is owned";
    // With plenty of funds, an unchanged level cannot be put down to the price.
    d->economy->credits = 1000000;
    IdleListLayout list = LayOutIdleList(Layout(), false, RunnerCatalog::Count());
    float rowY = list.view.y + IdleSheetLayout::RowPitch * float(locked);
    ASSERT_LE(rowY + 52, list.view.yMax()) << "the row must be in view";
    // Where an owned idol has its gear and training buttons, a locked one has the audition only.
    std::int64_t funds = d->economy->Funds();
    int level = d->RunnerLevel(locked);
    // The tap's centre is 40 units from the right edge and 32 below the row's top. On an owned
    // idol's row that lies inside the training button, which covers 86 to 8 from the edge and 12
    // to 52 down.
    Tap(Rect(list.view.x + list.contentWidth - 60, rowY + 12, 40, 40));
    EXPECT_EQ(d->economy->Funds(), funds);
    EXPECT_EQ(d->RunnerLevel(locked), level);
    EXPECT_FALSE(d->overlays.idlePanelOpen);
    EXPECT_FALSE(d->overlays.itemsPanelOpen);
    EXPECT_TRUE(d->overlays.castingPanelOpen);
}

}  // namespace
