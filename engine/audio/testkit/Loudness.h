#pragma once
#include <cmath>
#include <vector>

namespace vestrel {

// Loudness the way a broadcast meter reads it: K-weighted power (a high shelf
// for the head, a high pass below the bass), summed over the channels, in LUFS;
// integrated loudness gated in 400 ms blocks (absolute -70 LUFS, then 10 LU
// below the mean). The weighted power is summed once, so any window reads in
// constant time.
class LoudnessMeter {
public:
    // Interleaved samples of `channels` channels (1 or 2) at `rate`.
    LoudnessMeter(const std::vector<float>& samples, int channels, int rate);

    double seconds() const { return double(cumulative.size() - 1) / rate; }
    // The mean power over [from, to), ungated; -inf for silence.
    double Window(double from, double to) const;
    // 3 s ending at `end`, and 400 ms ending at `end`.
    double ShortTerm(double end) const { return Window(end - 3, end); }
    double Momentary(double end) const { return Window(end - 0.4, end); }
    // The loudest 400 ms inside [from, to) (a short sound's level), in 10 ms steps.
    double MaxMomentary(double from, double to) const;
    // Gated over [from, to) in blocks of 400 ms every 100 ms.
    double Integrated(double from, double to) const;
    double Integrated() const { return Integrated(0, seconds()); }

private:
    double Power(double from, double to) const;

    int rate;
    std::vector<double> cumulative;  // running sum of the weighted power, one entry per frame and one before
};

// The highest sample peak of the signal resampled to four times its rate
// (the peak a converter's reconstruction reaches), as a linear amplitude.
double TruePeak(const std::vector<float>& samples, int channels);
// The largest mean of any one channel.
double DcOffset(const std::vector<float>& samples, int channels);
inline double Decibels(double amplitude) { return 20 * std::log10(amplitude); }

}  // namespace vestrel
