#pragma once
#include <algorithm>

#include "engine/core/Color.h"
#include "rules/StageTrackCatalog.h"

namespace vestrel::stage_timing {

// The run's music-paced metres per song second, and the lead-in before the
// runners move; the audio object will own these with the rest of the timing.
constexpr float MusicPace = 5.76f;
constexpr float MusicLeadIn = 1.25f;

struct StageTiming {
    float bpm = 125;
    float chorusDropAt = 42.3f;
    Color verse{0.3f, 0.89f, 0.86f, 1};
    Color chorus{1, 0.72f, 0.36f, 1};
};

inline StageTiming ResolveStageTiming(const StageTrackInfo* track) {
    if (!track) return {};
    return {track->Bpm, track->ChorusDropAt, track->VerseColor, track->ChorusColor};
}

inline float SongSecondsToCourseDistance(float songSeconds) {
    return std::max(0.0f, songSeconds - MusicLeadIn) * MusicPace;
}

}  // namespace vestrel::stage_timing
