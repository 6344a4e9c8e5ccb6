/*
 * Carries skin weights from body meshes over to garment vertices. CollectSkin brings body vertices
 * into garment mesh space through the shared pelvis, gives their hip-chain bones slot numbers and
 * indexes the samples in a grid. MixAt then blends the samples around a point, Top4 or Blend cuts
 * a mix to four influences, and CarriedCopy builds the new mesh. Slot numbers tie the steps
 * together: garment bones come first and appended ones after, so bones, bind poses and weights
 * must all keep that order.
 */
#include "avatars/GarmentSkinSampler.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "avatars/BindRepairMath.h"
#include "avatars/SkinnedMeshCheck.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace vestrel {
namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

// A null bone gets no entry but still uses up its index, so slots stay equal to the garment's bone
// indices. When two bones share a name, emplace keeps the first.
GarmentSkinSampler::Slots::Slots(const std::vector<Transform*>& garmentBones)
    : baseCount(static_cast<int>(garmentBones.size())) {
    for (size_t i = 0; i < garmentBones.size(); ++i)
        if (garmentBones[i]) slot.emplace(garmentBones[i]->name(), static_cast<int>(i));
}

// Matches by name, not by pointer. With 30 garment bones, the first unknown bone gets slot 30 and
// the next 31; later calls return the same numbers.
int GarmentSkinSampler::Slots::Of(const Transform* bone, const Matrix4x4& boneBind, const Matrix4x4& bodyPelvisBind,
                                  const Matrix4x4& garmentPelvisBind) {
    if (!bone) return -1;
    auto it = slot.find(bone->name());
    if (it != slot.end()) return it->second;
    int s = baseCount + static_cast<int>(addedNames.size());
    slot.emplace(bone->name(), s);
    addedNames.push_back(bone->name());
    // Reads right to left: garment mesh space to pelvis space, to body mesh space, to the bone's
    // own space. The first body to bring in a name fixes its bind pose.
    addedBind.push_back(boneBind * bodyPelvisBind.inverse() * garmentPelvisBind);
    return s;
}

// Merging keeps one entry per slot; otherwise a slot listed twice could take two of the four
// places in Top4.
void GarmentSkinSampler::Mix::Add(int slot, float w) {
    for (auto& e : entries)
        if (e.first == slot) {
            e.second += w;
            return;
        }
    entries.emplace_back(slot, w);
}

float GarmentSkinSampler::Mix::At(int slot) const {
    for (const auto& e : entries)
        if (e.first == slot) return e.second;
    return 0;
}

bool GarmentSkinSampler::IsHipChain(const Transform* bone) {
    if (!bone) return false;
    const std::string& n = bone->name();
    return n == "pelvis" || StartsWith(n, "spine_0") || StartsWith(n, "thigh") || StartsWith(n, "wk_glute");
}

std::array<std::pair<int, float>, 4> GarmentSkinSampler::Influences(const BoneWeight& w) {
    return {{{w.boneIndex0, w.weight0}, {w.boneIndex1, w.weight1}, {w.boneIndex2, w.weight2}, {w.boneIndex3, w.weight3}}};
}

int GarmentSkinSampler::IndexOf(const std::vector<Transform*>& bones, const Transform* bone) {
    if (!bone) return -1;
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i] == bone) return static_cast<int>(i);
    return -1;
}

float GarmentSkinSampler::HipChainShare(const BoneWeight& w, const std::vector<Transform*>& bones) {
    float share = 0;
    for (auto [bone, weight] : Influences(w)) {
        if (!(weight > 0) || bone < 0 || static_cast<size_t>(bone) >= bones.size()) continue;
        if (IsHipChain(bones[static_cast<size_t>(bone)])) share += weight;
    }
    return share;
}

