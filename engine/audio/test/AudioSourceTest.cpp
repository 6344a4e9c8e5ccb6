/*
 * Drives AudioSource through the loopback device and measures the sound that comes out. A typical
 * test writes a synthetic clip, loads it, plays it and calls Render, which both advances playback
 * and returns the new audio as a Mix whose time starts at zero. Expected levels are the product of
 * tone amplitude, source volume and listener volume; expected positions grow by rendered seconds
 * times pitch. Several tests repeat their checks on a short clip and a long one, since long clips
 * are streamed.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioVoice.h"
#include "engine/audio/test/AudioTestKit.h"
#include "engine/core/FrameHooks.h"

using namespace vestrel;
using namespace vestrel::audiotest;

namespace {
constexpr double Sine = 0.70710678;  // RMS of a unit sine
}

TEST_F(AudioTest, AClipPlaysAtItsVolumeOnBothSpeakers) {
    WriteWav("Audio/Mono", Synth::Tone(1000, 1.0, 0.5, 44100, 1));
    WriteOgg("Audio/Stereo", Synth::Tone(1000, 1.0, 0.5, 44100, 2));
    for (const char* path : {"Audio/Mono", "Audio/Stereo"}) {
        AudioSource source;
        source.SetClip(AudioClip::Load(path));
        source.SetVolume(0.6f);
        source.Play();
        Mix mix = Render(0.5);
        // A mono clip must reach both speakers at full level, not split between them: 0.5 * 0.6 *
        // 0.707 is about 0.212 on each.
        for (int channel : {0, 1}) EXPECT_NEAR(mix.Rms(0.1, 0.4, channel), 0.5 * 0.6 * Sine, 0.01) << path;
        AudioListener::SetVolume(0.5f);
        // The window starts 50 ms in, so the moment of the volume change is not measured.
        EXPECT_NEAR(Render(0.2).Rms(0.05, 0.2), 0.5 * 0.6 * 0.5 * Sine, 0.01) << path;
        source.SetMute(true);
        EXPECT_LT(Render(0.1).Rms(0.05, 0.1), 1e-4) << path;
        // The listener's volume is shared by all sources, so it is put back before the next path
        // is tried.
        AudioListener::SetVolume(1.0f);
    }
}

TEST_F(AudioTest, PitchTwoDoublesTheFrequencyAndHalvesTheDuration) {
    WriteWav("Audio/Tone", Synth::Tone(440, 1.0, 0.5, 44100, 1));
    AudioSource source;
    source.SetClip(AudioClip::Load("Audio/Tone"));
    source.SetPitch(2.0f);
    source.Play();
    Mix mix = Render(1.2);
    // The window ends at 0.45 s because the doubled pitch uses up the 1 s clip in 0.5 s; silence
    // after that would hold no crossings to count.
    EXPECT_NEAR(mix.Frequency(0.05, 0.45), 880, 3);
    EXPECT_NEAR(mix.LastSound(), 0.5, 0.02);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0f);

    // The source ended by itself, so Play starts from zero again, now at normal pitch and for the
    // full second.
    source.SetPitch(1.0f);
    source.Play();
    mix = Render(1.2);
    EXPECT_NEAR(mix.Frequency(0.05, 0.9), 440, 2);
    EXPECT_NEAR(mix.LastSound(), 1.0, 0.02);
}

TEST_F(AudioTest, TimeReadsThePositionTheMixHasReached) {
    WriteWav("Audio/Short", Synth::Tone(300, 3.0, 0.5, 44100, 1));
    WriteOgg("Audio/Long", Synth::ClickTrack(100, 20, 0.5, 44100, 2));
    for (const char* path : {"Audio/Short", "Audio/Long"}) {
        AudioSource source;
        source.SetClip(AudioClip::Load(path));
        source.Play();
        EXPECT_TRUE(source.isPlaying());
        Render(1.5);
        EXPECT_NEAR(source.time(), 1.5, 0.02) << path;
        // Samples are counted at the clip's own 44100 Hz, not at the device's 48000 Hz.
        EXPECT_NEAR(double(source.timeSamples()), 1.5 * 44100, 0.02 * 44100) << path;
        source.SetPitch(0.5f);
        // One second at half pitch adds 0.5 s of clip: 1.5 + 0.5 = 2.0. The position already
        // reached must not be rescaled by the new pitch.
        Render(1.0);
        EXPECT_NEAR(source.time(), 2.0, 0.03) << path;
    }
}

TEST_F(AudioTest, ALoopedClipWrapsAndKeepsItsPosition) {
    // 0.75 s of tone: whole and streamed (a long clip looped across its end).
    WriteWav("Audio/Loop", Synth::Tone(500, 0.75, 0.5, 44100, 1));
    WriteWav("Audio/LongLoop", Synth::Tone(500, 10.5, 0.5, 44100, 1));
    struct Case {
        const char* path;
        double length, renderFor;
    } cases[] = {{"Audio/Loop", 0.75, 2.0}, {"Audio/LongLoop", 10.5, 12.0}};
    for (const auto& c : cases) {
        AudioSource source;
        source.SetClip(AudioClip::Load(c.path));
        source.SetLoop(true);
        source.Play();
        Mix mix = Render(c.renderFor);
        EXPECT_TRUE(source.isPlaying()) << c.path;
        // 2.0 s into a 0.75 s loop is 0.5 s into the third pass; 12.0 s into the 10.5 s loop is
        // 1.5 s into the second.
        EXPECT_NEAR(source.time(), std::fmod(c.renderFor, c.length), 0.02) << c.path;
        // The last 0.3 s must still be loud, so a source that merely reports playing after its
        // first pass fails here.
        EXPECT_GT(mix.Rms(c.renderFor - 0.3, c.renderFor), 0.3) << c.path;
        // Stopping the loop lets the current pass run out.
        source.SetLoop(false);
        // One clip length plus a margin is enough for any remainder to finish. The tail's time
        // starts at zero, so the short clip should fall silent at 0.75 - 0.5 = 0.25 s and the long
        // one at 10.5 - 1.5 = 9.0 s.
        Mix tail = Render(c.length + 0.2);
        EXPECT_FALSE(source.isPlaying()) << c.path;
        EXPECT_NEAR(tail.LastSound(), c.length - std::fmod(c.renderFor, c.length), 0.05) << c.path;
    }
}

TEST_F(AudioTest, SeekingLandsWhereAsked) {
    // Clicks every 0.5 s: after a seek the next click comes when the position says.
    WriteWav("Audio/Clicks", Synth::ClickTrack(120, 8, 0.8, 44100, 1));
    WriteOgg("Audio/ClicksLong", Synth::ClickTrack(120, 24, 0.8, 44100, 1));
    for (const char* path : {"Audio/Clicks", "Audio/ClicksLong"}) {
        AudioSource source;
        source.SetClip(AudioClip::Load(path));
        // On a stopped source the seek says where Play starts.
        source.SetTime(2.3f);
        EXPECT_NEAR(source.time(), 2.3, 1e-4) << path;
        EXPECT_FALSE(source.isPlaying());
        source.Play();
        Mix mix = Render(0.5);
        // Starting at 2.3 s, the next click is the one at 2.5 s, so it is heard 0.2 s into the
        // mix.
        EXPECT_NEAR(mix.FirstSound(0.0), 0.2, 0.005) << path;
        EXPECT_NEAR(source.time(), 2.8, 0.02) << path;

        // While playing: a seek to 5.4 s puts the next click 0.1 s later.
        source.SetTime(5.4f);
        EXPECT_NEAR(source.time(), 5.4, 0.02) << path;
        mix = Render(0.3);
        EXPECT_NEAR(mix.FirstSound(0.0), 0.1, 0.02) << path;

        // Paused, the seek waits for the resume, which starts where it was put.
        source.Pause();
        source.SetTime(3.95f);
        EXPECT_NEAR(source.time(), 3.95, 1e-3) << path;
        // Rendering while paused must not use up the seek: after the resume the click at 4.0 s
        // still comes 0.05 s later.
        Render(0.2);
        source.UnPause();
        mix = Render(0.3);
        EXPECT_NEAR(mix.FirstSound(0.0), 0.05, 0.02) << path;

        // By samples, and out of range clamps into the clip.
        source.SetTimeSamples(44100);
        // 900 samples are about 20 ms at 44100 Hz, the tolerance used for positions elsewhere.
        EXPECT_NEAR(double(source.timeSamples()), 44100, 900) << path;
        source.SetTime(1e6f);
        // The position clamps to the last sample rather than to the length, so it stays a valid
        // index into the clip.
        EXPECT_EQ(source.timeSamples(), source.clip()->samples() - 1) << path;
        source.SetTime(-3);
        EXPECT_NEAR(source.time(), 0.0, 0.02) << path;
    }
}

TEST_F(AudioTest, OneShotsMixOverTheRunningClip) {
    WriteWav("Audio/Bed", Synth::Tone(440, 2.0, 0.4, 44100, 1));
    WriteWav("Audio/Blip", Synth::Tone(1500, 0.3, 0.4, 44100, 1));
    auto blip = AudioClip::Load("Audio/Blip");
    AudioSource source;
    source.SetClip(AudioClip::Load("Audio/Bed"));
    source.SetLoop(true);
    source.Play();
    Render(0.2);
    source.PlayOneShot(blip, 0.5f);
    source.PlayOneShot(blip, 0.5f);  // two at once add up
    Mix mix = Render(0.6);
    // Tone measures one frequency at a time, so the bed and the blips can be checked separately
    // while they sound together.
    EXPECT_NEAR(mix.Tone(440, 0.05, 0.25), 0.4, 0.02);
    // Both blips start on the same frame and are in phase: 2 * 0.4 * 0.5 = 0.4.
    EXPECT_NEAR(mix.Tone(1500, 0.05, 0.25), 0.4, 0.02);
    // The blips last 0.3 s, so this window begins after they have ended while the bed goes on.
    EXPECT_NEAR(mix.Tone(1500, 0.4, 0.6), 0.0, 0.01);
    EXPECT_NEAR(mix.Tone(440, 0.4, 0.6), 0.4, 0.02);
    EXPECT_NEAR(source.time(), 0.8, 0.02);  // one-shots leave the clip's position alone

    // The source's volume scales its one-shots; Stop ends them too.
    source.SetVolume(0.5f);
    source.PlayOneShot(blip, 1.0f);
    mix = Render(0.1);
    // 0.4 * 0.5 from the source * 1.0 from the call = 0.2.
    EXPECT_NEAR(mix.Tone(1500, 0.02, 0.1), 0.2, 0.02);
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_LT(Render(0.1).Rms(0.03, 0.1), 1e-4);
}

TEST_F(AudioTest, AOneShotAloneKeepsTheSourcePlayingUntilItEnds) {
    WriteWav("Audio/Blip", Synth::Tone(1500, 0.3, 0.4, 44100, 1));
    AudioSource source;
    source.SetPitch(1.5f);
    source.PlayOneShot(AudioClip::Load("Audio/Blip"), 1.0f);
    source.SetPitch(1.0f);  // a started one-shot keeps its pitch
    EXPECT_TRUE(source.isPlaying());
    Mix mix = Render(0.4);
    // 1500 Hz * 1.5 = 2250 Hz, and the 0.3 s blip shrinks to 0.2 s. Had the later SetPitch reached
    // the running one-shot, both figures would differ.
    EXPECT_NEAR(mix.Frequency(0.02, 0.18), 2250, 15);
    EXPECT_NEAR(mix.LastSound(), 0.2, 0.02);
    EXPECT_FALSE(source.isPlaying());
    // A null clip is ignored and does not leave the source marked as playing.
    source.PlayOneShot(nullptr, 1.0f);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioTest, PauseSilencesAndResumesWhereItWas) {
    WriteWav("Audio/Tone", Synth::Tone(700, 3.0, 0.5, 44100, 1));
    WriteWav("Audio/Music", Synth::Tone(700, 12.0, 0.5, 44100, 1));
    for (const char* path : {"Audio/Tone", "Audio/Music"}) {
        AudioSource source;
        source.SetClip(AudioClip::Load(path));
        source.Play();
        Render(1.0);
        source.Pause();
        EXPECT_FALSE(source.isPlaying()) << path;
        float at = source.time();
        EXPECT_NEAR(at, 1.0, 0.02) << path;
        // The first 20 ms are skipped, leaving room for the sound to die away after the pause.
        EXPECT_LT(Render(2.0).Rms(0.02, 2.0), 1e-4) << path;
        // The position must be frozen exactly, not merely close, however long the pause lasts.
        EXPECT_FLOAT_EQ(source.time(), at) << path;
        source.UnPause();
        EXPECT_TRUE(source.isPlaying()) << path;
        EXPECT_GT(Render(0.5).Rms(0.05, 0.5), 0.3) << path;
        EXPECT_NEAR(source.time(), at + 0.5, 0.02) << path;

        // Play on a paused source goes on from there; on a playing one it starts over.
        source.Pause();
        source.Play();
        EXPECT_NEAR(source.time(), at + 0.5, 0.02) << path;
        // The first Play resumed the paused source at about 1.5 s; this one finds it playing and
        // restarts it, so 0.1 s of rendering leaves the time at 0.1.
        source.Play();
        Render(0.1);
        EXPECT_NEAR(source.time(), 0.1, 0.02) << path;
        source.Stop();
        EXPECT_EQ(source.time(), 0.0f) << path;
    }
}

TEST_F(AudioTest, TheListenerPausesEverySourceAtOnce) {
    WriteWav("Audio/A", Synth::Tone(400, 3.0, 0.3, 44100, 1));
    WriteWav("Audio/B", Synth::Tone(900, 12.0, 0.3, 44100, 1));
    AudioSource a, b;
    a.SetClip(AudioClip::Load("Audio/A"));
    b.SetClip(AudioClip::Load("Audio/B"));
    a.Play();
    b.Play();
    Render(0.5);
    AudioListener::SetPause(true);
    AudioSource late;  // started during the pause: waits for it to end
    late.SetClip(AudioClip::Load("Audio/A"));
    late.Play();
    EXPECT_LT(Render(1.0).Rms(0.02, 1.0), 1e-4);
    EXPECT_NEAR(a.time(), 0.5, 0.02);
    EXPECT_NEAR(b.time(), 0.5, 0.02);
    // A source started under the pause must not advance at all, so zero is compared exactly.
    EXPECT_EQ(late.time(), 0.0f);
    AudioListener::SetPause(false);
    Mix mix = Render(0.5);
    // Two sources play the 400 Hz tone, so 0.3 + 0.3 = 0.6. They add fully because the first was
    // held at 0.5 s, which is 200 whole cycles, and so resumes in phase with the late one starting
    // at zero.
    EXPECT_NEAR(mix.Tone(400, 0.05, 0.5), 0.6, 0.03);
    EXPECT_NEAR(mix.Tone(900, 0.05, 0.5), 0.3, 0.02);
    EXPECT_NEAR(a.time(), 1.0, 0.02);
    EXPECT_NEAR(late.time(), 0.5, 0.02);
}

TEST_F(AudioTest, StreamedMusicSurvivesAFrameLoopThatStalls) {
    WriteOgg("Audio/Music", Synth::Tone(600, 20.0, 0.5, 44100, 2));
    AudioSource source;
    source.SetClip(AudioClip::Load("Audio/Music"));
    source.Play();
    Render(1.0);
    // Three seconds with no update: the queue runs dry and the sound stops there.
    Mix stalled = Render(3.0, 1.0 / 60, false);
    double dry = stalled.LastSound();
    double queued = double(AudioVoice::StreamBufferCount * AudioVoice::StreamBufferFrames) / 44100;
    // The stall may begin with one buffer partly played, so the sound lasts between one buffer
    // less than the full queue and the full queue, give or take 20 ms.
    EXPECT_GT(dry, queued - double(AudioVoice::StreamBufferFrames) / 44100 - 0.02);
    EXPECT_LT(dry, queued + 0.02);
    // The position stops with the sound at 1.0 + dry; it must not run on to 4.0 with the rendered
    // time.
    EXPECT_NEAR(source.time(), 1.0 + dry, 0.05);
    // The next update (here the frame loop's hook) picks it up where it stopped.
    FrameHooks::RunEndOfFrame();
    // A step of 0.25 s renders 12000 frames between updates, so the queue has to bridge that much.
    Mix resumed = Render(1.0, 0.25);  // and it copes with slow frames
    EXPECT_GT(resumed.Rms(0.0, 1.0), 0.3);
    EXPECT_NEAR(source.time(), 2.0 + dry, 0.05);
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(AudioTest, ANewClipStopsTheOldOneAndStartsAtZero) {
    WriteWav("Audio/A", Synth::Tone(400, 3.0, 0.3, 44100, 1));
    WriteWav("Audio/B", Synth::Tone(900, 3.0, 0.3, 44100, 1));
    AudioSource source;
    source.SetClip(AudioClip::Load("Audio/A"));
    source.Play();
    Render(0.5);
    source.SetClip(AudioClip::Load("Audio/B"));
    // Changing the clip stops playback and does not start the new one; Play has to be called
    // again.
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0f);
    source.Play();
    Mix mix = Render(0.3);
    EXPECT_NEAR(mix.Tone(900, 0.05, 0.3), 0.3, 0.02);
    EXPECT_NEAR(mix.Tone(400, 0.05, 0.3), 0.0, 0.01);
    source.SetClip(nullptr);
    // Play without a clip has no effect.
    source.Play();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0f);
}

TEST_F(AudioTest, MoreSoundsThanTheDeviceMixesStaySilentButKeepTime) {
    WriteWav("Audio/Tone", Synth::Tone(500, 3.0, 0.01, 44100, 1));
    auto clip = AudioClip::Load("Audio/Tone");
    std::vector<std::unique_ptr<AudioSource>> sources;
    for (int i = 0; i < 300; ++i) {
        sources.push_back(std::make_unique<AudioSource>());
        sources.back()->SetClip(clip);
        sources.back()->Play();
    }
    // Running out of voices is reported once, not for each source that goes without.
    EXPECT_EQ(warnings.size(), 1u);
    // Render does not call Time::BeginFrame, so the clock is moved by hand by the same half
    // second. Sources with a voice and sources without one must then agree on the position.
    Time::BeginFrame(0.5);
    Render(0.5);
    for (const auto& source : sources) {
        EXPECT_TRUE(source->isPlaying());
        EXPECT_NEAR(source->time(), 0.5, 0.02);
    }
    // Voices freed by stopped sources serve new ones.
    for (int i = 0; i < 100; ++i) sources[i]->Stop();
    sources.push_back(std::make_unique<AudioSource>());
    sources.back()->SetClip(clip);
    sources.back()->Play();
    // The frame clock is not moved this time, so the new source gets to 0.2 by being rendered,
    // which takes a voice on the device.
    Render(0.2);
    EXPECT_NEAR(sources.back()->time(), 0.2, 0.02);
}
