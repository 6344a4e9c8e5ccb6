/*
 * Copies skin weights from body meshes onto the upper part of skirts and shows the resulting mesh
 * on the renderer. Apply sorts the renderers into skirts and bodies by name; ApplyOne and
 * ApplySeam then form a key and go through Serve, which runs Build or BuildSeam on a miss and
 * passes the result to Install. The cache and the set of produced mesh ids last for the process,
 * and the set stops a repaired mesh from being repaired again. A skirt has to be done before its
 * seams, because they are built against its repaired mesh.
 */
#include "avatars/SkirtSkinTransfer.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "avatars/BindRepairMath.h"
#include "avatars/SkinnedMeshCheck.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/PortableMath.h"
#include "engine/core/Transform.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace vestrel {
namespace {

using bindrepair::InverseLerp;
using bindrepair::Joined;
using bindrepair::Lower;
using bindrepair::Normalised;
using bindrepair::SmoothStep01;

// Cached per key for the process, a failed repair included (as none). The
// meshes are held here, so a cached mesh never goes away.
std::map<std::string, std::optional<GarmentSkinSampler::Result>>& Cache() {
    static std::map<std::string, std::optional<GarmentSkinSampler::Result>> cache;
    return cache;
}

// Ids of the meshes this transfer made: ids are never reused, unlike addresses.
std::set<int>& ProducedIds() {
    static std::set<int> produced;
    return produced;
}

bool IsSkirt(const SkinnedMeshRenderer* r) { return Lower(r->name()).find("skirt") != std::string::npos; }
// A name holding both words, such as Body_Skirt, counts as a skirt, so no renderer is both the
// target and the source of a transfer.
bool IsBody(const SkinnedMeshRenderer* r) { return !IsSkirt(r) && Lower(r->name()).find("body") != std::string::npos; }

std::vector<SkinnedMeshRenderer*> WithMesh(Transform* root) {
    std::vector<SkinnedMeshRenderer*> out;
    for (SkinnedMeshRenderer* r : root->gameObject()->GetComponentsInChildren<SkinnedMeshRenderer>(true))
        if (r->sharedMesh) out.push_back(r);
    return out;
}

// Writes one part per body in list order, so mesh ids 12 and 40 give /12/40. A null body or one
// without a mesh writes 0, and the same bodies in another order give another key.
std::string BodyKey(const std::vector<SkinnedMeshRenderer*>& bodies) {
    std::string key;
    for (SkinnedMeshRenderer* b : bodies) key += "/" + std::to_string(b && b->sharedMesh ? b->sharedMesh->id() : 0);
    return key;
}

// Visits a parent before its children and keeps the first entry, so of several transforms with one
// name the first in that order wins.
void NameMap(Transform* t, std::unordered_map<std::string, Transform*>& names) {
    names.try_emplace(t->name(), t);
    for (int i = 0; i < t->childCount(); ++i) NameMap(t->GetChild(i), names);
}

std::string Fixed(double v, int digits) {
    // Reached by the minimum gap in the Build log when no vertex lies inside the body: FLT_MAX
    // times 1000 overflows a float to infinity.
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

// Looks the key up, building and caching on a miss; installs a result.
bool Serve(const std::string& key, Transform* root, SkinnedMeshRenderer* smr,
           const std::function<std::optional<GarmentSkinSampler::Result>()>& build) {
    auto it = Cache().find(key);
    if (it == Cache().end()) {
        std::optional<GarmentSkinSampler::Result> built;
        try {
            built = build();
        } catch (const std::exception& e) {
            // Cached as none like any failed repair, so it is not tried again.
            Log::Warning(std::string("Skirt repair failed, the mesh is kept: ") + e.what());
        }
        it = Cache().emplace(key, std::move(built)).first;
        if (it->second) ProducedIds().insert(it->second->mesh->id());
    }
    if (!it->second) return false;
    // Install runs on a cache hit too, because the mesh is shared but each renderer has its own
    // bone list to extend.
    return SkirtSkinTransfer::Install(root, smr, *it->second);
}

}  // namespace

bool SkirtSkinTransfer::Produced(const Mesh& mesh) { return ProducedIds().count(mesh.id()) != 0; }

int SkirtSkinTransfer::Apply(Transform* root, Transform* pelvis, bool batchMode) {
    if (!root || !pelvis) return 0;
    std::vector<SkinnedMeshRenderer*> skirts, bodies;
    for (SkinnedMeshRenderer* r : WithMesh(root)) {
        if (IsSkirt(r)) skirts.push_back(r);
        else if (IsBody(r)) bodies.push_back(r);
    }
    if (bodies.empty()) return 0;
    int count = 0;
    for (SkinnedMeshRenderer* skirt : skirts) {
        bool bodySkinned = false;
        if (!ApplyOne(root, skirt, bodies, pelvis, bodySkinned, batchMode)) continue;
        ++count;
        if (!bodySkinned) continue;
        // The skirt shows its repaired mesh by now, so the seam key and BuildSeam work from that
        // mesh and not from the source. Seam garments do not add to the count.
        for (SkinnedMeshRenderer* r : WithMesh(root))
            if (!IsSkirt(r) && !IsBody(r)) ApplySeam(root, r, skirt, bodies, pelvis, batchMode);
    }
    return count;
}

bool SkirtSkinTransfer::ApplyOne(Transform* root, SkinnedMeshRenderer* skirt,
                                 const std::vector<SkinnedMeshRenderer*>& bodies, Transform* pelvis, bool& bodySkinned,
                                 bool batchMode) {
    bodySkinned = true;
    if (!skirt) return false;
    // One bone whose name begins with wk_skirt_ is enough to treat the skirt as sprung; rfind from
    // position 0 matches the prefix only.
    for (Transform* b : skirt->bones)
        if (b && b->name().rfind("wk_skirt_", 0) == 0) bodySkinned = false;
    if (!skirt->sharedMesh) return false;
    const Mesh& mesh = *skirt->sharedMesh;
    // An already repaired mesh counts as success, so Apply counts the skirt again on a repeated
    // call and still visits its seams.
    if (Produced(mesh)) return true;
    // Bones and bind poses are paired by index: the pelvis's place in the bone list also picks its
    // bind pose in Build.
    if (IndexOf(skirt->bones, pelvis) < 0 || mesh.bindposes().size() != skirt->bones.size()) return false;
    // Skirt mesh 7 over body meshes 12 and 40 gives the key 7/12/40.
    std::string key = std::to_string(mesh.id()) + BodyKey(bodies);
    bool skinned = bodySkinned;
    return Serve(key, root, skirt, [&] { return Build(skirt, bodies, pelvis, root, skinned, batchMode); });
}

void SkirtSkinTransfer::ApplySeam(Transform* root, SkinnedMeshRenderer* garment, SkinnedMeshRenderer* skirt,
                                  const std::vector<SkinnedMeshRenderer*>& bodies, Transform* pelvis, bool batchMode) {
    if (!garment || !garment->sharedMesh || !skirt || !skirt->sharedMesh) return;
    // With several skirts, a garment that has received a seam mesh from one of them is left alone
    // by the rest.
    if (Produced(*garment->sharedMesh)) return;
    // The seam/ prefix keeps these keys apart from the skirt keys, which start with a number and
    // live in the same cache.
    std::string key = "seam/" + std::to_string(garment->sharedMesh->id()) + "/" +
                      std::to_string(skirt->sharedMesh->id()) + BodyKey(bodies);
    Serve(key, root, garment, [&] { return BuildSeam(garment, skirt, bodies, pelvis, root, batchMode); });
}

bool SkirtSkinTransfer::Install(Transform* root, SkinnedMeshRenderer* smr, const Result& result) {
    if (!root || !smr || !result.mesh) return false;
    std::unordered_map<std::string, Transform*> names;
    NameMap(root, names);
    // Bones are gathered in a copy and assigned only after the last name is found, so the mesh and
    // its bone list change together or not at all.
    std::vector<Transform*> bones = smr->bones;
    for (const std::string& name : result.addedBones) {
        auto it = names.find(name);
        if (it == names.end()) return false;
        // Appending leaves the positions of the existing bones as they were, so weights the repair
        // did not touch still point at the right ones.
        bones.push_back(it->second);
    }
    smr->sharedMesh = result.mesh;
    smr->bones = std::move(bones);
    return true;
}

// Works in stages: sample the body near the yoke, give each vertex a mix, a fitted position and a
// share, turn away layered skirts, smooth the shares along the mesh, blend the weights, close
// slits and write a copy. Unsuitable input returns none before a new mesh is made, and the source
// mesh is only read.
std::optional<GarmentSkinSampler::Result> SkirtSkinTransfer::Build(SkinnedMeshRenderer* skirt,
                                                                   const std::vector<SkinnedMeshRenderer*>& bodies,
                                                                   Transform* pelvis, Transform* root,
                                                                   bool bodySkinned, bool batchMode) {
    if (!skirt || !skirt->sharedMesh || !root) return std::nullopt;
    const Mesh& src = *skirt->sharedMesh;
    const std::vector<Vector3>& verts = src.vertices();
    int pi = IndexOf(skirt->bones, pelvis);
    if (pi < 0 || src.bindposes().size() != skirt->bones.size()) return std::nullopt;
    if (verts.empty() || src.boneWeights().size() != verts.size()) return std::nullopt;
    if (!SkinnedMeshCheck::Sound(src, skirt->bones.size())) return std::nullopt;
    const size_t n = verts.size();

    // The root's up direction is taken into the skirt's own space, so heights can be read straight
    // from mesh vertices even when the skirt object is rotated.
    Vector3 up = Normalised(skirt->transform()->InverseTransformDirection(root->up()));
    auto height = [&up](Vector3 v) { return Vector3::Dot(up, v); };
    float top = -FLT_MAX;
    for (Vector3 v : verts) top = std::max(top, height(v));

    const Matrix4x4& pelvisBind = src.bindposes()[static_cast<size_t>(pi)];
    Slots slots(skirt->bones);
    // The two heights span the yoke, from ZeroDepth below the skirt's top up to the top, widened
    // by Cutoff at both ends so edge vertices still have body around them.
    Skin skin = CollectSkin(bodies, pelvis, pelvisBind, up, top - ZeroDepth - Cutoff, top + Cutoff, slots);
    if (skin.Empty()) return std::nullopt;
    // A bind pose takes mesh space to bone space, so its inverse applied to zero gives the pelvis
    // joint in mesh space.
    Vector3 pelvisOrigin = pelvisBind.inverse().MultiplyPoint3x4(Vector3::zero);

    std::vector<BoneWeight> weights = src.boneWeights();
    std::vector<Vector3> fitted = verts;
    std::vector<Mix> mixes(n);
    std::vector<bool> hasMix(n, false);
    std::vector<float> share(n, 0);
    int inside = 0, lifted = 0;
    float minGap = FLT_MAX;
    for (size_t i = 0; i < n; ++i) {
        Vector3 v = verts[i];
        float d = top - height(v);
        // On a sprung skirt the topmost strip keeps its own weights: the factor is 0 down to depth
        // 0.02, 0.5 at 0.0275 and 1 from 0.035. A body-skinned skirt has no such strip.
        float band = bodySkinned ? 1 : SmoothStep01(InverseLerp(BandDepth, BandDepth + BandBlend, d));
        if (d > ZeroDepth) continue;
        int nearestIdx;
        float nearest;
        if (!skin.MixAt(v, mixes[i], nearestIdx, nearest)) continue;
        Vector3 nrm = skin.normal[static_cast<size_t>(nearestIdx)];
        // Signed distance along the body normal: negative means the skirt vertex is behind the
        // body surface.
        float gap = Vector3::Dot(nrm, v - skin.pos[static_cast<size_t>(nearestIdx)]);
        if (gap < 0) {
            ++inside;
            minGap = std::min(minGap, gap);
        }
        if (gap < FitGap && !bodySkinned) {
            // Maps small gaps smoothly into the range from FloorGap to FitGap: a gap of 0.012
            // stays 0.012, 0 becomes about 0.0063, and deep negative gaps approach 0.005. The
            // curve keeps rising with the gap, so vertices at different depths keep their order,
            // and it meets the untouched ones without a step.
            float target = FloorGap + (FitGap - FloorGap) * std::exp((gap - FitGap) / (FitGap - FloorGap));
            fitted[i] = v + nrm * (target - gap);
            ++lifted;
        }
        hasMix[i] = true;
        // The body's part is 1 down to depth 0.10, 0.5 at 0.16 and 0 at 0.22, before the strip
        // factor is applied.
        share[i] = (1 - SmoothStep01(InverseLerp(FullDepth, ZeroDepth, d))) * band;
    }

    // Layer test: a skirt of several shells shows a wide radial spread within
    // one cell of height and arc; such a skirt is left to its springs.
    std::map<std::pair<int, int>, std::pair<float, float>> cells;
    const Vector3 forward(0, 0, 1);
    Vector3 side = Vector3::Cross(up, forward);
    bool removeUp = Vector3::Dot(up, up) >= Mathf::Epsilon;
    for (size_t i = 0; i < n; ++i) {
        if (!hasMix[i]) continue;
        Vector3 r = verts[i] - pelvisOrigin;
        if (removeUp) r -= up * Vector3::Dot(r, up);
        float angle = PortableMath::Atan2(Vector3::Dot(side, r), Vector3::Dot(forward, r));
        // The angle is turned into an arc at the fixed ColumnRadius, not the vertex's own radius,
        // so shells lying behind one another share a cell. An angle of 0.5 gives an arc of 0.075,
        // which is 6.25 cells and lands in cell 6.
        std::pair<int, int> cell{bindrepair::FloorCell(static_cast<double>(height(verts[i])) / ColumnCell),
                                 bindrepair::FloorCell(static_cast<double>(angle) * ColumnRadius / ColumnCell)};
        float radius = r.magnitude();
        auto [it, fresh] = cells.try_emplace(cell, radius, radius);
        if (!fresh) {
            it->second.first = std::min(it->second.first, radius);
            it->second.second = std::max(it->second.second, radius);
        }
    }
    int spread = 0;
    for (const auto& [cell, range] : cells) spread += range.second - range.first > LayerGap;
    float layered = cells.empty() ? 0 : static_cast<float>(spread) / static_cast<float>(cells.size());
    // With 50 cells, 5 wide ones are a share of 0.1 and pass, while 6 are 0.12 and the skirt is
    // refused. No cells at all counts as 0.
    if (layered > MaxLayeredShare) {
        if (batchMode) Log::Info("WK_SKIRT_SKIN " + src.name + " tiered layered=" + Fixed(layered, 2) + ": kept on springs");
        return std::nullopt;
    }

    std::vector<int> tris;
    for (int s = 0; s < src.subMeshCount(); ++s)
        for (std::uint32_t index : src.indices(s)) tris.push_back(static_cast<int>(index));
    std::vector<std::vector<int>> neighbours(n);
    for (size_t t = 0; t + 2 < tris.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            // The indices were range-checked by Sound above. An edge used by two triangles lists
            // its neighbour twice, so it weighs more in the smoothing than a border edge.
            int a = tris[t + static_cast<size_t>(k)], b = tris[t + static_cast<size_t>((k + 1) % 3)];
            neighbours[static_cast<size_t>(a)].push_back(b);
            neighbours[static_cast<size_t>(b)].push_back(a);
        }
    // Each pass reads the old shares and writes here, so the result does not depend on vertex
    // order.
    std::vector<float> next(n);
    for (int pass = 0; pass < SmoothPasses; ++pass) {
        for (size_t j = 0; j < n; ++j) {
            const std::vector<int>& nb = neighbours[j];
            if (nb.empty()) {
                next[j] = share[j];
                continue;
            }
            float sum = 0;
            for (int k : nb) sum += share[static_cast<size_t>(k)];
            next[j] = 0.5f * share[j] + 0.5f * sum / static_cast<float>(nb.size());
        }
        share.swap(next);
    }

    int carried = 0;
    for (size_t i = 0; i < n; ++i) {
        float s = std::min(share[i], 1.0f);
        // Smoothing can hand a share to a vertex that found no body sample; it has no mix to blend
        // and keeps its own weights. The negated comparison also turns away a NaN share.
        if (!hasMix[i] || !(s > 0.001f)) continue;
        weights[i] = Blend(mixes[i], s, src.boneWeights()[i]);
        ++carried;
    }

    // Runs after the blend because it averages the final weights and displacements. A body-skinned
    // skirt was not lifted and skips it.
    int closed = bodySkinned ? 0 : CloseSlits(tris, verts, weights, fitted);

    std::shared_ptr<Mesh> out = CarriedCopy(src, " skin-carried yoke", slots, std::move(weights));
    out->SetVertices(std::move(fitted));
    out->RecalculateBounds();
    if (batchMode)
        Log::Info("WK_SKIRT_SKIN " + src.name + " bodySkinned=" + (bodySkinned ? "True" : "False") +
                  " verts=" + std::to_string(n) + " skinCarried=" + std::to_string(carried) +
                  " lifted=" + std::to_string(lifted) + " slitVertsClosed=" + std::to_string(closed) +
                  " layered=" + Fixed(layered, 2) + " bindInside=" + std::to_string(inside) +
                  " minBindGapMm=" + Fixed(static_cast<double>(minGap * 1000.0f), 1) + " addedBones=[" +
                  Joined(slots.addedNames) + "]");
    // Added bones are returned by name, not by pointer, so a cached result can be installed under
    // another root with its own transforms.
    return Result{out, slots.addedNames};
}

}  // namespace vestrel
