/*
 * Gives body meshes a fold at the front of the hip as the thigh swings forward. Bind swaps a body
 * renderer's mesh for a copy holding one shape per side, which Build assembles from the per-vertex
 * pushes Shape computes in mesh space out of bind poses and skin weights. Copies live in a
 * process-wide cache, so a source mesh is processed once however many models use it. Update then
 * turns the current thigh directions into shape weights through Lift, and does nothing until Bind
 * has recorded a target.
 */
#include "avatars/HipCreaseCorrective.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "avatars/BindRepairMath.h"
#include "avatars/GarmentSkinSampler.h"
#include "avatars/RepairedMeshes.h"
#include "avatars/SkinnedMeshCheck.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace vestrel {
namespace {

using bindrepair::Normalised;
using bindrepair::SmoothStep01;

// Source body mesh id -> its corrective copy, or null when none could be made.
RepairedMeshes& Repaired() {
    // Constructed on the first call and shared by every instance, so a second model with the same
    // source mesh receives the copy already built.
    static RepairedMeshes repaired;
    return repaired;
}

bool IsBody(const SkinnedMeshRenderer* r) { return bindrepair::Lower(r->name()).find("body") != std::string::npos; }

bool Named(const Transform* t, const std::string& name) { return t && t->name() == name; }

// Prefix and suffix are tested apart, so for side "_l" both "thigh_l" and "thigh_twist_01_l"
// match. The size test keeps the start position passed to compare from wrapping below zero.
bool IsSideThigh(const Transform* t, const std::string& side) {
    if (!t) return false;
    const std::string& n = t->name();
    return n.rfind("thigh", 0) == 0 && n.size() >= side.size() && n.compare(n.size() - side.size(), side.size(), side) == 0;
}

}  // namespace

bool HipCreaseCorrective::Produced(const Mesh& mesh) { return Repaired().Produced(mesh); }

// May be called again for another model: the old targets go first. With a leg bone or the pelvis
// absent it returns with no targets, which leaves Update idle.
void HipCreaseCorrective::Bind(Transform* root, Transform* pelvisBone, Transform* leftThigh, Transform* leftCalf,
                               Transform* rightThigh, Transform* rightCalf, Vector3 forward, bool batchMode) {
    targets_.clear();
    pelvis_ = pelvisBone;
    thighL_ = leftThigh;
    calfL_ = leftCalf;
    thighR_ = rightThigh;
    calfR_ = rightCalf;
    if (!root || !pelvisBone || !leftThigh || !leftCalf || !rightThigh || !rightCalf) return;
    // Kept in the pelvis's own frame so that Update can turn it with the pelvis. Leaning the whole
    // body then does not count as lifting a thigh.
    pelvisForwardLocal_ = Normalised(pelvisBone->InverseTransformDirection(forward));
    for (SkinnedMeshRenderer* r : root->gameObject()->GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
        if (!r->sharedMesh || !IsBody(r)) continue;
        // A renderer that already carries a corrective copy goes straight to the index lookup, so
        // binding twice does not stack a second pair of shapes on it.
        if (!Produced(*r->sharedMesh)) {
            auto it = Repaired().bySource.find(r->sharedMesh->id());
            if (it == Repaired().bySource.end()) {
                std::shared_ptr<Mesh> built;
                try {
                    built = Build(r, root, batchMode);
                } catch (const std::exception& e) {
                    Log::Warning(std::string("Hip crease failed, the body mesh is kept: ") + e.what());
                }
                // Remembered even when null, so a mesh that failed is not tried again on later
                // binds. The lookup that follows relies on this entry being present.
                Repaired().Remember(*r->sharedMesh, std::move(built));
                it = Repaired().bySource.find(r->sharedMesh->id());
            }
            if (!it->second) continue;
            r->sharedMesh = it->second;
        }
        // Looked up on the mesh now in place, so the indices fit whether the copy is new, cached
        // or was already there.
        int l = r->sharedMesh->GetBlendShapeIndex(ShapeL), rr = r->sharedMesh->GetBlendShapeIndex(ShapeR);
        if (l < 0 || rr < 0) continue;
        targets_.push_back({r, l, rr, r->gameObject()->GetInstanceID()});
    }
}

