#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/PostProcessSettings.h"
#include "engine/render/VolumeProfile.h"

namespace vestrel {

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
