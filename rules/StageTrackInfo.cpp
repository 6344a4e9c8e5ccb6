/*
 * Fills a music-track row from the caller's values and passes its four hint texts to the locale
 * lookup. Nothing is checked or altered on the way in, so an empty key or a negative count is
 * stored as given. Asking for the hint leaves the row unchanged.
 */
#include "rules/StageTrackInfo.h"

#include "rules/GameLocale.h"

namespace vestrel {

// Strings and the course list arrive by value and are moved into the fields, so temporaries are
// not copied again. Fields are initialised in the struct's declaration order, which this list
// follows. Neighbouring arguments of one type, such as title and mixLabel, still compile when
// swapped.
StageTrackInfo::StageTrackInfo(std::string id, std::string albumId, int trackNumber, std::string title,
                               std::string mixLabel, std::string vibeTag, StageTrackVersion version,
                               std::string resourcePath, std::string fallbackResourcePath, std::string baseTrackId,
                               std::string lyricKey, float lyricSourceOffset, float lyricTempoScale, float bpm,
                               float chorusDropAt, Color verseColor, Color chorusColor, bool starterUnlocked,
                               bool canUseInRun, std::vector<std::string> unlockCourseIds, int requiredCourseClears,
                               int requiredTotalClears, std::string unlockHintKo, std::string unlockHintEn,
                               std::string unlockHintJa, std::string unlockHintZh)
    : Id(std::move(id)),
      AlbumId(std::move(albumId)),
      TrackNumber(trackNumber),
      Title(std::move(title)),
      MixLabel(std::move(mixLabel)),
      VibeTag(std::move(vibeTag)),
      Version(version),
      ResourcePath(std::move(resourcePath)),
      FallbackResourcePath(std::move(fallbackResourcePath)),
      BaseTrackId(std::move(baseTrackId)),
      LyricKey(std::move(lyricKey)),
      LyricSourceOffset(lyricSourceOffset),
      LyricTempoScale(lyricTempoScale),
      Bpm(bpm),
      ChorusDropAt(chorusDropAt),
      VerseColor(verseColor),
      ChorusColor(chorusColor),
      StarterUnlocked(starterUnlocked),
      CanUseInRun(canUseInRun),
      UnlockCourseIds(std::move(unlockCourseIds)),
      RequiredCourseClears(requiredCourseClears),
      RequiredTotalClears(requiredTotalClears),
      UnlockHintKo(std::move(unlockHintKo)),
      UnlockHintEn(std::move(unlockHintEn)),
      UnlockHintJa(std::move(unlockHintJa)),
      UnlockHintZh(std::move(unlockHintZh)) {}

std::string StageTrackInfo::LocalizedUnlockHint() const {
    // The order is ko, en, ja, zh; swapping two arguments would show a hint in the wrong language.
    return GameLocale::T(UnlockHintKo, UnlockHintEn, UnlockHintJa, UnlockHintZh);
}

}  // namespace vestrel
