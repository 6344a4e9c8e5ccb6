#pragma once
#include <optional>
#include <vector>

#include "avatars/GarmentSkinSampler.h"

namespace vestrel {

// A garment overlapping the waist of a skirt hung straight on the body: its
// vertices in a band around the skirt's top that already hang on the hip
// chain and lie close to the body take over the body's weights, so no gap
// opens at the seam. Positions are never moved.
class WaistSeamTransfer : public GarmentSkinSampler {
public:
    static constexpr float SeamBelow = 0.03f;    // band reach below the skirt's top
    static constexpr float SeamReach = 0.06f;    // band reach above it; the pull fades over it
    static constexpr float SeamSkinGap = 0.02f;  // body distance where the pull has faded (full within half)

    // A new mesh for the garment, or none; the renderers are not touched.
    // The diagnostic line is written only when `batchMode`.
    static std::optional<Result> BuildSeam(SkinnedMeshRenderer* garment, SkinnedMeshRenderer* skirt,
                                           const std::vector<SkinnedMeshRenderer*>& bodies, Transform* pelvis,
                                           Transform* root, bool batchMode);
};

}  // namespace vestrel
