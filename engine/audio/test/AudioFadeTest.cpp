// Music is started, stopped, paused and switched mid-song (a run's end, the
// pause screen, a new home track): wherever that falls in the waveform, the
// output must not jump, or the speaker clicks.
#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/test/AudioTestKit.h"

using namespace vestrel;
using namespace vestrel::audiotest;

namespace {
// The largest step between two neighbouring output samples in [from, to).
double LargestStep(const Mix& mix, double from, double to) {
    double most = 0;
    for (int i = std::max(1, int(from * Rate)); i < std::min(mix.frames(), int(to * Rate)); ++i)
        most = std::max(most, double(std::fabs(mix.At(i) - mix.At(i - 1))));
    return most;
}
}  // namespace

TEST_F(AudioTest, StartStopPauseAndSwitchMidSongNeverJump) {
    // A loud low hum: its own steps are small, a cut in mid-swing is not.
    WriteWav("Audio/Hum", Synth::Tone(110, 4, 0.8, 44100, 1));
    WriteOgg("Audio/HumLong", Synth::Tone(110, 24, 0.8, 44100, 1));
    WriteWav("Audio/Other", Synth::Tone(165, 4, 0.8, 44100, 1));
    const double ownStep = 0.8 * 2 * 3.14159265 * 165 / Rate;
    for (const char* path : {"Audio/Hum", "Audio/HumLong"}) {
        SCOPED_TRACE(path);
        AudioSource source;
        source.SetClip(AudioClip::Load(path));
        source.SetLoop(true);
        Mix mix;
        auto play = [&](double seconds) { mix.Append(Render(seconds).samples); };
        source.SetTime(1.2371f);  // a start in mid-swing
        source.Play();
        play(0.3);
        source.Pause();
        play(0.2);
        EXPECT_NEAR(source.time(), 1.2371 + 0.3, 0.03);
        source.UnPause();
        play(0.3);
        source.SetTime(2.9113f);  // a seek while playing
        play(0.2);
        source.SetClip(AudioClip::Load("Audio/Other"));  // a switch while playing
        source.SetTime(0.513f);
        source.Play();
        play(0.1);
        source.PlayOneShot(AudioClip::Load("Audio/Hum"), 0.5f);
        play(0.2);
        source.Stop();  // the clip and the one-shot over it
        play(0.2);
        EXPECT_GT(mix.Rms(0.05, 0.25), 0.3) << "the hum did not play";
        EXPECT_LT(mix.Rms(0.32, 0.48), 1e-3) << "the pause did not quiet it";
        EXPECT_LT(mix.Rms(1.35, 1.5), 1e-3) << "the stop did not end it";
        EXPECT_LT(LargestStep(mix, 0, 1.5), 2.5 * ownStep);
    }
}

