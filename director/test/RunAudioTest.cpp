/*
 * Plays real run, home, pause and effect sounds through the loopback output and checks that the
 * director switches them with the state of the run. Sound time moves only when a block is
 * rendered, so the fixture renders one sixtieth of a second of audio before each director frame
 * and the two clocks advance together. Tests that need an exact spot in the song set the source's
 * time and render a block themselves.
 */
#include <gtest/gtest.h>

#include "DirectorRig.h"
#include "audio_fx/StreetAudio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "performers/RunnerView.h"

using namespace vestrel;

namespace {
// Must divide evenly by 60: each frame renders 48000 / 60 = 800 samples, and a remainder would let
// the music clock drift from the frame clock.
constexpr int Rate = 48000;

// The director with its sound playing into the loopback output, so the run
// music really plays and its clock moves.
class RunAudio : public ::testing::Test {
protected:
    void SetUp() override {
        test::StartEngine(false);
        Log::SetConsoleEnabled(false);
        Application::SetFocused(true);
        ASSERT_TRUE(AudioSystem::InitializeLoopback(Rate));
        director = test::CreateDirector();
        audio = director->streetAudio;
        ASSERT_TRUE(audio);
    }

    // The scene goes first, so the sources are gone before the audio system shuts down. The
    // application and log settings outlive the fixture, hence they are put back for later tests.
    void TearDown() override {
        Scene::Clear();
        AudioSystem::Shutdown();
        Application::SetBatchMode(true);
        Application::SetFocused(true);
        Log::SetConsoleEnabled(true);
    }

    void Frames(double seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            AudioSystem::RenderLoopback(Rate / 60);
            test::Frame(1.0 / 60, false);
        }
    }

    FixedCourseDemo* director = nullptr;
    StreetAudio* audio = nullptr;
};

TEST_F(RunAudio, RunMusicStartsWithTheRunAndTheHomeMusicReturnsAfter) {
    EXPECT_TRUE(audio->isHome);
    Frames(0.2);
    EXPECT_TRUE(audio->homeBgmSource->isPlaying());
    ASSERT_TRUE(test::BeginRunOn(*director, 3, "02-11"));
    EXPECT_FALSE(audio->isHome);
    EXPECT_EQ(audio->CurrentRunTrack(), director->activeStageTrack);
    Frames(2);
    float t = audio->CurrentRunTrackTime();
    EXPECT_NEAR(t, 2, 0.1);
    // The stage moves follow the run's track on the music clock.
    RunnerView* view = director->RunView(0);
    ASSERT_TRUE(view && view->Performer());
    EXPECT_EQ(view->Performer()->StageMusicBpm(), audio->CurrentRunBpm());

    director->controls.ToggleRunPause();
    EXPECT_TRUE(audio->isPaused);
    Frames(0.1);
    EXPECT_TRUE(audio->pauseBgmSource->isPlaying());
    EXPECT_EQ(audio->CurrentRunTrackTime(), -1);
    director->controls.ToggleRunPause();
    Frames(0.1);
    EXPECT_FALSE(audio->pauseBgmSource->isPlaying());
    // The track must resume where it was paused. Had it restarted, the clock would read about 0.1
    // here instead of more than the 2 seconds reached earlier.
    EXPECT_GT(audio->CurrentRunTrackTime(), t);

    director->ReturnHome();
    EXPECT_TRUE(audio->isHome);
    EXPECT_FALSE(audio->runBgmSource->isPlaying());
}

TEST_F(RunAudio, BurstAndFinishSoundsLand) {
    ASSERT_TRUE(test::BeginRunOn(*director, 3, "02-11"));
    Frames(1.2);
    // Automatic bursts are turned off so that the gauge is still full when TryBurst is called.
    // Stopping the effect source just before that call makes the later check prove a sound started
    // by the burst.
    director->SetAutoBurst(false, false);
    for (int i = 0; i < 2000 && !director->run->BurstReady(); ++i) director->run->Advance(0.05);
    ASSERT_TRUE(director->run->BurstReady());
    audio->sfxSource->Stop();
    ASSERT_TRUE(director->TryBurst());
    EXPECT_TRUE(audio->sfxSource->isPlaying());
    test::RunToEnd(*director);
    ASSERT_TRUE(director->run->Complete());
    EXPECT_TRUE(audio->runComplete);
    EXPECT_EQ(audio->finishFadeElapsed, 0);
}

TEST_F(RunAudio, TheAutomaticBurstWaitsForTheChorusDropOnTheMusicClock) {
    ASSERT_TRUE(test::BeginRunOn(*director, 3, "02-11"));
    Frames(1.2);
    for (int i = 0; i < 2000 && !director->run->BurstReady(); ++i) director->run->Advance(0.05);
    ASSERT_TRUE(director->run->BurstReady());
    for (int slot = 0; slot < director->run->Count(); ++slot)
        ASSERT_NE(director->run->Item(slot).State(), RunnerState::Blocked);
    ASSERT_EQ(director->run->BurstStage(), 0);
    // Two seconds before the drop the first burst holds, however long it has been ready.
    audio->runBgmSource->SetTime(audio->CurrentChorusDropSeconds() - 2);
    // Rendering one block lets the clock take up the new position. No audio is rendered during the
    // ten steps that follow, so the music stays before the drop while a full second of waiting
    // passes for the director.
    AudioSystem::RenderLoopback(Rate / 60);
    for (int i = 0; i < 10; ++i) director->StepAutoBurst(0.1f);
    EXPECT_EQ(director->run->BurstCount(), 0);
    audio->runBgmSource->SetTime(audio->CurrentChorusDropSeconds() + 5);
    AudioSystem::RenderLoopback(Rate / 60);
    director->StepAutoBurst(0.1f);
    EXPECT_EQ(director->run->BurstCount(), 1);
}

TEST_F(RunAudio, TheStoryHoldsTheSoundThroughAFocusRoundTrip) {
    director->story.state.ep0StoryOpen = true;
    // The story flag alone changes nothing in the audio; PassAudioFocus hands it on. Regaining the
    // window's focus must not override the story's hold, so the sound returns only after the flag
    // is cleared and passed again.
    director->story.PassAudioFocus();
    Application::SetFocused(false);
    director->OnApplicationFocus(false);
    Application::SetFocused(true);
    director->OnApplicationFocus(true);
    EXPECT_FALSE(audio->Focused());
    director->story.state.ep0StoryOpen = false;
    director->story.PassAudioFocus();
    EXPECT_TRUE(audio->Focused());
}

}  // namespace
