#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/Color32.h"

namespace vestrel {

// One decoded picture on its way from the decoding thread to the screen.
struct VideoFrame {
    double time = 0;      // seconds from the start of the clip
    double duration = 0;  // until the next picture is due
    std::int64_t number = 0;
    // Scaled to fit the target texture, bottom row first; empty when nothing
    // is presented (batch mode, no target).
    int width = 0, height = 0;
    std::vector<Color32> pixels;
    // Which placement of the picture inside the target the black bars around
    // it were drawn for; a recycled frame with the same one keeps its bars.
    std::uint32_t layout = 0;

    double end() const { return time + duration; }
};

// A run of decoded sound: interleaved 16-bit stereo at the track's own rate.
struct VideoSound {
    double time = 0;  // of samples[0]
    int frequency = 0;
    std::vector<std::int16_t> samples;
    std::size_t taken = 0;  // frames already handed on

    std::size_t frames() const { return samples.size() / 2; }
    std::size_t left() const { return frames() - taken; }
    // The time of the first frame not handed on yet.
    double next() const { return time + double(taken) / frequency; }
    double end() const { return time + double(frames()) / frequency; }
};

// What the decoding thread learns when it opens a file.
struct VideoInfo {
    int width = 0, height = 0;
    double length = 0;  // seconds; 0 when the file does not say
    double frameRate = 0;
    std::int64_t frameCount = 0;
    int audioTracks = 0;
    int audioFrequency = 0;
};

}  // namespace vestrel