// Weight from 0 to 100 by how far the thigh points along the pelvis's forward. A thigh swung 30
// degrees forward from straight down has a dot product of 0.5, halfway between 0.2 and 0.8, which
// gives 50.
float HipCreaseCorrective::Lift(const Transform* thigh, const Transform* calf, Vector3 pelvisForward) {
    if (!thigh || !calf) return 0;
    Vector3 dir = Normalised(calf->position() - thigh->position());
    return 100 * SmoothStep01((Vector3::Dot(pelvisForward, dir) - LiftStart) / (LiftFull - LiftStart));
}

void HipCreaseCorrective::Update(bool enabled) {
    if (targets_.empty()) return;
    // Zeros are still written when disabled, so switching off flattens the crease instead of
    // freezing it at its last weight.
    float left = 0, right = 0;
    if (enabled && pelvis_) {
        Vector3 pelvisForward = pelvis_->rotation() * pelvisForwardLocal_;
        left = Lift(thighL_, calfL_, pelvisForward);
        right = Lift(thighR_, calfR_, pelvisForward);
    }
    for (const Target& t : targets_) {
        // The id is checked before the stored pointer is touched, because the renderer may have
        // been destroyed since Bind.
        if (!GameObject::FindByInstanceID(t.objectId)) continue;
        t.smr->SetBlendShapeWeight(t.l, left);
        t.smr->SetBlendShapeWeight(t.r, right);
    }
}

// Returns null when the mesh cannot be corrected. The source mesh is left as it is; the shapes go
// onto a clone.
std::shared_ptr<Mesh> HipCreaseCorrective::Build(SkinnedMeshRenderer* body, Transform* root, bool batchMode) {
    if (!body || !body->sharedMesh || !root) return nullptr;
    const Mesh& src = *body->sharedMesh;
    const size_t n = src.vertices().size();
    // Bind poses are indexed by bone, weights and normals by vertex, so lists of differing length
    // end the build here.
    if (src.bindposes().size() != body->bones.size()) return nullptr;
    if (src.boneWeights().size() != n || src.normals().size() != n) return nullptr;
    if (!SkinnedMeshCheck::Sound(src, body->bones.size())) return nullptr;
    // Shape works in mesh space, so the model's forward has to be brought there as well.
    Vector3 meshForward = Normalised(body->transform()->InverseTransformDirection(root->forward()));
    int countL = 0, countR = 0;
    auto shape = [&](const char* side, int& count) {
        return Shape(body->bones, src.bindposes(), src.boneWeights(), src.vertices(), src.normals(), meshForward, side,
                     count);
    };
    auto left = shape("_l", countL);
    auto right = shape("_r", countR);
    // Bind needs both shape indices, so both sides must yield a shape; one of them may move no
    // vertex as long as the other does.
    if (!left || !right || countL + countR == 0) return nullptr;
    std::shared_ptr<Mesh> copy = src.Clone();
    copy->name = src.name + " hip crease";
    // The full push sits at weight 100, the top of the range Lift returns.
    copy->AddBlendShapeFrame(ShapeL, 100, std::move(*left));
    copy->AddBlendShapeFrame(ShapeR, 100, std::move(*right));
    if (batchMode)
        Log::Info("WK_HIP_CREASE " + src.name + " foldedL=" + std::to_string(countL) + " foldedR=" + std::to_string(countR));
    return copy;
}

