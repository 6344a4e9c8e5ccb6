/*
 * Builds test sounds one frame at a time. Each generator starts from a zero-filled clip of the
 * requested length and writes the same value to every channel of the frames it covers, so frames
 * it leaves alone stay silent.
 */
#include "engine/audio/testkit/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vestrel {

namespace {
PcmClip Silence(double seconds, int frequency, int channels) {
    PcmClip clip;
    clip.frequency = frequency;
    clip.channels = channels;
    // Rounds to the nearest whole frame; a negative length gives an empty clip.
    clip.samples.assign(std::size_t(std::max(0.0, std::round(seconds * frequency))) * channels, 0.0f);
    return clip;
}

void Put(PcmClip& clip, long frame, double value) {
    for (int c = 0; c < clip.channels; ++c) clip.samples[std::size_t(frame) * clip.channels + c] = float(value);
}
}  // namespace

PcmClip Synth::Tone(double hz, double seconds, double amplitude, int frequency, int channels) {
    PcmClip clip = Silence(seconds, frequency, channels);
    long frames = clip.frames();
    double fade = FadeSeconds * frequency;
    for (long i = 0; i < frames; ++i) {
        // At 44100 Hz a fade lasts 220.5 frames. The first and last frames are zero, and a tone
        // shorter than two fades never reaches full amplitude.
        double envelope = std::min({1.0, i / fade, (frames - 1 - i) / fade});
        Put(clip, i, amplitude * envelope * std::sin(2 * std::numbers::pi * hz * i / frequency));
    }
    return clip;
}

PcmClip Synth::ClickTrack(double bpm, double seconds, double amplitude, int frequency, int channels) {
    PcmClip clip = Silence(seconds, frequency, channels);
    long frames = clip.frames();
    // At most one beat per sample frame, so every beat starts later than the last.
    double beat = 60.0 / std::clamp(bpm, 1.0, 60.0 * frequency);
    long clickFrames = long(ClickSeconds * frequency);
    for (long n = 0;; ++n) {
        // Worked out from the beat number rather than by adding rounded steps, so errors do not
        // build up: at 130 bpm and 44100 Hz, beat 13 starts at frame 264600, where 13 rounded
        // steps of 20354 would give 264602.
        long start = long(std::llround(n * beat * frequency));
        if (start >= frames) break;
        bool accent = n % 4 == 0;
        double hz = accent ? AccentHz : ClickHz;
        double level = accent ? amplitude : amplitude * 0.7;
        for (long i = 0; i < clickFrames && start + i < frames; ++i) {
            // Falls to e^-4, about 2 % of the level, by the end of the click.
            double decay = std::exp(-double(i) / (0.25 * clickFrames));
            Put(clip, start + i, level * decay * std::sin(2 * std::numbers::pi * hz * i / frequency));
        }
    }
    return clip;
}

}  // namespace vestrel
