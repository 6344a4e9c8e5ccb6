#pragma once
#include "engine/core/Vector3.h"

namespace vestrel {

class HipCreaseCorrective;
class Transform;

// The mesh repairs a humanoid idol model gets when it is bound, in their
// order: hair first, then skirts (with their slits and the waist seams of the
// garments above them), then the hip crease. Each source mesh is repaired once
// per process, keyed by its never-reused mesh id; a later binding of the same
// or another copy of the model is served from the caches. Every failure keeps
// the source mesh: a mesh with bad indices, non-finite numbers or a singular
// bind pose is left as it was with one warning.
class BindRepairs {
public:
    // The model's hips and leg bones, as the humanoid map names them.
    struct Skeleton {
        Transform* hips = nullptr;
        Transform* leftUpperLeg = nullptr;
        Transform* leftLowerLeg = nullptr;
        Transform* rightUpperLeg = nullptr;
        Transform* rightLowerLeg = nullptr;
    };

    struct Outcome {
        int hairMeshes = 0;  // hair renderers now showing a cached or new result
        int skirts = 0;      // skirts now carrying a repaired mesh
        bool creaseActive = false;
    };

    // `root`: the model root holding the skinned mesh renderers (each with
    // its mesh, bone list and bind poses); `forward`: the performer's forward
    // in world space; `crease`: the model's corrective, bound here. Diagnostic
    // lines are written only when `batchMode`.
    static Outcome Run(Transform* root, const Skeleton& skeleton, Vector3 forward, HipCreaseCorrective& crease,
                       bool batchMode);
};

}  // namespace vestrel
