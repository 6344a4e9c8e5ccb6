#include <gtest/gtest.h>

#include "DirectorRig.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"

using namespace vestrel;

namespace {

class HomeLobby : public ::testing::Test {
protected:
    void SetUp() override { test::StartEngine(); }
    void TearDown() override {
        Input::FeedKey(KeyCode::Return, false);
        Scene::Clear();
    }
};

TEST_F(HomeLobby, HoldingReturnStartsOneRunAndItsRepeatsDoNothingMore) {
    FixedCourseDemo* director = test::CreateDirector();
    test::Frame();
    ASSERT_TRUE(director->IsHome);
    Input::FeedKey(KeyCode::Return, true);
    test::Frame();
    ASSERT_TRUE(director->IsLiveRun());
    director->ReturnHome();
    for (int i = 0; i < 3; ++i) {
        Input::FeedKey(KeyCode::Return, true, true);
        test::Frame();
    }
    EXPECT_TRUE(director->IsHome) << "a repeat of the held key started another run";
}

TEST_F(HomeLobby, APressOnTheDockRowBetweenButtonsNeverReachesTheStage) {
    FixedCourseDemo* director = test::CreateDirector();
    test::Frame();
    HomeLayout l = director->CurrentHomeLayout();
    float s = FixedCourseDemo::GuiScale();
    // The gap between the Idols and World Tour buttons.
    Vector2 gap = Vector2(l.IdolsButton().xMax() + 4, l.dockY + 28) * s;
    Input::FeedMouseButton(0, true, gap);
    test::Frame();
    EXPECT_FALSE(director->homePressing);
    Input::FeedMouseButton(0, false, gap);
    test::Frame();
    EXPECT_TRUE(director->IsHome);

    // On the open stage the press is the stage's.
    Vector2 stage = Vector2(l.left + l.ribbonWidth / 2, l.ribbonY - 120) * s;
    Input::FeedMouseButton(0, true, stage);
    test::Frame();
    EXPECT_TRUE(director->homePressing);
    Input::FeedMouseButton(0, false, stage);
    test::Frame();
    EXPECT_FALSE(director->homePressing);
}

TEST_F(HomeLobby, DraggingTheStageOrbitsTheCameraWithinItsBounds) {
    FixedCourseDemo* director = test::CreateDirector();
    test::Frame();
    HomeLayout l = director->CurrentHomeLayout();
    float s = FixedCourseDemo::GuiScale();
    Vector2 at = Vector2(l.left + l.ribbonWidth / 2, l.ribbonY - 160) * s;
    Input::FeedMouseButton(0, true, at);
    test::Frame();
    for (int i = 1; i <= 10; ++i) {
        Input::FeedMouseMove(at + Vector2(0, -60.0f * i) * s);
        test::Frame();
    }
    EXPECT_TRUE(director->homeOrbiting);
    EXPECT_FLOAT_EQ(director->homeOrbitPitch, HomeOrbitMaxPitch);
    Input::FeedMouseButton(0, false, at + Vector2(0, -600) * s);
    test::Frame();
    EXPECT_FALSE(director->homeOrbiting);
    EXPECT_FLOAT_EQ(director->homeOrbitPitch, HomeOrbitMaxPitch);  // the orbit stays until home is re-entered
    director->ReturnHome();
    EXPECT_EQ(director->homeOrbitPitch, 0);
}

}  // namespace
