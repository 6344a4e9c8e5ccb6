/*
 * Covers playback when there is no device to render sound, when the device goes away, and when one
 * is opened later. Without a device, sources advance by the frame clock, so these tests step it
 * with Frames; with the loopback device they call Render instead. The fixture has already opened a
 * loopback device before each test body runs.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/test/AudioTestKit.h"

using namespace vestrel;
using namespace vestrel::audiotest;

namespace {
void Frames(int count, double dt) {
    for (int i = 0; i < count; ++i) {
        // The frame's duration is set before the update, so the update sees the new frame.
        Time::BeginFrame(dt);
        AudioSystem::Update();
    }
}
}  // namespace

TEST_F(AudioTest, WithoutADeviceSourcesKeepTimeByTheFrameClock) {
    WriteWav("Audio/Tone", Synth::Tone(400, 2.0, 0.3, 44100, 1));
    WriteOgg("Audio/Music", Synth::Tone(400, 12.0, 0.3, 44100, 1));
    // Cleared so that the count below covers only what Initialize reports.
    warnings.clear();
    EXPECT_FALSE(AudioSystem::Initialize("no such audio device"));
    EXPECT_EQ(AudioSystem::output(), AudioSystem::Output::Silent);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "No audio device: the game runs silent");

    AudioSource music, effect;
    music.SetClip(AudioClip::Load("Audio/Music"));
    effect.SetClip(AudioClip::Load("Audio/Tone"));
    music.SetLoop(true);
    music.Play();
    effect.Play();
    Frames(90, 1.0 / 60);
    EXPECT_NEAR(music.time(), 1.5, 1e-3);
    EXPECT_TRUE(effect.isPlaying());
    // 90 + 60 frames make 2.5 s, past the end of the 2 s tone, so the effect stops and its time
    // returns to 0.
    Frames(60, 1.0 / 60);
    EXPECT_FALSE(effect.isPlaying());
    EXPECT_EQ(effect.time(), 0.0f);

    // Pitch, pause, the listener's pause and seeking move the clock as they would the sound.
    music.SetPitch(2.0f);
    // Half a second at pitch 2 covers 1 s of clip: 2.5 + 1.0 = 3.5.
    Frames(30, 1.0 / 60);
    EXPECT_NEAR(music.time(), 3.5, 1e-3);
    music.Pause();
    Frames(30, 1.0 / 60);
    EXPECT_NEAR(music.time(), 3.5, 1e-3);
    music.UnPause();
    AudioListener::SetPause(true);
    Frames(30, 1.0 / 60);
    AudioListener::SetPause(false);
    EXPECT_NEAR(music.time(), 3.5, 1e-3);
    music.SetTime(11.5f);
    // 11.5 + 0.5 * 2 = 12.5, which is 0.5 into the next pass of the 12 s clip.
    Frames(30, 1.0 / 60);
    EXPECT_NEAR(music.time(), 0.5, 1e-3);  // wrapped
    EXPECT_TRUE(music.isPlaying());

    // A one-shot ends by the clock too.
    effect.PlayOneShot(effect.clip(), 1.0f);
    EXPECT_TRUE(effect.isPlaying());
    // A single frame longer than the 2 s tone must end it as well.
    Frames(1, 2.5);
    EXPECT_FALSE(effect.isPlaying());
}

TEST_F(AudioTest, LosingTheDeviceCarriesOnFromTheSamePosition) {
    WriteWav("Audio/Tone", Synth::Tone(400, 5.0, 0.3, 44100, 1));
    AudioSource source;
    source.SetClip(AudioClip::Load("Audio/Tone"));
    source.Play();
    Render(1.0);
    // The source is still playing here; from now on the frame clock moves it, so 30 frames take it
    // from 1.0 to 1.5.
    AudioSystem::Shutdown();
    EXPECT_NEAR(source.time(), 1.0, 0.02);
    Frames(30, 1.0 / 60);
    EXPECT_NEAR(source.time(), 1.5, 0.02);
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(AudioTest, BatchModeStartsNoPlayback) {
    WriteWav("Audio/Tone", Synth::Tone(400, 1.0, 0.3, 44100, 1));
    Application::SetBatchMode(true);
    auto clip = AudioClip::Load("Audio/Tone");
    ASSERT_TRUE(clip);  // clips still load
    AudioSource source;
    source.SetClip(clip);
    source.Play();
    source.PlayOneShot(clip, 1.0f);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_LT(Render(0.3).Rms(0, 0.3), 1e-6);
    EXPECT_EQ(source.time(), 0.0f);
    EXPECT_FALSE(AudioSystem::Initialize());
    EXPECT_EQ(AudioSystem::output(), AudioSystem::Output::Silent);
}

TEST_F(AudioTest, ClipsPlayAgainOnADeviceOpenedLater) {
    WriteOgg("Audio/Tone", Synth::Tone(1000, 1.0, 0.5, 44100, 1));
    auto clip = AudioClip::Load("Audio/Tone");
    for (int round = 0; round < 2; ++round) {
        AudioSource source;
        source.SetClip(clip);
        source.Play();
        EXPECT_NEAR(Render(0.3).Rms(0.05, 0.3), 0.5 * 0.70710678, 0.02) << round;
        source.Stop();
        // The clip outlives the device, so the second round plays the same object on a new one.
        ASSERT_TRUE(AudioSystem::InitializeLoopback(Rate));
    }
}
