/*
 * Finds hair renderers under a model and swaps their meshes for mended copies, leaving the source
 * meshes unchanged. Apply picks the renderers, ApplyOne consults the process-wide cache and guards
 * against failure, and Sanitized builds the copy from a scan of the bone list. Meshes that need no
 * mending, or cannot be mended, are cached as their own result.
 */
#include "avatars/HairSkinSanitizer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <memory>
#include <string>

#include "avatars/BindRepairMath.h"
#include "avatars/RepairedMeshes.h"
#include "avatars/SkinnedMeshCheck.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace vestrel {
namespace {

using bindrepair::Lower;

// The sanitized copy, or the source itself when it needed nothing.
RepairedMeshes& Repaired() {
    static RepairedMeshes repaired;
    return repaired;
}

bool BeginsLower(const std::string& lower, const char* prefix) { return lower.rfind(prefix, 0) == 0; }

float XzLength(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

struct Scan {
    std::vector<bool> pinned;
    int head = -1;
    bool anyPinned = false;
};

// The flags run parallel to the bone list, so a vertex's bone index looks them up directly; null
// bones stay unpinned. The first bone named head in any case wins, and -1 means there is none.
Scan ScanBones(const std::vector<Transform*>& bones) {
    Scan s;
    s.pinned.resize(bones.size(), false);
    for (size_t i = 0; i < bones.size(); ++i) {
        if (!bones[i]) continue;
        if (HairSkinSanitizer::IsBodyPinBone(bones[i])) s.pinned[i] = s.anyPinned = true;
        if (s.head < 0 && Lower(bones[i]->name()) == "head") s.head = static_cast<int>(i);
    }
    return s;
}

// Zeroes the pinned influences of one vertex; true when any was.
bool Unpin(BoneWeight& w, const Scan& scan, int head) {
    int* bones[4] = {&w.boneIndex0, &w.boneIndex1, &w.boneIndex2, &w.boneIndex3};
    float* weights[4] = {&w.weight0, &w.weight1, &w.weight2, &w.weight3};
    BoneWeight original = w;
    bool changed = false;
    for (int k = 0; k < 4; ++k) {
        int b = *bones[k];
        if (*weights[k] > 0 && b >= 0 && static_cast<size_t>(b) < scan.pinned.size() && scan.pinned[static_cast<size_t>(b)]) {
            *weights[k] = 0;
            changed = true;
        }
    }
    if (!changed) return false;
    float total = w.weight0 + w.weight1 + w.weight2 + w.weight3;
    // Weights of 0.5 on a spine bone and 0.3 and 0.2 on hair bones leave 0.5, which rescales to
    // 0.6 and 0.4. If next to nothing remains, dividing would only magnify a remnant, so the head
    // takes the whole vertex.
    if (total > 1e-4f) {
        for (float* x : weights) *x /= total;
    } else if (head >= 0) {
        w = BoneWeight{};
        w.boneIndex0 = head;
        w.weight0 = 1;
    } else {
        // With no head to hand the vertex to, four zero weights would collapse
        // it under skinning: it keeps the weights it came with.
        w = original;
        return false;
    }
    return true;
}

// The mended copy, or null when the mesh needs nothing.
std::shared_ptr<Mesh> Sanitized(const Mesh& src, const std::vector<Transform*>& bones);

}  // namespace

// Neck and head bones match none of these names, so their influences on the hair survive.
bool HairSkinSanitizer::IsBodyPinBone(const Transform* bone) {
    if (!bone) return false;
    std::string n = Lower(bone->name());
    return BeginsLower(n, "spine_") || BeginsLower(n, "clavicle") || BeginsLower(n, "upperarm") ||
           BeginsLower(n, "lowerarm") || BeginsLower(n, "hand_") || BeginsLower(n, "breast") || n == "pelvis";
}

// Height is ignored, so long vertical strands pass. An x spread of 0.06 is torn at the first test;
// edges differing by 0.05 in both x and z pass that one but measure about 0.071, over the second
// limit.
bool HairSkinSanitizer::IsTornTriangle(Vector3 a, Vector3 b, Vector3 c) {
    float dx = std::max({std::fabs(a.x - b.x), std::fabs(b.x - c.x), std::fabs(c.x - a.x)});
    if (dx > MaxCleanEdgeDx) return true;
    return std::max({XzLength(a, b), XzLength(b, c), XzLength(c, a)}) > MaxCleanEdgeDxz;
}

int HairSkinSanitizer::Apply(Transform* root) {
    if (!root) return 0;
    int sum = 0;
    for (SkinnedMeshRenderer* r : root->gameObject()->GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
        if (!r || !r->sharedMesh || Lower(r->name()).find("hair") == std::string::npos) continue;
        if (r->bones.size() <= 3) continue;
        sum += ApplyOne(r, r->bones);
    }
    return sum;
}

// The cache is keyed by mesh alone, so the bone list of the first renderer decides the result for
// later renderers showing the same mesh.
int HairSkinSanitizer::ApplyOne(SkinnedMeshRenderer* smr, const std::vector<Transform*>& bones) {
    if (!smr || !smr->sharedMesh || !smr->sharedMesh->isReadable()) return 0;
    std::shared_ptr<Mesh> src = smr->sharedMesh;
    int id = src->id();
    if (Repaired().Produced(*src)) return 0;
    auto hit = Repaired().bySource.find(id);
    // A hit counts as 1 whatever mesh is stored, even the source itself.
    if (hit != Repaired().bySource.end()) {
        smr->sharedMesh = hit->second;
        return 1;
    }
    if (src->vertexCount() == 0) return 0;
    if (!SkinnedMeshCheck::Sound(*src, bones.size())) {
        Repaired().Remember(*src, src);
        return 0;
    }
    std::shared_ptr<Mesh> shown;
    try {
        shown = Sanitized(*src, bones);
    } catch (const std::exception& e) {
        Log::Warning("Hair mesh '" + src->name + "' kept unsanitized: " + e.what());
    }
    // Covers both a mesh that needed nothing and a caught exception. The renderer still shows its
    // source, and remembering that source spares later binds the same work or failure.
    if (!shown) {
        Repaired().Remember(*src, src);
        return 0;
    }
    smr->sharedMesh = Repaired().Remember(*src, shown);
    return 1;
}

namespace {

std::shared_ptr<Mesh> Sanitized(const Mesh& src, const std::vector<Transform*>& bones) {
    Scan scan = ScanBones(bones);
    const std::vector<Vector3>& verts = src.vertices();
    std::vector<std::vector<int>> kept(static_cast<size_t>(src.subMeshCount()));
    std::vector<bool> rewritten(kept.size(), false);
    int removed = 0;
    for (int s = 0; s < src.subMeshCount(); ++s) {
        const auto& idx = src.indices(s);
        std::vector<int>& out = kept[static_cast<size_t>(s)];
        // Only indices are dropped. Vertices stay in place, so the weights remain parallel to them
        // and the other submeshes' indices stay valid.
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            if (HairSkinSanitizer::IsTornTriangle(verts[idx[t]], verts[idx[t + 1]], verts[idx[t + 2]])) {
                ++removed;
                rewritten[static_cast<size_t>(s)] = true;
                continue;
            }
            out.insert(out.end(), {static_cast<int>(idx[t]), static_cast<int>(idx[t + 1]), static_cast<int>(idx[t + 2])});
        }
    }

    std::vector<BoneWeight> weights = src.boneWeights();
    bool weightsChanged = false;
    // The |= evaluates Unpin for every vertex; a short-circuiting || would stop mending after the
    // first change.
    if (scan.anyPinned && weights.size() == verts.size())
        for (BoneWeight& w : weights) weightsChanged |= Unpin(w, scan, scan.head);

    if (removed == 0 && !weightsChanged) return nullptr;
    std::shared_ptr<Mesh> copy = src.Clone();
    copy->name = src.name + " (SanitizedHair)";
    // Submeshes without torn triangles keep the index data they were cloned with.
    for (size_t s = 0; s < kept.size(); ++s)
        if (rewritten[s]) copy->SetTriangles(kept[s], static_cast<int>(s), false);
    if (weightsChanged) copy->SetBoneWeights(std::move(weights));
    copy->RecalculateBounds();
    copy->UploadMeshData(false);
    return copy;
}

}  // namespace

}  // namespace vestrel
