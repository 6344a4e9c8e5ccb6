/*
 * Measures the loudness, true peak and DC offset of interleaved float audio. The LoudnessMeter
 * constructor filters every channel, adds the squared results per frame and stores running totals,
 * so Power can average any window with one subtraction. Window and Integrated turn such averages
 * into LUFS, and MaxMomentary searches a range for its loudest moment. TruePeak and DcOffset work
 * on the raw samples and need no meter.
 */
#include "engine/audio/testkit/Loudness.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace vestrel {

namespace {
constexpr double Pi = std::numbers::pi;

struct Biquad {
    // The defaults pass the input through unchanged. The x and y fields hold the last two inputs
    // and outputs, so one instance must serve one channel, in sample order.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double operator()(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The two K-weighting stages, from their analogue prototypes so any rate works
// (at 48 kHz they give the published coefficients).
Biquad HeadShelf(int rate) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    // The tangent places the corner at f0 whatever the rate; it needs f0 below half the rate to
    // stay positive.
    double k = std::tan(Pi * f0 / rate), vh = std::pow(10.0, gainDb / 20), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1 + k / q + k * k;
    Biquad f;
    f.b0 = (vh + vb * k / q + k * k) / a0;
    f.b1 = 2 * (k * k - vh) / a0;
    f.b2 = (vh - vb * k / q + k * k) / a0;
    f.a1 = 2 * (k * k - 1) / a0;
    f.a2 = (1 - k / q + k * k) / a0;
    return f;
}

Biquad LowCut(int rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    double k = std::tan(Pi * f0 / rate), a0 = 1 + k / q + k * k;
    Biquad f;
    // These three add up to 0, so a constant input is removed entirely.
    f.b0 = 1;
    f.b1 = -2;
    f.b2 = 1;
    f.a1 = 2 * (k * k - 1) / a0;
    f.a2 = (1 - k / q + k * k) / a0;
    return f;
}

// Silence becomes minus infinity, which still compares correctly in the gates and maxima below.
double Lufs(double power) { return power > 0 ? -0.691 + 10 * std::log10(power) : -std::numeric_limits<double>::infinity(); }
}  // namespace

LoudnessMeter::LoudnessMeter(const std::vector<float>& samples, int channels, int rate) : rate(rate) {
    // Samples short of a whole frame at the end are ignored, and zero channels give an empty
    // meter.
    const long frames = channels > 0 ? long(samples.size()) / channels : 0;
    cumulative.assign(std::size_t(frames) + 1, 0.0);
    std::vector<double> power(std::size_t(frames), 0.0);
    for (int c = 0; c < channels; ++c) {
        // New filters for each channel, so no history leaks from one into the next.
        Biquad shelf = HeadShelf(rate), cut = LowCut(rate);
        for (long i = 0; i < frames; ++i) {
            double y = cut(shelf(samples[std::size_t(i * channels + c)]));
            // Channels add with equal weight: the same signal on two channels has twice the power,
            // about 3 dB more.
            power[std::size_t(i)] += y * y;
        }
    }
    // Entry i holds the sum of the frames before i, so frames a to b - 1 sum to cumulative[b] -
    // cumulative[a].
    for (long i = 0; i < frames; ++i) cumulative[std::size_t(i) + 1] = cumulative[std::size_t(i)] + power[std::size_t(i)];
}

double LoudnessMeter::Power(double from, double to) const {
    long last = long(cumulative.size()) - 1;
    // A window reaching past the audio is cut, and the mean is taken over the frames left, not the
    // length asked for.
    long a = std::clamp(long(std::lround(from * rate)), 0L, last), b = std::clamp(long(std::lround(to * rate)), 0L, last);
    return b > a ? (cumulative[std::size_t(b)] - cumulative[std::size_t(a)]) / double(b - a) : 0.0;
}

double LoudnessMeter::Window(double from, double to) const { return Lufs(Power(from, to)); }

