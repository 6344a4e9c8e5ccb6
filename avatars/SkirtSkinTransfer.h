#pragma once
#include <optional>
#include <vector>

#include "avatars/SkirtSlitClosing.h"
#include "avatars/WaistSeamTransfer.h"
#include "engine/core/Application.h"

namespace vestrel {

class Mesh;

// Skirts of a humanoid idol model, repaired once when the model is bound: the
// upper part (the yoke) takes over the skin weights of the body underneath,
// fading back to the skirt's own weights further down, and yoke vertices
// inside or too close to the body are lifted out. Skirts built in layers are
// left to their springs; for a skirt hung straight on the body, garments over
// its waist get the same treatment in a band there. Results are cached per
// combination of source meshes, keyed by mesh ids, for the whole process.
class SkirtSkinTransfer : public SkirtSlitClosing, public WaistSeamTransfer {
public:
    static constexpr float FullDepth = 0.10f;
    static constexpr float ZeroDepth = 0.22f;
    static constexpr float BandDepth = 0.02f;
    static constexpr float BandBlend = 0.015f;
    static constexpr int SmoothPasses = 8;
    static constexpr float ColumnCell = 0.012f;
    static constexpr float ColumnRadius = 0.15f;
    static constexpr float LayerGap = 0.012f;
    static constexpr float MaxLayeredShare = 0.1f;
    static constexpr float FitGap = 0.012f;
    static constexpr float FloorGap = 0.005f;

    // Repairs every skirt under `root` (`pelvis`: the model's hips bone) and
    // returns how many now carry a repaired mesh.
    static int Apply(Transform* root, Transform* pelvis, bool batchMode = Application::isBatchMode());
    // One skirt, through the cache. `bodySkinned` is settled first, whatever the result.
    static bool ApplyOne(Transform* root, SkinnedMeshRenderer* skirt, const std::vector<SkinnedMeshRenderer*>& bodies,
                         Transform* pelvis, bool& bodySkinned, bool batchMode = Application::isBatchMode());
    static std::optional<Result> Build(SkinnedMeshRenderer* skirt, const std::vector<SkinnedMeshRenderer*>& bodies,
                                       Transform* pelvis, Transform* root, bool bodySkinned,
                                       bool batchMode = Application::isBatchMode());
    // One garment at the waist of a body-skinned skirt, through the cache.
    static void ApplySeam(Transform* root, SkinnedMeshRenderer* garment, SkinnedMeshRenderer* skirt,
                          const std::vector<SkinnedMeshRenderer*>& bodies, Transform* pelvis,
                          bool batchMode = Application::isBatchMode());
    // Shows a result on a renderer, appending its body bones found by name
    // under `root`; false (renderer unchanged) when one is missing.
    static bool Install(Transform* root, SkinnedMeshRenderer* smr, const Result& result);
    // Whether this transfer made the mesh.
    static bool Produced(const Mesh& mesh);
};

}  // namespace vestrel
