/*
 * Picks an album's subtitle by passing its four language texts to GameLocale::T.
 */
#include "rules/StageAlbumInfo.h"

#include "rules/GameLocale.h"

namespace vestrel {

std::string StageAlbumInfo::LocalizedSubtitle() const {
    return GameLocale::T(SubtitleKo, SubtitleEn, SubtitleJa, SubtitleZh);
}

}  // namespace vestrel
