/*
 * Plays synthetic clips through a StreetAudio component on a loopback output and checks its
 * settings, mix levels, focus handling, run events, voice lines and previews. The fixture swaps
 * preferences to memory and writes a small clip set, so which clip a test hears, and for how long,
 * depends on SetUp. Make attaches the component; a test then calls it directly, reads or sets its
 * members, or steps Frames to advance mixing, clock and component together. Stored preferences and
 * batch mode have to be in place before Make, because the component reads them when it is
 * attached.
 */
#include <cmath>
#include <limits>

#include "audio_fx/StreetAudio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/test/AudioTestKit.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Scene.h"
#include "rules/GwangalliCourse.h"
#include "rules/RunnerCatalog.h"

using namespace vestrel;
using namespace vestrel::audiotest;

namespace {
// Seconds per simulated frame. Frames uses it both for the samples mixed and for the clock step,
// so playback position and game time advance together.
constexpr double Frame = 1.0 / 60;

// The component on the loopback output, over a small clip set: the coast
// stage track, the home track, a short "Golden Hour" track, pause music,
// ambience, a few effects and Mina's voice. Everything else is missing.
class StreetAudioTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        // Has to precede Make, which loads the stored settings.
        PlayerPrefs::UseMemory();
        // The lengths matter: the seek test expects its clamp just short of this clip's 8 s, and
        // the snippet test runs past the end of the 3 s sunset clip.
        WriteWav("Audio/GwangalliStageKpop", Synth::Tone(220, 8, 0.5, Rate, 1));
        WriteWav("Audio/HomeStageKpop", Synth::Tone(330, 6, 0.5, Rate, 1));
        WriteWav("Audio/GwangalliSunsetKpop", Synth::Tone(392, 3, 0.5, Rate, 1));
        WriteWav("Audio/PauseBgm", Synth::Tone(262, 4, 0.5, Rate, 1));
        WriteWav("Audio/GwangalliCoastAmbience", Synth::Tone(120, 4, 0.3, Rate, 1));
        for (const char* sfx : {"SfxUiTap", "SfxUiBack", "SfxFootstepA", "SfxFootstepB", "SfxStumble", "SfxBurstStage",
                                "SfxVictory", "SfxLanding", "SfxKick"})
            WriteWav(std::string("Audio/") + sfx, Synth::Tone(880, 0.12, 0.4, Rate, 1));
        // One second long, which the voice tests count on when they step past the end of a line.
        WriteWav("Audio/Voices/mina_start", Synth::Tone(600, 1.0, 0.4, Rate, 1));
        WriteWav("Audio/Voices/mina_victory", Synth::Tone(640, 1.0, 0.4, Rate, 1));
    }

    // Removes the component while the audio fixture still stands, and drops the runners that the
    // voice key test registers so they do not reach the next test's roster.
    void TearDown() override {
        Scene::Clear();
        RunnerCatalog::ClearOta();
        AudioTest::TearDown();
    }

    // Stores the new component in audio, the one Frames updates. A test that needs a second
    // component clears the scene first.
    StreetAudio& Make() {
        GameObject* owner = GameObject::Create("Director");
        audio = StreetAudio::Attach(owner->transform(), nullptr);
        return *audio;
    }

    // Frames of the game loop: the output mixes one frame, then the component updates.
    void Frames(double seconds) {
        // Rounds to whole frames, so 0.12 s is 7.2 frames and runs 7, while 0.5 s runs 30 even if
        // the division lands a hair below it.
        for (int i = 0; i < int(std::lround(seconds / Frame)); ++i) {
            AudioSystem::RenderLoopback(int(Rate * Frame));
            Time::BeginFrame(Frame);
            audio->Update();
            AudioSystem::Update();
        }
    }

    static StreetAudio::RunStep Step(double elapsed, std::vector<StreetAudio::RunnerSample> runners,
                                     bool encounter = false) {
        StreetAudio::RunStep s;
        s.elapsed = elapsed;
        s.encounter = encounter;
        s.runners = std::move(runners);
        return s;
    }

    // Set by Make; Frames dereferences it, so Make has to run first.
    StreetAudio* audio = nullptr;
};

// Later tests build on these numbers: 0.8 and 0.85 return as the music and effects factors in the
// mix expectations.
TEST_F(StreetAudioTest, SettingsStartAtTheirDefaults) {
    StreetAudio& a = Make();
    EXPECT_TRUE(a.BgmEnabled() && a.SfxEnabled() && a.VoiceEnabled() && a.LyricsEnabled());
    EXPECT_FLOAT_EQ(a.BgmVolume(), 0.8f);
    EXPECT_FLOAT_EQ(a.SfxVolume(), 0.85f);
    EXPECT_FLOAT_EQ(a.VoiceVolume(), 0.9f);
    EXPECT_EQ(a.HomeTrackId(), "home_twilight");
    EXPECT_EQ(a.RunMusicMode(), RunMusicMode::AutoRemix);
    EXPECT_EQ(a.PinnedRunTrackId(), "gwangalli_golden_wave");
}

