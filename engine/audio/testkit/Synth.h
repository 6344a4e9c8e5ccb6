#pragma once
#include <vector>

namespace vestrel {

// Interleaved float samples in -1 to 1.
struct PcmClip {
    int frequency = 44100;
    int channels = 1;
    std::vector<float> samples;

    long frames() const { return channels > 0 ? long(samples.size()) / channels : 0; }
};

// The stand-in sounds: plain tones and click tracks whose beats fall exactly
// where a given tempo puts them, so timing code can be checked by ear and by test.
class Synth {
public:
    // A sine at `hz`, with short fades at both ends so it starts and stops without a click.
    static PcmClip Tone(double hz, double seconds, double amplitude, int frequency = 44100, int channels = 1);
    // A click on every beat from time 0, the first of each bar of four higher and louder.
    static PcmClip ClickTrack(double bpm, double seconds, double amplitude, int frequency = 44100, int channels = 1);

    static constexpr double FadeSeconds = 0.005;
    static constexpr double ClickSeconds = 0.03;
    static constexpr double ClickHz = 1000.0;
    static constexpr double AccentHz = 2000.0;
};

}  // namespace vestrel
