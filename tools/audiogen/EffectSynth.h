#pragma once
#include <string>
#include <vector>

#include "engine/audio/testkit/Synth.h"
#include "tools/audiogen/Dsp.h"

namespace vestrel {

// The short one-shots: footsteps, impacts, stings and interface sounds. Each
// starts on its first sample (no lead-in to delay it) and fades to silence.
class EffectSynth {
public:
    static constexpr int Rate = 44100;

    struct Effect {
        std::string name;  // file name under "Audio/", without extension
        PcmClip (*render)();
    };
    static const std::vector<Effect>& Effects();

    // Building blocks, shared with the ambience and the voices.
    static void Tone(dsp::LoopBuffer& out, double t, double hz, double length, dsp::Wave wave, double gain,
                     double decay, double pan = 0);
    // A pitch glide from `fromHz` to `toHz` (exponential).
    static void Glide(dsp::LoopBuffer& out, double t, double fromHz, double toHz, double length, dsp::Wave wave,
                      double gain, double pan = 0);
    // Band-passed noise whose centre moves from `fromHz` to `toHz`; `shape` 0 decays, 1 swells and falls.
    static void NoiseSweep(dsp::LoopBuffer& out, double t, double length, double fromHz, double toHz, double gain,
                           double shape, unsigned seed, double pan = 0);
    // A struck bell: inharmonic partials that die away at their own rates.
    static void Chime(dsp::LoopBuffer& out, double t, double hz, double length, double gain, double pan = 0);
    // A low thump: a sine that drops in pitch.
    static void Thump(dsp::LoopBuffer& out, double t, double fromHz, double toHz, double length, double gain);
};

}  // namespace vestrel