// Each bad value has its own outcome: a volume of 1.7 becomes 1 and -2 becomes 0, NaN gives the
// default 0.9, a nonzero switch such as 5 counts as on, and an unknown mode or track id gives the
// default.
TEST_F(StreetAudioTest, StoredSettingsLoadClampedAndUnknownValuesFallBack) {
    PlayerPrefs::SetInt(StreetAudio::BgmPrefKey, 0);
    PlayerPrefs::SetInt(StreetAudio::LyricsPrefKey, 5);
    PlayerPrefs::SetFloat(StreetAudio::BgmVolPrefKey, 1.7f);
    PlayerPrefs::SetFloat(StreetAudio::SfxVolPrefKey, -2);
    PlayerPrefs::SetFloat(StreetAudio::VoiceVolPrefKey, std::numeric_limits<float>::quiet_NaN());
    PlayerPrefs::SetInt(StreetAudio::RunMusicModePrefKey, 7);
    PlayerPrefs::SetString(StreetAudio::HomeTrackPrefKey, "nope");
    PlayerPrefs::SetString(StreetAudio::PinnedTrackPrefKey, "nope");
    StreetAudio& a = Make();
    EXPECT_FALSE(a.BgmEnabled());
    EXPECT_TRUE(a.LyricsEnabled());
    EXPECT_FLOAT_EQ(a.BgmVolume(), 1);
    EXPECT_FLOAT_EQ(a.SfxVolume(), 0);
    EXPECT_FLOAT_EQ(a.VoiceVolume(), 0.9f);
    EXPECT_EQ(a.RunMusicMode(), RunMusicMode::AutoRemix);
    EXPECT_EQ(a.HomeTrackId(), "home_twilight");
    EXPECT_EQ(a.PinnedRunTrackId(), "gwangalli_golden_wave");

    // The second pass stores valid values, to show that the fallbacks above do not simply replace
    // everything.
    PlayerPrefs::SetInt(StreetAudio::RunMusicModePrefKey, 2);
    PlayerPrefs::SetString(StreetAudio::HomeTrackPrefKey, "gwangalli_golden_hour");
    // Ends the first component, so the reference a must not be used from here on.
    Scene::Clear();
    StreetAudio& b = Make();
    EXPECT_EQ(b.RunMusicMode(), RunMusicMode::PinnedTrack);
    EXPECT_EQ(b.HomeTrackId(), "gwangalli_golden_hour");
    EXPECT_EQ(b.homeBgm->name(), "Audio/GwangalliSunsetKpop");
}

// Raising a volume also switches its channel on, but only above a small threshold: 0.005 leaves
// music off and 0.02 turns it on.
TEST_F(StreetAudioTest, VolumeSettersClampSwitchOnAndRefuseNaN) {
    StreetAudio& a = Make();
    a.SetBgmEnabled(false);
    a.SetBgmVolume(0.005f, false);
    EXPECT_FALSE(a.BgmEnabled());
    a.SetBgmVolume(0.02f, false);
    EXPECT_TRUE(a.BgmEnabled());
    // The switch is stored even though the volume was set with false, which holds back only the
    // volume's own key.
    EXPECT_EQ(PlayerPrefs::GetInt(StreetAudio::BgmPrefKey, -1), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey(StreetAudio::BgmVolPrefKey));
    a.SetSfxVolume(3, true);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(StreetAudio::SfxVolPrefKey), 1);
    float nan = std::numeric_limits<float>::quiet_NaN();
    // The earlier values 0.02, 1 and 0.9 have to survive, since a NaN that got through would
    // spread into every mix product.
    a.SetBgmVolume(nan, true);
    a.SetSfxVolume(nan, true);
    a.SetVoiceVolume(nan, true);
    EXPECT_FLOAT_EQ(a.BgmVolume(), 0.02f);
    EXPECT_FLOAT_EQ(a.SfxVolume(), 1);
    EXPECT_FLOAT_EQ(a.VoiceVolume(), 0.9f);
    EXPECT_FALSE(std::isnan(a.homeBgmSource->volume()));
}

// With voice still on, the first toggle mutes the rest instead of unmuting; only from complete
// silence does a toggle switch all three on.
TEST_F(StreetAudioTest, ToggleMuteMutesUnlessAllAreOff) {
    StreetAudio& a = Make();
    a.SetBgmEnabled(false);
    a.SetSfxEnabled(false);
    EXPECT_TRUE(a.PartiallyMuted());
    a.ToggleMute();
    EXPECT_TRUE(a.Muted());
    EXPECT_EQ(PlayerPrefs::GetInt(StreetAudio::VoicePrefKey, -1), 0);
    a.ToggleMute();
    EXPECT_TRUE(a.BgmEnabled() && a.SfxEnabled() && a.VoiceEnabled());
    EXPECT_FALSE(a.PartiallyMuted());
}

