/*
 * Checks the casting panel, from its layout and result helpers to paid draws on a director. The
 * layout functions return rectangles, and the screen tests call the same functions to find the
 * buttons they tap. A tap that is accepted takes gems or contracts from idolCasting and leaves its
 * cards in casting.state.lastCastingResults, and the tests compare the two. Each draw starts a
 * short reveal during which another draw is refused, so a test that draws twice has to let that
 * time pass.
 */
#include <gtest/gtest.h>

#include "engine/core/Input.h"
#include "rules/IdolCastingState.h"
#include "rules/RunnerCatalog.h"
#include "screens/CastingPanel.h"
#include "director/screens_test/GuiPointer.h"
#include "director/screens_test/HomeDirector.h"

using namespace vestrel;

namespace {

TEST(CastingShowcase, FiveCardsSitThreeOverTwoOnANarrowBoxAndInOneRowOnAWideOne) {
    // 414 and 415 lie on either side of the switch from two rows to one.
    for (float width : {380.0f, 414.0f, 415.0f, 492.0f}) {
        SCOPED_TRACE(width);
        Rect box(20, 100, width, 300);
        CastingShowcaseLayout l = LayOutCastingShowcase(box, 5, 1);
        bool twoRows = width < 415;
        ASSERT_EQ(l.count, 5);
        EXPECT_EQ(l.twoRows, twoRows);
        float centre = box.x + box.width / 2;
        if (twoRows) {
            for (int i : {1, 2}) EXPECT_FLOAT_EQ(l.cards[i].y, l.cards[0].y);
            EXPECT_FLOAT_EQ(l.cards[4].y, l.cards[3].y);
            EXPECT_FLOAT_EQ(l.cards[3].y, l.cards[0].y + l.cards[0].height + 6);
            // Each row is centred on its own: the middle between its first card's left edge and
            // its last card's right edge must be the middle of the box.
            EXPECT_NEAR((l.cards[0].x + l.cards[2].xMax()) / 2, centre, 1e-3);
            EXPECT_NEAR((l.cards[3].x + l.cards[4].xMax()) / 2, centre, 1e-3);
            EXPECT_LE(l.cards[0].height, 152);
        } else {
            for (int i = 1; i < 5; ++i) {
                EXPECT_FLOAT_EQ(l.cards[i].y, l.cards[0].y);
                EXPECT_NEAR(l.cards[i].x, l.cards[i - 1].xMax() + 6, 1e-3);
            }
            EXPECT_NEAR((l.cards[0].x + l.cards[4].xMax()) / 2, centre, 1e-3);
        }
        for (const Rect& c : l.cards) {
            EXPECT_GE(c.x, box.x);
            EXPECT_LE(c.xMax(), box.xMax());
        }
    }
}

TEST(CastingShowcase, CardsRiseFourteenUnitsOverTheReveal) {
    Rect box(0, 0, 480, 300);
    EXPECT_FLOAT_EQ(CastingRevealEase(0), 0);
    // Times outside the reveal are clamped, to 0 before it and to 1 after it.
    EXPECT_FLOAT_EQ(CastingRevealEase(CastingRevealSeconds / 2), 0.5f);
    EXPECT_FLOAT_EQ(CastingRevealEase(CastingRevealSeconds), 1);
    EXPECT_FLOAT_EQ(CastingRevealEase(10), 1);
    EXPECT_FLOAT_EQ(CastingRevealEase(-1), 0);
    // The screen tests wait 0.4 s, which outlasts this.
    EXPECT_NEAR(CastingRevealSeconds, 0.3125f, 1e-6);
    EXPECT_FLOAT_EQ(LayOutCastingShowcase(box, 1, 0).cards[0].y, 44);
    EXPECT_FLOAT_EQ(LayOutCastingShowcase(box, 1, 1).cards[0].y, 30);
}

TEST(CastingPanelFrame, ALowSafeAreaHasShortButtonsAndNoHint) {
    // 430 is the lowest height with the full layout; one unit less shortens the buttons from 48 to
    // 40 and drops the hint. The content must keep 112 units in both forms.
    struct Case {
        float safeHeight;
        bool compact;
        float buttonHeight;
    } cases[] = {{429, true, 40}, {430, false, 48}, {844, false, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.safeHeight);
        CastingPanelLayout l = LayOutCastingPanel(390, c.safeHeight, Rect(0, 0, 390, c.safeHeight));
        EXPECT_EQ(l.compact, c.compact);
        EXPECT_FLOAT_EQ(l.buttons[0].height, c.buttonHeight);
        EXPECT_EQ(l.hint.height > 0, !c.compact);
        EXPECT_FLOAT_EQ(l.buttons[1].x - l.buttons[0].xMax(), 10);
        EXPECT_GE(l.content.height, 112);
    }
}

TEST(ContractBar, FillsAsAFractionOfTwentyContracts) {
    // Each contract adds 0.05, so 19 give 0.95; from 20 on the bar stays full, as the row with 45
    // shows.
    struct Case {
        int contracts;
        float fill;
    } cases[] = {{0, 0}, {1, 0.05f}, {10, 0.5f}, {19, 0.95f}, {20, 1}, {45, 1}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ContractFill(c.contracts), c.fill) << c.contracts;
}

// Sets only the index, grade and new mark. A test that needs a runner id, bonuses or a limit break
// fills them in itself.
CastingPullResult Pull(int index, RunnerGrade grade, bool isNew) {
    CastingPullResult r;
    r.PerformerIndex = index;
    r.Grade = grade;
    r.IsNewUnlock = isNew;
    return r;
}

TEST(CastingFocus, GoesToTheLastNewIdolElseTheLastOfTheBestGrade) {
    using G = RunnerGrade;
    // The focus is a roster index, not a place in the draw. In "no new" the SR cards stand at
    // places 0 and 2 with indices 2 and 3, and the answer is 3. A new idol goes before any grade:
    // in the first row the new R wins over a later SSR.
    struct Case {
        const char* name;
        std::vector<CastingPullResult> draw;
        int focus;
    } cases[] = {
        {"only new is second, a later SSR",
         {Pull(0, G::R, false), Pull(1, G::R, true), Pull(2, G::SR, false), Pull(3, G::SSR, false),
          Pull(0, G::R, false)},
         1},
        {"two new idols", {Pull(0, G::SR, true), Pull(1, G::R, false), Pull(2, G::R, true)}, 2},
        {"no new: last of the best",
         {Pull(2, G::SR, false), Pull(0, G::R, false), Pull(3, G::SR, false), Pull(1, G::R, false)},
         3},
        {"best grade first", {Pull(3, G::SSR, false), Pull(0, G::SR, false)}, 3},
        {"one result", {Pull(2, G::R, false)}, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(CastingFocusIndex(c.draw), c.focus) << c.name;
    // An empty draw has no card to focus and gives -1.
    EXPECT_EQ(CastingFocusIndex({}), -1);
}

TEST(CastingTexts, ShowOnlyWhatARecordTookAndTheLimitBreak) {
    CastingPullResult r = Pull(1, RunnerGrade::SR, false);
    r.BonusFans = 240;
    r.BonusFunds = 90;
    r.BonusSticks = 4;
    r.MilestoneGems = 30;
    // KeepCreditedOnly edits the list in place, so each call gets its own copy. A false first flag
    // clears fans, funds and milestone gems; a false second flag clears the sticks.
    std::vector<CastingPullResult> noCheer{r}, noEconomy{r};
    KeepCreditedOnly(noCheer, true, false);
    EXPECT_EQ(noCheer[0].BonusSticks, 0);
    EXPECT_EQ(noCheer[0].BonusFans, 240);
    KeepCreditedOnly(noEconomy, false, true);
    EXPECT_EQ(noEconomy[0].BonusFans, 0);
    EXPECT_EQ(noEconomy[0].BonusFunds, 0);
    EXPECT_EQ(noEconomy[0].MilestoneGems, 0);
    EXPECT_EQ(noEconomy[0].BonusSticks, 4);

    // The marks are added to one result without clearing the earlier ones, which shows their
    // order: the maxed text replaces the +3, and the new-idol text replaces both.
    r.NewLimitBreak = 3;
    EXPECT_EQ(CastingStatusText(r), "★+3 컴백");
    r.WasMaxed = true;
    EXPECT_EQ(CastingStatusText(r), "★MAX 컴백!");
    r.IsNewUnlock = true;
    EXPECT_EQ(CastingStatusText(r), "★ NEW! 영입!");
}

TEST(CastingArt, CropsToFillAndKeepsTheUpperPart) {
    // A square window over a tall card shows its whole width and the top band.
    Rect tall = CastingArtCrop(100, 100, 512, 1024);
    EXPECT_FLOAT_EQ(tall.x, 0);
    EXPECT_FLOAT_EQ(tall.width, 1);
    EXPECT_FLOAT_EQ(tall.height, 0.5f);
    EXPECT_FLOAT_EQ(tall.y, 0.5f);  // 0.82 - 0.25 clamped to 1 - v
    // A narrow window over a square card shows its middle columns.
    Rect wide = CastingArtCrop(100, 200, 512, 512);
    EXPECT_FLOAT_EQ(wide.width, 0.5f);
    // Half the width is shown, and (1 - 0.5) / 2 leaves a quarter on each side.
    EXPECT_FLOAT_EQ(wide.x, 0.25f);
    EXPECT_FLOAT_EQ(wide.height, 1);
    EXPECT_FLOAT_EQ(wide.y, 0);
}

TEST(CastingResults, AResultWhoseIdolMovedOrLeftIsNoLongerShown) {
    test::StartEngine();
    int guest = RunnerCatalog::RegisterOrUpdateOta(RunnerProfile("guest9", "Guest", RunnerGrade::SR,
                                                                 RunnerAccess::FreeStarter, "", "", "", true, true, "",
                                                                 "", "", 1, "", RunnerRole::Healer));
    ASSERT_GE(guest, 0);
    CastingPullResult r = Pull(guest, RunnerGrade::SR, true);
    // The id and the index must both still match the roster. The same id at index 0 fails, and so
    // does the right pair once the guest has been cleared.
    r.RunnerId = "guest9";
    EXPECT_TRUE(CastingResultStillInRoster(r));
    CastingPullResult moved = r;
    moved.PerformerIndex = 0;
    EXPECT_FALSE(CastingResultStillInRoster(moved));
    RunnerCatalog::ClearOta();
    EXPECT_FALSE(CastingResultStillInRoster(r));
    EXPECT_FALSE(CastingResultStillInRoster(Pull(-1, RunnerGrade::R, false)));
}

// The panel on the director, pressed through the pointer.
class CastingScreen : public test::HomeDirector {
protected:
    // The base set-up comes first because the rest uses d. A fatal failure here keeps the test
    // body from running, so the tests can count on a casting record and an open panel.
    void SetUp() override {
        test::HomeDirector::SetUp();
        ASSERT_TRUE(d->idolCasting);
        d->OpenCastingPanel();
        test::Frame();
        ASSERT_TRUE(d->overlays.castingPanelOpen);
    }
    // Worked out anew from the current GUI size, so no test needs fixed coordinates.
    static CastingPanelLayout Layout() {
        test::GuiScreenSize g = test::CurrentGuiScreen();
        return LayOutCastingPanel(g.width, g.height, g.safe);
    }
    static void Tap(const Rect& r) { test::TapGui(r); }
    // Steps whole frames until the time is reached; 0.4 s takes at least 24 of them.
    static void Wait(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) test::Frame(1.0 / 60, false);
    }
};

// Gems spent: what the draw cost, the fan milestones it passed paid back.
int Spent(int before, const FixedCourseDemo& d) {
    int milestones = 0;
    for (const auto& r : d.casting.state.lastCastingResults) milestones += r.MilestoneGems;
    return before - d.idolCasting->StarGems() + milestones;
}

TEST_F(CastingScreen, AuditionButtonsPayOnlyWithTheGemsForThem) {
    // One card costs 150 and five cost 700, and one gem less buys nothing. With 150 gems the
    // five-card button does not fall back to a single draw.
    struct Case {
        int gems, button;
        std::size_t results;
        int spent;
    } cases[] = {
        {149, 0, 0, 0}, {150, 1, 0, 0}, {150, 0, 1, 150}, {699, 1, 0, 0}, {700, 1, 5, 700}, {700, 0, 1, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gems << " gems, button " << c.button);
        // Without this a refused draw would still show the cards of the row before.
        d->casting.ForgetCastingResults();
        d->idolCasting->starGems = c.gems;
        Tap(Layout().buttons[std::size_t(c.button)]);
        EXPECT_EQ(d->casting.state.lastCastingResults.size(), c.results);
        EXPECT_EQ(Spent(c.gems, *d), c.spent);
        Wait(0.4);
    }
}

TEST_F(CastingScreen, ADoubleTapDuringTheRevealPaysOnce) {
    // Enough for two draws of five, so it is the running reveal and not a lack of gems that
    // refuses the later taps.
    d->idolCasting->starGems = 1400;
    CastingPanelLayout l = Layout();
    Tap(l.buttons[1]);
    ASSERT_EQ(d->casting.state.lastCastingResults.size(), 5u);
    EXPECT_EQ(Spent(1400, *d), 700);
    int held = d->idolCasting->StarGems();
    std::vector<std::string> first;
    for (const auto& r : d->casting.state.lastCastingResults) first.push_back(r.RunnerId);
    Tap(l.buttons[1]);
    Tap(l.buttons[0]);
    EXPECT_EQ(d->idolCasting->StarGems(), held);
    EXPECT_EQ(d->idolCasting->TotalPulls(), 5);
    // Comparing the ids in order shows that the refused taps did not replace the cards either.
    std::vector<std::string> still;
    for (const auto& r : d->casting.state.lastCastingResults) still.push_back(r.RunnerId);
    EXPECT_EQ(still, first);
    // Once the cards have risen the next draw goes through.
    Wait(0.4);
    Tap(l.buttons[1]);
    EXPECT_EQ(d->idolCasting->TotalPulls(), 10);
}

TEST_F(CastingScreen, ADrawUnlocksAlbumCardsAndForgettingShowsTheRosterAgain) {
    d->albumMask = 0;
    d->idolCasting->starGems = 700;
    Tap(Layout().buttons[1]);
    ASSERT_EQ(d->casting.state.lastCastingResults.size(), 5u);
    // Repeated idols share a bit, so five results may set fewer than five.
    for (const auto& r : d->casting.state.lastCastingResults)
        EXPECT_TRUE(d->albumMask & (1 << r.PerformerIndex)) << r.RunnerId;
    d->casting.ForgetCastingResults();
    EXPECT_TRUE(d->casting.state.lastCastingResults.empty());
    EXPECT_FALSE(d->casting.CastingRevealRunning());
}

// The album is rebuilt at start-up, so a card won only at the casting must come
// back from the casting record; the squad's free starters, owned without a draw, must not.
TEST_F(CastingScreen, CastCardsSurviveARestartAndOwnedStartersGetNone) {
    // Replaces d, so nothing taken from the old director may be used after a call.
    auto restart = [&] {
        Scene::Clear();
        d = test::CreateDirector();
        test::Frame();
    };
    // This first restart gives the baseline: owned starters alone leave the mask at 0, so later
    // bits come from the draws.
    restart();
    EXPECT_EQ(d->albumMask, 0) << "no run finished and nothing drawn yet";
    d->idolCasting->starGems = 1400;
    d->OpenCastingPanel();
    test::Frame();
    Tap(Layout().buttons[1]);
    Wait(0.4);
    Tap(Layout().buttons[1]);
    ASSERT_EQ(d->idolCasting->TotalPulls(), 10);
    int won = d->albumMask;
    // Makes sure the last comparison is not between two empty masks.
    ASSERT_NE(won, 0);
    restart();
    EXPECT_EQ(d->albumMask, won);
}

TEST_F(CastingScreen, EveryIdolOwnedTargetsIndexThreeOrZeroAndTheExchangeRecruitsIt) {
    for (int i = 0; i < RunnerCatalog::Count(); ++i)
        d->idolCasting->EnsureUnlocked(RunnerCatalog::All()[std::size_t(i)].Id());
    ASSERT_EQ(d->idolCasting->FirstLockedPerformerIndex(), -1);
    EXPECT_EQ(ContractTargetIndex(*d->idolCasting, RunnerCatalog::Count()), 3);
    // A roster of 3 ends at index 2, so index 3 does not exist and the target becomes 0.
    EXPECT_EQ(ContractTargetIndex(*d->idolCasting, 3), 0);

    d->idolCasting->scoutContracts = 20;
    CastingPanelLayout l = Layout();
    // The layout has no rectangle for the exchange button, so its place is worked out from the
    // contract bar: 130 to 6 units from the right edge and 5 units in from top and bottom. It has
    // to follow the panel if the button moves.
    Rect exchange(l.contract.xMax() - 130, l.contract.y + 5, 124, l.contract.height - 10);
    Tap(exchange);
    ASSERT_EQ(d->casting.state.lastCastingResults.size(), 1u);
    EXPECT_EQ(d->casting.state.lastCastingResults[0].PerformerIndex, 3);
    EXPECT_FALSE(d->casting.state.lastCastingResults[0].IsNewUnlock);
    EXPECT_EQ(d->idolCasting->ScoutContracts(), 0);
}

TEST_F(CastingScreen, EscapeClosesAndReopeningShowsTheResultsRisenAtOnce) {
    d->idolCasting->starGems = 150;
    Tap(Layout().buttons[0]);
    ASSERT_EQ(d->casting.state.lastCastingResults.size(), 1u);
    Input::FeedKey(KeyCode::Escape, true);
    test::Frame();
    EXPECT_FALSE(d->overlays.castingPanelOpen);
    // The reveal is measured in unscaled time from castingRevealAt, so it runs out while the panel
    // is closed. Reopening must keep that start time, or the cards would rise again.
    Wait(0.4);
    d->OpenCastingPanel();
    test::Frame();
    EXPECT_EQ(d->casting.state.lastCastingResults.size(), 1u);
    EXPECT_FLOAT_EQ(CastingRevealEase(Time::unscaledTime() - d->casting.state.castingRevealAt), 1);
}

}  // namespace