GarmentSkinSampler::Skin GarmentSkinSampler::CollectSkin(const std::vector<SkinnedMeshRenderer*>& bodies,
                                                         const Transform* pelvis, const Matrix4x4& garmentPelvisBind,
                                                         Vector3 up, float hMin, float hMax, Slots& slots) {
    Skin skin;
    Matrix4x4 toGarment = garmentPelvisBind.inverse();
    for (SkinnedMeshRenderer* body : bodies) {
        if (!body || !body->sharedMesh) continue;
        const Mesh& mesh = *body->sharedMesh;
        const auto& bones = body->bones;
        int pi = IndexOf(bones, pelvis);
        if (pi < 0 || mesh.bindposes().size() != bones.size()) continue;
        if (mesh.boneWeights().size() != mesh.vertices().size()) continue;
        if (!SkinnedMeshCheck::Sound(mesh, bones.size())) continue;
        const auto& binds = mesh.bindposes();
        const Matrix4x4& bodyPelvisBind = binds[static_cast<size_t>(pi)];
        // The body's bind pose leads into pelvis space and the garment's inverse leads out of it,
        // so the two meshes may be modelled in different spaces.
        Matrix4x4 m = toGarment * bodyPelvisBind;
        bool withNormals = mesh.normals().size() == mesh.vertices().size();
        for (size_t v = 0; v < mesh.vertices().size(); ++v) {
            Vector3 p = m.MultiplyPoint3x4(mesh.vertices()[v]);
            float h = Vector3::Dot(up, p);
            // The negated test rejects a NaN height as well.
            if (!(h >= hMin && h <= hMax)) continue;
            const BoneWeight& bw = mesh.boneWeights()[v];
            if (HipChainShare(bw, bones) < MinHipChain) continue;
            skin.pos.push_back(p);
            // Without matching normals, up stands in, so pos, normal and weights stay parallel.
            skin.normal.push_back(withNormals ? bindrepair::Normalised(m.MultiplyVector(mesh.normals()[v])) : up);
            std::array<Influence, 4> carried;
            auto infl = Influences(bw);
            for (int k = 0; k < 4; ++k) {
                auto [bone, weight] = infl[static_cast<size_t>(k)];
                carried[static_cast<size_t>(k)].weight = weight;
                if (weight > 0 && IsHipChain(bones[static_cast<size_t>(bone)])) {
                    size_t b = static_cast<size_t>(bone);
                    carried[static_cast<size_t>(k)].slot = slots.Of(bones[b], binds[b], bodyPelvisBind, garmentPelvisBind);
                }
            }
            skin.weights.push_back(carried);
        }
    }
    skin.Index();
    return skin;
}

GarmentSkinSampler::CellKey GarmentSkinSampler::Skin::Cell(Vector3 p) {
    return {bindrepair::FloorCell(static_cast<double>(p.x) / Cutoff), bindrepair::FloorCell(static_cast<double>(p.y) / Cutoff),
            bindrepair::FloorCell(static_cast<double>(p.z) / Cutoff)};
}

void GarmentSkinSampler::Skin::Index() {
    grid.clear();
    for (size_t i = 0; i < pos.size(); ++i) grid[Cell(pos[i])].push_back(static_cast<int>(i));
}

