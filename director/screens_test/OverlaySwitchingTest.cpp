/*
 * Checks that the director's overlays replace one another instead of piling up, and what each
 * opener selects when asked for something it cannot show. The tests share one live director, d,
 * from the home fixture: they write overlay flags, squad and unlocks directly, call an opener,
 * then read flags and overlay state back. That state carries over from step to step, so the loops
 * put back what a pass changed before the next one starts.
 */
#include <gtest/gtest.h>

#include <functional>

#include "director/screens_test/HomeDirector.h"
#include "rules/RunnerCatalog.h"

using namespace vestrel;

namespace {

class OverlaySwitching : public test::HomeDirector {
protected:
    // Sets the ten flags directly, because going through the openers would close the earlier ones
    // again and never give this state.
    void OpenEverything() {
        OverlayRouter& o = d->overlays;
        o.IsAlbumOpen = o.musicShelfOpen = o.cheerRoomOpen = o.itemsPanelOpen = o.castingPanelOpen = true;
        o.coursePickerOpen = o.squadPanelOpen = o.idlePanelOpen = o.otaPanelOpen = o.audioSettingsOpen = true;
    }
    int RosterOverlaysOpen() const {
        const OverlayRouter& o = d->overlays;
        return o.castingPanelOpen + o.cheerRoomOpen + o.itemsPanelOpen + o.musicShelfOpen;
    }
    // Locks every idol that is not a free starter; returns the first locked one.
    int LockAllButStarters() {
        d->idolCasting->unlockedSet.clear();
        d->idolCasting->unlockedRunners.clear();
        // Scans upwards, so the result is the lowest locked index, or -1 when every idol is still
        // unlocked.
        for (int i = 0; i < RunnerCatalog::Count(); ++i)
            if (!d->idolCasting->IsUnlocked(i)) return i;
        return -1;
    }
};

TEST_F(OverlaySwitching, EveryOpenerLeavesExactlyItsOwnOverlayOpen) {
    using F = FixedCourseDemo;
    struct Case {
        const char* name;
        std::function<void(F&)> open;
        bool OverlayRouter::*flag;
    } cases[] = {
        {"casting", [](F& f) { f.OpenCastingPanel(); }, &OverlayRouter::castingPanelOpen},
        {"cheer", [](F& f) { f.OpenCheerRoom(-1); }, &OverlayRouter::cheerRoomOpen},
        {"items", [](F& f) { f.OpenItemsPanel(-1, 1, 0, F::ItemsReturnTarget::Home); }, &OverlayRouter::itemsPanelOpen},
        {"shelf", [](F& f) { f.OpenMusicShelf("", ""); }, &OverlayRouter::musicShelfOpen},
    };
    for (const Case& c : cases)
        for (bool fromRun : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fromRun ? " from a finished run" : " at home"));
            if (fromRun) {
                ASSERT_TRUE(test::BeginRunOn(*d, 1, "02-03"));
                test::RunToEnd(*d);
                ASSERT_TRUE(d->IsResultScreen());
            }
            OpenEverything();
            c.open(*d);
            EXPECT_TRUE(d->overlays.*c.flag);
            // Together with the line above, a count of 1 means the other three roster overlays
            // were closed.
            EXPECT_EQ(RosterOverlaysOpen(), 1);
            EXPECT_FALSE(d->overlays.IsAlbumOpen);
            const OverlayRouter& o = d->overlays;
            EXPECT_FALSE(o.coursePickerOpen || o.squadPanelOpen || o.idlePanelOpen || o.otaPanelOpen ||
                         o.audioSettingsOpen);
            // The shelf is only opened from home screens and does not go home itself.
            if (c.flag != &OverlayRouter::musicShelfOpen) {
                EXPECT_TRUE(d->IsHome);
            }
            d->ReturnHome();
            // The next pass must not inherit an open overlay. ReturnHome comes first because the
            // shelf leaves a finished run where it was.
            d->overlays.cheerRoomOpen = d->overlays.castingPanelOpen = d->overlays.musicShelfOpen = false;
        }
}

