/*
 * Drives the world map hub with taps and keys on a live director and checks which tab, chapter and
 * course result, what is saved under the course key and when a run starts. The helpers create the
 * director, give it a squad and open the hub, running a frame after each stage so that layout and
 * node positions exist before a test reads them. The selection, the saved preference and the shown
 * chapter are separate pieces of state, and several tests keep them in step. A replaced global
 * allocator serves the last test, which needs repeated map frames to allocate nothing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <set>
#include <string>

#include "director/screens_test/GuiPointer.h"
#include "screens/HudIcons.h"
#include "screens/RewardVisuals.h"
#include "director/test/DirectorRig.h"
#include "engine/core/Event.h"
#include "screens/CourseCard.h"
#include "screens/WorldMap.h"

// Counts the bytes this test program allocates, so a test can show that a
// map frame allocates nothing once its caches are filled.
namespace {
// Frees are not subtracted, so a buffer made and released within one frame still shows up. Atomic
// because an allocation can come from any thread.
std::atomic<long long> allocatedBytes{0};
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Replaces the allocator for the whole program, and the default array form comes through here too.
// malloc may answer a size of zero with null, which would look like running out of memory, so one
// byte is asked for instead.
void* operator new(std::size_t size) {
    allocatedBytes += static_cast<long long>(size);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Has to pair with the malloc above, since that memory cannot go to another allocator's delete.
void operator delete(void* p) noexcept { std::free(p); }
// The sized form, which the compiler may pick when it knows the size; free has no use for it.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace vestrel;

namespace {

class MapHub : public ::testing::Test {
protected:
    void SetUp() override {
        test::StartEngine();
        Log::SetConsoleEnabled(false);
    }
    void TearDown() override {
        // Runs even when a test stops at a failed ASSERT, so a Return key left down does not reach
        // the next test.
        Input::FeedKey(KeyCode::Return, false);
        Log::SetConsoleEnabled(true);
        Scene::Clear();
    }

    static FixedCourseDemo* Home() {
        FixedCourseDemo* director = test::CreateDirector();
        test::Frame();
        return director;
    }
    static FixedCourseDemo* OnCourses(int squadSize = 1) {
        FixedCourseDemo* director = Home();
        // A size of 0 gives an empty lineup, the case in which no run may start.
        director->squad = squadSize > 0 ? SquadLineup::Default(squadSize) : SquadLineup();
        director->mapHub.OpenWorldTourHub(FixedCourseDemo::MapHubTab::Courses);
        test::Frame();
        return director;
    }
    static int IndexOf(const FixedCourseDemo& director, const std::string& id) {
        for (int i = 0; i < static_cast<int>(director.courses.size()); ++i)
            if (director.courses[i].Id() == id) return i;
        // Tests that check for -1 with ASSERT_GE stop there, before the value is used as an index.
        return -1;
    }
    // Reads the stored preference and not the director's selection, so a pick that was only shown
    // can be told from one that was saved.
    static std::string Saved() { return PlayerPrefs::GetString(FixedCourseDemo::CourseKey, ""); }
    static void Tap(Vector2 gui) { test::TapGui(gui); }
    // The map rectangle of the shown hub, as the course picker lays it out.
    static Rect MapRect(const FixedCourseDemo& director) { return director.mapHub.CurrentMapHubLayout().map; }
};

// The tabs run globe, courses, spot picker from left to right. The spot picker replaces the course
// picker instead of opening over it, so the two flags swap.
TEST_F(MapHub, TheTopBarSwitchesTabsAndClosesOnHomeCloseAndAFreshEscape) {
    FixedCourseDemo* director = OnCourses();
    MapHubLayout hub = director->mapHub.CurrentMapHubLayout();
    const Rect& bar = hub.topBar;
    // Rebuilds the tab width: the bar loses a 44 button at each end and 16 of margin, with at
    // least 140 left, and three tabs share that less another 16. A bar 360 wide leaves 256, so the
    // tabs are 80 wide and their centres lie 96, 180 and 264 from its left edge.
    float tab = (std::max(140.0f, bar.width - 2 * 44 - 16) - 16) / 3;
    auto tabCentre = [&](int i) { return Vector2(bar.x + 44 + 12 + i * (tab + 4) + tab / 2, bar.y + 22); };
    Tap(tabCentre(0));
    EXPECT_TRUE(director->mapHub.state.worldGlobeOpen);
    Tap(tabCentre(0));  // the highlighted tab: nothing
    EXPECT_TRUE(director->mapHub.state.worldGlobeOpen);
    EXPECT_TRUE(director->overlays.coursePickerOpen);
    Tap(tabCentre(1));
    EXPECT_FALSE(director->mapHub.state.worldGlobeOpen);
    Tap(tabCentre(2));
    EXPECT_TRUE(director->overlays.spotPickerOpen);
    EXPECT_FALSE(director->overlays.coursePickerOpen);
    Tap(tabCentre(1));  // back from the picker without saving
    EXPECT_FALSE(director->overlays.spotPickerOpen);
    EXPECT_TRUE(director->overlays.coursePickerOpen);

    Input::FeedKey(KeyCode::Escape, true, true);  // a repeat of a key held from before
    test::Frame();
    EXPECT_TRUE(director->overlays.coursePickerOpen);
    // The release ends the held key, so the next press counts as a fresh one and closes the hub.
    Input::FeedKey(KeyCode::Escape, false);
    test::Frame();
    Input::FeedKey(KeyCode::Escape, true);
    test::Frame();
    Input::FeedKey(KeyCode::Escape, false);
    EXPECT_FALSE(director->overlays.coursePickerOpen);
    EXPECT_TRUE(director->IsHome);

    // The home button is at the left end and the close button at the right. Each press closes the
    // hub, so it is opened again for the second.
    for (Vector2 button : {Vector2(bar.x + 22, bar.y + 22), Vector2(bar.xMax() - 22, bar.y + 22)}) {
        director->mapHub.OpenWorldTourHub(FixedCourseDemo::MapHubTab::Courses);
        test::Frame();
        Tap(button);
        EXPECT_FALSE(director->overlays.coursePickerOpen);
        EXPECT_TRUE(director->IsHome);
    }
}

TEST_F(MapHub, TheSavedSelectionOpensItsChapter) {
    // An empty preference and an id that no course has both fall back to 02-03 in chapter 1. A
    // known id brings up its own chapter.
    struct Case {
        const char* saved;
        const char* selected;
        int chapter;
    } cases[] = {{"", "02-03", 1}, {"jn-02", "jn-02", 2}, {"02-12", "02-12", 1}, {"gone-99", "02-03", 1}};
    for (const Case& c : cases) {
        test::StartEngine();
        // Has to be written before the director is created, because the selection is already
        // checked before the map opens.
        PlayerPrefs::SetString(FixedCourseDemo::CourseKey, c.saved);
        FixedCourseDemo* director = Home();
        ASSERT_TRUE(director->selectedCourse);
        EXPECT_EQ(director->selectedCourse->Id(), c.selected) << c.saved;
        director->mapHub.OpenWorldTourHub(FixedCourseDemo::MapHubTab::Courses);
        test::Frame();
        EXPECT_EQ(director->mapHub.state.mapChapter, c.chapter) << c.saved;
        EXPECT_EQ(director->selectedCourse->Id(), c.selected) << "opening the map kept the selection";
        Scene::Clear();
    }
}

TEST_F(MapHub, SwitchingChaptersSelectsAndSavesTheChaptersFirstCourse) {
    FixedCourseDemo* director = OnCourses();
    director->mapHub.SwitchMapChapter(2);
    EXPECT_EQ(director->selectedCourse->Id(), "jn-01");
    EXPECT_EQ(Saved(), "jn-01");
    director->mapHub.SelectMapNode(&director->courses[IndexOf(*director, "jn-03")], {0, 0});
    EXPECT_EQ(Saved(), "jn-03");
    director->mapHub.SwitchMapChapter(2);  // the chapter shown: nothing happens
    // Selecting a node put the hop at 0 and no frame has run since, so another value could only
    // come from the switch.
    EXPECT_EQ(director->mapHub.state.mapTravelT, 0) << "a switch to the shown chapter reset the token's hop";
    director->mapHub.SwitchMapChapter(1);
    EXPECT_EQ(director->selectedCourse->Id(), "02-03");
    EXPECT_EQ(Saved(), "02-03");
    // Back to a chapter that holds the selection: it stays.
    director->mapHub.SwitchMapChapter(2);
    director->mapHub.SelectMapNode(&director->courses[IndexOf(*director, "02-12")], {0, 0});
    // 02-12 was selected while chapter 2 was shown. It belongs to chapter 1, so the switch keeps
    // it instead of taking that chapter's first course.
    director->mapHub.SwitchMapChapter(1);
    EXPECT_EQ(director->selectedCourse->Id(), "02-12");
    EXPECT_EQ(Saved(), "02-12");
}

// The map picks a course of its own chapter when the selection is of the
// other one; the run and the ribbon read the store, so that pick is saved.
TEST_F(MapHub, AMapShowingAnotherChapterSavesItsStandInSelectionAndAnEmptyListDrawsSafely) {
    FixedCourseDemo* director = OnCourses();
    director->mapHub.SelectMapNode(&director->courses[IndexOf(*director, "jn-02")], {0, 0});
    // Written directly and not through SwitchMapChapter, so it is the next frame that has to
    // notice the mismatch and save a new pick.
    director->mapHub.state.mapChapter = 1;  // as a home spot chapter tab leaves it
    test::Frame();
    EXPECT_EQ(director->selectedCourse->Id(), "02-03");
    EXPECT_EQ(Saved(), "02-03");

    // Courses and records are emptied together, as they are kept one record to a course.
    director->courses.clear();
    director->records.clear();
    for (int chapter : {1, 2}) {
        director->mapHub.state.mapChapter = chapter;
        test::Frame();
        EXPECT_TRUE(director->mapHub.state.projectedNodePos.empty());
        EXPECT_TRUE(director->overlays.coursePickerOpen);
    }
}

TEST_F(MapHub, DuplicateCourseIdsAreSkippedWithAWarning) {
    FixedCourseDemo* director = Home();
    // The director has already loaded its courses, so the new roots take effect only with the
    // LoadCourses call below. The duplicates come first and the normal assets follow.
    Resources::SetRoots({VESTREL_TEST_DATA "/duplicates", VESTREL_SOURCE_DIR "/assets"});
    std::vector<std::string> warnings;
    // The console is switched off by the fixture, but listeners still receive the messages.
    int listener = Log::AddListener([&](LogLevel level, const std::string& text) {
        if (level == LogLevel::Warning) warnings.push_back(text);
    });
    director->LoadCourses();
    // The listener writes to a local vector through a reference, so it has to go before that
    // vector does.
    Log::RemoveListener(listener);
    std::set<std::string> ids;
    // insert reports false for an id already in the set, which makes each repeated id fail by
    // name.
    for (const GwangalliCourse& course : director->courses) EXPECT_TRUE(ids.insert(course.Id()).second) << course.Id();
    int first = IndexOf(*director, "02-11");
    ASSERT_GE(first, 0);
    EXPECT_EQ(director->courses[first].Round(), "1-1") << "the first of the two stays";
    EXPECT_TRUE(director->courses[0].IsScenic()) << "a round under the scenic id does not replace it";
    EXPECT_GE(IndexOf(*director, "02-12"), 0);
    EXPECT_EQ(director->records.size(), director->courses.size());
    int named = 0;
    // Each matching warning adds one, because the comparison yields a bool and || binds tighter
    // than +=. One warning for each of the two repeated ids makes 2.
    for (const std::string& w : warnings)
        named += w.find("\"02-11\"") != std::string::npos || w.find("\"02-03\"") != std::string::npos;
    EXPECT_EQ(named, 2);
}

// The preview has to agree with the track the run then uses, for several courses, with no clears
// and with many. Three plays in a row catch a preview that goes stale once a run has been played.
TEST_F(MapHub, TheTrackPreviewIsTheTrackOfTheNextRun) {
    FixedCourseDemo* director = Home();
    // Without a course the preview falls back to the first track of the catalog.
    EXPECT_EQ(director->mapHub.courseCard.PreviewNextTrackForCourse(nullptr), &StageTrackCatalog::Tracks().front());
    for (int clears : {0, 30}) {
        for (auto& [id, record] : director->records) record.clears = clears;
        for (const char* id : {"02-03", "02-11", "jn-01"}) {
            for (int play = 0; play < 3; ++play) {
                int at = IndexOf(*director, id);
                ASSERT_GE(at, 0);
                // Asked before the run begins, since starting or finishing a run may change which
                // track comes next.
                const StageTrackInfo* preview = director->mapHub.courseCard.PreviewNextTrackForCourse(&director->courses[at]);
                ASSERT_TRUE(test::BeginRunOn(*director, 1, id));
                EXPECT_EQ(director->activeStageTrack, preview) << id << " play " << play << " clears " << clears;
                director->ReturnHome();
            }
        }
    }
}

TEST_F(MapHub, ANodeTapHopsTheTokenAndOnlyATapAfterTheHopStartsTheRun) {
    FixedCourseDemo* director = OnCourses();
    int target = IndexOf(*director, "02-12");
    ASSERT_GE(target, 0);
    // Copied by value, so the later taps land on the same point whatever the frames do to the
    // stored positions.
    Vector2 node = director->mapHub.state.projectedNodePos[target];
    Tap(node);
    EXPECT_EQ(director->selectedCourse->Id(), "02-12");
    EXPECT_EQ(Saved(), "02-12");
    // Shows that the hop is still under way, so the next tap really falls within it.
    EXPECT_LT(director->mapHub.state.mapTravelT, 0.92f);
    Tap(node);
    EXPECT_TRUE(director->IsHome) << "a tap during the hop started the run";
    // Thirty frames are enough for the hop to end at exactly 1, after which a tap on the same node
    // means start.
    for (int i = 0; i < 30; ++i) test::Frame();
    EXPECT_EQ(director->mapHub.state.mapTravelT, 1);

    // The hop is over and the node is selected, so the missing squad is the one thing left to hold
    // the run back.
    director->squad = SquadLineup();
    Tap(node);
    EXPECT_TRUE(director->IsHome) << "an empty squad started a run";
    director->squad = SquadLineup::Default(1);
    Tap(node);
    ASSERT_TRUE(director->IsLiveRun());
    EXPECT_EQ(director->activeCourse->Id(), "02-12");
}

// Wherever the token stands, at phone and tablet sizes in both
// orientations, it leaves every other node's round label in view.
TEST_F(MapHub, TheTokenOnAnyNodeLeavesTheOtherNodesLabelsClear) {
    const struct {
        int width, height;
    } sizes[] = {{390, 844}, {844, 390}, {360, 640}, {640, 360}, {1170, 2532}, {2048, 1536}};
    for (const auto& size : sizes) {
        // The engine is started again for each size, and the scene cleared at the end, so no
        // layout carries over from the size before.
        test::StartEngine(true, size.width, size.height);
        FixedCourseDemo* director = OnCourses();
        for (int chapter : {1, 2}) {
            director->mapHub.SwitchMapChapter(chapter);
            test::Frame();
            bool wide = director->mapHub.CurrentMapHubLayout().wide;
            float tokenSize = wide ? 30.0f : 34.0f, lift = wide ? 16.0f : 18.0f;
            // A reference to the list the last frame filled, so a frame has to run after the
            // chapter switch before it is read.
            const std::vector<MapNode>& nodes = director->mapHub.state.mapNodeScratch;
            for (const MapNode& on : nodes) {
                if (!on.inChapter) continue;
                // The ground point is worked out from all the nodes and not from this one alone,
                // which lets the token avoid its neighbours.
                Rect token = SquadTokenRect(SquadTokenGround(on.pos, nodes, tokenSize, lift), tokenSize);
                for (const MapNode& other : nodes) {
                    // Compares addresses, which works because both references point into the same
                    // vector; nodes of the other chapter are skipped.
                    if (!other.inChapter || &other == &on) continue;
                    // A square of 29 centred on the node stands for its round label, so its
                    // corners make the check slightly stricter than the circle.
                    Rect label(other.pos.x - 14.5f, other.pos.y - 14.5f, 29, 29);
                    EXPECT_FALSE(token.Overlaps(label))
                        << size.width << "x" << size.height << " chapter " << chapter << ": the token on ("
                        << on.pos.x << "," << on.pos.y << ") covers the node at (" << other.pos.x << ","
                        << other.pos.y << ")";
                }
            }
        }
        Scene::Clear();
    }
}

// Puts two targets under one point and checks which takes the press. The order is the inset and
// the card first, then the nodes.
TEST_F(MapHub, TheGlobeInsetAndTheCardTakeTheirPressesBeforeANodeUnderThem) {
    FixedCourseDemo* director = OnCourses();
    int under = IndexOf(*director, "02-12");
    ASSERT_GE(under, 0);
    Rect inset = GlobeInsetRect(MapRect(*director));
    Vector2 seoulPill(inset.x + 53 + 28, inset.y + 28 + 9.5f);
    // The node's stored position is moved by hand onto the inset's pill. If the node won, 02-12
    // would be selected and the chapter would stay at 1.
    director->mapHub.state.projectedNodePos[under] = seoulPill;
    Tap(seoulPill);
    EXPECT_EQ(director->mapHub.state.mapChapter, 2) << "the node under the inset took its press";
    EXPECT_EQ(director->selectedCourse->Id(), "jn-01");

    // Going back to chapter 1 selects its first course, 02-03, so a run on 02-12 would mean the
    // node had taken the press.
    director->mapHub.SwitchMapChapter(1);
    test::Frame();
    MapHubLayout hub = director->mapHub.CurrentMapHubLayout();
    Vector2 start = LayOutCourseCard(hub.card, hub.wide).button.center();
    director->mapHub.state.projectedNodePos[under] = start;
    Tap(start);
    ASSERT_TRUE(director->IsLiveRun()) << "the node under the card took its press";
    EXPECT_EQ(director->activeCourse->Id(), "02-03");
}

// The card's hearts and its button: the Heart and Play or Squad icons the
// last repaint drew.
TEST_F(MapHub, TheCardsButtonAndHearts) {
    // Before the first clear a course shows two full hearts, and after one clear a single heart at
    // 0.72 opacity, while 02-03 shows none. With no members the play icon gives way to the squad
    // icon. The alpha of the first row is not used, as there is no heart to compare.
    struct Case {
        const char* id;
        int clears, members;
        int hearts;
        float alpha;
    } cases[] = {{"02-03", 0, 1, 0, 0}, {"02-11", 0, 1, 2, 1}, {"02-11", 1, 3, 1, 0.72f}, {"jn-01", 0, 0, 2, 1}};
    for (const Case& c : cases) {
        test::StartEngine();
        FixedCourseDemo* director = OnCourses(c.members);
        // Set before the hub is opened and drawn, so the card shows this count of clears.
        director->records[c.id].clears = c.clears;
        director->mapHub.SelectMapNode(&director->courses[IndexOf(*director, c.id)], {0, 0});
        director->mapHub.OpenWorldTourHub(FixedCourseDemo::MapHubTab::Courses);
        test::Frame();
        MapHubLayout hub = director->mapHub.CurrentMapHubLayout();
        Rect card = hub.card;
        const Texture* heart = HudIcons::Get(HudIcon::Heart).get();
        const Texture* play = HudIcons::Get(HudIcon::Play).get();
        const Texture* squadIcon = HudIcons::Get(HudIcon::Squad).get();
        int hearts = 0, plays = 0, squads = 0;
        float s = FixedCourseDemo::GuiScale();
        for (const GuiDrawCommand& cmd : GuiLayer::drawList().commands()) {
            // Draw commands carry their own transform to screen pixels, so the corner is
            // transformed and divided by the scale to compare it with the card in GUI units.
            Vector2 at = cmd.toScreen.Apply({cmd.rect.x, cmd.rect.y}) / s;
            // The same icons may be drawn elsewhere on the screen; those are not counted.
            if (!card.Contains(at)) continue;
            if (cmd.texture == heart) {
                ++hearts;
                EXPECT_NEAR(cmd.color.a, c.alpha, 1e-4) << c.id;
            }
            plays += cmd.texture == play;
            squads += cmd.texture == squadIcon;
        }
        EXPECT_EQ(hearts, c.hearts) << c.id << " with " << c.clears << " clears";
        EXPECT_EQ(plays, c.members > 0 ? 1 : 0) << c.id;
        EXPECT_EQ(squads, c.members > 0 ? 0 : 1) << c.id;

        // Return does the same as the button: it starts the run with a squad and does nothing
        // without one, so the map is still up for the tap below.
        Input::FeedKey(KeyCode::Return, true);
        test::Frame();
        Input::FeedKey(KeyCode::Return, false);
        test::Frame();
        EXPECT_EQ(director->IsLiveRun(), c.members > 0) << c.id;
        if (c.members == 0) {
            director->idolHub.state.idolHubTab = FixedCourseDemo::IdolHubTab::Squad;
            // A slot left in editing from before, so that -1 afterwards shows the button cleared
            // it.
            director->idolHub.state.editingSlot = 1;
            Tap(LayOutCourseCard(card, hub.wide).button.center());
            EXPECT_TRUE(director->IsHome);
            EXPECT_TRUE(director->overlays.squadPanelOpen) << "an empty squad's button opens the squad page";
            EXPECT_FALSE(director->overlays.coursePickerOpen || director->mapHub.state.worldGlobeOpen) << "the map hub closes";
            EXPECT_EQ(director->idolHub.state.editingSlot, -1);
            EXPECT_EQ(director->idolHub.state.idolHubTab, FixedCourseDemo::IdolHubTab::Squad);
        } else {
            EXPECT_EQ(director->activeCourse->Id(), c.id);
        }
        Scene::Clear();
    }
}

// Holds for both chapters and while the token is hopping, which is when a frame has the most to
// update.
TEST_F(MapHub, AChapterMapAllocatesNothingAfterItsFirstFrame) {
    FixedCourseDemo* director = OnCourses(3);
    for (int chapter : {1, 2}) {
        director->mapHub.SwitchMapChapter(chapter);
        MapHubLayout hub = director->mapHub.CurrentMapHubLayout();
        // Made once: a lambda turned into the pass's function each time would allocate.
        std::function<void()> map = [&] {
            GuiKit::ScaledFrame frame(FixedCourseDemo::GuiScale());
            director->mapHub.DrawGwangalliOverworldMap(hub.map, hub.wide);
        };
        // A hop of the token between nodes is part of a normal frame too.
        director->mapHub.SelectMapNode(&director->courses[IndexOf(*director, chapter == 1 ? "02-12" : "jn-02")], {0, 0});
        // An empty event list, so these frames draw the map without handling any input.
        std::vector<Event> none;
        // The GUI's text cache keeps a label from its second sighting, so the
        // map's own first frame is followed by that one before counting.
        for (int i = 0; i < 2; ++i) GuiLayer::RunFrame(none, map);
        // Read after the warm-up frames, so filling the caches is not counted.
        long long before = allocatedBytes.load();
        for (int i = 0; i < 5; ++i) {
            // Moves the clock on by a sixtieth of a second, so the hop advances between the
            // counted frames. Nothing is checked inside the loop, since the test library may
            // allocate as well.
            Time::BeginFrame(1.0 / 60.0);
            GuiLayer::RunFrame(none, map);
        }
        EXPECT_EQ(allocatedBytes.load() - before, 0) << "chapter " << chapter;
        // Without this a map that drew nothing would also pass with zero bytes.
        EXPECT_FALSE(GuiLayer::drawList().commands().empty());
    }
}

}  // namespace
