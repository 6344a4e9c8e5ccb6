#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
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

// A global post-processing volume: its profile is blended over the neutral
// look by `weight`, volumes of lower priority first. Cameras with
// renderPostProcessing see the result.
class PostProcessVolume : public Behaviour {
public:
    PostProcessVolume();
    ~PostProcessVolume() override;

    bool isGlobal = true;  // local volumes (by collider) are not supported
    float weight = 1;
    float priority = 0;
    std::shared_ptr<VolumeProfile> profile;

    bool isLive() const;
    // Every live volume blended in priority order.
    static PostProcessSettings Blend();
    static const std::vector<PostProcessVolume*>& all();
};

}  // namespace vestrel
