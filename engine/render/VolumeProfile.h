#pragma once
#include <memory>
#include <string_view>

#include "engine/render/PostProcessSettings.h"

namespace vestrel {

// A set of post-processing effects that volumes share. The effects are plain
// fields: a component "exists" always and takes part when `active`.
struct VolumeProfile {
    PostProcessSettings settings;

    // A JSON profile by asset path ("Coast/TwilightGrade"): an object per
    // effect ("colorAdjustments", "bloom", ...) with the field names of the
    // effect records; missing fields keep their neutral values. Null when the
    // asset is missing, with a warning when it does not parse.
    static std::shared_ptr<VolumeProfile> Load(std::string_view path);
};

}  // namespace vestrel
