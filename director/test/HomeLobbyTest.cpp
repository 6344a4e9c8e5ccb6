/*
 * Drives the home screen with fed key and mouse events, one test frame at a time, and checks the
 * director's public state afterwards. The fixture starts the engine before a test creates its own
 * director, and clears the scene when it ends. Events are fed before the frame that is to react to
 * them, so the order of feed, frame and check matters throughout. Saved channels reach the
 * director through PlayerPrefs, and the tests reset its loaded flag or re-enter home to make it
 * take up new state.
 */
#include <gtest/gtest.h>

#include "DirectorRig.h"
#include "engine/core/Input.h"
#include "engine/core/PlayerPrefs.h"
#include "performers/RunnerView.h"
#include "rules/RunnerCatalog.h"
#include "screens/HomeChannels.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"

using namespace vestrel;

namespace {

class HomeLobby : public ::testing::Test {
protected:
    void SetUp() override { test::StartEngine(); }
    void TearDown() override {
        // The Return test ends with the key still down, and a failed assertion can end it earlier,
        // so the release belongs here, where it runs either way.
        Input::FeedKey(KeyCode::Return, false);
        Scene::Clear();
    }
};

TEST_F(HomeLobby, HoldingReturnOpensTheHubOnceAndOnlyAFreshPressStartsTheRun) {
    FixedCourseDemo* director = test::CreateDirector();
    test::Frame();
    ASSERT_TRUE(director->IsHome);
    Input::FeedKey(KeyCode::Return, true);
    test::Frame();
    ASSERT_TRUE(director->overlays.coursePickerOpen);
    for (int i = 0; i < 3; ++i) {
        // The third argument marks the event as a repeat of a key already held, not a new press.
        Input::FeedKey(KeyCode::Return, true, true);
        test::Frame();
    }
    EXPECT_TRUE(director->IsHome) << "a repeat of the held key went on from the hub into a run";
    Input::FeedKey(KeyCode::Return, false);
    test::Frame();
    Input::FeedKey(KeyCode::Return, true);
    test::Frame();
    ASSERT_TRUE(director->IsLiveRun()) << "a fresh Return on the course card starts the run";
    // Return is still down from starting the run, so the repeats that follow reach home without a
    // fresh press.
    director->ReturnHome();
    for (int i = 0; i < 3; ++i) {
        Input::FeedKey(KeyCode::Return, true, true);
        test::Frame();
    }
    EXPECT_TRUE(director->IsHome);
    EXPECT_FALSE(director->overlays.coursePickerOpen) << "a repeat of the held key opened the hub again";
}

TEST_F(HomeLobby, APressOnTheDockRowBetweenButtonsNeverReachesTheStage) {
    FixedCourseDemo* director = test::CreateDirector();
    test::Frame();
    HomeLayout l = director->CurrentHomeLayout();
    // The layout is in GUI units and the input in screen pixels, so each point is multiplied by
    // the GUI scale.
    float s = FixedCourseDemo::GuiScale();
    // The gap between the Idols and World Tour buttons.
    Vector2 gap = Vector2(l.IdolsButton().xMax() + 4, l.dockY + 28) * s;
    Input::FeedMouseButton(0, true, gap);
    test::Frame();
    EXPECT_FALSE(director->homeStage.state.homePressing);
    Input::FeedMouseButton(0, false, gap);
    test::Frame();
    EXPECT_TRUE(director->IsHome);

    // On the open stage the press is the stage's.
    Vector2 stage = Vector2(l.left + l.ribbonWidth / 2, l.ribbonY - 120) * s;
    Input::FeedMouseButton(0, true, stage);
    test::Frame();
    EXPECT_TRUE(director->homeStage.state.homePressing);
    Input::FeedMouseButton(0, false, stage);
    test::Frame();
    EXPECT_FALSE(director->homeStage.state.homePressing);
}

TEST_F(HomeLobby, DraggingTheStageOrbitsTheCameraWithinItsBounds) {
    FixedCourseDemo* director = test::CreateDirector();
    test::Frame();
    HomeLayout l = director->CurrentHomeLayout();
    float s = FixedCourseDemo::GuiScale();
    Vector2 at = Vector2(l.left + l.ribbonWidth / 2, l.ribbonY - 160) * s;
    Input::FeedMouseButton(0, true, at);
    test::Frame();
    // Each move is measured from the press point, not from the last move: step 1 is 60 GUI units
    // up and step 10 is 600, far enough to run into the pitch limit.
    for (int i = 1; i <= 10; ++i) {
        Input::FeedMouseMove(at + Vector2(0, -60.0f * i) * s);
        test::Frame();
    }
    EXPECT_TRUE(director->homeStage.state.homeOrbiting);
    EXPECT_FLOAT_EQ(director->homeStage.state.homeOrbitPitch, HomeOrbitMaxPitch);
    Input::FeedMouseButton(0, false, at + Vector2(0, -600) * s);
    test::Frame();
    EXPECT_FALSE(director->homeStage.state.homeOrbiting);
    EXPECT_FLOAT_EQ(director->homeStage.state.homeOrbitPitch, HomeOrbitMaxPitch);  // the orbit stays until home is re-entered
    // The pitch is checked without a frame in between: ReturnHome itself must reset it.
    director->ReturnHome();
    EXPECT_EQ(director->homeStage.state.homeOrbitPitch, 0);
}

TEST_F(HomeLobby, ArrowKeysStepThroughTheSquadAndOnlyTheFeaturedIdolStands) {
    FixedCourseDemo* director = test::CreateDirector();
    // The squad is replaced after the director was created, so home is entered again before the
    // featured idol is read.
    director->squad = SquadLineup::Default(3);
    director->ReturnHome();
    test::Frame();
    int first = director->HomeFeaturedPerformer();
    EXPECT_EQ(first, director->squad.PerformerAt(0));
    // Press and release get a frame each, so that two calls with the same key count as two
    // presses.
    auto key = [](KeyCode k) {
        Input::FeedKey(k, true);
        test::Frame();
        Input::FeedKey(k, false);
        test::Frame();
    };
    key(KeyCode::RightArrow);
    EXPECT_EQ(director->HomeFeaturedPerformer(), director->squad.PerformerAt(1));
    // From slot 1 the first press goes to slot 0 and the second wraps to slot 2, the last of
    // three.
    key(KeyCode::LeftArrow);
    key(KeyCode::LeftArrow);
    EXPECT_EQ(director->HomeFeaturedPerformer(), director->squad.PerformerAt(2));  // wraps backwards
    for (int party = 0; party < 3; ++party) {
        int performer = director->squad.PerformerAt(party);
        EXPECT_EQ(director->views[performer]->IsActive(), party == 2) << "party " << party;
    }
}

TEST_F(HomeLobby, SavedChannelsNamingMissingRunnersAreDroppedAndTheRestSaved) {
    FixedCourseDemo* director = test::CreateDirector();
    ASSERT_GE(RunnerCatalog::Count(), 3);
    const std::string& a = RunnerCatalog::All()[2].Id();
    const std::string& b = RunnerCatalog::All()[0].Id();
    // The list holds an empty entry, an unknown id and a duplicate. What remains is catalog rows 2
    // and 0, in saved order rather than catalog order.
    PlayerPrefs::SetString(HomeChannelsKey, "," + a + ",removed-runner," + a + "," + b);
    // With the flag cleared, the next roster request reads the preference again.
    director->homeStage.state.homeChannelsLoaded = false;
    EXPECT_EQ(director->HomeChannelRoster(), (std::vector<int>{2, 0}));
    director->homeStage.state.homeChannelIndex = 5;  // past the list: used modulo its length
    // The roster is {2, 0}, so index 5 modulo 2 is 1, which is performer 0.
    EXPECT_EQ(director->HomeFeaturedPerformer(), 0);
    // A channel outside the squad is the only idol on the stage.
    int outsider = director->squad.PerformerAt(0) == 2 ? 0 : 2;
    // Turns the chosen performer into its position in the roster {2, 0}: performer 2 is at 0,
    // performer 0 at 1.
    director->homeStage.state.homeChannelIndex = outsider == 2 ? 0 : 1;
    director->ReturnHome();
    test::Frame();
    ASSERT_TRUE(director->views[outsider]);
    EXPECT_TRUE(director->views[outsider]->IsActive());
    EXPECT_FALSE(director->views[director->squad.PerformerAt(0)]->IsActive());
    // Row numbers outside the catalog and the second 0 are dropped, which leaves the ids of rows 0
    // and 1 to be saved.
    director->SetHomeChannels({0, 99, -3, 0, 1});
    EXPECT_EQ(PlayerPrefs::GetString(HomeChannelsKey), b + "," + RunnerCatalog::All()[1].Id());
    // An empty list removes the key instead of storing an empty string.
    director->SetHomeChannels({});
    EXPECT_FALSE(PlayerPrefs::HasKey(HomeChannelsKey));
}

}  // namespace