TEST_F(StreetAudioTest, MixTargetsFollowTheMode) {
    StreetAudio& a = Make();
    const float B = 0.8f, E = 0.85f;
    StreetAudio::MixTargets home = a.ComputeTargets();
    EXPECT_FLOAT_EQ(home.home, B * 0.66f);
    EXPECT_FLOAT_EQ(home.run, 0);
    EXPECT_FLOAT_EQ(home.ambience, E * 0.18f);

    a.BeginRun(nullptr, 0, nullptr, nullptr);
    // Beginning a run speaks an opening line, which ducks the music. Clearing the timer exposes
    // the plain level, 0.8 * 0.62 = 0.496.
    a.duckRemaining = 0;
    StreetAudio::MixTargets live = a.ComputeTargets();
    EXPECT_FLOAT_EQ(live.home, 0);
    EXPECT_FLOAT_EQ(live.run, B * 0.62f);
    EXPECT_FLOAT_EQ(live.burst, 0);
    EXPECT_FLOAT_EQ(live.ambience, E * 0.11f);
    EXPECT_FLOAT_EQ(live.effects, E);

    a.PlayBurst(1, true, 0);
    a.duckRemaining = 0;
    EXPECT_FLOAT_EQ(a.ComputeTargets().run, B * 0.78f);
    // Any time left on the duck applies the 0.52 factor in full: 0.8 * 0.78 = 0.624 drops to about
    // 0.324.
    a.duckRemaining = 0.2f;
    EXPECT_FLOAT_EQ(a.ComputeTargets().run, 0.52f * B * 0.78f);
    a.duckRemaining = 0;

    // Without a stage track the run loop drops under the burst loop.
    a.usingStageKpopTrack = false;
    EXPECT_FLOAT_EQ(a.ComputeTargets().run, B * 0.26f);
    EXPECT_FLOAT_EQ(a.ComputeTargets().burst, B * 0.74f);
    a.usingStageKpopTrack = true;

    // Ends the burst by hand so that the pause levels are read on their own; pause music then aims
    // at 0.8 * 0.56 = 0.448.
    a.fullBurstActive = false;
    a.SetPaused(true);
    StreetAudio::MixTargets paused = a.ComputeTargets();
    EXPECT_FLOAT_EQ(paused.run, 0);
    EXPECT_FLOAT_EQ(paused.pause, B * 0.56f);
    EXPECT_FLOAT_EQ(paused.ambience, E * 0.04f);
}

// The fade starts at the live level 0.8 * 0.62 times 0.46, with the 0.52 duck on top, about 0.119.
// It is still audible after 162 frames (2.7 s) and gone after 7 more, while the ambience stays.
TEST_F(StreetAudioTest, FinishFadeStartsAtItsShareAndReachesSilence) {
    StreetAudio& a = Make();
    a.BeginRun(nullptr, 0, nullptr, nullptr);
    a.PlayFinish(1, 0);
    EXPECT_FLOAT_EQ(a.ComputeTargets().run, 0.52f * 0.8f * 0.46f * 0.62f);
    Frames(2.7);
    EXPECT_GT(a.ComputeTargets().run, 0);
    Frames(0.12);
    EXPECT_FLOAT_EQ(a.ComputeTargets().run, 0);
    EXPECT_FLOAT_EQ(a.ComputeTargets().ambience, 0.85f * 0.13f);
}

// One frame covers 1 - exp(-7 / 60), about 11 percent, of the way to the target, so from 0 the
// home music reaches about 0.058 of its 0.528.
TEST_F(StreetAudioTest, EachFrameGlidesAtRateSeven) {
    StreetAudio& a = Make();
    a.homeBgmSource->SetVolume(0);
    Frames(Frame);
    EXPECT_NEAR(a.homeBgmSource->volume(), 0.8f * 0.66f * (1 - std::exp(-7 * Frame)), 1e-5);
    EXPECT_FLOAT_EQ(a.sfxSource->volume(), 0.85f);
}

