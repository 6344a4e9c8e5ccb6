/*
 * Renders two seamless stereo background loops, a shore and a street. Loop builds a continuous
 * noise bed and cross-fades its surplus tail into its head. Single events such as gulls and cars
 * are then added to the wrapping result, so one that starts near the end carries on at the
 * beginning. Master sets the level last, once everything is in the mix, and ToClip interleaves the
 * two sides. The noise seeds are fixed, so a given length renders the same way on each run.
 */
#include "tools/audiogen/AmbienceSynth.h"

#include <cmath>

#include "tools/audiogen/Dsp.h"
#include "tools/audiogen/EffectSynth.h"

namespace vestrel {

using namespace dsp;

namespace {
constexpr int Rate = AmbienceSynth::Rate;

// A bed of `seconds` plus the cross-fade, folded into a loop of `seconds`.
template <typename Bed>
LoopBuffer Loop(double seconds, Bed bed) {
    // For the 24-second coast at 44100 Hz, n is 1058400 and x is 66150. The bed must fill all n +
    // x frames, because the surplus feeds the cross-fade.
    long n = std::lround(seconds * Rate), x = std::lround(AmbienceSynth::CrossfadeSeconds * Rate);
    LoopBuffer raw(n + x, Rate, false);
    bed(raw, seconds);
    LoopBuffer out(n, Rate, true);
    for (long i = 0; i < n; ++i) {
        double l = raw.left[i], r = raw.right[i];
        // At i = 0 the output is purely raw[n], the sample that follows raw[n - 1] at the loop's
        // end, so the seam falls inside continuous sound.
        if (i < x) {
            // Equal power: the two halves are unrelated noise, so their powers add.
            double a = std::sin(Pi / 2 * double(i) / x), b = std::cos(Pi / 2 * double(i) / x);
            l = a * l + b * raw.left[n + i];
            r = a * r + b * raw.right[n + i];
        }
        out.AddStereo(i, l, r);
    }
    return out;
}

// Brown-ish noise: white noise through a low-pass, one generator per side.
struct Rumble {
    Noise noise;
    OnePoleLowPass low;
    explicit Rumble(unsigned seed) : noise(seed) {}
    double operator()(double hz) {
        // SetHz changes only the coefficient and keeps the filter's state, so the cutoff can move
        // on every sample.
        low.SetHz(hz, Rate);
        return low(noise.White());
    }
};

// A breaking wave: a slow rise, the crash, then the wash running out.
double Swell(double phase) {
    // Floor wraps negative phases too: -0.06 becomes 0.94, late in the wash. The level peaks at 1
    // when the phase is 0.55.
    phase -= std::floor(phase);
    return phase < 0.55 ? std::pow(phase / 0.55, 2) : std::exp(-(phase - 0.55) * 7);
}

void Gull(LoopBuffer& out, double t, double pan, double pitch) {
    EffectSynth::Glide(out, t, 1500 * pitch, 2300 * pitch, 0.12, Wave::Triangle, 0.05, pan);
    EffectSynth::Glide(out, t + 0.12, 2300 * pitch, 1300 * pitch, 0.3, Wave::Triangle, 0.05, pan);
}

void CarPass(LoopBuffer& out, double t, double length, double fromPan, double toPan, unsigned seed) {
    long at = std::lround(t * Rate), total = std::lround(length * Rate);
    Noise n(seed);
    BandPass tyre;
    tyre.Set(650, 700, Rate);
    Oscillator engine;
    OnePoleLowPass soft;
    soft.SetHz(300, Rate);
    for (long i = 0; i < total; ++i) {
        double x = double(i) / total;
        // The cubed sine is zero at both ends and 1 halfway, so a car fades in and out without a
        // click.
        double env = std::pow(std::sin(Pi * x), 3);
        double hz = x < 0.5 ? 85 : 72;  // the engine note drops as the car goes by
        double v = env * (0.5 * tyre(n.White()) + 0.25 * soft(engine.Step(Wave::Saw, hz, Rate)));
        out.Add(at + i, v, fromPan + (toPan - fromPan) * x);
    }
}
}  // namespace

PcmClip AmbienceSynth::Coast(double seconds) {
    LoopBuffer out = Loop(seconds, [](LoopBuffer& b, double loop) {
        Rumble seaL(1), seaR(2), windL(3), windR(4);
        OnePoleHighPass foamL, foamR;
        foamL.SetHz(1500, Rate);
        foamR.SetHz(1500, Rate);
        // One generator serves both sides: each frame draws once for the left and once for the
        // right, so their foam differs.
        Noise foam(5);
        // The bed outlasts the loop, so t runs past it; whole numbers of waves and gusts keep the
        // tail in phase with the head it blends into.
        for (long i = 0; i < b.frames(); ++i) {
            double t = double(i) / Rate;
            // Four waves a loop, the right side a little behind the left.
            double wl = Swell(4 * t / loop), wr = Swell(4 * t / loop - 0.06);
            double gust = 0.6 + 0.4 * std::sin(TwoPi * 3 * t / loop);
            double l = (0.25 + 0.75 * wl) * seaL(250 + 1800 * wl) * 3 + 0.35 * wl * wl * foamL(foam.White()) +
                       0.5 * gust * windL(420);
            double r = (0.25 + 0.75 * wr) * seaR(250 + 1800 * wr) * 3 + 0.35 * wr * wr * foamR(foam.White()) +
                       0.5 * gust * windR(420);
            b.AddStereo(i, l, r);
        }
    });
    Gull(out, 3.1, -0.6, 1.0);
    Gull(out, 3.6, -0.5, 1.05);
    Gull(out, 14.2, 0.55, 0.95);
    Gull(out, seconds - 0.2, 0.3, 1.1);  // rings across the seam
    Master(out, 0.09);
    return ToClip(out, 2);
}

PcmClip AmbienceSynth::Street(double seconds) {
    LoopBuffer out = Loop(seconds, [](LoopBuffer& b, double loop) {
        Rumble trafficL(11), trafficR(12);
        Noise talk(14);
        BandPass voicesL, voicesR;
        voicesL.Set(700, 600, Rate);
        voicesR.Set(900, 700, Rate);
        OnePoleLowPass syllables;
        syllables.SetHz(5, Rate);
        for (long i = 0; i < b.frames(); ++i) {
            double t = double(i) / Rate;
            double hum = 0.7 + 0.3 * std::sin(TwoPi * 2 * t / loop);
            // The size of noise slowed to about 5 Hz makes an uneven, speech-like level, shared by
            // both voice bands.
            double chatter = 0.4 + 6 * std::fabs(syllables(talk.White()));
            double l = 1.6 * hum * trafficL(180) + 0.12 * chatter * voicesL(talk.White());
            double r = 1.6 * hum * trafficR(180) + 0.12 * chatter * voicesR(talk.White());
            b.AddStereo(i, l, r);
        }
    });
    CarPass(out, 1.0, 4.0, -0.9, 0.9, 21);
    CarPass(out, 7.5, 3.2, 0.8, -0.8, 22);
    CarPass(out, 13.0, 4.5, -0.7, 0.9, 23);
    CarPass(out, seconds - 2.0, 3.6, 0.9, -0.6, 24);  // passes through the seam
    EffectSynth::Chime(out, 10.2, 2100, 0.6, 0.05, 0.4);
    EffectSynth::Chime(out, 10.45, 2100, 0.8, 0.045, 0.4);
    for (int k = 0; k < 6; ++k) EffectSynth::Glide(out, 18.0 + 0.16 * k, 2600, 3200, 0.06, Wave::Sine, 0.03, -0.5);
    Master(out, 0.09);
    return ToClip(out, 2);
}

}  // namespace vestrel
