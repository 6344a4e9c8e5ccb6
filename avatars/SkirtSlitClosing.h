#pragma once
#include <vector>

#include "avatars/GarmentSkinSampler.h"

namespace vestrel {

// Welds the two lips of an opening in a repaired skirt (a slit, or a seam
// where the mesh is split) so they keep moving together: border vertices of
// different border stretches within SlitWidth of each other share one weight
// and one displacement.
class SkirtSlitClosing : public GarmentSkinSampler {
public:
    static constexpr float SlitWidth = 0.02f;

    // Rewrites `weights` and `fitPos` in place for every welded vertex and
    // returns how many it rewrote; 0 leaves both untouched. `tris` holds three
    // indices per triangle into `verts` (checked: a triangle naming a vertex
    // outside the arrays is skipped).
    static int CloseSlits(const std::vector<int>& tris, const std::vector<Vector3>& verts,
                          std::vector<BoneWeight>& weights, std::vector<Vector3>& fitPos);
};

}  // namespace vestrel
