/*
 * Checks the card album from its arithmetic up to its behaviour on a director. The plain tests
 * hand masks, swipe distances and offsets to the functions that choose and settle cards; the
 * fixture tests set the album state, feed keys or pointer events with frames between them, and
 * read the state back. An unlocked card is a set bit in a mask, with bit i standing for roster
 * index i. The roster is shared between tests, so guests added to it have to be cleared again.
 */
#include <gtest/gtest.h>

#include "engine/core/Input.h"
#include "engine/gui/GuiLayer.h"
#include "rules/RunnerCatalog.h"
#include "screens/CardAlbum.h"
#include "director/screens_test/HomeDirector.h"

using namespace vestrel;

namespace {

// Adds guests from the present count upwards, so it can grow the roster but not shrink it. From 4
// to 6 it registers guest4 and guest5; at or above the wanted count it does nothing.
void GrowRosterTo(int count) {
    for (int k = RunnerCatalog::Count(); k < count; ++k)
        RunnerCatalog::RegisterOrUpdateOta(RunnerProfile("guest" + std::to_string(k), "Guest", RunnerGrade::R,
                                                         RunnerAccess::FreeStarter, "", "", "", true, true, "", "",
                                                         "", 1, "", RunnerRole::Healer));
}

// Dropping the guests after each test keeps one test's roster size from reaching the next.
class CardSteps : public ::testing::Test {
protected:
    void SetUp() override { test::StartEngine(); }
    void TearDown() override { RunnerCatalog::ClearOta(); }
};

TEST_F(CardSteps, StepOverLockedCardsAndWrapAroundTheRing) {
    GrowRosterTo(6);
    ASSERT_EQ(RunnerCatalog::Count(), 6);
    // Bits 0, 2 and 5 are set. Going forward from 5 therefore passes the end of the ring to 0, and
    // going back from 0 arrives at 5.
    const int m025 = 0b100101;
    struct Case {
        int mask, current, dir, next;
    } cases[] = {
        {m025, 5, +1, 0}, {m025, 5, -1, 2}, {m025, 0, -1, 5}, {m025, 0, +1, 2}, {m025, 2, +1, 5},
        {m025, 3, +1, 5},  // from a card that is no longer unlocked
        {0, 4, +1, 4},     {0, 4, -1, 4},  // nothing unlocked: stays put
        {0b1, 0, +1, 0},   // the only card
        {0b1 | (1 << 7), 0, +1, 0},  // bits past the roster do not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " from " << c.current << " dir " << c.dir);
        EXPECT_EQ(AlbumOverlay::StepCardInMask(c.mask, c.current, c.dir), c.next);
    }
    EXPECT_EQ(AlbumOverlay::NextCardInMask(m025, 5), 0);
    EXPECT_EQ(AlbumOverlay::FirstCardInMask(0), 0);
    EXPECT_EQ(AlbumOverlay::FirstCardInMask(0b100100), 2);
    // Bit 7 lies past the six cards, so this mask counts as empty and gives 0, as a mask of 0
    // does.
    EXPECT_EQ(AlbumOverlay::FirstCardInMask(1 << 7), 0);
}

TEST(AlbumSwipe, PagesByDistanceOrByAShortQuickFlick) {
    // A negative dx means a step of +1. A drag pages from 42 units at any speed, or from 24 units
    // if quick: 0.28 s still passes, 0.3 s does not. It must also be flat enough: 1.15 x 43.4 is
    // 49.91, just under 50, so that row pages.
    struct Case {
        float dx, dy, seconds;
        int step;
    } cases[] = {
        {-30, 0, 0.2f, +1},   // quick short flick to the left: next card
        {30, 0, 0.2f, -1},    // to the right: previous card
        {-30, 0, 0.4f, 0},    // the same, too slow
        {-42, 0, 3.0f, +1},   // long enough at any speed
        {41.9f, 0, 0.3f, 0},  // neither long nor quick
        {-24, 0, 0.28f, +1},  // the shortest quick flick
        {-23.9f, 0, 0.1f, 0},
        {-50, 43.5f, 0.1f, 0},  // 1.15 x 43.5 is above 50: too steep
        {-50, 43.4f, 0.1f, +1},
        {0, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlbumSwipeStep(c.dx, c.dy, c.seconds), c.step) << c.dx << ", " << c.dy << " in " << c.seconds;
}

TEST(AlbumSwipe, OffsetsSettleTowardsRestAndSnapBelowHalfAUnit) {
    EXPECT_FLOAT_EQ(SettleAlbumOffset(0.49f, 0.016f), 0);
    float o = 86;
    // The limit of 200 steps makes an offset that never settles fail the check below instead of
    // looping forever. The exact comparison with 0 works because small offsets snap.
    for (int i = 0; i < 200 && o != 0; ++i) o = SettleAlbumOffset(o, 1.0f / 60);
    EXPECT_EQ(o, 0);
    // A long frame moves no further than a 0.05 s one.
    EXPECT_FLOAT_EQ(SettleAlbumOffset(86, 1.0f), SettleAlbumOffset(86, 0.05f));
    // A negative frame time moves nothing.
    EXPECT_FLOAT_EQ(SettleAlbumOffset(-86, -1), -86);
}

TEST(AlbumFrame, TheThumbnailStripEndsBeforeTheCloseButton) {
    CardAlbumLayout l = LayOutCardAlbum(Rect(0, 0, 390, 844));
    EXPECT_FLOAT_EQ(l.left, 15.6f);
    EXPECT_FLOAT_EQ(l.thumbsEnd, l.close.x - 10);
    EXPECT_LE(l.card.yMax(), l.infoBar.y);
    // On an area only 90 units high the card's height stops at 1.
    EXPECT_FLOAT_EQ(LayOutCardAlbum(Rect(0, 0, 390, 90)).card.height, 1);
}

// The album on the director, driven through the pointer and keys.
class AlbumScreen : public test::HomeDirector {
protected:
    // Sets the state directly instead of tapping the album button, then runs a frame before any
    // input is fed.
    void Open(int mask, int card) {
        d->albumMask = mask;
        d->album.state.selectedCard = card;
        d->overlays.IsAlbumOpen = true;
        test::Frame();
    }
    static float Scale() { return GuiKit::NativeUiScale(); }
    static CardAlbumLayout Layout() { return LayOutCardAlbum(GuiKit::NativeSafeRect(Scale())); }
    // Press and release get a frame each, so the key is up again before the next call and two
    // calls with the same key count as two presses.
    static void Key(KeyCode key) {
        Input::FeedKey(key, true);
        test::Frame();
        Input::FeedKey(key, false);
        test::Frame();
    }
    // Takes dx in GUI units and scales every position, since the pointer is fed in screen pixels.
    // A dx of -80 over 4 frames moves to -20, -40, -60 and -80, and the release comes at that last
    // place.
    void Swipe(float dx, int frames) {
        Vector2 from = Layout().card.center();
        Input::FeedMouseButton(0, true, from * Scale());
        test::Frame();
        for (int i = 1; i <= frames; ++i) {
            Input::FeedMouseMove((from + Vector2(dx * float(i) / float(frames), 0)) * Scale());
            test::Frame();
        }
        Input::FeedMouseButton(0, false, (from + Vector2(dx, 0)) * Scale());
        test::Frame();
    }
};

TEST_F(AlbumScreen, ArrowsAndSwipesPageOnlyWithTwoCardsOrMore) {
    Open(0b0001, 0);
    Key(KeyCode::RightArrow);
    Swipe(-80, 4);
    EXPECT_EQ(d->album.state.selectedCard, 0);
    EXPECT_FLOAT_EQ(d->album.state.albumSlideOffset, 0);

    // Cards 0, 1 and 3 are unlocked. Right goes from 0 to 1, and two lefts go to 0 and then round
    // to 3; the locked card 2 is stepped over.
    Open(0b1011, 0);
    Key(KeyCode::RightArrow);
    EXPECT_EQ(d->album.state.selectedCard, 1);
    Key(KeyCode::LeftArrow);
    Key(KeyCode::LeftArrow);
    EXPECT_EQ(d->album.state.selectedCard, 3);
    Swipe(-80, 4);  // a long swipe to the left shows the next card
    EXPECT_EQ(d->album.state.selectedCard, 0);
    EXPECT_FALSE(d->album.state.albumSwiping);
    Swipe(60, 3);
    EXPECT_EQ(d->album.state.selectedCard, 3);
    Key(KeyCode::Escape);
    EXPECT_FALSE(d->overlays.IsAlbumOpen);
}

TEST_F(AlbumScreen, LosingFocusEndsASwipeThatNeverSawItsRelease) {
    Open(0b0011, 0);
    Vector2 from = Layout().card.center();
    Input::FeedMouseButton(0, true, from * Scale());
    test::Frame();
    Input::FeedMouseMove((from + Vector2(-70, 0)) * Scale());
    test::Frame();
    ASSERT_TRUE(d->album.state.albumSwiping);
    EXPECT_FLOAT_EQ(d->album.state.albumSwipeDragX, -70);
    // The drag of -70 is past the 42 units that page on release, so an unchanged card at the end
    // shows that the swipe was dropped and not completed.
    d->OnApplicationFocus(false);
    EXPECT_FALSE(d->album.state.albumSwiping);
    EXPECT_FLOAT_EQ(d->album.state.albumSwipeDragX, 0);
    d->OnApplicationFocus(true);
    // The release that comes after pages nothing.
    Input::FeedMouseButton(0, false, (from + Vector2(-70, 0)) * Scale());
    test::Frame();
    EXPECT_EQ(d->album.state.selectedCard, 0);
}

TEST_F(AlbumScreen, ASelectionTheRosterNoLongerHoldsFallsBackToTheFirstUnlockedCard) {
    GrowRosterTo(6);
    // Mask 0b100110 holds cards 1, 2 and 5. With a roster of 4, bit 5 no longer counts and the
    // first unlocked card is 1.
    struct Case {
        int mask, selected, roster, after;
    } cases[] = {
        {0b100110, 5, 6, 5},  // still there and unlocked: kept
        {0b100110, 5, 4, 1},  // the roster shrank below it
        {0b000110, 0, 6, 1},  // no longer unlocked
        {0, 3, 6, 0},         // nothing unlocked at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << " " << c.selected << " roster " << c.roster);
        // GrowRosterTo cannot shrink the roster, so the smaller size is reached by dropping all
        // guests.
        if (c.roster < RunnerCatalog::Count()) RunnerCatalog::ClearOta();
        else GrowRosterTo(c.roster);
        d->albumMask = c.mask;
        d->album.state.selectedCard = c.selected;
        d->album.RecheckAlbumSelection();
        EXPECT_EQ(d->album.state.selectedCard, c.after);
    }
}

}  // namespace

namespace {

// The album button on its own in one GUI pass per event, tapped at its centre.
class AlbumButton : public test::HomeDirector {
protected:
    const Rect rect{300, 20, 48, 48};
    // Returns whether the album was open after either pass; the result stays true once set.
    bool Tap() {
        std::vector<Event> events(2);
        events[0].type = EventType::MouseDown;
        events[1].type = EventType::MouseUp;
        for (Event& e : events) e.mousePosition = rect.center();
        bool opened = false;
        GuiLayer::RunFrame(events, [&] {
            d->album.DrawAlbumButton(rect);
            opened = opened || d->overlays.IsAlbumOpen;
        });
        return opened;
    }
};

TEST_F(AlbumButton, HiddenWithoutCardsAndOpensOnTheFirstNewCardAfterARun) {
    // A card of -1 is the value put in before the tap, so it shows that a hidden button changed
    // nothing. Mask 0b1010 holds cards 1 and 3: the new card 3 wins after a run, the first
    // unlocked card 1 wins at home.
    struct Case {
        int mask, fresh;
        bool home, opens;
        int card;
    } cases[] = {
        {0, 0, false, false, -1},
        {0b1010, 0b1000, false, true, 3},  // after a run: the new card first
        {0b1010, 0b1000, true, true, 1},   // at home the new-card mark no longer counts
        {0b1110, 0, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << " new " << c.fresh << (c.home ? " home" : " result"));
        d->overlays.IsAlbumOpen = false;
        d->albumMask = c.mask;
        d->runResult.newCardMask = c.fresh;
        d->IsHome = c.home;
        d->album.state.selectedCard = -1;
        // A leftover offset that opening the album has to reset to 0.
        d->album.state.albumSlideOffset = 30;
        EXPECT_EQ(Tap(), c.opens);
        EXPECT_EQ(d->album.state.selectedCard, c.card);
        if (c.opens) { EXPECT_FLOAT_EQ(d->album.state.albumSlideOffset, 0); }
    }
    // The last row leaves IsHome false, so it is set back here.
    d->IsHome = true;
}

}  // namespace