double LoudnessMeter::MaxMomentary(double from, double to) const {
    double best = -std::numeric_limits<double>::infinity();
    // The small allowance keeps rounding in the repeated additions from dropping the window that
    // ends exactly at `to`.
    for (double end = from + 0.4; end <= to + 1e-9; end += 0.01) best = std::max(best, Momentary(end));
    // A range too short for a 0.4 s window is measured as a whole.
    return to - from < 0.4 ? Window(from, to) : best;
}

double LoudnessMeter::Integrated(double from, double to) const {
    std::vector<double> blocks;
    // Blocks of 0.4 s start every 0.1 s, so neighbours overlap by 0.3 s; a range of 1 s gives 7 of
    // them.
    for (double start = from; start + 0.4 <= to + 1e-9; start += 0.1) blocks.push_back(Power(start, start + 0.4));
    // Averages power, not decibels, over the blocks above the gate; 0 if none pass.
    auto gatedMean = [&](double gate) {
        double sum = 0;
        int n = 0;
        for (double p : blocks)
            if (Lufs(p) > gate) sum += p, ++n;
        return n ? sum / n : 0.0;
    };
    double ungated = gatedMean(-70);
    // The second gate lies 10 below the first result: with -20 LUFS, blocks at or below -30 are
    // left out, so pauses do not pull the figure down.
    return Lufs(gatedMean(Lufs(ungated) - 10));
}

double TruePeak(const std::vector<float>& samples, int channels) {
    if (channels <= 0) return 0;
    const long frames = long(samples.size()) / channels;
    // Windowed-sinc taps for the three in-between phases, 16 samples either side.
    constexpr int Half = 16, Factor = 4;
    double taps[Factor][2 * Half];
    // Phase 0 falls on the samples themselves, which samplePeak covers, so its row is not filled.
    // For the others x is never a whole number, and the division by Pi * x cannot hit zero.
    for (int p = 1; p < Factor; ++p) {
        for (int k = -Half + 1; k <= Half; ++k) {
            double x = k - double(p) / Factor;  // distance from the output point to input sample n + k
            double sinc = std::sin(Pi * x) / (Pi * x);
            double window = 0.42 + 0.5 * std::cos(Pi * x / Half) + 0.08 * std::cos(2 * Pi * x / Half);
            taps[p][k + Half - 1] = sinc * window;
        }
    }
    double samplePeak = 0;
    for (float s : samples) samplePeak = std::max(samplePeak, double(std::fabs(s)));
    double peak = samplePeak;
    // Between two samples the waveform can only rise a few dB above them, so
    // only the stretches near the sample peak are worth reconstructing.
    const double worthIt = 0.5 * samplePeak;
    for (int c = 0; c < channels; ++c) {
        // Positions outside the audio read as 0, so the taps can reach past either end.
        auto at = [&](long i) { return i >= 0 && i < frames ? double(samples[std::size_t(i * channels + c)]) : 0.0; };
        for (long n = 0; n + 1 < frames; ++n) {
            // With a sample peak of 0.8, a pair is skipped when both its samples are below 0.4.
            if (std::max(std::fabs(at(n)), std::fabs(at(n + 1))) < worthIt) continue;
            for (int p = 1; p < Factor; ++p) {
                double y = 0;
                for (int k = -Half + 1; k <= Half; ++k) y += at(n + k) * taps[p][k + Half - 1];
                peak = std::max(peak, std::fabs(y));
            }
        }
    }
    return peak;
}

double DcOffset(const std::vector<float>& samples, int channels) {
    if (channels <= 0 || samples.empty()) return 0;
    double worst = 0;
    const long frames = long(samples.size()) / channels;
    for (int c = 0; c < channels; ++c) {
        double sum = 0;
        for (long i = 0; i < frames; ++i) sum += samples[std::size_t(i * channels + c)];
        // Each channel is averaged separately, so opposite offsets cannot cancel; the largest
        // magnitude is returned without its sign.
        worst = std::max(worst, std::fabs(sum / double(std::max(1L, frames))));
    }
    return worst;
}

}  // namespace vestrel