TEST_F(OverlaySwitching, CheerRoomOpensOnAValidIdolOrFallsBack) {
    int locked = LockAllButStarters();
    // Index 0 is the expected fallback further down, so it must stay unlocked, and -1 would mean
    // there is no locked idol to ask for.
    ASSERT_GE(locked, 1);
    SquadLineup withFocus;
    withFocus.Assign(0, 0);
    // Slot 1 decides the focus: with idol 0 in slot 0 and idol 2 in slot 1, the default is idol 2.
    withFocus.Assign(1, 2);
    struct Case {
        const char* name;
        SquadLineup squad;
        int preferred;
        int expected;
    } cases[] = {
        {"empty squad, default", SquadLineup(), -1, 0},
        {"squad, default: the focus idol", withFocus, -1, 2},
        {"a valid preference wins", withFocus, 0, 0},
        {"outside the roster", withFocus, RunnerCatalog::Count(), 2},
        {"locked preference", withFocus, locked, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d->squad = c.squad;
        // The focus idol must be a free starter for the fallback to stand.
        if (c.squad.Count() > 0 && !d->idolCasting->IsUnlocked(2)) d->idolCasting->EnsureUnlocked("cast-j");
        d->OpenCheerRoom(c.preferred);
        EXPECT_EQ(d->cheer.state.cheerSelectedPerformer, c.expected);
        ASSERT_TRUE(d->views[c.expected]);
        EXPECT_TRUE(d->views[c.expected]->IsActive());
        for (std::size_t i = 0; i < d->views.size(); ++i)
            if (d->views[i] && int(i) != c.expected) {
                EXPECT_FALSE(d->views[i]->IsActive()) << i;
            }
        d->cheer.CloseCheerRoom();
        EXPECT_EQ(d->cheer.state.cheerReactStartAt, -10);
    }

    // A locked fallback gives index 0.
    LockAllButStarters();
    SquadLineup lockedFocus;
    lockedFocus.Assign(0, 0);
    // The focus is now an idol that is still locked. The locks were set again because the loop
    // above may have unlocked idol 2.
    lockedFocus.Assign(1, locked);
    d->squad = lockedFocus;
    d->OpenCheerRoom(-1);
    EXPECT_EQ(d->cheer.state.cheerSelectedPerformer, 0);
}

TEST_F(OverlaySwitching, ItemsPanelPicksIdolAndSlotAndReturnsToTheCheerRoom) {
    SquadLineup noCentre;
    // Slot 1, the centre, stays empty, so the panel takes idol 3 from slot 2.
    noCentre.Assign(2, 3);
    d->squad = noCentre;
    // The third argument is the item slot and is clamped to 0..1: 5 becomes 1 and, below, -3
    // becomes 0.
    d->OpenItemsPanel(-1, 0, 5, FixedCourseDemo::ItemsReturnTarget::Home);
    EXPECT_EQ(d->items.state.itemsSelectedPerformer, 3);
    EXPECT_EQ(d->items.state.itemsSelectedSlot, 1);
    d->OpenItemsPanel(-1, 0, -3, FixedCourseDemo::ItemsReturnTarget::Home);
    EXPECT_EQ(d->items.state.itemsSelectedSlot, 0);
    d->squad = SquadLineup();
    d->OpenItemsPanel(-1, 0, 0, FixedCourseDemo::ItemsReturnTarget::Home);
    EXPECT_EQ(d->items.state.itemsSelectedPerformer, 0);

    d->OpenCheerRoom(1);
    d->OpenItemsPanel(1, 0, 0, FixedCourseDemo::ItemsReturnTarget::CheerRoom);
    EXPECT_FALSE(d->overlays.cheerRoomOpen);
    d->items.state.itemsSelectedPerformer = 99;  // the roster shrank meanwhile
    // Closing clamps the idol to the roster before handing it to the cheer room: 99 becomes
    // Count() - 1.
    d->items.CloseItemsPanel();
    EXPECT_TRUE(d->overlays.cheerRoomOpen);
    EXPECT_FALSE(d->overlays.itemsPanelOpen);
    EXPECT_EQ(d->cheer.state.cheerSelectedPerformer, RunnerCatalog::Count() - 1);
    // The target falls back to Home, so one trip from the cheer room does not decide where a later
    // close leads.
    EXPECT_EQ(d->items.state.itemsReturnTarget, FixedCourseDemo::ItemsReturnTarget::Home);
}

TEST_F(OverlaySwitching, MusicShelfKeepsOrPicksATrack) {
    const auto& albums = StageTrackCatalog::Albums();
    ASSERT_GE(albums.size(), 2u);
    auto second = StageTrackCatalog::TracksInAlbum(albums[1].Id);
    ASSERT_FALSE(second.empty());
    d->OpenMusicShelf(albums[1].Id, "no-such-track");
    EXPECT_EQ(d->musicShelf.state.selectedAlbumIndex, 1);
    EXPECT_EQ(d->musicShelf.state.selectedMusicTrackId, second.front()->Id);
    // Selecting the last track lets the next open tell keeping from picking: a fresh pick would go
    // back to the first track, if the album holds more than one.
    d->musicShelf.state.selectedMusicTrackId = second.back()->Id;
    d->OpenMusicShelf("", "");
    EXPECT_EQ(d->musicShelf.state.selectedMusicTrackId, second.back()->Id);  // already in the album: kept
    auto first = StageTrackCatalog::TracksInAlbum(albums[0].Id);
    d->OpenMusicShelf("", first.back()->Id);
    EXPECT_EQ(d->musicShelf.state.selectedMusicTrackId, first.back()->Id);  // another album's track is taken as asked
    // The album index stays at 1 although the track belongs to album 0, so code reading both must
    // not assume that they match.
    EXPECT_EQ(d->musicShelf.state.selectedAlbumIndex, 1);
    d->CloseMusicShelf();
    EXPECT_FALSE(d->overlays.musicShelfOpen);
    d->CloseMusicShelf();  // closing a closed shelf does nothing
    EXPECT_FALSE(d->overlays.musicShelfOpen);
}

}  // namespace
