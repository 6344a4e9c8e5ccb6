#include "tools/audiogen/Dsp.h"

namespace vestrel::dsp {

namespace {
double SoftLimit(double x) {
    constexpr double Knee = 0.7, Room = 0.2;  // below 0.9, as the encoder overshoots a little
    double a = std::fabs(x);
    if (a <= Knee) return x;
    return std::copysign(Knee + Room * std::tanh((a - Knee) / Room), x);
}
}  // namespace

void Master(LoopBuffer& mix, double rms) {
    double sum = 0;
    for (long i = 0; i < mix.frames(); ++i) sum += double(mix.left[i]) * mix.left[i] + double(mix.right[i]) * mix.right[i];
    double now = std::sqrt(sum / std::max(1L, 2 * mix.frames()));
    double gain = now > 1e-9 ? rms / now : 0;
    for (long i = 0; i < mix.frames(); ++i) {
        mix.left[i] = float(SoftLimit(mix.left[i] * gain));
        mix.right[i] = float(SoftLimit(mix.right[i] * gain));
    }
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
