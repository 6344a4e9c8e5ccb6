/*
 * Checks how a run ends and how the tutorial moves through its steps. The ending tests play a run
 * to its result, then call PoseEndings with chosen times and compare the staged formation with
 * where the runners stand. The tutorial tests start a live run and feed the step clock, the action
 * hooks or pointer events by hand, reading the step after each. A director pointer is good only
 * until the next scene clear or engine start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "DirectorRig.h"
#include "engine/core/Transform.h"
#include "engine/gui/test/GuiTestSupport.h"
#include "performers/RunnerView.h"

using namespace vestrel;

namespace {

class Ending : public ::testing::Test {
protected:
    void TearDown() override { Scene::Clear(); }

    // A finished clear-street run on the scenic course, whose ending is a line.
    FixedCourseDemo* Finish(int count) {
        test::StartEngine();
        Log::SetConsoleEnabled(false);
        FixedCourseDemo* director = test::CreateDirector();
        // The scenario and squad must be set before BeginRun, which builds the run from them. The
        // course is the one a director picks on an empty store.
        director->scenario = CaptureScenario::ClearStreet;
        director->squad = SquadLineup::Default(count);
        director->BeginRun();
        test::RunToEnd(*director);
        return director;
    }
};

// Slot 0 alone; a pair on slots -1 and +1 (the one lower on the across axis
// first, the other mirrored); three in portrait drawn in by a fifth.
TEST_F(Ending, FormationSpreadForOneTwoAndThreeFinishers) {
    struct Case {
        int count;
        float halfWidth;
    };
    for (Case c : {Case{1, 0}, Case{2, 0.52f}, Case{3, 0.8f * 1.02f}}) {
        FixedCourseDemo* director = Finish(c.count);
        ASSERT_TRUE(director->IsResultScreen());
        ASSERT_EQ(director->run->Finishers(), c.count);
        director->ending.PoseEndings(0.35f);
        ASSERT_TRUE(director->ending.state.staged) << c.count;
        EXPECT_NEAR(director->ending.state.halfWidth, c.halfWidth, 1e-4) << c.count;
        int mirrored = 0;
        for (int slot = 0; slot < c.count; ++slot) mirrored += director->ending.state.mirror[slot];
        EXPECT_EQ(mirrored, c.count == 1 ? 0 : 1) << c.count;
        // The across axis is level and at right angles to the facing, so the dot product below is
        // a signed distance from the centre along the line.
        Vector3 side = Vector3::Cross(director->ending.state.facing, Vector3::up).normalized();
        for (int slot = 0; slot < c.count; ++slot) {
            float across = Vector3::Dot(director->ending.state.to[slot] - director->ending.state.centre, side);
            bool middle = c.count == 1 || (c.count == 3 && slot == director->subject);
            if (middle) EXPECT_NEAR(across, 0, 1e-4) << c.count << " slot " << slot;
            else EXPECT_NEAR(std::abs(across), c.halfWidth, 1e-4) << c.count << " slot " << slot;
            // The mirrored member stands on the positive side.
            if (!middle) { EXPECT_EQ(across > 0, director->ending.state.mirror[slot]) << c.count << " slot " << slot; }
        }
        Scene::Clear();
    }
}

// Each finisher is where it stopped until its walk starts, then reaches its
// spot, turned to its final facing, by the end of its turn.
TEST_F(Ending, WalkTimingForOneTwoAndThreeFinishers) {
    for (int count : {1, 2, 3}) {
        FixedCourseDemo* director = Finish(count);
        director->ending.PoseEndings(0.35f);
        ASSERT_TRUE(director->ending.state.staged);
        // Going back to an earlier time poses the formation already staged, so from and to still
        // describe this ending.
        director->ending.PoseEndings(0.04f);  // before any walk starts
        for (int slot = 0; slot < count; ++slot) {
            Vector3 from = director->ending.state.from[slot], to = director->ending.state.to[slot];
            // Only the ground distance counts as travel. A finisher with 0.16 or less to go is not
            // held to the waiting check.
            float travel = Vector3(to.x - from.x, 0, to.z - from.z).magnitude();
            Vector3 at = director->RunView(slot)->Root()->position();
            if (travel > 0.16f) { EXPECT_LT((at - from).magnitude(), 1e-4) << count << " slot " << slot; }
        }
        director->ending.PoseEndings(1.5f);
        for (int slot = 0; slot < count; ++slot) {
            Transform* root = director->RunView(slot)->Root();
            EXPECT_LT((root->position() - director->ending.state.to[slot]).magnitude(), 1e-3) << count << " slot " << slot;
            // A dot product above 0.9999 means the two rotations differ by less than about 1.6
            // degrees.
            EXPECT_GT(Quaternion::Dot(root->rotation(), director->ending.state.toRot[slot]), 0.9999f)
                << count << " slot " << slot;
        }
        Scene::Clear();
    }
}

// The midpoint of the turn is (1.49 + 1.92) / 2 = 1.705 s, where 180 degrees are done. BigHeart is
// sampled at 1.7 s, inside that window, to show that it does not turn.
TEST(EndingSpin, OneTurnJustBeforeTheHitForTheSpinningPoses) {
    using Pose = PerformerMotion::EndingPose;
    EXPECT_FLOAT_EQ(PerformerMotion::EndingSpin(Pose::Crown, 1.49f), 0);
    EXPECT_NEAR(PerformerMotion::EndingSpin(Pose::FingerGun, 1.705f), 180, 1e-3);
    EXPECT_FLOAT_EQ(PerformerMotion::EndingSpin(Pose::Crown, 1.92f), 360);
    EXPECT_FLOAT_EQ(PerformerMotion::EndingSpin(Pose::BigHeart, 1.7f), 0);
}

class Tutorial : public ::testing::Test {
protected:
    void SetUp() override {
        test::StartEngine(false);  // the tutorial is never shown in batch mode
        Log::SetConsoleEnabled(false);
        director = test::CreateDirector();
    }
    void TearDown() override { Scene::Clear(); }
    void Run(const char* courseId) {
        ASSERT_TRUE(test::BeginRunOn(*director, 1, courseId));
        director->AdvancePresentation(FixedCourseDemo::OpeningDuration);
    }
    // Feeds the tutorial clock alone, in 0.1 s updates, so the run itself stands still. The length
    // is rounded up to whole updates: 0.15 gives two, or 0.2 s. The small margin keeps float error
    // in t from adding another update.
    void Wait(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.1f) director->tutorial.UpdateRunTutorial(0.1f);
    }
    FixedCourseDemo* director = nullptr;
};

// Without encounters: 5.2 s, 10.5 s without input, then 9 s; a pause stops
// the clock; the result keeps step 5 until home, which completes it once.
TEST_F(Tutorial, StepsByTimeOnACourseWithoutEncounters) {
    Run("02-03");
    ASSERT_FALSE(director->run->Encounter());
    EXPECT_EQ(director->tutorial.state.step, 1);
    Wait(5.1f);
    EXPECT_EQ(director->tutorial.state.step, 1);
    Wait(0.15f);
    EXPECT_EQ(director->tutorial.state.step, 2);
    director->paused = true;
    // Twenty seconds are well past the 10.5 s limit of step 2, so a clock that still ran would
    // show.
    Wait(20);
    EXPECT_EQ(director->tutorial.state.step, 2) << "paused, the clock stands";
    director->paused = false;
    Wait(10.4f);
    EXPECT_EQ(director->tutorial.state.step, 2);
    Wait(0.15f);
    EXPECT_EQ(director->tutorial.state.step, 3);
    Wait(8.9f);
    EXPECT_EQ(director->tutorial.state.step, 3);
    Wait(0.15f);
    EXPECT_EQ(director->tutorial.state.step, 5);

    director->ReturnHome();
    director->tutorial.UpdateRunTutorial(0.016f);
    EXPECT_EQ(director->tutorial.state.step, 0);
    EXPECT_EQ(PlayerPrefs::GetInt(RunTutorial::TutorialDoneKey), 1);
    // With the key deleted a second write can be seen; had it stayed, the value would be 1 either
    // way.
    PlayerPrefs::DeleteKey(RunTutorial::TutorialDoneKey);
    director->tutorial.UpdateRunTutorial(0.016f);
    EXPECT_FALSE(PlayerPrefs::HasKey(RunTutorial::TutorialDoneKey)) << "stored once, not again";
    // Puts back the mark removed above, since the next run has to find the tutorial done.
    PlayerPrefs::SetInt(RunTutorial::TutorialDoneKey, 1);
    Run("02-03");
    EXPECT_EQ(director->tutorial.state.step, 0) << "a finished tutorial stays off";
}

// Each case forces a starting step on one shared run and calls a single hook. An action may jump
// ahead, as a switch takes step 1 straight to 3.
TEST_F(Tutorial, StepsByAction) {
    struct Case {
        const char* what;
        int from;
        void (RunTutorial::*hook)();
        int to;
    };
    const Case cases[] = {
        {"a drag in step 1", 1, &RunTutorial::OnTutorialCameraDrag, 2},
        {"a drag in step 2", 2, &RunTutorial::OnTutorialCameraDrag, 3},
        {"a switch in step 1", 1, &RunTutorial::OnTutorialRunnerSwitch, 3},
        {"a switch in step 3", 3, &RunTutorial::OnTutorialRunnerSwitch, 3},
        {"a burst in step 2", 2, &RunTutorial::OnTutorialBurstUsed, 5},
        {"a burst in step 4", 4, &RunTutorial::OnTutorialBurstUsed, 5},
    };
    Run("02-03");
    for (const Case& c : cases) {
        director->tutorial.SetTutorialStep(c.from);
        // A clock other than zero is planted here; otherwise the restart check would pass even if
        // the hook left the clock alone.
        director->tutorial.state.stepElapsed = 3;
        (director->tutorial.*c.hook)();
        EXPECT_EQ(director->tutorial.state.step, c.to) << c.what;
        if (c.to != c.from) { EXPECT_EQ(director->tutorial.state.stepElapsed, 0) << c.what << ": the step clock restarts"; }
    }
}

// The drag that ends step 1 must not also end step 2: step 2 stays up through
// the rest of that drag and the updates after it, until a drag of its own.
TEST_F(Tutorial, StepTwoWaitsForItsOwnDrag) {
    Run("02-03");
    ASSERT_EQ(director->tutorial.state.step, 1);
    auto drag = [&](float from, float to) {
        Event down = test::Pointer(EventType::MouseDown, from, 300);
        director->controls.HandleRunPointer(down, {from, 300}, false, 1);
        // The first drag makes ten moves of 10 units, each followed by a tutorial update. Those
        // updates add only 0.16 s, so no timeout can move the step.
        for (float x = from + 10; x <= to; x += 10) {
            Event move = test::Pointer(EventType::MouseDrag, x, 300);
            move.delta = Vector2(10, 0);
            director->controls.HandleRunPointer(move, {x, 300}, false, 1);
            director->tutorial.UpdateRunTutorial(0.016f);
        }
        Event up = test::Pointer(EventType::MouseUp, to, 300);
        director->controls.HandleRunPointer(up, {to, 300}, false, 1);
    };
    drag(100, 200);
    EXPECT_EQ(director->tutorial.state.step, 2);
    // Five seconds stay under the 10.5 s limit of step 2, so only a leftover of the first drag
    // could move it on.
    Wait(5);
    EXPECT_EQ(director->tutorial.state.step, 2) << "no drag, switch or timeout of step 2 yet";
    drag(200, 260);
    EXPECT_EQ(director->tutorial.state.step, 3);
}

// Closing sets two marks: one in the state for this run and one that IsEp0TutorialDone reads.
// Replaying the story takes the second one back.
TEST_F(Tutorial, TheCloseButtonEndsItForGood) {
    Run("02-03");
    director->tutorial.CompleteEp0Tutorial();
    EXPECT_TRUE(director->tutorial.state.dismissedThisRun);
    EXPECT_TRUE(RunTutorial::IsEp0TutorialDone());
    director->ReplayStoryAndTutorial();
    EXPECT_FALSE(RunTutorial::IsEp0TutorialDone());
}

}  // namespace
