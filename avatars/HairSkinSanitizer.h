#pragma once
#include <vector>

#include "engine/core/Vector3.h"

namespace vestrel {

class SkinnedMeshRenderer;
class Transform;

// Hair meshes of a humanoid idol model, mended once when the model is bound so
// the hair follows the head and its own bones: triangles torn across the hair
// are dropped and influences of body bones (spine, clavicles, arms, hands,
// breasts, pelvis) removed, the rest renormalised. Cached per source mesh id
// for the whole process.
class HairSkinSanitizer {
public:
    static constexpr float MaxCleanEdgeDx = 0.052f;   // widest x spread of a clean triangle
    static constexpr float MaxCleanEdgeDxz = 0.068f;  // longest x-z edge of a clean triangle

    // Every renderer named with "hair" under `root` with more than three
    // bones; returns how many now show a cached or new result.
    static int Apply(Transform* root);
    // 0 or 1: one renderer with its bone list.
    static int ApplyOne(SkinnedMeshRenderer* smr, const std::vector<Transform*>& bones);
    static bool IsBodyPinBone(const Transform* bone);
    static bool IsTornTriangle(Vector3 a, Vector3 b, Vector3 c);
};

}  // namespace vestrel