// Losing focus bypasses the glide: no frame runs between the call and the checks, so each listed
// source must already be at 0. Regaining it likewise puts the home music straight back at its
// target.
TEST_F(StreetAudioTest, LostFocusSilencesEveryChannelAndStartsNoOneShot) {
    StreetAudio& a = Make();
    Frames(0.5);
    EXPECT_GT(a.homeBgmSource->volume(), 0.1f);
    a.SetFocus(false);
    for (AudioSource* s : {a.homeBgmSource, a.runBgmSource, a.burstBgmSource, a.pauseBgmSource, a.previewSource,
                           a.ambienceSource, a.sfxSource, a.characterSource, a.footstepSource})
        EXPECT_EQ(s->volume(), 0) << s->gameObject()->name();
    a.PlayUiTap();
    a.PlayVoice(0, VoiceCue::Start, true);
    EXPECT_FALSE(a.sfxSource->isPlaying());
    EXPECT_FALSE(a.voiceSource->isPlaying());
    a.SetFocus(true);
    EXPECT_FLOAT_EQ(a.homeBgmSource->volume(), 0.8f * 0.66f);
}

// Story focus and application focus are separate holds, and Focused is true only when neither is
// in force. Both orders are tried, so that releasing one cannot lift the other.
TEST_F(StreetAudioTest, StoryHoldOutlastsAFocusRoundTrip) {
    StreetAudio& a = Make();
    a.SetStoryFocus(false);
    a.SetFocus(false);
    a.SetFocus(true);
    EXPECT_FALSE(a.Focused());
    EXPECT_EQ(a.homeBgmSource->volume(), 0);
    a.SetStoryFocus(true);
    EXPECT_TRUE(a.Focused());
    EXPECT_GT(a.homeBgmSource->volume(), 0);
    a.SetFocus(false);
    a.SetStoryFocus(true);
    EXPECT_FALSE(a.Focused());
}

TEST_F(StreetAudioTest, RegainedFocusResumesPausedRunWithPauseMusicFromItsStart) {
    StreetAudio& a = Make();
    a.BeginRun(nullptr, 0, nullptr, nullptr);
    Frames(0.3);
    EXPECT_TRUE(a.runBgmSource->isPlaying());
    a.SetPaused(true);
    Frames(0.5);
    a.SetFocus(false);
    // Stands for an output that dropped the clip while the focus was away.
    a.pauseBgmSource->Stop();
    // The pause music had already played for 0.5 s, so a position below 0.05 s shows a restart.
    // The run music must stay silent because the run is still paused.
    a.SetFocus(true);
    EXPECT_TRUE(a.pauseBgmSource->isPlaying());
    EXPECT_LT(a.pauseBgmSource->time(), 0.05f);
    EXPECT_FALSE(a.runBgmSource->isPlaying());
}

// Early song time is held at metre 0 instead of going negative, and a null track yields the
// default tempo, drop, colour and title.
TEST(StreetAudioTiming, SongSecondsBecomeMetres) {
    EXPECT_FLOAT_EQ(StreetAudio::SongSecondsToCourseDistance(1.0f), 0);
    EXPECT_NEAR(StreetAudio::SongSecondsToCourseDistance(42.3f), 236.448f, 1e-3);
    float bpm, drop;
    Color verse, chorus;
    StreetAudio::ResolveStageTiming(nullptr, bpm, drop, verse, chorus);
    EXPECT_EQ(bpm, 125);
    EXPECT_FLOAT_EQ(drop, 42.3f);
    EXPECT_FLOAT_EQ(verse.r, 0.30f);
    EXPECT_EQ(StreetAudio::ResolveStageTrackTitle(nullptr), "Golden Wave");
}

// At 125 bpm a beat lasts 0.48 s, and the pre-chorus opens sixteen beats before the drop: 42.3 -
// 7.68 = 34.62. At 240 bpm sixteen beats would reach back to second 1, yet it opens only at second
// 4. The weight climbs from 0 at 0.35 s before the drop, through 0.5 at 0.05 s after it, to 1 at
// 0.45 s after.
TEST(StreetAudioTiming, PulseAroundTheDrop) {
    // A negative weight or beats means that the row does not check that value.
    struct Case {
        float t, bpm, drop;
        bool pre, chorus;
        float weight, beats;
    } cases[] = {
        {34.61f, 125, 42.3f, false, false, 0, 34.61f / 0.48f},
        {34.62f, 125, 42.3f, true, false, 0, 34.62f / 0.48f},
        {42.29f, 125, 42.3f, true, false, -1, -1},
        {42.3f - 0.35f, 125, 42.3f, true, false, 0, -1},
        {42.3f + 0.05f, 125, 42.3f, false, true, 0.5f, -1},
        {42.3f + 0.45f, 125, 42.3f, false, true, 1, -1},
        {60, 125, 42.3f, false, true, 1, -1},
        {3.9f, 240, 5, false, false, 0, -1},
        {4, 240, 5, true, false, 0, -1},
        // A tempo below 60 counts as 60: one beat a second.
        {2.5f, 30, 42.3f, false, false, 0, 2.5f},
    };
    for (const Case& c : cases) {
        float pulse, weight, flash, beats;
        bool pre, chorus;
        StreetAudio::StageMusicPulseAt(c.t, c.bpm, c.drop, pulse, weight, pre, chorus, flash, beats);
        SCOPED_TRACE(c.t);
        EXPECT_EQ(pre, c.pre);
        EXPECT_EQ(chorus, c.chorus);
        if (c.weight >= 0) {
            EXPECT_NEAR(weight, c.weight, 1e-4);
        }
        if (c.beats >= 0) {
            EXPECT_NEAR(beats, c.beats, 1e-3);
        }
        // The pulse is 1 on the beat and decays with the fraction of the beat gone by, so halfway
        // it is exp(-3.25), about 0.04.
        EXPECT_NEAR(pulse, std::exp(-6.5f * (beats - std::floor(beats))), 1e-5);
        // The flash starts at 1 on the drop and decays in seconds, not beats; 0.05 s later it is
        // about 0.85.
        EXPECT_NEAR(flash, chorus ? std::exp(-3.2f * (c.t - c.drop)) : 0, 1e-6);
    }
}

