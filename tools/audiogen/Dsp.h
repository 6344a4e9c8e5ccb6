#pragma once
// The few building blocks every generated sound is made of: a reproducible noise
// source, simple filters, band-limited oscillators and a loop-aware mix buffer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "engine/audio/testkit/Synth.h"

namespace vestrel::dsp {

constexpr double Pi = std::numbers::pi;
constexpr double TwoPi = 2 * std::numbers::pi;

inline double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }
inline double Semitones(double st) { return std::pow(2.0, st / 12.0); }

// Our own generator rather than the standard library's, so the same seed gives
// the same bytes with every compiler.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state(seed * 2654435761u + 0x9E3779B9u) {
        if (state == 0) state = 1;
    }
    std::uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    double Uniform() { return (Next() >> 8) * (1.0 / 16777216.0); }  // [0, 1)
    double White() { return 2 * Uniform() - 1; }
    double Range(double a, double b) { return a + (b - a) * Uniform(); }
    int Int(int n) { return int(Next() % std::uint32_t(n)); }

private:
    std::uint32_t state;
};

struct OnePoleLowPass {
    double a = 1, y = 0;
    void SetHz(double hz, int rate) { a = 1 - std::exp(-TwoPi * std::clamp(hz, 1.0, rate * 0.49) / rate); }
    double operator()(double x) { return y += a * (x - y); }
};

struct OnePoleHighPass {
    OnePoleLowPass low;
    void SetHz(double hz, int rate) { low.SetHz(hz, rate); }
    double operator()(double x) { return x - low(x); }
};

// A constant-peak band-pass (RBJ biquad): formants, resonant bodies, noise bands.
struct BandPass {
    double b0 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void Set(double hz, double bandwidthHz, int rate) {
        double w = TwoPi * std::clamp(hz, 20.0, rate * 0.45) / rate;
        double q = std::max(0.3, hz / std::max(1.0, bandwidthHz));
        double alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    double operator()(double x) {
        double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// A resonant low-pass (trapezoidal state-variable): the synth voices' filter,
// stable at any cutoff and resonance.
struct StateVariable {
    double a1 = 1, a2 = 0, a3 = 0, k = 2, ic1 = 0, ic2 = 0;
    void Set(double hz, double resonance, int rate) {
        double g = std::tan(Pi * std::clamp(hz, 20.0, rate * 0.45) / rate);
        k = std::clamp(2 - 2 * resonance, 0.1, 2.0);
        a1 = 1 / (1 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    double operator()(double x) {
        double v3 = x - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        return v2;
    }
};

// Band-limited steps (polyBLEP) so bright saws and squares do not alias into noise.
inline double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

enum class Wave { Sine, Triangle, Saw, Square, Pulse25 };

struct Oscillator {
    double phase = 0;
    double Step(Wave wave, double hz, int rate) {
        double dt = hz / rate, t = phase, v = 0;
        switch (wave) {
            case Wave::Sine: v = std::sin(TwoPi * t); break;
            case Wave::Triangle: v = 1 - 4 * std::fabs(t - 0.5); break;
            case Wave::Saw: v = 2 * t - 1 - PolyBlep(t, dt); break;
            case Wave::Square:
            case Wave::Pulse25: {
                double width = wave == Wave::Square ? 0.5 : 0.25;
                // A narrow pulse sits off centre (its mean is 2 × width - 1); centring it keeps
                // every note from carrying a step of DC that thumps and eats headroom.
                v = (t < width ? 1 : -1) - (2 * width - 1) + PolyBlep(t, dt) -
                    PolyBlep(std::fmod(t + 1 - width, 1.0), dt);
                break;
            }
        }
        phase += dt;
        phase -= std::floor(phase);
        return v;
    }
};

// Attack, then exponential decay toward `sustain`, then a linear release over
// the last `release` seconds of `length`.
inline double Envelope(double t, double length, double attack, double decay, double sustain, double release) {
    if (t < 0 || t >= length) return 0;
    double v = t < attack ? t / attack : sustain + (1 - sustain) * std::exp(-(t - attack) / std::max(1e-4, decay));
    double untilEnd = length - t;
    if (untilEnd < release) v *= untilEnd / release;
    return v;
}

// A stereo mix that wraps around: what sounds past the end is heard at the start,
// so a loop's last bar rings into its first and the seam is sample-continuous.
class LoopBuffer {
public:
    LoopBuffer(long frames, int rate, bool wrap) : left(frames, 0.0f), right(frames, 0.0f), rate(rate), wrap(wrap) {}

    long frames() const { return long(left.size()); }
    int frequency() const { return rate; }
    long Index(long frame) const {
        long n = frames();
        if (!wrap) return frame >= 0 && frame < n ? frame : -1;
        frame %= n;
        return frame < 0 ? frame + n : frame;
    }
    // `pan` from -1 (left) to 1 (right), equal power.
    void Add(long frame, double value, double pan = 0) {
        long i = Index(frame);
        if (i < 0) return;
        double angle = (std::clamp(pan, -1.0, 1.0) + 1) * Pi / 4;
        left[std::size_t(i)] += float(value * std::cos(angle) * std::numbers::sqrt2);
        right[std::size_t(i)] += float(value * std::sin(angle) * std::numbers::sqrt2);
    }
    void AddStereo(long frame, double l, double r) {
        long i = Index(frame);
        if (i < 0) return;
        left[std::size_t(i)] += float(l);
        right[std::size_t(i)] += float(r);
    }

    std::vector<float> left, right;
    int rate;
    bool wrap;
};

// Scales the mix to `rms` and rounds off the few peaks above 0.7 so nothing clips.
void Master(LoopBuffer& mix, double rms);
// The same to an integrated loudness (LUFS), so that songs of any arrangement play equally loud.
void MasterToLoudness(LoopBuffer& mix, double lufs);
PcmClip ToClip(const LoopBuffer& mix, int channels);

}  // namespace vestrel::dsp
