/*
 * Checks the run screen's layout, number helpers, track chyron, control bar, input handling and
 * result card. The plain tests compare results with figures worked out by hand. The RunScreen
 * fixture starts a real run, sends events in GUI units through the director's OnGUI, and then
 * looks at the director's state or at the recorded draw commands. Start has to come before the
 * helpers that compute positions, since they read the current run. Several tests replace that run
 * in place to reach a state the course would not give on demand.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "audio_fx/StreetAudio.h"
#include "DirectorRig.h"
#include <cmath>

#include "screens/HudIcons.h"
#include "screens/RewardVisuals.h"
#include "engine/gui/test/GuiTestSupport.h"
#include "engine/render/ImageCodec.h"

using namespace vestrel;
using Layout = FixedCourseDemo::RunControlLayout;

namespace {

// EXPECT rather than ASSERT, so one wrong rectangle reports all of its sides that differ.
void ExpectRect(const Rect& got, const Rect& want, const char* what) {
    EXPECT_FLOAT_EQ(got.x, want.x) << what;
    EXPECT_FLOAT_EQ(got.y, want.y) << what;
    EXPECT_FLOAT_EQ(got.width, want.width) << what;
    EXPECT_FLOAT_EQ(got.height, want.height) << what;
}

// The first fields after the name are the layout's input, the last five the rectangles wanted from
// it. The pause button is left out because its place follows from the safe width.
struct LayoutCase {
    const char* name;
    Rect safe;
    int count;
    bool encounter;
    Rect hud, chyron, camera, options, modal;
};

// A phone held upright in an encounter run (the bar fills the width and the
// camera button climbs above it), a landscape scenic run (room beside the
// bar), and a safe area too narrow for the track card.
const LayoutCase LayoutCases[] = {
    {"portrait encounter", {0, 0, 390, 844}, 3, true, {8, 778, 374, 58}, {8, 12, 218, 38}, {334, 722, 48, 48},
     {87, 666, 216, 48}, {77, 370, 236, 104}},
    {"landscape scenic pair", {0, 0, 844, 390}, 2, false, {262, 334, 320, 48}, {8, 12, 218, 38}, {590, 334, 48, 48},
     {314, 278, 216, 48}, {304, 143, 236, 104}},
    {"narrow solo", {0, 0, 240, 500}, 1, false, {8, 444, 224, 48}, {0, 0, 0, 0}, {184, 388, 48, 48},
     {12, 332, 216, 48}, {20, 198, 200, 104}},
};

// The figures can be checked by hand. Upright, the bar is 390 - 2 * 8 = 374 wide, the camera
// button sits at 778 - 8 - 48 = 722 and the options at 722 - 8 - 48 = 666. In landscape the 320
// wide bar is centred at 262, and the camera button stands beside it at 262 + 320 + 8 = 590. The
// pause sheet is centred both ways: (390 - 236) / 2 = 77 and (844 - 104) / 2 = 370.
TEST(RunControlLayout, RectanglesAtThePhoneWidths) {
    for (const LayoutCase& c : LayoutCases) {
        SCOPED_TRACE(c.name);
        Layout l(c.safe, c.count, c.encounter);
        ExpectRect(l.Hud, c.hud, "hud");
        ExpectRect(l.TrackChyron, c.chyron, "chyron");
        ExpectRect(l.Camera, c.camera, "camera");
        ExpectRect(l.Options, c.options, "options");
        ExpectRect(l.PauseModal, c.modal, "pause sheet");
        ExpectRect(l.Pause, {c.safe.width - 56, 8, 48, 48}, "pause");
    }
}

// Paused, the burst controls are hidden and must not swallow a tap; the
// leave button and the sheet appear and do.
TEST(RunControlLayout, WhatCountsAsAControlFollowsThePause) {
    // The flags passed to Contains after the point are, in order: camera menu open, paused,
    // encounter run.
    Layout l({0, 0, 390, 844}, 3, true);
    Vector2 orb{l.Burst.x + 2, l.Burst.yMax() - 2}, leave = l.Leave.center(), sheet = l.PauseModal.center();
    // The open point lies above the pause sheet, which starts at y 370, and below the chyron, so
    // it stays free even with menu and sheet showing.
    Vector2 options = l.Options.center(), open{195, 300};
    EXPECT_TRUE(l.Contains(orb, false, false, true));
    EXPECT_FALSE(l.Contains(orb, false, false, false)) << "no orb in a scenic run";
    EXPECT_FALSE(l.Contains(orb, false, true, true));
    EXPECT_TRUE(l.Contains(leave, false, true, true));
    EXPECT_TRUE(l.Contains(sheet, false, true, true));
    EXPECT_FALSE(l.Contains(sheet, false, false, true));
    EXPECT_TRUE(l.Contains(options, true, false, true));
    EXPECT_FALSE(l.Contains(options, false, false, true));
    EXPECT_FALSE(l.Contains(open, true, true, true));
    // Right and bottom edges belong to the next rectangle.
    EXPECT_TRUE(l.Contains({l.Hud.x, l.Hud.y}, false, false, true));
    // The bar spans x 8 to 382 here, and 382 itself is already outside.
    EXPECT_FALSE(l.Contains({l.Hud.xMax(), l.Hud.y + 1}, false, false, true));
}

// The argument is the share of time left. Of a 90 second limit, 0.28 is 25.2 seconds, and that
// value itself already counts as low.
TEST(RunHudNumbers, ClockTurnsLowAtTwentyFiveSecondsLeft) {
    auto same = [](Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
    EXPECT_TRUE(same(RunHud::RunClockColor(0.28f), RewardVisuals::HpLow));
    EXPECT_TRUE(same(RunHud::RunClockColor(0), RewardVisuals::HpLow));
    EXPECT_TRUE(same(RunHud::RunClockColor(1), RewardVisuals::XpGold));
    Color justAbove = RunHud::RunClockColor(0.281f);
    EXPECT_FALSE(same(justAbove, RewardVisuals::HpLow));
    // Above the threshold the colour runs from amber to gold by the plain share. It does not start
    // again at the threshold, so 0.281 is already 28.1 percent of the way to gold.
    EXPECT_NEAR(justAbove.g, RewardVisuals::XpAmber.g + 0.281f * (RewardVisuals::XpGold.g - RewardVisuals::XpAmber.g),
                1e-5f);
}

// The width is 440 at a safe width of 600, 336 at 559 and 400, and the safe width less 20 at 300.
// Each panel width has a low and a high form, and the text height at which it switches depends on
// the width: text 20 high gets the low form, 30, in the 440 panel but the high form, 44, in the
// 336 one.
TEST(RunHudNumbers, LyricPanelSizes) {
    struct Case {
        float safeWidth, textHeight, width, height;
    } cases[] = {{400, 15, 336, 28}, {300, 15, 280, 28}, {400, 19, 336, 28}, {400, 30, 336, 44},
                 {600, 20, 440, 30}, {600, 22, 440, 46}, {559, 20, 336, 44}};
    for (const Case& c : cases) {
        Vector2 size = RunHud::LyricPanelSize(c.safeWidth, c.textHeight);
        EXPECT_EQ(size.x, c.width) << c.safeWidth << " / " << c.textHeight;
        EXPECT_EQ(size.y, c.height) << c.safeWidth << " / " << c.textHeight;
    }
}

// Below 260 units of safe width the upper bound would fall under the lower one.
TEST(RunHudNumbers, SkillBannerWidthKeepsItsBoundsInOrder) {
    // An argument of 150 gives 218, which is 68 more. With the same 68, 60 would come to 128 and
    // is raised to 152, while 300 is cut to 248. At a safe width of 300 the cap is 300 - 108 =
    // 192. That cap meets the lower bound of 152 at 260, and below it the lower bound wins.
    EXPECT_EQ(RunHud::SkillBannerWidth(60, 34, 400), 152);
    EXPECT_EQ(RunHud::SkillBannerWidth(150, 34, 400), 218);
    EXPECT_EQ(RunHud::SkillBannerWidth(300, 34, 400), 248);
    EXPECT_EQ(RunHud::SkillBannerWidth(300, 34, 300), 192);
    for (float safe : {200.0f, 240.0f, 259.0f}) EXPECT_EQ(RunHud::SkillBannerWidth(300, 34, safe), 152) << safe;
}

// What is left of three seconds is rounded up: 1.5 elapsed leaves 1.5 and reads 2. At 3 and 4 the
// sum would be 0 and -1, and the card still reads 1.
TEST(ResultNumbers, NextCourseCountdownStaysAtOne) {
    const std::pair<float, int> cases[] = {{0, 3}, {0.5f, 3}, {1, 2}, {1.5f, 2}, {2.2f, 1}, {3, 1}, {4, 1}};
    for (auto [elapsed, seconds] : cases) EXPECT_EQ(RunResultCard::NextStageSecondsLeft(elapsed), seconds) << elapsed;
}

// A director with a live run, driven through its own GUI pass.
class RunScreen : public ::testing::Test {
protected:
    void SetUp() override {
        test::StartEngine();
        director = test::CreateDirector();
        // Kept for the helpers, which work in GUI units while events and draw commands are in
        // pixels.
        scale = FixedCourseDemo::GuiScale();
    }
    void TearDown() override { Scene::Clear(); }

    // Moves the run on a little and insists that it is still live, because the position helpers
    // dereference director->run.
    void Start(int count, const char* courseId) {
        ASSERT_TRUE(test::BeginRunOn(*director, count, courseId));
        director->AdvancePresentation(2);
        ASSERT_TRUE(director->IsLiveRun());
    }
    // Worked out afresh on each call, so it follows a run that a test has put in place of the
    // first.
    Layout CurrentLayout() const {
        return Layout(GuiKit::NativeSafeRect(scale), director->run->Count(), director->run->Encounter());
    }
    // Events in GUI units, fed as the window would, in screen pixels.
    void Gui(std::vector<Event> events) {
        // The list is taken by value, so the caller's events keep their GUI units. With a scale of
        // 2, the point 40, 20 is sent as 80, 40.
        for (Event& e : events) e.mousePosition = e.mousePosition * scale;
        // One call is one GUI frame. An empty list still runs OnGUI, which is how the drawing
        // tests fill the draw list.
        GuiLayer::RunFrame(events, [&] { director->OnGUI(); });
    }
    // Press and release go in separate frames, so whatever the press changed is in force when the
    // release arrives.
    void Tap(Vector2 at) {
        Gui({test::Pointer(EventType::MouseDown, at.x, at.y)});
        Gui({test::Pointer(EventType::MouseUp, at.x, at.y)});
    }
    static Event KeyUp(KeyCode key) {
        Event e = test::Key(key);
        e.type = EventType::KeyUp;
        return e;
    }
    // The recorded quad covering exactly `gui` (an icon, a glass surface), if any.
    std::optional<GuiDrawCommand> QuadAt(const Rect& gui) const {
        // Compares position and size in pixels with a tolerance of 0.01, so a quad that merely
        // overlaps the area does not match. The command is returned as a copy and does not depend
        // on the list afterwards.
        for (const GuiDrawCommand& c : GuiLayer::drawList().commands())
            if (c.kind == GuiDrawCommand::Kind::Quad && std::abs(c.rect.x - gui.x * scale) < 0.01f &&
                std::abs(c.rect.y - gui.y * scale) < 0.01f && std::abs(c.rect.width - gui.width * scale) < 0.01f &&
                std::abs(c.rect.height - gui.height * scale) < 0.01f)
                return c;
        return std::nullopt;
    }
    // Where the encounter bar's clock bar lies (its track, drawn untextured).
    Rect ClockBar() const {
        // Binding the reference to a member keeps the whole temporary Layout alive until the
        // function returns.
        const Rect& R = CurrentLayout().Hud;
        // With the bar at x 8 and 374 wide, W is 358, the split 216.96 and the clock starts at
        // 257.96. It ends 8 short of the bar's right edge, at 374, so it is 116.04 wide. The two
        // max calls keep a narrow bar from giving a tiny split or a negative width.
        float W = R.width - 16, split = std::max(0.62f * W - 5, 60.0f), x = R.x + 8 + split + 25;
        return {x, R.y + 6 + 4, std::max(R.x + R.width - 8 - x, 20.0f), 6};
    }
    // The cell of run slot `slot` in the encounter bar.
    Vector2 Cell(int slot) const {
        Layout l = CurrentLayout();
        int n = director->run->Count();
        // Three cells in a 374 wide bar share 358 less two gaps of 8, so each is 114 wide. Slot 2
        // then has its centre at 8 + 8 + 244 + 57 = 317.
        float W = l.Hud.width - 16, cw = (W - 8 * (n - 1)) / n;
        return {l.Hud.x + 8 + (cw + 8) * slot + cw / 2, l.Hud.y + 25 + (l.Hud.height - 30) / 2};
    }

    FixedCourseDemo* director = nullptr;
    float scale = 1;
};

TEST_F(RunScreen, ChyronWithoutAudioUsesTheStageTrackAndFallbackTempo) {
    Start(1, "02-03");
    // Without an audio object the chyron has to fall back on 125 BPM and a length of 1:14.
    director->streetAudio = nullptr;
    RunHud::ChyronFacts facts = director->hud.RunTrackChyronFacts();
    EXPECT_EQ(facts.meta, "ON AIR · 125 BPM");
    // The second zero is fixed text, so this holds while fewer than ten seconds have elapsed.
    EXPECT_EQ(facts.clock, "0:0" + std::to_string(int(director->run->ElapsedSeconds())) + " / 1:14");
    ASSERT_TRUE(director->activeStageTrack);
    EXPECT_EQ(facts.title, director->activeStageTrack->Title);
    director->paused = true;
    EXPECT_EQ(director->hud.RunTrackChyronFacts().meta, "PAUSE");
    director->paused = false;
    // A long run past the fallback drop at 42.3 s.
    director->run.emplace(SquadLineup::Default(2), CaptureScenario::CourseDefault, 800, 300, 40, 88, 560, 3, 5, 200,
                          std::span<const RunnerStatMod>(), 1);
    // 50 lies past the drop and short of the 90 second limit, so the run is still going when its
    // facts are read.
    director->run->Advance(50);
    ASSERT_FALSE(director->run->Complete());
    facts = director->hud.RunTrackChyronFacts();
    EXPECT_EQ(facts.meta, "DROP · 125 BPM");
    EXPECT_EQ(facts.clock, "0:50 / 1:14");
}

TEST_F(RunScreen, ChyronReadsTheRunMusicOfTheAudio) {
    Start(1, "02-03");
    StreetAudio* audio = director->streetAudio;
    ASSERT_TRUE(audio);
    ASSERT_GT(audio->CurrentRunTrackLength(), 0);
    // Differs from the fallback of 125, so the text can show 97 only if the tempo was read from
    // the audio.
    audio->currentRunBpm = 97;
    audio->currentRunTrackTitle = "";
    RunHud::ChyronFacts facts = director->hud.RunTrackChyronFacts();
    EXPECT_EQ(facts.meta, "ON AIR · 97 BPM");
    EXPECT_EQ(facts.title, StreetAudio::ResolveStageTrackTitle(&*director->activeCourse));
    EXPECT_FLOAT_EQ(facts.length, audio->CurrentRunTrackLength());
}

TEST_F(RunScreen, ScenicBarHasNoClockOrOrb) {
    Start(2, "02-03");
    Layout scenic = CurrentLayout();
    // The encounter formula applied to a scenic bar gives the place where a clock would be, and
    // nothing may be drawn there.
    Rect encounterClock = ClockBar();
    Gui({});
    EXPECT_TRUE(QuadAt(scenic.Hud)) << "the bar's glass";
    EXPECT_FALSE(QuadAt(encounterClock));
    EXPECT_FALSE(QuadAt(scenic.Burst));
}

TEST(RunHudNumbers, FinishFlagTurnsGoldAtNinetyTwoPercent) {
    EXPECT_EQ(RunHud::FinishFlagColor(0.919f).a, 0.85f);
    Color gold = RunHud::FinishFlagColor(0.92f);
    EXPECT_EQ(gold.g, RewardVisuals::XpGold.g);
    EXPECT_EQ(gold.a, RewardVisuals::XpGold.a);
}

TEST_F(RunScreen, EncounterBarShowsTheClockAndTheOrb) {
    Start(3, "02-11");
    Layout l = CurrentLayout();
    Gui({});
    ASSERT_TRUE(QuadAt(ClockBar()));
    EXPECT_TRUE(QuadAt(l.Burst)) << "the orb's glass";
    director->paused = true;
    // The draw list holds what the last frame recorded, so the pause shows in it only after
    // another frame.
    Gui({});
    EXPECT_TRUE(QuadAt(ClockBar()));
    EXPECT_FALSE(QuadAt(l.Burst)) << "the orb hides while paused";
}

TEST_F(RunScreen, TappingACellFollowsThatRunner) {
    Start(3, "02-11");
    Tap(Cell(2));
    EXPECT_EQ(director->subject, 2);
    // Slots count from 0 and digit keys from 1, so the key 2 selects subject 1.
    Gui({test::Key(KeyCode::Alpha2)});
    EXPECT_EQ(director->subject, 1);
}

// Paused, the camera and the portraits stand still: no orbit, no switch.
TEST_F(RunScreen, APausedRunTakesNoDragTapOrDigit) {
    Start(3, "02-11");
    int before = director->subject;
    director->paused = true;
    // The same press and drag is repeated below without the pause. There it does orbit, which
    // shows that this point is free of controls and that the pause was what held it back.
    Gui({test::Pointer(EventType::MouseDown, 195, 300)});
    Gui({test::Pointer(EventType::MouseDrag, 240, 320)});
    EXPECT_FALSE(director->orbiting);
    EXPECT_FALSE(director->dragging);
    Gui({test::Pointer(EventType::MouseUp, 240, 320)});
    Tap(Cell(2));
    Gui({test::Key(KeyCode::Alpha3)});
    EXPECT_EQ(director->subject, before);

    director->paused = false;
    Gui({test::Pointer(EventType::MouseDown, 195, 300)});
    Gui({test::Pointer(EventType::MouseDrag, 240, 320)});
    EXPECT_TRUE(director->orbiting);
}

// The sheet covers the bar: presses through it do nothing, and the B key-up still lands.
TEST_F(RunScreen, TheAudioSheetShieldsTheControlsUnderIt) {
    Start(3, "02-11");
    int before = director->subject;
    director->overlays.audioSettingsOpen = true;
    // The press closes the sheet, so the release arrives with the sheet gone. It must not select
    // the runner either, as the cell never had the press.
    Tap(Cell(2));
    EXPECT_EQ(director->subject, before);
    EXPECT_FALSE(director->overlays.audioSettingsOpen) << "a press outside the sheet closes it and goes no further";
    director->overlays.audioSettingsOpen = true;
    // Stands for a B pressed before the sheet opened. If its key-up were swallowed, the flag would
    // stay set and the next real press would pass for a repeat.
    director->controls.state.burstKeyHeld = true;
    Gui({KeyUp(KeyCode::B)});
    EXPECT_FALSE(director->controls.state.burstKeyHeld);
    Gui({test::Key(KeyCode::Escape)});
    EXPECT_FALSE(director->overlays.audioSettingsOpen) << "Escape closes the sheet";
    EXPECT_FALSE(director->paused) << "and only the sheet";
}

TEST_F(RunScreen, HoldingBFiresOneBurstPerPress) {
    Start(3, "02-11");
    // At most 4000 steps of 0.05, or 200 seconds, so a burst that never charges ends in a failed
    // check and not in an endless loop. IsLiveRun is asked first, before the run is touched.
    for (int i = 0; i < 4000 && director->IsLiveRun() && !director->run->BurstReady(); ++i)
        director->AdvancePresentation(0.05);
    ASSERT_TRUE(director->IsLiveRun() && director->run->BurstReady());
    int bursts = director->run->BurstCount();
    // The first key-down fires and sets the held flag. While the flag is set, further key-downs do
    // nothing, and the key-up clears it.
    Gui({test::Key(KeyCode::B)});
    EXPECT_EQ(director->run->BurstCount(), bursts + 1);
    EXPECT_TRUE(director->controls.state.burstKeyHeld);
    Gui({test::Key(KeyCode::B)});  // the key's repeat
    EXPECT_EQ(director->run->BurstCount(), bursts + 1);
    Gui({KeyUp(KeyCode::B)});
    EXPECT_FALSE(director->controls.state.burstKeyHeld);
}

TEST_F(RunScreen, EscapeClosesTheCameraMenuBeforeItPauses) {
    Start(1, "02-03");
    Tap(CurrentLayout().Camera.center());
    ASSERT_TRUE(director->cameraMenuOpen);
    // Each Escape undoes one layer: the first closes the menu and leaves the run going, the second
    // pauses it.
    Gui({test::Key(KeyCode::Escape)});
    EXPECT_FALSE(director->cameraMenuOpen);
    EXPECT_FALSE(director->paused);
    Gui({test::Key(KeyCode::Escape)});
    EXPECT_TRUE(director->paused);
    // The sheet's Resume goes on where the run stopped.
    double at = director->run->ElapsedSeconds();
    Layout l = CurrentLayout();
    // Two buttons with margins of 10 and a gap of 8 fill the sheet: 10 + 104 + 8 + 104 + 10 = 236.
    // The tap goes to the middle of the left one.
    float bw = (l.PauseModal.width - 28) / 2;
    Tap({l.PauseModal.x + 10 + bw / 2, l.PauseModal.y + 44 + 23});
    EXPECT_FALSE(director->paused);
    // Exact equality holds because Tap runs GUI frames and does not advance the run.
    EXPECT_EQ(director->run->ElapsedSeconds(), at);
}

TEST_F(RunScreen, TheTourButtonIsInactiveWithTheManualCamera) {
    Start(2, "02-03");
    director->autoCamera = false;
    director->cameraMenuOpen = true;
    Layout l = CurrentLayout();
    // The middle of the last 48 wide button in the row, since 168 + 48 is the full 216 of the
    // options.
    Tap({l.Options.x + 168 + 24, l.Options.y + 24});
    EXPECT_FALSE(director->camera.state.tourMembersMode);
    director->autoCamera = true;
    // Opened again by hand, so the second tap does not depend on what the first did to the menu.
    director->cameraMenuOpen = true;
    Tap({l.Options.x + 168 + 24, l.Options.y + 24});
    EXPECT_TRUE(director->camera.state.tourMembersMode);
    EXPECT_FALSE(director->cameraMenuOpen);
}

// Adds nothing to the fixture; it gives the result card tests a suite name of their own.
class ResultCard : public RunScreen {};

TEST_F(ResultCard, HeadlineNamesTheOutcome) {
    Start(1, "02-03");
    test::RunToEnd(*director);
    ASSERT_GT(director->run->Finishers(), 0);
    // Searching backwards from position 0 can match at the very start alone, so this checks the
    // prefix and leaves the rest of the headline free.
    EXPECT_EQ(director->resultCard.ResultHeadline().rfind("CLEAR · ", 0), 0u) << director->resultCard.ResultHeadline();

    // Nobody reaches the line before the clock runs out.
    director->run.emplace(SquadLineup::Default(2), CaptureScenario::CourseDefault, 800, 300, 40, 88, 560, 3, 5, 200,
                          std::span<const RunnerStatMod>(), 1);
    director->run->Advance(95);
    ASSERT_TRUE(director->run->Complete());
    ASSERT_TRUE(director->run->Encounter());
    EXPECT_EQ(director->resultCard.ResultHeadline(), "TIME UP");

    // Everyone caught well before the limit.
    director->run.emplace(2, CaptureScenario::BothAtGate);
    for (int i = 0; i < 4000 && !director->run->Complete(); ++i) director->run->Advance(0.05);
    ASSERT_EQ(director->run->Finishers(), 0);
    // No finisher is common to both bad endings. Ending before the limit is what separates FAIL
    // from TIME UP, so the test makes sure of it first.
    ASSERT_LT(director->run->ElapsedSeconds(), 89.999);
    EXPECT_EQ(director->resultCard.ResultHeadline(), "FAIL");
}

// The sum is a head, one row per runner and a fixed 30 + 22. Without a reward that is 44 + 126 +
// 52 = 222. Funds add a line of 26 for 248, and a new card raises the head from 44 to 62, for 266.
// The compact form has a head of 38 and rows of 36, which makes 224.
TEST_F(ResultCard, HeightOfARewardedClear) {
    Start(3, "02-11");
    Rect tall(0, 0, 390, 800), compact(0, 0, 800, 390);
    director->runResult.lastRunFunds = 0;
    director->runResult.lastRunFans = 0;
    EXPECT_EQ(director->resultCard.ResultCardHeight(tall), 44 + 3 * 42 + 30 + 22);
    director->runResult.lastRunFunds = 120;
    EXPECT_EQ(director->resultCard.ResultCardHeight(tall), 26 + 44 + 3 * 42 + 30 + 22);
    EXPECT_EQ(director->resultCard.ResultCardHeight(compact), 26 + 38 + 3 * 36 + 30 + 22);
    director->runResult.newCardMask = 4;
    EXPECT_EQ(director->resultCard.ResultCardHeight(tall), 26 + 62 + 3 * 42 + 30 + 22);
}

}  // namespace

namespace {
// The generated stand-in art is there for every built-in runner, and each
// portrait is made in the accent the HUD frames it with.
TEST(StandInArt, PortraitsAndCardsMatchTheRoster) {
    test::StartEngine();
    for (int i = 0; i < RunnerCatalog::BuiltInCount; ++i) {
        const RunnerProfile& runner = RunnerCatalog::BuiltIns()[i];
        SCOPED_TRACE(runner.Id());
        auto bytes = Resources::LoadBytes("RunnerProfiles/" + runner.Id() + ".png");
        ASSERT_TRUE(bytes);
        std::optional<Image> image = ImageCodec::Decode(*bytes);
        ASSERT_TRUE(image);
        // Row 0 is the bottom of a decoded image, so the top-left pixel is the first one of the
        // last row.
        const Color32& top = image->pixels[std::size_t(image->height - 1) * image->width];
        Color accent = RewardVisuals::RunnerAccent(i);
        // The top-left corner is the backing: the accent at 0.55.
        EXPECT_NEAR(top.r, accent.r * 0.55f * 255, 3);
        // The margin of 3 allows for rounding on the way to bytes: a full channel should be
        // 140.25.
        EXPECT_NEAR(top.g, accent.g * 0.55f * 255, 3);
        EXPECT_NEAR(top.b, accent.b * 0.55f * 255, 3);
        EXPECT_TRUE(Resources::Resolve(runner.CardPath(), {".png"})) << runner.CardPath();
    }
}
}  // namespace

namespace {
// Escape only brings a hidden result back; while it shows, Escape is not the card's.
TEST_F(ResultCard, EscapeShowsAHiddenResultOnly) {
    Start(1, "02-03");
    test::RunToEnd(*director);
    ASSERT_TRUE(director->IsResultScreen());
    // Marks the stage as not cleared, which leaves the result without a score card and fixes where
    // the eye button sits.
    director->runResult.lastStageScore.Cleared = false;
    Gui({test::Key(KeyCode::Escape)});
    EXPECT_FALSE(director->ending.state.hideUi);
    // With no score card the eye sits 56 below the margin.
    Rect safe = GuiKit::NativeSafeRect(scale);
    float inset = GuiKit::ScreenMargin(safe);
    // The eye's centre is 22 in from the margin on the right and 22 below its own top edge.
    Tap({safe.xMax() - inset - 22, safe.y + inset + 56 + 22});
    EXPECT_TRUE(director->ending.state.hideUi);
    Gui({test::Key(KeyCode::Escape)});
    EXPECT_FALSE(director->ending.state.hideUi);
}
}  // namespace