// With no run music playing, the clock is the run time plus 0.9 s, so 10 s gives 10.9 / 0.48,
// about 22.7 beats. Once music plays, its own position decides and the 10 passed in is ignored.
TEST_F(StreetAudioTest, MusicClockFallsBackToRunSecondsAndFollowsPlayingMusic) {
    StreetAudio& a = Make();
    float pulse, weight, flash, beats;
    bool pre, chorus;
    a.GetStageMusicPulse(10, pulse, weight, pre, chorus, flash, beats);
    EXPECT_NEAR(beats, 10.9f / 0.48f, 1e-3);
    a.BeginRun(nullptr, 0, nullptr, StageTrackCatalog::Find("gwangalli_golden_wave"));
    Frames(1);
    float t = a.CurrentRunTrackTime();
    EXPECT_NEAR(t, 1, 0.05);
    a.GetStageMusicPulse(10, pulse, weight, pre, chorus, flash, beats);
    EXPECT_NEAR(beats, t * a.CurrentRunBpm() / 60, 0.01);
    a.SetPaused(true);
    // Pausing makes the clock report -1, while the display time keeps the last position.
    EXPECT_EQ(a.CurrentRunTrackTime(), -1);
    EXPECT_GE(a.CurrentRunTrackDisplayTime(), 0.9f);
}

// One mark lies between 1.17 and 1.19 m and the next beyond 2.36 m, so the second update steps and
// the third does not.
TEST_F(StreetAudioTest, FootstepFallsExactlyWhenTheStrideCrossesItsMark) {
    StreetAudio& a = Make();
    a.BeginRun(nullptr, 0, nullptr, nullptr);
    auto at = [](double d) { return std::vector<StreetAudio::RunnerSample>{{d, 3, RunnerState::Running, 0}}; };
    a.UpdateRun(Step(0, at(1.17)), nullptr, false, 0);  // takes the snapshot
    Frames(0.2);
    a.UpdateRun(Step(0.1, at(1.19)), nullptr, false, 0);
    EXPECT_EQ(a.footstepToggle, 1);
    EXPECT_TRUE(a.footstepSource->isPlaying());
    // Lets the footstep throttle run out, so that a missing second step can only be due to the
    // distance.
    Frames(0.2);
    a.UpdateRun(Step(0.2, at(2.36)), nullptr, false, 0);
    EXPECT_EQ(a.footstepToggle, 1);
}

// After 0.06 s the followed runner may step again but another runner may not. After 0.13 s both
// have crossed a mark once more, yet the count still rises by only one.
TEST_F(StreetAudioTest, FootstepThrottleFavoursTheFollowedRunner) {
    StreetAudio& a = Make();
    a.BeginRun(nullptr, 0, nullptr, nullptr);
    auto two = [](double d) {
        return std::vector<StreetAudio::RunnerSample>{{d, 3, RunnerState::Running, 0}, {d, 3, RunnerState::Running, 1}};
    };
    a.UpdateRun(Step(0, two(0.5)), nullptr, false, 0);
    // Sets the last step's time by hand, which gives the exact gap without running frames.
    a.lastFootstepTime = Time::unscaledTime() - 0.06f;
    a.UpdateRun(Step(0.1, two(1.3)), nullptr, false, 1);
    EXPECT_EQ(a.footstepToggle, 1);  // the followed runner's step only
    a.lastFootstepTime = Time::unscaledTime() - 0.13f;
    a.UpdateRun(Step(0.2, two(2.5)), nullptr, false, -1);  // -1 follows the last runner
    EXPECT_EQ(a.footstepToggle, 2);
}

