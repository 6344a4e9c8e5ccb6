#include "tools/audiogen/Dsp.h"

#include "engine/audio/testkit/Loudness.h"

namespace vestrel::dsp {

namespace {
double SoftLimit(double x) {
    // Peaks end below 0.65: a converter's reconstruction and the encoder's
    // ringing both overshoot the samples a little, and 1 dB under full scale must hold.
    constexpr double Knee = 0.5, Room = 0.15;
    double a = std::fabs(x);
    if (a <= Knee) return x;
    return std::copysign(Knee + Room * std::tanh((a - Knee) / Room), x);
}

// A high pass at a few hertz: whatever still leans to one side (an uneven
// waveform, a driven bass) comes back to centre. Run twice round the loop,
// the first time only to settle, so the seam stays continuous.
void RemoveDc(std::vector<float>& side, int rate) {
    const double r = std::exp(-TwoPi * 5.0 / rate);
    double x1 = 0, y1 = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (auto& s : side) {
            double y = s - x1 + r * y1;
            x1 = s;
            y1 = y;
            if (pass == 1) s = float(y);
        }
    }
}
}  // namespace

void Master(LoopBuffer& mix, double rms) {
    RemoveDc(mix.left, mix.frequency());
    RemoveDc(mix.right, mix.frequency());
    double sum = 0;
    for (long i = 0; i < mix.frames(); ++i) sum += double(mix.left[i]) * mix.left[i] + double(mix.right[i]) * mix.right[i];
    double now = std::sqrt(sum / std::max(1L, 2 * mix.frames()));
    double gain = now > 1e-9 ? rms / now : 0;
    for (long i = 0; i < mix.frames(); ++i) {
        mix.left[i] = float(SoftLimit(mix.left[i] * gain));
        mix.right[i] = float(SoftLimit(mix.right[i] * gain));
    }
}

void MasterToLoudness(LoopBuffer& mix, double lufs) {
    RemoveDc(mix.left, mix.frequency());
    RemoveDc(mix.right, mix.frequency());
    auto loudness = [&](const std::vector<float>& l, const std::vector<float>& r) {
        std::vector<float> both(2 * l.size());
        for (std::size_t i = 0; i < l.size(); ++i) both[2 * i] = l[i], both[2 * i + 1] = r[i];
        return LoudnessMeter(both, 2, mix.frequency()).Integrated();
    };
    double now = loudness(mix.left, mix.right);
    if (!std::isfinite(now)) return;
    // The limiter takes a little off the loud parts; a second pass makes up for it.
    double gain = std::pow(10.0, (lufs - now) / 20);
    std::vector<float> l(mix.left.size()), r(mix.right.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < l.size(); ++i) {
            l[i] = float(SoftLimit(mix.left[i] * gain));
            r[i] = float(SoftLimit(mix.right[i] * gain));
        }
        gain *= std::pow(10.0, (lufs - loudness(l, r)) / 20);
    }
    mix.left = std::move(l);
    mix.right = std::move(r);
}

PcmClip ToClip(const LoopBuffer& mix, int channels) {
    PcmClip clip;
    clip.frequency = mix.frequency();
    clip.channels = channels;
    clip.samples.resize(std::size_t(mix.frames()) * channels);
    for (long i = 0; i < mix.frames(); ++i) {
        if (channels == 1) {
            clip.samples[i] = 0.5f * (mix.left[i] + mix.right[i]);
        } else {
            clip.samples[2 * i] = mix.left[i];
            clip.samples[2 * i + 1] = mix.right[i];
        }
    }
    return clip;
}

}  // namespace vestrel::dsp
