#pragma once
#include <string_view>
#include <vector>

#include "rules/LyricLine.h"

namespace vestrel {

class GwangalliCourse;
struct StageTrackInfo;

// The timed lyrics of the six sung tracks. A remix reads the lyric table of its
// original through its own time offset and tempo scale.
class StageLyrics {
public:
    static const std::vector<LyricLine>& GwangalliGoldenWave();
    static const std::vector<LyricLine>& GwangalliGoldenHour();
    static const std::vector<LyricLine>& GwangalliUnderBridge();
    static const std::vector<LyricLine>& JongnoSeoulNoir();
    static const std::vector<LyricLine>& JongnoStylishSpeed();
    static const std::vector<LyricLine>& JongnoConquerCrown();

    // Null for any key but the six (case-sensitive).
    static const std::vector<LyricLine>* LinesForKey(std::string_view lyricKey);
    // The lines of the course's default track (null or an empty id: no course).
    static const std::vector<LyricLine>& LinesFor(const GwangalliCourse* course);
    static const std::vector<LyricLine>& LinesFor(std::string_view courseId, bool isJongno);
    static bool HasLyrics(const StageTrackInfo* track);

    // The line sung at `trackTime` seconds into the track's clip, with its times
    // on the track's own timeline, and the subtitle's opacity. True only when
    // the subtitle is visible (alpha above 0.01).
    static bool TryGetLine(const StageTrackInfo* track, float trackTime, LyricLine& line, float& alpha);
    static bool TryGetLine(const GwangalliCourse* course, float trackTime, LyricLine& line, float& alpha);
    static bool TryGetLine(std::string_view courseId, bool isJongno, float trackTime, LyricLine& line, float& alpha);
};

}  // namespace vestrel