// A hit 0.2 s after the last stumble is swallowed, and one 0.4 s after it counts again. The gap is
// measured on the run's elapsed time, not on the frame clock.
TEST_F(StreetAudioTest, TwoHitsCloseTogetherMakeOneStumble) {
    StreetAudio& a = Make();
    a.BeginRun(nullptr, 0, nullptr, nullptr);
    Frames(0.5);
    auto hurt = [](int health) {
        return std::vector<StreetAudio::RunnerSample>{{5, health, RunnerState::Running, 0}};
    };
    // The first update only records health 3; a hit is a drop against the previous sample.
    a.UpdateRun(Step(1.0, hurt(3)), nullptr, false, 0);
    a.UpdateRun(Step(1.1, hurt(2)), nullptr, false, 0);
    double first = a.lastStumbleAt;
    a.UpdateRun(Step(1.3, hurt(1)), nullptr, false, 0);
    EXPECT_EQ(first, 1.1);
    EXPECT_EQ(a.lastStumbleAt, 1.1);
    a.UpdateRun(Step(1.5, hurt(0)), nullptr, false, 0);
    EXPECT_EQ(a.lastStumbleAt, 1.5);
}

// The fifth sample must be ignored, not written past the four tracked places.
TEST_F(StreetAudioTest, OnlyTheFirstFourRunnersAreTracked) {
    StreetAudio& a = Make();
    a.BeginRun(nullptr, 0, nullptr, nullptr);
    std::vector<StreetAudio::RunnerSample> five(5, {1, 3, RunnerState::Running, 0});
    a.UpdateRun(Step(0, five), nullptr, false, 0);
    EXPECT_EQ(a.trackedRunners, 4);
}

TEST_F(StreetAudioTest, StageTrackStrideFallsOnTheBeat) {
    StreetAudio& a = Make();
    const StageTrackInfo* track = StageTrackCatalog::Find("gwangalli_golden_wave");
    a.BeginRun(nullptr, 0, nullptr, track);
    // Pins the beat to 0.5 s, which fixes the stride at 2.88 m whatever the track's own tempo is.
    a.currentRunBpm = 120;
    auto at = [](double d) { return std::vector<StreetAudio::RunnerSample>{{d, 3, RunnerState::Running, 0}}; };
    // Starting at 1.43 m leaves only the 1.44 m mark to cross; the stride without a stage track
    // has no mark between 1.19 and 2.36 m.
    a.UpdateRun(Step(0, at(1.43), true), nullptr, false, 0);
    Frames(0.2);
    a.UpdateRun(Step(0.1, at(1.45), true), nullptr, false, 0);  // 2.88 m stride: half-stride mark at 1.44
    EXPECT_EQ(a.footstepToggle, 1);
}

// Each stage adds 0.15 to the pitch up to stage 3, so stage 5 stays at 1.3 instead of reaching
// 1.6.
TEST_F(StreetAudioTest, BurstStingPitchRisesWithTheChainStage) {
    StreetAudio& a = Make();
    a.BeginRun(nullptr, 0, nullptr, nullptr);
    for (auto [stage, pitch] : {std::pair{1, 1.0f}, {2, 1.15f}, {3, 1.3f}, {5, 1.3f}}) {
        a.PlayBurst(stage, false, 0);
        EXPECT_FLOAT_EQ(a.sfxSource->pitch(), pitch) << stage;
    }
    EXPECT_TRUE(a.sfxSource->isPlaying());
}

// An index outside the roster speaks as mina. For a downloaded runner the key comes from its id or
// name: Wild-Rose7 gives rose despite the capital and the digit, Snow Rose gives snow ahead of
// rose, and Claire matches nothing and falls back to mina.
TEST_F(StreetAudioTest, VoiceKeysFollowTheRosterEntry) {
    // Registers a runner that differs only in id and name and returns its roster index.
    auto ota = [](const std::string& id, const std::string& name) {
        return RunnerCatalog::RegisterOrUpdateOta(RunnerProfile(id, name, RunnerGrade::R, RunnerAccess::Featured, "",
                                                                "", "", true, true, "Mina", "", "", 1, "",
                                                                RunnerRole::Striker));
    };
    EXPECT_EQ(StreetAudio::ResolveVoiceKey(0), "mina");
    EXPECT_EQ(StreetAudio::ResolveVoiceKey(1), "harin");
    EXPECT_EQ(StreetAudio::ResolveVoiceKey(2), "j");
    EXPECT_EQ(StreetAudio::ResolveVoiceKey(3), "velvet");
    EXPECT_EQ(StreetAudio::ResolveVoiceKey(-1), "mina");
    EXPECT_EQ(StreetAudio::ResolveVoiceKey(99), "mina");
    EXPECT_EQ(StreetAudio::ResolveVoiceKey(ota("Wild-Rose7", "Petal")), "rose");
    EXPECT_EQ(StreetAudio::ResolveVoiceKey(ota("ota-2", "Claire")), "mina");
    EXPECT_EQ(StreetAudio::ResolveVoiceKey(ota("ota-3", "Snow Rose")), "snow");

    // Harin has no line of her own here: Mina's is spoken in its place.
    StreetAudio& a = Make();
    a.PlayVoice(1, VoiceCue::Start, true);
    ASSERT_TRUE(a.voiceSource->clip());
    EXPECT_EQ(a.voiceSource->clip()->name(), "Audio/Voices/mina_start");
    a.PlayVoice(1, VoiceCue::Burst, true);  // no clip for anyone: nothing
    EXPECT_EQ(a.voiceSource->clip()->name(), "Audio/Voices/mina_start");
}

