/*
 * Tests the director as a whole: start-up, the run from opening to result, what a finished run
 * pays and stores, and how focus, pause and the story hold things back. The tests set the
 * director's fields directly, then move time with whole frames or with AdvancePresentation and
 * AdvanceResult. Frames go through the engine loop and so take in input, splash and story; the
 * direct calls give exact times. Where saving matters, the result is loaded again from the store.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "DirectorRig.h"
#include "engine/core/ArgumentError.h"
#include "engine/core/Log.h"
#include "engine/core/SystemInfo.h"
#include "rules/GraphicsQuality.h"
#include "engine/render/Camera.h"
#include "performers/RunnerView.h"
#include "world/CoastalStreet.h"

using namespace vestrel;

namespace {

// Starts the engine in batch mode before each test. A test that needs the splash or story calls
// StartEngine(false) itself, before it makes a director.
class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override { test::StartEngine(); }
    void TearDown() override { Scene::Clear(); }

    // A director on the scenic course (or `courseId`) with a lineup of `count`.
    FixedCourseDemo* StartRun(int count, CaptureScenario scenario, const char* courseId = "02-03") {
        FixedCourseDemo* director = test::CreateDirector();
        director->scenario = scenario;
        director->squad = SquadLineup::Default(count);
        director->AdvanceSelectedCourse(&Course(*director, courseId));
        director->BeginRun();
        return director;
    }
    static const GwangalliCourse& Course(const FixedCourseDemo& director, const std::string& id) {
        auto it = std::find_if(director.courses.begin(), director.courses.end(),
                               [&](const GwangalliCourse& c) { return c.Id() == id; });
        EXPECT_NE(it, director.courses.end()) << id;
        return *it;
    }
    static std::vector<RunnerState> States(const FixedCourseDemo& director) {
        std::vector<RunnerState> states;
        for (const Runner& r : director.run->Runners()) states.push_back(r.State());
        return states;
    }
};

TEST_F(DirectorTest, FirstStartOnAnEmptyStoreGoesHomeWithOneRunner) {
    FixedCourseDemo* director = test::CreateDirector();
    EXPECT_TRUE(director->IsHome);
    EXPECT_FALSE(director->run);
    EXPECT_FALSE(director->autoNextCourse);
    EXPECT_TRUE(director->autoBurst);
    EXPECT_EQ(director->squad.Count(), 1);
    EXPECT_EQ(director->selectedCourse->Id(), "02-03");
    // There is one view entry for each runner in the catalogue, whatever the squad's size, and the
    // entry of the squad's own performer must be filled.
    EXPECT_EQ(director->views.size(), static_cast<std::size_t>(RunnerCatalog::Count()));
    ASSERT_TRUE(director->views[director->squad.PerformerAt(0)]);
    EXPECT_TRUE(director->idolCasting->IsUnlocked(director->squad.PerformerAt(0)));
    EXPECT_EQ(director->followCamera->fieldOfView, 32);  // the home lens, one idol
    EXPECT_EQ(director->followCamera->gameObject()->tag(), "MainCamera");
    EXPECT_FALSE(director->story.state.splashActive);  // batch mode: no splash and no story
    test::Frame(3);
    EXPECT_FALSE(director->story.state.ep0StoryOpen);
}

// The rules read the device and the language through sources the director wires at start-up.
TEST_F(DirectorTest, StartUpHandsThePlatformToTheRules) {
    SystemInfo::SetGraphicsDeviceName("Mali-G710");
    SystemInfo::SetSystemMemorySize(6144);
    Application::SetSystemLanguage(SystemLanguage::Japanese);
    test::CreateDirector();
    EXPECT_EQ(GraphicsQuality::Device().gpuName, "Mali-G710");
    EXPECT_EQ(GraphicsQuality::Device().memoryMb, 6144);
    EXPECT_EQ(GameLocale::Current(), AppLanguage::Ja);
    // These settings belong to the process and StartEngine does not put them back, so the test
    // does it for the ones that follow.
    Application::SetSystemLanguage(SystemLanguage::English);
    SystemInfo::SetGraphicsDeviceName("Null Device");
    SystemInfo::SetSystemMemorySize(0);
}

TEST_F(DirectorTest, OnAScreenTheSplashRunsThenTheStoryOpensOnce) {
    // Replaces the batch-mode start from SetUp; it has to come before the director, whose start-up
    // decides about the splash.
    test::StartEngine(false);
    FixedCourseDemo* director = test::CreateDirector();
    EXPECT_TRUE(director->story.state.splashActive);
    test::Frame(0.5);  // a hitch advances the splash by one clamped step only
    EXPECT_FLOAT_EQ(director->story.state.splashElapsed, 0.05f);
    // With 0.05 s already counted, 51 more steps make 52, or 2.6 s, and the splash is still up;
    // the next step ends it.
    for (int i = 0; i < 51; ++i) test::Frame(0.05);
    EXPECT_TRUE(director->story.state.splashActive);
    test::Frame(0.05);
    EXPECT_FALSE(director->story.state.splashActive);
    EXPECT_TRUE(director->story.state.ep0StoryOpen);  // in the frame the splash ends
    // A hundred frames without any input are enough for the story to close by itself and for the
    // seen mark to be stored.
    for (int i = 0; i < 100; ++i) test::Frame(0.1);
    EXPECT_FALSE(director->story.state.ep0StoryOpen);
    EXPECT_EQ(PlayerPrefs::GetInt(SplashStory::StorySeenKey), 1);
}

// The lineup size ends between 1 and 3 in these cases: a legacy 5 becomes 3, -4 becomes 1 and a
// runnerCount of 7 becomes 3. A stored lineup of 2 beats a legacy party of 5. Under LeadAtGate the
// legacy 3 is ignored and the runnerCount of 1 holds.
TEST_F(DirectorTest, StoredLineupOverridesTheLegacyPartySize) {
    struct Case {
        int legacyParty;
        int storedLineupCount;  // 0: none stored
        int runnerCount;
        CaptureScenario scenario;
        int want;
    } cases[] = {
        {5, 0, 1, CaptureScenario::CourseDefault, 3}, {0, 0, 1, CaptureScenario::CourseDefault, 1},
        {-4, 0, 1, CaptureScenario::ClearStreet, 1},  {5, 2, 1, CaptureScenario::CourseDefault, 2},
        {3, 0, 1, CaptureScenario::LeadAtGate, 1},    {1, 0, 7, CaptureScenario::CourseDefault, 3},
    };
    for (const Case& c : cases) {
        test::StartEngine();
        PlayerPrefs::SetInt(FixedCourseDemo::LegacyPartyKey, c.legacyParty);
        // A count of 0 leaves the key out altogether, since a missing lineup is what lets the
        // legacy size through.
        if (c.storedLineupCount > 0)
            PlayerPrefs::SetInt(FixedCourseDemo::LineupKey, SquadLineup::Default(c.storedLineupCount).Encode());
        GameObject* go = GameObject::Create("director");
        go->SetActive(false);  // set the scene fields before start-up runs
        auto* director = go->AddComponent<FixedCourseDemo>();
        director->runnerCount = c.runnerCount;
        director->scenario = c.scenario;
        go->SetActive(true);
        EXPECT_EQ(director->squad.Count(), c.want) << "legacy " << c.legacyParty << ", runners " << c.runnerCount;
    }
}

// Draining zeroes the old counters, so without a fandom state to take the
// sticks they must stay where they are.
TEST_F(DirectorTest, LegacyGiftsWaitForAFandomState) {
    FixedCourseDemo* director = test::CreateDirector();
    int sticks = director->cheerFandom->Sticks();
    director->stageItems->bouquets = 2;
    director->stageItems->Save();
    director->cheerFandom.reset();
    director->DrainLegacyGifts();
    // Loads a fresh copy, so the check sees what was stored and not the inventory still held in
    // memory.
    EXPECT_EQ(StageItemInventory::Load().bouquets, 2);
    director->cheerFandom = CheerFandomState::Load();
    director->DrainLegacyGifts();
    EXPECT_EQ(StageItemInventory::Load().bouquets, 0);
    // Two bouquets are worth 20 sticks, ten each.
    EXPECT_EQ(director->cheerFandom->Sticks(), sticks + 20);
}

// The opening lasts 0.9 s. A step of 0.5 leaves 0.4 and gives the run nothing; the next step of
// 0.6 uses up that 0.4 and passes the other 0.2 to the run, so no time is lost between them. Once
// paused, a further second changes nothing.
TEST_F(DirectorTest, TheOpeningEatsShortFramesAndHandsOnTheRemainder) {
    FixedCourseDemo* director = StartRun(1, CaptureScenario::ClearStreet);
    ASSERT_TRUE(director->IsLiveRun());
    EXPECT_DOUBLE_EQ(director->openingRemaining, 0.9);
    director->AdvancePresentation(0.5);
    EXPECT_DOUBLE_EQ(director->run->ElapsedSeconds(), 0);
    EXPECT_NEAR(director->openingRemaining, 0.4, 1e-12);
    director->AdvancePresentation(0.6);
    EXPECT_DOUBLE_EQ(director->openingRemaining, 0);
    EXPECT_NEAR(director->run->ElapsedSeconds(), 0.2, 1e-12);
    director->paused = true;
    director->AdvancePresentation(1);
    EXPECT_NEAR(director->run->ElapsedSeconds(), 0.2, 1e-12);
}

TEST_F(DirectorTest, NobodyFinished_TheWinnerIsTheSubjectAndTheSubjectStays) {
    FixedCourseDemo* director = StartRun(3, CaptureScenario::BothAtGate);
    int subject = director->subject;
    director->autoNextCourse = true;
    test::RunToEnd(*director);
    ASSERT_TRUE(director->IsResultScreen());
    ASSERT_EQ(director->run->Finishers(), 0);
    EXPECT_EQ(director->subject, subject);
    EXPECT_EQ(director->finishWinner, director->RunPerformer(subject));
    director->AdvanceResult(5);
    EXPECT_TRUE(director->IsResultScreen());  // no finisher: no auto-next
}

// LeadAtGate has the runner in slot 0 caught while slot 1 finishes. The camera starts on slot 0,
// so the subject has to move for the winner to be shown.
TEST_F(DirectorTest, AFollowedRunnerCaughtHandsTheCameraToTheFirstFinisher) {
    FixedCourseDemo* director = StartRun(2, CaptureScenario::LeadAtGate);
    ASSERT_EQ(director->subject, 0);
    test::RunToEnd(*director);
    ASSERT_EQ(States(*director), (std::vector<RunnerState>{RunnerState::Caught, RunnerState::Finished}));
    EXPECT_EQ(director->subject, 1);
    EXPECT_EQ(director->finishWinner, director->RunPerformer(1));
    EXPECT_FALSE(director->camera.state.portrait);
}

TEST_F(DirectorTest, AutoNextWaitsThreeSecondsOfShownResultAndNeverPastFour) {
    FixedCourseDemo* director = StartRun(1, CaptureScenario::ClearStreet);
    director->SetAutoNextCourse(true, true);
    EXPECT_EQ(PlayerPrefs::GetInt(FixedCourseDemo::AutoNextKey), 1);
    test::RunToEnd(*director);
    ASSERT_TRUE(director->IsResultScreen());
    ASSERT_GT(director->run->Finishers(), 0);

    director->overlays.IsAlbumOpen = true;  // the album stops the clock ...
    test::Frame(0.5);
    EXPECT_EQ(director->runResult.revealElapsed, 0);
    director->overlays.IsAlbumOpen = false;
    FrameLoop::SetFocus(false);  // ... and so does a lost focus
    test::Frame(0.5);
    EXPECT_EQ(director->runResult.revealElapsed, 0);
    FrameLoop::SetFocus(true);
    director->ending.PoseEndings(1);  // staging the ending shows the result again, so hide it after
    ASSERT_TRUE(director->ending.state.staged);
    director->ending.state.hideUi = true;  // a hidden result waits too
    director->AdvanceResult(5);
    EXPECT_EQ(director->runResult.revealElapsed, 0);
    director->ending.state.hideUi = false;
    // The clock still stands at 0 after all the holds, so 2.9 s fall just short of three and the
    // next 0.2 s bring it to 3.1, which starts the next run.
    director->AdvanceResult(2.9f);
    EXPECT_TRUE(director->IsResultScreen());
    director->AdvanceResult(0.2f);
    EXPECT_TRUE(director->IsLiveRun());
    EXPECT_EQ(director->activeCourse->Id(), "02-11");
    EXPECT_EQ(director->selectedCourse->Id(), "02-11");
    EXPECT_EQ(PlayerPrefs::GetString(FixedCourseDemo::CourseKey), "02-11");

    director->autoNextCourse = false;
    test::RunToEnd(*director);
    director->AdvanceResult(60);
    EXPECT_FLOAT_EQ(director->runResult.revealElapsed, 4);
}

// Every course of the course files starts from home and runs to its result.
TEST_F(DirectorTest, EveryCourseRunsFromHomeToTheResult) {
    FixedCourseDemo* director = test::CreateDirector();
    ASSERT_GT(director->courses.size(), 1u);
    // Walks a copy of the list, so the loop does not depend on the director leaving its own list
    // alone. The copy lives for the whole loop, so the course pointers handed over stay valid
    // during every run.
    for (const GwangalliCourse& course : std::vector<GwangalliCourse>(director->courses)) {
        director->ReturnHome();
        director->AdvanceSelectedCourse(&course);
        director->BeginRun();
        ASSERT_TRUE(director->IsLiveRun()) << course.Id();
        EXPECT_EQ(director->street->IsJongnoActive(), course.IsJongno());
        test::RunToEnd(*director);
        EXPECT_TRUE(director->IsResultScreen()) << course.Id();
    }
}

TEST_F(DirectorTest, AutoNextStopsAtTheLastCourse) {
    FixedCourseDemo* director = test::CreateDirector();
    const GwangalliCourse last = director->courses.back();
    EXPECT_FALSE(director->NextCourseAfter(&last));
    EXPECT_FALSE(director->NextCourseAfter(nullptr));
    EXPECT_EQ(director->NextCourseAfter(&director->courses[0])->Id(), director->courses[1].Id());
}

TEST_F(DirectorTest, ReplayRunsTheSameLineupAndCountsThePlay) {
    FixedCourseDemo* director = StartRun(2, CaptureScenario::ClearStreet);
    EXPECT_EQ(director->coursePlayCounts["02-03"], 1);
    SquadLineup lineup = director->activeLineup;
    director->BeginRun();  // a live run is never replaced
    EXPECT_EQ(director->coursePlayCounts["02-03"], 1);
    test::RunToEnd(*director);
    director->BeginRun();
    EXPECT_TRUE(director->IsLiveRun());
    EXPECT_EQ(director->coursePlayCounts["02-03"], 2);
    EXPECT_EQ(director->activeLineup, lineup);
    EXPECT_EQ(director->activeCourse->Id(), "02-03");
    director->ReturnHome();
    EXPECT_TRUE(director->IsHome);
    EXPECT_FALSE(director->run);
    EXPECT_EQ(director->activeCourse->Id(), "02-03");  // kept for the screens
}

TEST_F(DirectorTest, AnEncounterRunWritesItsRecords) {
    FixedCourseDemo* director = StartRun(1, CaptureScenario::CourseDefault, "02-11");
    ASSERT_TRUE(director->run->Encounter());
    int performer = director->RunPerformer(0);
    int sticksBefore = director->cheerFandom->Sticks();
    // One below the cap of 99: this run takes the streak to it and the second run has to leave it
    // there.
    director->clearStreak = 98;
    test::RunToEnd(*director);
    ASSERT_EQ(director->run->Finishers(), 1);
    EXPECT_TRUE(director->run->Recorded());

    CoastRunRecord saved = CoastRunRecord::Load(CoastRunRecord::StorageKeyFor("02-11"));
    EXPECT_EQ(saved.Clears(), 1);
    EXPECT_TRUE(saved.Stamped(performer));
    // Masks hold one bit per performer. The stamp mask must be exactly this one, while the card
    // mask may hold other new cards too, so only the performer's bit is compared.
    EXPECT_EQ(director->runResult.newStampMask, 1 << performer);
    EXPECT_EQ(director->runResult.newCardMask & (1 << performer), 1 << performer);
    EXPECT_EQ(director->runResult.runCheer, Course(*director, "02-11").EarnedCheer(1));
    EXPECT_EQ(director->runResult.prevLevel[0], 1);
    EXPECT_EQ(director->RunnerXp(performer), 100);
    EXPECT_EQ(director->clearStreak, 99);
    EXPECT_EQ(PlayerPrefs::GetInt(FixedCourseDemo::StreakKey), 99);
    EXPECT_EQ(StageItemInventory::Load().TotalStageClears(), 1);
    // A lower bound, which leaves room for sticks from other rewards; the gems below are compared
    // exactly.
    EXPECT_GE(director->cheerFandom->Sticks(), sticksBefore + director->runResult.lastStageScore.EarnedSticks);
    EXPECT_GT(director->runResult.lastRunFunds, 0);
    EXPECT_EQ(IdolCastingState::Load().StarGems(), IdolCastingState::WelcomeGems + director->runResult.lastRunGems);

    // Another finishing encounter run keeps the streak at its cap.
    director->BeginRun();
    test::RunToEnd(*director);
    EXPECT_EQ(director->clearStreak, 99);
}

// ClearStreet leaves the run without encounters, and 02-11 is not the scenic course, so nothing is
// recorded: no clear, card, funds or streak. The streak key must be absent, not just unchanged,
// because the 7 was set only in memory.
TEST_F(DirectorTest, ANonScenicRunWithoutEncountersRecordsNothing) {
    FixedCourseDemo* director = StartRun(1, CaptureScenario::ClearStreet, "02-11");
    ASSERT_FALSE(director->run->Encounter());
    director->clearStreak = 7;
    test::RunToEnd(*director);
    ASSERT_TRUE(director->IsResultScreen());
    EXPECT_FALSE(director->run->Recorded());
    EXPECT_EQ(CoastRunRecord::Load(CoastRunRecord::StorageKeyFor("02-11")).Clears(), 0);
    EXPECT_EQ(director->runResult.newCardMask, 0);
    EXPECT_EQ(director->runResult.lastRunFunds, 0);
    EXPECT_EQ(director->clearStreak, 7);
    EXPECT_FALSE(PlayerPrefs::HasKey(FixedCourseDemo::StreakKey));
}

// The scenic course 02-03 is recorded and paid even without encounters. The streak of 5 must
// neither grow nor reset.
TEST_F(DirectorTest, AScenicRunPaysButLeavesStampsAndStreak) {
    FixedCourseDemo* director = StartRun(1, CaptureScenario::ClearStreet);
    director->clearStreak = 5;
    test::RunToEnd(*director);
    EXPECT_TRUE(director->run->Recorded());
    EXPECT_EQ(director->runResult.newStampMask, 0);
    EXPECT_EQ(director->clearStreak, 5);
    EXPECT_GT(director->runResult.lastRunFunds, 0);
}

// The cards show what was paid: no casting state, no gems.
TEST_F(DirectorTest, GemsShowOnlyWhenACastingStateTookThem) {
    FixedCourseDemo* director = StartRun(1, CaptureScenario::CourseDefault, "02-11");
    // Taken away before the end, so the reward has nowhere to put the gems and the result has to
    // show 0.
    director->idolCasting.reset();
    test::RunToEnd(*director);
    EXPECT_TRUE(director->run->Recorded());
    EXPECT_EQ(director->runResult.lastRunGems, 0);
}

TEST_F(DirectorTest, TheBackgroundPausesOnlyALiveRunAndComingBackKeepsIt) {
    FixedCourseDemo* director = test::CreateDirector();
    FrameLoop::SetPaused(true);  // at home: nothing to pause
    FrameLoop::SetPaused(false);
    EXPECT_FALSE(director->paused);

    director->BeginRun();
    director->dragging = true;
    // Going to the background also drops a drag in progress, as its release could happen while the
    // game is away.
    FrameLoop::SetPaused(true);
    EXPECT_TRUE(director->paused);
    EXPECT_FALSE(director->dragging);
    FrameLoop::SetPaused(false);
    // Coming back leaves the pause on, and the frame below shows that the run waits until it is
    // lifted.
    EXPECT_TRUE(director->paused);
    double at = director->run->ElapsedSeconds();
    test::Frame(1);
    EXPECT_EQ(director->run->ElapsedSeconds(), at);

    director->paused = false;
    test::RunToEnd(*director);
    FrameLoop::SetPaused(true);  // the result screen: nothing to pause
    EXPECT_FALSE(director->paused);
}

TEST_F(DirectorTest, LosingFocusDuringAPinchSwallowsTheNextPointerEvent) {
    FixedCourseDemo* director = test::CreateDirector();
    test::Frame();
    Vector2 start = director->CurrentHomeLayout().WorldTourButton().center() * FixedCourseDemo::GuiScale();
    auto tap = [&] {
        Input::FeedMouseButton(0, true, start);
        Input::FeedMouseButton(0, false, start);
        test::Frame();
    };
    director->pinchOwnsPointer = true;
    FrameLoop::SetFocus(false);
    EXPECT_FALSE(director->pinchOwnsPointer);
    FrameLoop::SetFocus(true);
    tap();
    EXPECT_TRUE(director->IsHome);  // the release that ended the pinch presses nothing
    EXPECT_FALSE(director->overlays.coursePickerOpen);
    // The second tap opens the picker, which shows that just one pointer frame was swallowed and
    // that the position was right.
    tap();
    EXPECT_TRUE(director->overlays.coursePickerOpen);
}

// One failing sub-step is logged once; the steps after it still run.
TEST_F(DirectorTest, AGuardedStepFailsAloneAndIsLoggedOnce) {
    FixedCourseDemo* director = test::CreateDirector();
    int errors = 0;
    int listener = Log::AddListener([&](LogLevel level, const std::string&) { errors += level == LogLevel::Error; });
    int after = 0;
    // The first step throws in each of three frames. One error for three failures, and three runs
    // of the later step, show that a guarded step's exception goes no further and is reported for
    // the first time only.
    for (int frame = 0; frame < 3; ++frame) {
        director->Guarded("camera", [] { throw ArgumentError("seconds", "must not be negative"); });
        director->Guarded("posing", [&] { ++after; });
    }
    // The listener holds references to locals, so it has to go before they do.
    Log::RemoveListener(listener);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(after, 3);
}

TEST_F(DirectorTest, StoryBlocksTheRunAndTheGestures) {
    test::StartEngine(false);
    FixedCourseDemo* director = test::CreateDirector();
    director->story.state.splashActive = false;
    director->BeginRun();
    director->story.state.ep0StoryOpen = true;
    director->story.state.ep0StoryFailed = true;
    // Twenty frames of 0.1 s are 2 s, more than twice the 0.9 s opening, yet neither the opening
    // nor the run may move.
    for (int i = 0; i < 20; ++i) test::Frame(0.1);
    EXPECT_EQ(director->run->ElapsedSeconds(), 0);
    EXPECT_DOUBLE_EQ(director->openingRemaining, FixedCourseDemo::OpeningDuration);
}

TEST(DirectorQueries, LevelsFollowXpInWholeSteps) {
    test::StartEngine();
    FixedCourseDemo* director = test::CreateDirector();
    CoastRunRecord& record = director->records.begin()->second;
    int performer = 0;
    EXPECT_EQ(director->RunnerLevel(performer), 1);
    // Each stored finish counts 100 XP on top of the bonus XP: 300 + 99 = 399 is still level 2,
    // and one more, 400, is level 3. Both fit a level for every 200 XP, starting at 1.
    record.minaSurvivalFinishes = 3;  // 300 XP
    director->economy->runnerBonusXp.push_back({RunnerCatalog::All()[0].Id(), 99});
    // The bonus list is edited directly, so the lookup map has to be rebuilt after each change
    // before XP is read again.
    director->economy->RebuildMap();
    EXPECT_EQ(director->RunnerXp(performer), 399);
    EXPECT_EQ(director->RunnerLevel(performer), 2);
    director->economy->runnerBonusXp.back().xp = 100;
    director->economy->RebuildMap();
    EXPECT_EQ(director->RunnerLevel(performer), 3);
    // The answer is the lowest set bit: 0b1100 has bits 2 and 3, so 2. An empty mask also gives 0,
    // not a separate value for none.
    EXPECT_EQ(AlbumOverlay::FirstCardInMask(0), 0);
    EXPECT_EQ(AlbumOverlay::FirstCardInMask(0b1100), 2);
    Scene::Clear();
}

}  // namespace
