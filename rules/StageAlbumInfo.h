#pragma once
#include <string>

#include "engine/core/Color.h"

namespace vestrel {

// One album of the music shelf; a catalogue row that never changes.
struct StageAlbumInfo {
    std::string Id;
    std::string EditionTag;
    std::string Title;
    std::string SubtitleKo;
    std::string SubtitleEn;
    std::string SubtitleJa;
    std::string SubtitleZh;
    std::string CoverResource;
    Color AccentColor;
    Color SecondaryColor;
    int Chapter = 0;

    std::string LocalizedSubtitle() const;
};

}  // namespace vestrel