// An unforced line one second after the last is refused and leaves the old clip in place, while a
// forced one gets through. The clip name is what tells them apart.
TEST_F(StreetAudioTest, UnforcedLinesWaitAndSilentVoicesDoNotDuck) {
    StreetAudio& a = Make();
    Frames(0.1);
    a.PlayVoice(0, VoiceCue::Start, true);
    EXPECT_NEAR(a.duckRemaining, 0.85f, 1e-3);
    Frames(1.0);
    a.PlayVoice(0, VoiceCue::Victory, false);
    EXPECT_EQ(a.voiceSource->clip()->name(), "Audio/Voices/mina_start");
    a.PlayVoice(0, VoiceCue::Victory, true);
    EXPECT_EQ(a.voiceSource->clip()->name(), "Audio/Voices/mina_victory");

    // Clears what the victory line left, so a duck above 0 could only come from the silent line.
    a.duckRemaining = 0;
    a.SetVoiceVolume(0, false);
    a.PlayVoice(0, VoiceCue::Start, true);
    EXPECT_EQ(a.duckRemaining, 0);
}

// A preview without a clip of its own does not start at all. Choosing such a home track stores the
// id but keeps the music that is already loaded, so id and clip may differ.
TEST_F(StreetAudioTest, PreviewAndHomeTrackNeedTheTracksOwnClip) {
    StreetAudio& a = Make();
    // Neither the remix nor the track it falls back to has a clip here.
    const StageTrackInfo* missing = StageTrackCatalog::Find("jongno_seoul_noir_midnight");
    a.PlayAlbumPreview(missing, false);
    EXPECT_EQ(a.PreviewTrack(), nullptr);
    EXPECT_FALSE(a.previewSource->isPlaying());
    auto home = a.homeBgmSource->clip();
    a.SetHomeTrack("jongno_seoul_noir_midnight", true);
    EXPECT_EQ(a.homeBgmSource->clip(), home);
    EXPECT_EQ(a.HomeTrackId(), "jongno_seoul_noir_midnight");
    a.SetHomeTrack("gwangalli_golden_hour", false);
    EXPECT_EQ(a.homeBgmSource->clip()->name(), "Audio/GwangalliSunsetKpop");
    // The run still plays the coast stage clip for a track without one.
    a.BeginRun(nullptr, 0, nullptr, missing);
    EXPECT_EQ(a.runBgm->name(), "Audio/GwangalliStageKpop");
}

// The clip lasts only 3 s, so the snippet starts at 0 and its limit is the clip's end. The source
// then stops by itself, and the component has to notice that and clear the track.
TEST_F(StreetAudioTest, SnippetEndingWithItsClipIsCleared) {
    StreetAudio& a = Make();
    const StageTrackInfo* track = StageTrackCatalog::Find("gwangalli_golden_hour");
    a.PlayAlbumPreview(track, true);
    EXPECT_EQ(a.previewSnippetStart, 0);
    EXPECT_FLOAT_EQ(a.previewSnippetLimit, 3);
    Frames(1);
    EXPECT_TRUE(a.IsPreviewPlaying());
    EXPECT_GT(a.previewSource->volume(), 0.3f);
    EXPECT_LT(a.homeBgmSource->volume(), 0.1f);
    // Brings the total to 3.5 s, past the end of the clip.
    Frames(2.5);
    EXPECT_EQ(a.PreviewTrack(), nullptr);
    EXPECT_FALSE(a.IsPreviewActive());
    // With no preview left, the toggle must not leave a paused state behind for the next one.
    a.ToggleAlbumPreviewPause();
    EXPECT_FALSE(a.previewPaused);
}

