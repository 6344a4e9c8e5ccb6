/*
 * Builds a copy of a garment's mesh whose vertices near the skirt's top follow the body's skin
 * weights. The top is found in the skirt's own space and carried through the pelvis bind poses
 * into the garment's space, where it sets the height of the band. Body skin around that band is
 * gathered once, then each garment vertex in it is blended towards the skin by height and by
 * distance to the body.
 */
#include "avatars/WaistSeamTransfer.h"

#include <cfloat>

#include "avatars/BindRepairMath.h"
#include "avatars/SkinnedMeshCheck.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace vestrel {
namespace {

using bindrepair::Normalised;
using bindrepair::SmoothStep01;
using bindrepair::Joined;

}  // namespace

std::optional<GarmentSkinSampler::Result> WaistSeamTransfer::BuildSeam(SkinnedMeshRenderer* garment,
                                                                       SkinnedMeshRenderer* skirt,
                                                                       const std::vector<SkinnedMeshRenderer*>& bodies,
                                                                       Transform* pelvis, Transform* root,
                                                                       bool batchMode) {
    if (!garment || !skirt || !pelvis || !root || !garment->sharedMesh || !skirt->sharedMesh) return std::nullopt;
    const Mesh& src = *garment->sharedMesh;
    const Mesh& skirtMesh = *skirt->sharedMesh;
    // The pelvis must be in both bone lists, because its two bind poses are the link between the
    // mesh spaces.
    int gp = IndexOf(garment->bones, pelvis), sp = IndexOf(skirt->bones, pelvis);
    if (gp < 0 || sp < 0) return std::nullopt;
    if (src.bindposes().size() != garment->bones.size()) return std::nullopt;
    if (static_cast<size_t>(sp) >= skirtMesh.bindposes().size()) return std::nullopt;
    if (src.vertices().empty() || src.boneWeights().size() != src.vertices().size()) return std::nullopt;
    // Checked before anything is inverted or indexed: the code below inverts a bind pose and looks
    // bones up by weight index.
    if (!SkinnedMeshCheck::Sound(src, garment->bones.size()) || !SkinnedMeshCheck::Sound(skirtMesh, skirt->bones.size()))
        return std::nullopt;

    Vector3 upS = Normalised(skirt->transform()->InverseTransformDirection(root->up()));
    Vector3 skirtTop;
    float best = -FLT_MAX;
    for (Vector3 v : skirtMesh.vertices()) {
        float h = Vector3::Dot(upS, v);
        if (h > best) {
            best = h;
            skirtTop = v;
        }
    }
    Vector3 upG = Normalised(garment->transform()->InverseTransformDirection(root->up()));
    const Matrix4x4& garmentPelvisBind = src.bindposes()[static_cast<size_t>(gp)];
    // A bind pose takes mesh space to bone space, so the skirt's followed by the inverse of the
    // garment's takes skirt points to garment points. The current pose plays no part.
    Matrix4x4 skirtToGarment = garmentPelvisBind.inverse() * skirtMesh.bindposes()[static_cast<size_t>(sp)];
    float a = Vector3::Dot(upG, skirtToGarment.MultiplyPoint3x4(skirtTop));

    Slots slots(garment->bones);
    // The slab of skin is wider than the seam band by Cutoff at both ends, so vertices at the
    // band's edges find skin beyond it too.
    Skin skin = CollectSkin(bodies, pelvis, garmentPelvisBind, upG, a - SeamBelow - Cutoff, a + SeamReach + Cutoff, slots);
    if (skin.Empty()) return std::nullopt;

    std::vector<BoneWeight> weights = src.boneWeights();
    Mix mix;
    int carried = 0;
    for (size_t v = 0; v < src.vertices().size(); ++v) {
        Vector3 p = src.vertices()[v];
        float d = Vector3::Dot(upG, p) - a;
        // Written as a negated range so that a NaN height is skipped as well.
        if (!(d >= -SeamBelow && d <= SeamReach)) continue;
        if (HipChainShare(src.boneWeights()[v], garment->bones) < MinHipChain) continue;
        int nearestIdx;
        float nearest;
        if (!skin.MixAt(p, mix, nearestIdx, nearest)) continue;
        float half = SeamSkinGap / 2;
        // Two fades multiplied, one by height and one by skin distance. At d = 0.03 the first is 1
        // - S(0.5) = 0.5; at nearest = 0.015, with half = 0.01, the second is also 0.5, so follow
        // is 0.25.
        float follow = (1 - SmoothStep01(d / SeamReach)) * (1 - SmoothStep01((nearest - half) / half));
        if (follow <= 0.001f) continue;
        weights[v] = Blend(mix, follow, src.boneWeights()[v]);
        ++carried;
    }
    // With no vertex carried no copy is made, and the caller gets none.
    if (carried == 0) return std::nullopt;

    std::shared_ptr<Mesh> out = CarriedCopy(src, " skin-carried seam", slots, std::move(weights));
    if (batchMode)
        Log::Info("WK_SKIRT_SEAM " + src.name + " over " + skirtMesh.name + " skinCarried=" + std::to_string(carried) +
                  " addedBones=[" + Joined(slots.addedNames) + "]");
    return Result{out, slots.addedNames};
}

}  // namespace vestrel
