#pragma once
#include <string>
#include <vector>

#include "engine/core/Color.h"

namespace vestrel {

enum class StageTrackVersion { Original = 0, Remix = 1, Lounge = 2 };

// One music track: its clips, tempo and chorus drop, colours, lyric mapping and
// unlock rule. A catalogue row that never changes.
struct StageTrackInfo {
    std::string Id;
    std::string AlbumId;
    int TrackNumber;
    std::string Title;
    std::string MixLabel;
    std::string VibeTag;
    StageTrackVersion Version;
    std::string ResourcePath;
    std::string FallbackResourcePath;  // played when the first clip is missing
    std::string BaseTrackId;           // the original a remix is made from; else the track's own id
    std::string LyricKey;              // empty for no lyrics
    float LyricSourceOffset;           // lyric time = offset + scale x track time
    float LyricTempoScale;
    float Bpm;
    float ChorusDropAt;
    Color VerseColor;
    Color ChorusColor;
    bool StarterUnlocked;
    bool CanUseInRun;
    std::vector<std::string> UnlockCourseIds;
    int RequiredCourseClears;
    int RequiredTotalClears;
    std::string UnlockHintKo;
    std::string UnlockHintEn;
    std::string UnlockHintJa;
    std::string UnlockHintZh;

    StageTrackInfo(std::string id, std::string albumId, int trackNumber, std::string title, std::string mixLabel,
                   std::string vibeTag, StageTrackVersion version, std::string resourcePath,
                   std::string fallbackResourcePath, std::string baseTrackId, std::string lyricKey,
                   float lyricSourceOffset, float lyricTempoScale, float bpm, float chorusDropAt, Color verseColor,
                   Color chorusColor, bool starterUnlocked, bool canUseInRun, std::vector<std::string> unlockCourseIds,
                   int requiredCourseClears, int requiredTotalClears, std::string unlockHintKo,
                   std::string unlockHintEn, std::string unlockHintJa, std::string unlockHintZh);

    bool IsRemix() const { return Version == StageTrackVersion::Remix; }
    bool IsLounge() const { return Version == StageTrackVersion::Lounge; }
    std::string FullDisplayTitle() const { return MixLabel.empty() ? Title : Title + " (" + MixLabel + ")"; }
    std::string LocalizedUnlockHint() const;
};

}  // namespace vestrel