// Cells are as wide as Cutoff, so the 27 cells hold every sample within that radius. The nearest
// sample may lie beyond it, and is then only the nearest among those cells. The scratch list makes
// concurrent queries on one Skin impossible.
bool GarmentSkinSampler::Skin::MixAt(Vector3 p, Mix& out, int& nearestIdx, float& nearest) {
    out.Clear();
    near.clear();
    nearest = FLT_MAX;
    nearestIdx = -1;
    CellKey c = Cell(p);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz) {
                // Cells at the int limits have no neighbour beyond; wrapping would be undefined.
                long long x = static_cast<long long>(c.x) + dx, y = static_cast<long long>(c.y) + dy,
                          z = static_cast<long long>(c.z) + dz;
                if (x < INT_MIN || x > INT_MAX || y < INT_MIN || y > INT_MAX || z < INT_MIN || z > INT_MAX) continue;
                auto it = grid.find({static_cast<int>(x), static_cast<int>(y), static_cast<int>(z)});
                if (it == grid.end()) continue;
                for (int i : it->second) {
                    float d = (pos[static_cast<size_t>(i)] - p).magnitude();
                    if (d < nearest) {
                        nearest = d;
                        nearestIdx = i;
                    }
                    if (d <= Cutoff) near.emplace_back(i, d);
                }
            }
    if (nearestIdx < 0) return false;
    float total = 0;
    for (auto [i, d] : near) {
        // Falloff counts from the nearest sample, not from p. With distances 0.010 and 0.018 the
        // first gets factor 1 and the second exp(-0.5), about 0.61; a sample more than about 0.03
        // farther than the nearest is skipped.
        float e = d - nearest;
        float g = std::exp(-(e * e) / (2 * Sigma * Sigma));
        if (g < 0.001f) continue;
        for (const Influence& in : weights[static_cast<size_t>(i)])
            if (in.slot >= 0 && in.weight > 0) out.Add(in.slot, g * in.weight);
        total += g;
    }
    // Reached when even the nearest sample is beyond Cutoff, say 0.06 away in a neighbouring cell:
    // near is empty, so that sample's influences are used alone.
    if (total < 1e-6f) {
        for (const Influence& in : weights[static_cast<size_t>(nearestIdx)])
            if (in.slot >= 0 && in.weight > 0) out.Add(in.slot, in.weight);
        total = 1;
    }
    // Divides by the summed sample factors, not by the sum of the entries, so influences left at
    // slot -1 can keep the mix slightly under 1 until Top4 rescales it.
    for (auto& e : out.entries) e.second /= total;
    return true;
}

BoneWeight GarmentSkinSampler::Top4(const Mix& mix) {
    std::vector<std::pair<int, float>> sorted = mix.entries;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    size_t n = std::min<size_t>(sorted.size(), 4);
    float sum = 0;
    for (size_t k = 0; k < n; ++k) sum += sorted[k].second;
    BoneWeight w;
    if (sorted.empty() || !(sum > 0)) return w;
    int* bones[4] = {&w.boneIndex0, &w.boneIndex1, &w.boneIndex2, &w.boneIndex3};
    float* weights[4] = {&w.weight0, &w.weight1, &w.weight2, &w.weight3};
    for (size_t k = 0; k < n; ++k) {
        *bones[k] = sorted[k].first;
        *weights[k] = sorted[k].second / sum;
    }
    return w;
}

// Own bone indices serve directly as slots, because Slots numbers garment bones by index. With
// share 0.25, 0.8 on slot 3 in the mix and 0.6 on own bone 3 merge to 0.2 + 0.45 = 0.65.
BoneWeight GarmentSkinSampler::Blend(const Mix& mix, float share, const BoneWeight& own) {
    Mix blend;
    for (auto [slot, w] : mix.entries) blend.Add(slot, share * w);
    for (auto [bone, w] : Influences(own))
        if (w > 0) blend.Add(bone, (1 - share) * w);
    return Top4(blend);
}

// Call this after the last Slots::Of, or later slots get no bind pose in the copy. Slot baseCount
// + k meets addedBind[k] only when the source has exactly baseCount bind poses.
std::shared_ptr<Mesh> GarmentSkinSampler::CarriedCopy(const Mesh& src, const std::string& suffix, const Slots& slots,
                                                      std::vector<BoneWeight> weights) {
    std::shared_ptr<Mesh> out = src.Clone();
    out->name = src.name + suffix;
    std::vector<Matrix4x4> binds = src.bindposes();
    binds.insert(binds.end(), slots.addedBind.begin(), slots.addedBind.end());
    out->SetBindposes(std::move(binds));
    out->SetBoneWeights(std::move(weights));
    return out;
}

}  // namespace vestrel
