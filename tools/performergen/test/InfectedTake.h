#pragma once
// Puts one frame of an infected's baked take (from its "InfectedMotion"
// extras) onto its bones, as the motion does at full weight.
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/Transform.h"

namespace vestrel::test {

inline void ApplyTakeFrame(const std::vector<Transform*>& bones, const Json& take, size_t frame) {
    const Json& hips = take["hips"];
    const Json& rot = take["rotations"];
    const size_t count = bones.size();
    bones[0]->SetLocalPosition({hips[3 * frame].get<float>(), hips[3 * frame + 1].get<float>(), hips[3 * frame + 2].get<float>()});
    for (size_t b = 0; b < count; ++b) {
        size_t i = 4 * (frame * count + b);
        bones[b]->SetLocalRotation({rot[i].get<float>(), rot[i + 1].get<float>(), rot[i + 2].get<float>(), rot[i + 3].get<float>()});
    }
}

inline size_t TakeFrames(const Json& take) { return take["hips"].size() / 3; }

}  // namespace vestrel::test