std::optional<std::vector<Vector3>> HipCreaseCorrective::Shape(const std::vector<Transform*>& bones,
                                                               const std::vector<Matrix4x4>& bind,
                                                               const std::vector<BoneWeight>& weights,
                                                               const std::vector<Vector3>& verts,
                                                               const std::vector<Vector3>& normals, Vector3 meshForward,
                                                               const std::string& side, int& count) {
    count = 0;
    int thigh = -1, calf = -1;
    std::vector<bool> marked(bones.size(), false);
    for (size_t i = 0; i < bones.size(); ++i) {
        // The joint positions come from the first bone with the exact name, while the marks also
        // take in twist bones, whose share of the skin belongs to the thigh too.
        if (thigh < 0 && Named(bones[i], "thigh" + side)) thigh = static_cast<int>(i);
        if (calf < 0 && Named(bones[i], "calf" + side)) calf = static_cast<int>(i);
        marked[i] = IsSideThigh(bones[i], side);
    }
    if (thigh < 0 || calf < 0) return std::nullopt;
    if (static_cast<size_t>(std::max(thigh, calf)) >= bind.size()) return std::nullopt;
    // An inverted bind pose carries the bone's origin into mesh space, giving hip and knee as they
    // were at bind time, whatever the current pose.
    Vector3 t = bind[static_cast<size_t>(thigh)].inverse().MultiplyPoint3x4(Vector3::zero);
    Vector3 c = bind[static_cast<size_t>(calf)].inverse().MultiplyPoint3x4(Vector3::zero);
    Vector3 axis = c - t;
    float len = axis.magnitude();
    // Written as a negated comparison so that a NaN length is refused too, before the division.
    if (!(len >= 1e-4f)) return std::nullopt;
    axis /= len;
    // The part along the thigh is removed, so "front" below measures only the direction around the
    // axis.
    Vector3 fwd = Normalised(meshForward - axis * Vector3::Dot(meshForward, axis));

    std::vector<Vector3> deltas(verts.size(), Vector3::zero);
    for (size_t i = 0; i < verts.size() && i < weights.size() && i < normals.size(); ++i) {
        float thighWeight = 0;
        for (auto [b, w] : GarmentSkinSampler::Influences(weights[i]))
            if (b >= 0 && static_cast<size_t>(b) < marked.size() && marked[static_cast<size_t>(b)]) thighWeight += w;
        if (thighWeight < 0.3f) continue;
        Vector3 rel = verts[i] - t;
        // Runs from 0 at the hip to 1 at the knee and is negative above the hip. On a thigh 0.4
        // long the patch reaches from 0.024 above the joint to 0.136 below it.
        float u = Vector3::Dot(axis, rel) / len;
        if (!(u > FoldStart && u < FoldEnd)) continue;
        Vector3 radial = rel - axis * (len * u);
        float dist = radial.magnitude();
        // A vertex on the axis has no outward direction to push against.
        if (dist < 1e-4f) continue;
        Vector3 rdir = radial / dist;
        float front = Vector3::Dot(fwd, rdir);
        if (front <= 0.15f) continue;
        // Surfaces facing the axis stay put; only skin that faces outward is pressed in.
        if (Vector3::Dot(normals[i], rdir) <= 0) continue;
        // Rises to 1 at FoldPeak and falls again: u = 0.02 and u = 0.22 both give 0.5.
        float fold = u < FoldPeak ? SmoothStep01((u - FoldStart) / (FoldPeak - FoldStart))
                                  : 1 - SmoothStep01((u - FoldPeak) / (FoldEnd - FoldPeak));
        // Fades out toward the sides of the leg and where other bones share the skin. The full
        // Depth needs front at 0.75 and thigh weight at 0.7 or more.
        float push = fold * Depth * SmoothStep01((front - 0.15f) / 0.6f) * SmoothStep01((thighWeight - 0.3f) / 0.4f);
        // At most a third of the distance to the axis, so a thin leg cannot be pushed through
        // itself: at 0.06 the limit is 0.0198.
        push = std::min(push, 0.33f * dist);
        if (push < 1e-4f) continue;
        deltas[i] = rdir * -push;
        ++count;
    }
    return deltas;
}

}  // namespace vestrel
