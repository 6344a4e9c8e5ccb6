/*
 * Synthesizes short one-shot effects by layering a few primitives: tones, glides, noise sweeps,
 * chimes and thumps. A recipe opens a buffer, adds its layers at times in seconds, and closes with
 * Finish or FinishAction, which must come last because they scale by the loudest sample. The
 * primitives add to whatever is already in the mix and take the sample rate from it, so the
 * ambience loops use them too. Effects pairs each recipe with the name under which it is
 * generated.
 */
#include "tools/audiogen/EffectSynth.h"

#include <cmath>

namespace vestrel {

using namespace dsp;

namespace {
constexpr int Rate = EffectSynth::Rate;
using E = EffectSynth;

// The buffer does not wrap, so whatever a layer plays past the end is dropped. A recipe's length
// has to cover its latest layer's start plus that layer's length.
LoopBuffer Buffer(double seconds) { return LoopBuffer(std::lround(seconds * Rate), Rate, false); }

// Effects are levelled by peak, not loudness: the game gives each its volume.
// The peaks leave room, as a burst layers three stings, a voice and the music's crash.
// `drive` above 0 rounds the peaks off (a soft saturation), so a short hit
// carries more body for its peak.
PcmClip Finish(LoopBuffer& b, double peak = 0.6, double drive = 0) {
    // The tiny floor keeps a silent buffer from dividing by zero.
    double top = 1e-9;
    for (long i = 0; i < b.frames(); ++i) top = std::max(top, double(std::fabs(b.left[i])));
    // With drive 2.5 and peak 0.95, a sample at half the top comes out near 0.82 instead of 0.475,
    // while the top itself still lands on 0.95.
    auto shape = [&](double x) { return drive > 0 ? peak * std::tanh(drive * x / top) / std::tanh(drive) : peak * x / top; };
    long fade = std::min(b.frames(), long(0.01 * Rate));
    for (long i = 0; i < b.frames(); ++i) {
        // The last 10 ms ramp down to exactly zero on the final frame, so a layer cut off by the
        // buffer's end does not click. A shorter buffer fades over its whole length.
        double tail = i >= b.frames() - fade ? double(b.frames() - 1 - i) / fade : 1;
        b.left[i] = float(shape(b.left[i]) * tail);
        b.right[i] = float(shape(b.right[i]) * tail);
    }
    // Folding to one channel averages the sides, so panning inside a recipe leaves only a small
    // change of level.
    return ToClip(b, 1);
}

// The run's action sounds play over the stage track's chorus at full tilt:
// they go to the top of the headroom, with body.
PcmClip FinishAction(LoopBuffer& b) { return Finish(b, 0.95, 2.5); }

// Steps: a heel's thud and the sole's scuff; sand is softer and longer, asphalt sharper.
PcmClip Step(double thudHz, double scuffHz, double scuffGain, double length, unsigned seed) {
    auto b = Buffer(length);
    E::Thump(b, 0, thudHz * 1.6, thudHz, 0.08, 0.8);
    E::NoiseSweep(b, 0, length * 0.8, scuffHz, scuffHz * 0.6, scuffGain, 0, seed);
    return Finish(b, 0.6);
}

PcmClip FootstepA() { return Step(95, 1400, 0.5, 0.16, 1); }
PcmClip FootstepB() { return Step(85, 1100, 0.55, 0.18, 2); }
PcmClip Asphalt1() { return Step(120, 3200, 0.45, 0.12, 3); }
PcmClip Asphalt2() { return Step(110, 2800, 0.5, 0.12, 4); }
PcmClip Asphalt3() { return Step(130, 3600, 0.4, 0.11, 5); }

PcmClip Landing() {
    auto b = Buffer(0.4);
    E::Thump(b, 0, 120, 42, 0.35, 1.0);
    E::NoiseSweep(b, 0, 0.25, 900, 300, 0.5, 0, 6);
    return FinishAction(b);
}

PcmClip Kick() {
    auto b = Buffer(0.32);
    E::NoiseSweep(b, 0, 0.09, 700, 2600, 0.35, 1, 7);  // the leg's swish
    // The swish peaks at 0.045 s and is gone by 0.09 s, so the impact lands while it is fading.
    E::Thump(b, 0.07, 180, 70, 0.2, 1.0);
    E::NoiseSweep(b, 0.07, 0.06, 2500, 1200, 0.5, 0, 8);
    return FinishAction(b);
}

PcmClip Strike() {
    auto b = Buffer(0.32);
    E::NoiseSweep(b, 0, 0.04, 3000, 1500, 0.9, 0, 9);
    E::Thump(b, 0, 220, 90, 0.24, 0.9);
    E::Tone(b, 0, 160, 0.18, Wave::Triangle, 0.4, 0.06);
    return FinishAction(b);
}

PcmClip Vault() {
    auto b = Buffer(0.42);
    E::NoiseSweep(b, 0, 0.3, 500, 3500, 0.6, 1, 10);
    // The thump starts just as the swell of noise has died away at 0.3 s.
    E::Thump(b, 0.3, 160, 90, 0.1, 0.5);
    return FinishAction(b);
}

PcmClip CameraWhoosh() {
    auto b = Buffer(0.55);
    E::NoiseSweep(b, 0, 0.28, 400, 2400, 0.7, 1, 11);
    // The second sweep starts at the pitch the first one ends on and overlaps it by 0.06 s, so the
    // two join into one rise and fall.
    E::NoiseSweep(b, 0.22, 0.33, 2400, 500, 0.5, 1, 12);
    return FinishAction(b);
}

// Freewheel ticks as the wheel passes, and a bell's two rings.
PcmClip BicycleWheel() {
    auto b = Buffer(1.3);
    for (int k = 0; k < 22; ++k) {
        double t = k * 0.045;
        // Dividing by 23 for 22 ticks keeps the first and last audible at about 0.14 of full
        // level, with the loudest in the middle.
        double level = std::sin(Pi * (k + 1) / 23.0);
        E::NoiseSweep(b, t, 0.012, 4500, 4000, 0.25 * level, 0, 13 + unsigned(k));
    }
    E::Chime(b, 0.05, 2100, 0.5, 0.5);
    E::Chime(b, 0.3, 2100, 0.9, 0.45);
    return Finish(b);
}

// The crossing signal: three high-low beeps. Held square tones sound louder
// than a hit of the same peak, so they are levelled lower.
PcmClip Warning() {
    auto b = Buffer(0.95);
    for (int k = 0; k < 3; ++k) {
        // A decay of 1 second barely acts within 0.13 s, so the beeps hold almost steady. Each
        // pair leaves a 0.03 s gap before the next.
        E::Tone(b, k * 0.3, 988, 0.13, Wave::Square, 0.35, 1.0);
        E::Tone(b, k * 0.3 + 0.14, 740, 0.13, Wave::Square, 0.35, 1.0);
    }
    return Finish(b, 0.3);
}

PcmClip Stumble() {
    auto b = Buffer(0.45);
    E::NoiseSweep(b, 0, 0.2, 1800, 600, 0.6, 0, 30);
    E::Thump(b, 0.12, 140, 55, 0.22, 0.9);
    E::NoiseSweep(b, 0.15, 0.25, 700, 300, 0.35, 0, 31);
    E::Glide(b, 0, 330, 200, 0.25, Wave::Triangle, 0.15);
    return FinishAction(b);
}

// A major arpeggio of bells going up, over a shimmer.
void Arpeggio(LoopBuffer& b, double t, const std::vector<double>& notes, double gap, double gain, double ring) {
    for (std::size_t k = 0; k < notes.size(); ++k)
        E::Chime(b, t + gap * double(k), MidiHz(notes[k]), ring, gain, k % 2 ? 0.3 : -0.3);
}

PcmClip BurstStage() {
    auto b = Buffer(0.9);
    Arpeggio(b, 0, {76, 79, 83, 88}, 0.06, 0.4, 0.6);
    E::NoiseSweep(b, 0, 0.5, 2000, 8000, 0.2, 1, 32);
    return Finish(b);
}

PcmClip FullBurst() {
    auto b = Buffer(1.7);
    E::Thump(b, 0, 110, 38, 1.2, 1.0);
    E::NoiseSweep(b, 0, 1.5, 5000, 2500, 0.35, 0, 33);
    // Each voice starts an octave below its note and slides up, so the whole chord rises into
    // place.
    for (double n : {60.0, 64.0, 67.0, 72.0}) E::Glide(b, 0, MidiHz(n - 12), MidiHz(n), 1.4, Wave::Saw, 0.12);
    Arpeggio(b, 0.15, {84, 88, 91, 96}, 0.08, 0.25, 0.9);
    return Finish(b);
}

// Brass-like fanfare notes: a square through a slow attack.
void Fanfare(LoopBuffer& b, double t, double note, double length, double gain) {
    E::Tone(b, t, MidiHz(note), length, Wave::Square, gain * 0.6, length * 0.8);
    // The saw is about 5 cents sharp of the square, so the two beat slowly against each other and
    // sound thicker.
    E::Tone(b, t, MidiHz(note) * 1.003, length, Wave::Saw, gain * 0.4, length * 0.8);
}

PcmClip Victory() {
    auto b = Buffer(2.1);
    const double notes[] = {67, 72, 76, 79};
    // The notes overlap by 0.03 s, and the last one ends at 0.39 + 0.16 = 0.55 s, exactly where
    // the chord enters.
    for (int k = 0; k < 4; ++k) Fanfare(b, k * 0.13, notes[k], 0.16, 0.5);
    for (double n : {72.0, 76.0, 79.0, 84.0}) Fanfare(b, 0.55, n, 1.5, 0.3);
    Arpeggio(b, 0.55, {88, 91, 96}, 0.07, 0.2, 1.2);
    return Finish(b);
}

PcmClip Defeat() {
    auto b = Buffer(1.9);
    const double notes[] = {67, 66, 65};
    for (int k = 0; k < 3; ++k) Fanfare(b, k * 0.32, notes[k], 0.3, 0.45);
    // The glide enters on the next beat, 3 × 0.32 = 0.96 s, one semitone below the last note, so
    // it continues the descent. The triangle follows an octave lower.
    E::Glide(b, 0.96, MidiHz(64), MidiHz(58), 0.9, Wave::Square, 0.3);
    E::Glide(b, 0.96, MidiHz(52), MidiHz(46), 0.9, Wave::Triangle, 0.3);
    return Finish(b, 0.45);
}

PcmClip UiTap() {
    auto b = Buffer(0.07);
    E::Tone(b, 0, 1320, 0.06, Wave::Sine, 0.8, 0.015);
    // The octave above dies away within a few milliseconds and only sharpens the onset.
    E::Tone(b, 0, 2640, 0.02, Wave::Sine, 0.2, 0.004);
    return Finish(b, 0.55);
}

PcmClip UiSwitch() {
    auto b = Buffer(0.12);
    E::Tone(b, 0, 990, 0.05, Wave::Triangle, 0.6, 0.02);
    E::Tone(b, 0.05, 1480, 0.06, Wave::Triangle, 0.6, 0.02);
    return Finish(b, 0.55);
}

PcmClip UiConfirm() {
    auto b = Buffer(0.3);
    E::Chime(b, 0, MidiHz(88), 0.12, 0.6);
    // The second note is seven semitones up; UiBack falls by the same interval.
    E::Chime(b, 0.08, MidiHz(95), 0.22, 0.6);
    return Finish(b, 0.55);
}

PcmClip UiBack() {
    auto b = Buffer(0.2);
    E::Tone(b, 0, MidiHz(86), 0.07, Wave::Triangle, 0.6, 0.03);
    E::Tone(b, 0.07, MidiHz(79), 0.11, Wave::Triangle, 0.6, 0.04);
    return Finish(b, 0.55);
}

// A bubble's pop: a sine swept up fast.
PcmClip SquadToggle() {
    auto b = Buffer(0.14);
    E::Glide(b, 0, 420, 1250, 0.12, Wave::Sine, 0.8);
    return Finish(b, 0.35);
}

PcmClip HealChime() {
    auto b = Buffer(1.0);
    Arpeggio(b, 0, {84, 88, 91}, 0.05, 0.45, 0.9);
    E::NoiseSweep(b, 0, 0.6, 6000, 9000, 0.08, 1, 40);
    return Finish(b, 0.9);
}

// Coin-like: two square notes a fourth apart, then a sparkle.
PcmClip RewardClaim() {
    auto b = Buffer(0.85);
    E::Tone(b, 0, MidiHz(83), 0.08, Wave::Square, 0.35, 0.2);
    E::Tone(b, 0.08, MidiHz(88), 0.4, Wave::Square, 0.35, 0.15);
    Arpeggio(b, 0.12, {91, 95, 100}, 0.05, 0.2, 0.6);
    return Finish(b);
}

PcmClip LevelUp() {
    auto b = Buffer(1.3);
    const double notes[] = {72, 76, 79, 84, 88};
    for (int k = 0; k < 5; ++k) E::Tone(b, k * 0.07, MidiHz(notes[k]), 0.12, Wave::Square, 0.3, 0.1);
    // The chord enters at 0.36 s, while the last run note, begun at 0.28 s, is still sounding
    // until 0.40 s.
    for (double n : {84.0, 88.0, 91.0}) Fanfare(b, 0.36, n, 0.85, 0.25);
    Arpeggio(b, 0.36, {96, 100, 103}, 0.06, 0.15, 0.8);
    return Finish(b);
}
}  // namespace

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. ClipSet turns each name into a file name, SfxKick into Audio/SfxKick.ogg, so renaming an
// entry moves its output.
const std::vector<EffectSynth::Effect>& EffectSynth::Effects() {
    static const std::vector<Effect> effects = {
        {"SfxFootstepA", FootstepA},     {"SfxFootstepB", FootstepB},     {"SfxAsphalt1", Asphalt1},
        {"SfxAsphalt2", Asphalt2},       {"SfxAsphalt3", Asphalt3},       {"SfxLanding", Landing},
        {"SfxKick", Kick},               {"SfxStrike", Strike},           {"SfxVault", Vault},
        {"SfxCameraWhoosh", CameraWhoosh}, {"SfxBicycleWheel", BicycleWheel}, {"SfxWarning", Warning},
        {"SfxStumble", Stumble},         {"SfxBurstStage", BurstStage},   {"SfxFullBurst", FullBurst},
        {"SfxVictory", Victory},         {"SfxDefeat", Defeat},           {"SfxUiTap", UiTap},
        {"SfxUiSwitch", UiSwitch},       {"SfxUiConfirm", UiConfirm},     {"SfxUiBack", UiBack},
        {"SfxSquadToggle", SquadToggle}, {"SfxHealChime", HealChime},     {"SfxRewardClaim", RewardClaim},
        {"SfxLevelUp", LevelUp},
    };
    return effects;
}

void EffectSynth::Tone(LoopBuffer& out, double t, double hz, double length, Wave wave, double gain, double decay,
                       double pan) {
    long at = std::lround(t * out.frequency());
    Oscillator osc;
    StateVariable soften;
    // The cutoff follows the note at six times its pitch, up to 12 kHz, which dulls the upper
    // harmonics of the richer waves. A sine has none, so it skips the filter.
    soften.Set(std::min(12000.0, hz * 6), 0.1, out.frequency());
    for (long i = 0; i < long(length * out.frequency()); ++i) {
        double u = double(i) / out.frequency();
        double v = osc.Step(wave, hz, out.frequency());
        if (wave != Wave::Sine) v = soften(v);
        // The release is 20 ms, or a third of the length for notes under 60 ms, so very short
        // notes still end at zero.
        out.Add(at + i, gain * v * Envelope(u, length, 0.002, decay, 0, std::min(0.02, length / 3)), pan);
    }
}

void EffectSynth::Glide(LoopBuffer& out, double t, double fromHz, double toHz, double length, Wave wave, double gain,
                        double pan) {
    long at = std::lround(t * out.frequency());
    Oscillator osc;
    for (long i = 0; i < long(length * out.frequency()); ++i) {
        double u = double(i) / out.frequency();
        // Pitch moves by equal ratios in equal times: from 1500 to 2300 Hz the midpoint is about
        // 1857 Hz, not 1900. Both pitches must be above zero.
        double hz = fromHz * std::pow(toHz / fromHz, u / length);
        // With sustain at 1 the decay has no effect: the level holds after a 5 ms attack and then
        // falls over the last 40 percent.
        out.Add(at + i, gain * osc.Step(wave, hz, out.frequency()) * Envelope(u, length, 0.005, 10, 1, length * 0.4),
                pan);
    }
}

void EffectSynth::NoiseSweep(LoopBuffer& out, double t, double length, double fromHz, double toHz, double gain,
                             double shape, unsigned seed, double pan) {
    long at = std::lround(t * out.frequency());
    Noise n(seed);
    BandPass band;
    long total = long(length * out.frequency());
    for (long i = 0; i < total; ++i) {
        double x = double(i) / std::max(1L, total);
        // The filter is retuned only every 16 frames to save work. Frame 0 must be among them, as
        // an unset BandPass outputs silence. The bandwidth grows with the pitch, so the band keeps
        // its relative width.
        if (i % 16 == 0) {
            double hz = fromHz * std::pow(toHz / fromHz, x);
            band.Set(hz, hz * 0.7, out.frequency());
        }
        double decayEnv = std::exp(-5 * x) * std::min(1.0, double(i) / 40);
        double swellEnv = std::sin(Pi * x);
        // Shape 0 gives a burst that starts at once and dies away, its 40-frame ramp preventing a
        // click; shape 1 gives a swell peaking halfway. Values between blend the two.
        double env = (1 - shape) * decayEnv + shape * swellEnv * swellEnv;
        out.Add(at + i, 2.5 * gain * env * band(n.White()), pan);
    }
}

void EffectSynth::Chime(LoopBuffer& out, double t, double hz, double length, double gain, double pan) {
    // The ratios are not whole numbers, which makes the sound ring like metal rather than like a
    // string.
    static constexpr double Ratio[4] = {1, 2.76, 5.40, 8.93};
    static constexpr double Level[4] = {1, 0.45, 0.25, 0.12};
    for (int k = 0; k < 4; ++k)
        if (hz * Ratio[k] < out.frequency() * 0.45)
            Tone(out, t, hz * Ratio[k], length, Wave::Sine, gain * Level[k], length / (2 + 2 * k), pan);
}

void EffectSynth::Thump(LoopBuffer& out, double t, double fromHz, double toHz, double length, double gain) {
    long at = std::lround(t * out.frequency());
    double phase = 0;
    for (long i = 0; i < long(length * out.frequency()); ++i) {
        double u = double(i) / out.frequency();
        // Summing the phase keeps the wave continuous while the pitch falls. For Landing, from 120
        // toward 42 Hz over 0.35 s, the pitch is already near 71 Hz after 0.07 s.
        phase += TwoPi * (toHz + (fromHz - toHz) * std::exp(-u / (length * 0.2))) / out.frequency();
        out.Add(at + i, gain * std::sin(phase) * Envelope(u, length, 0.001, length * 0.35, 0, length * 0.2));
    }
}

}  // namespace vestrel