// A paused preview keeps its track but gives the home music its level back. Seeking far past the
// end stops 0.15 s short, at 7.85 s of the 8 s clip, and a snippet ignores seeking.
TEST_F(StreetAudioTest, PausedPreviewKeepsItsPlaceAndSeekSkipsSnippets) {
    StreetAudio& a = Make();
    a.PlayAlbumPreview(StageTrackCatalog::Find("gwangalli_golden_wave"), false);
    Frames(0.5);
    a.ToggleAlbumPreviewPause();
    EXPECT_TRUE(a.IsPreviewActive());
    EXPECT_FALSE(a.IsPreviewPlaying());
    Frames(1);
    EXPECT_EQ(a.PreviewTrack()->Id, "gwangalli_golden_wave");
    EXPECT_GT(a.ComputeTargets().home, 0);
    a.SeekAlbumPreview(500);
    EXPECT_NEAR(a.PreviewTime(), 8 - 0.15f, 1e-3);
    // Written to the source directly, because a seek cannot get this close to the end.
    a.previewSource->SetTime(7.95f);
    a.ToggleAlbumPreviewPause();
    EXPECT_LT(a.PreviewTime(), 0.05f);  // resumed within 0.1 s of the end: from the top
    a.PlayAlbumPreview(StageTrackCatalog::Find("gwangalli_golden_hour"), true);
    a.SeekAlbumPreview(2);
    EXPECT_LT(a.PreviewTime(), 0.05f);
}

// The duck belongs to the reward, not to its sound, so the music dips for 0.42 s even when nothing
// is played.
TEST_F(StreetAudioTest, RewardSoundDucksEvenWithEffectsOff) {
    StreetAudio& a = Make();
    a.SetSfxEnabled(false);
    a.PlayRewardClaim();
    EXPECT_FALSE(a.sfxSource->isPlaying());
    EXPECT_FLOAT_EQ(a.duckRemaining, 0.42f);
}

TEST_F(StreetAudioTest, HomeCityAmbienceOnlyAtHome) {
    WriteWav("Audio/JongnoStreetAmbience", Synth::Tone(150, 2, 0.3, Rate, 1));
    StreetAudio& a = Make();
    a.SetHomeCity(true);
    EXPECT_EQ(a.ambienceSource->clip()->name(), "Audio/JongnoStreetAmbience");
    EXPECT_FLOAT_EQ(a.ComputeTargets().ambience, 0.85f * 0.08f);
    a.BeginRun(nullptr, 0, &GwangalliCourse::Scenic(), nullptr);
    // Asking for the city again during a run must leave the coast ambience in place.
    a.SetHomeCity(true);
    EXPECT_EQ(a.ambienceSource->clip()->name(), "Audio/GwangalliCoastAmbience");
}

// Batch mode silences playback only: settings still load, change and get stored.
TEST_F(StreetAudioTest, BatchModeLoadsSettingsAndPlaysNothing) {
    Application::SetBatchMode(true);
    StreetAudio& a = Make();
    a.BeginRun(nullptr, 0, nullptr, nullptr);
    a.PlayUiTap();
    a.PlayVoice(0, VoiceCue::Start, true);
    Frames(0.2);
    for (AudioSource* s : {a.homeBgmSource, a.runBgmSource, a.ambienceSource, a.sfxSource, a.voiceSource})
        EXPECT_FALSE(s->isPlaying());
    a.SetBgmVolume(0.5f, true);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(StreetAudio::BgmVolPrefKey), 0.5f);
}

}  // namespace

namespace {
// Effects and footsteps drop at once when a line starts, before any frame has run, and stay down
// while it plays. They then glide back: three frames after the line they are above the dip but
// still more than 0.05 short of full.
TEST_F(StreetAudioTest, EffectsDipUnderAVoiceLineAndComeBackGently) {
    StreetAudio& a = Make();
    const float e = a.SfxVolume(), dipped = e * StreetAudio::EffectsUnderLine;
    a.BeginRun(nullptr, 0, nullptr, nullptr);  // the opening line, a second long
    ASSERT_TRUE(a.voiceSource->isPlaying());
    EXPECT_FLOAT_EQ(a.sfxSource->volume(), dipped);
    EXPECT_FLOAT_EQ(a.footstepSource->volume(), dipped);
    EXPECT_FLOAT_EQ(a.characterSource->volume(), e);  // the idol's own sounds go with her line
    Frames(0.5);
    EXPECT_FLOAT_EQ(a.sfxSource->volume(), dipped);
    // Makes 1.1 s in all, just past the one-second line.
    Frames(0.6);
    ASSERT_FALSE(a.voiceSource->isPlaying());
    Frames(0.05);
    EXPECT_GT(a.sfxSource->volume(), dipped);
    EXPECT_LT(a.sfxSource->volume(), e - 0.05f);
    Frames(1.0);
    EXPECT_NEAR(a.sfxSource->volume(), e, 0.01f);

    // A line nobody hears dips nothing.
    a.SetVoiceVolume(0, false);
    a.PlayVoice(0, VoiceCue::Start, true);
    Frames(0.1);
    EXPECT_NEAR(a.sfxSource->volume(), e, 0.002f);
}
}  // namespace
