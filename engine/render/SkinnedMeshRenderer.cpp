/*
 * Poses a mesh whenever one is wanted for drawing: DrawMesh hands back the shared mesh, keeps the
 * last pose, or runs Skin, which applies blend shapes and then bones into a private mesh. When
 * UsesGpu holds, the bones are left to the vertex shader through BonePalette and Skin does the
 * shapes alone. DrawBounds follows the same split, so the box suits the path taken. Skin works in
 * scratch vectors kept on the renderer, so two calls on one renderer must not overlap.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Mathf.h"
#include "engine/core/QualitySettings.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Mesh.h"

namespace vestrel {

// Weights are stored as given, without a clamp, and the list grows on demand: setting index 3 on
// an empty list makes four entries, the first three 0. A negative index is ignored.
void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (index < 0) return;
    if (weights_.size() <= static_cast<size_t>(index)) weights_.resize(static_cast<size_t>(index) + 1, 0);
    weights_[static_cast<size_t>(index)] = weight;
}

// An index beyond the list reads as 0, so Skin can ask for every shape of the mesh however short
// the list is.
float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    return index >= 0 && static_cast<size_t>(index) < weights_.size() ? weights_[static_cast<size_t>(index)] : 0;
}

// The posed mesh and the scratch buffers are not copied; the clone makes its own when first
// skinned. Its bones still point into the source hierarchy until RemapReferences runs.
Component* SkinnedMeshRenderer::CloneTo(GameObject& target) const {
    auto* copy = target.AddComponent<SkinnedMeshRenderer>();
    CopySettingsTo(*copy);
    copy->sharedMesh = sharedMesh;
    copy->bones = bones;
    copy->rootBone = rootBone;
    copy->maxBonesPerVertex = maxBonesPerVertex;
    copy->gpuSkinning = gpuSkinning;
    copy->localBounds = localBounds;
    copy->updateWhenOffscreen = updateWhenOffscreen;
    copy->weights_ = weights_;
    return copy;
}

void SkinnedMeshRenderer::RemapReferences(const CloneMap& map) {
    for (Transform*& bone : bones) bone = map.Map(bone);
    rootBone = map.Map(rootBone);
}

namespace {

// The shape's delta at a weight: between the two frames around it, or scaled
// from zero up to the first frame.
void AddShape(const BlendShape& shape, float w, std::vector<Vector3>& v, std::vector<Vector3>& n) {
    if (shape.frames.empty() || w == 0) return;
    // After the walk lo is the last frame at or below w and hi the first at or above it, which
    // needs the frames in rising weight order. Past the last frame both are that frame, so its
    // delta is added once in full and not extrapolated.
    const BlendShapeFrame* lo = nullptr;
    const BlendShapeFrame* hi = &shape.frames.front();
    for (const auto& f : shape.frames) {
        if (f.weight <= w) lo = &f;
        if (f.weight >= w) { hi = &f; break; }
        hi = &f;
    }
    // A frame must hold a delta for each vertex; normal deltas may be absent, and then the normals
    // stay as they are.
    auto add = [&](const BlendShapeFrame& f, float k) {
        for (size_t i = 0; i < v.size(); ++i) v[i] += f.deltaVertices[i] * k;
        if (!f.deltaNormals.empty() && !n.empty())
            for (size_t i = 0; i < n.size(); ++i) n[i] += f.deltaNormals[i] * k;
    };
    // Below the first frame the delta scales up from zero: with a first frame at 50, a weight of
    // 25 adds it at 0.5.
    if (!lo) {
        add(*hi, w / hi->weight);
    } else if (lo == hi || w >= hi->weight) {
        add(*hi, hi == lo ? 1.0f : w / hi->weight);
    } else {
        // With frames at 50 and 100 and w at 75, t is 0.5 and each frame gives half its delta.
        float t = (w - lo->weight) / (hi->weight - lo->weight);
        add(*lo, 1 - t);
        add(*hi, t);
    }
}

}  // namespace

void SkinnedMeshRenderer::Skin(Mesh& out, bool withBones) {
    const Mesh& src = *sharedMesh;
    std::vector<Vector3>& v = vertices_;
    std::vector<Vector3>& n = normals_;
    // Each pose starts again from the shared mesh's data, so deltas do not pile up from frame to
    // frame.
    v.assign(src.vertices().begin(), src.vertices().end());
    n.assign(src.normals().begin(), src.normals().end());
    for (int i = 0; i < src.blendShapeCount(); ++i)
        AddShape(src.blendShapes()[static_cast<size_t>(i)], GetBlendShapeWeight(i), v, n);

    const auto& bw = src.boneWeights();
    const auto& bind = src.bindposes();
    // The boxes come out of the skinning loop itself: a vertex of one submesh
    // goes into its box there, and one of several (a seam where two
    // materials meet) into each of theirs after the loop.
    const std::vector<int>& owners = src.VertexSubmeshes();
    std::vector<Vector3>& lo = boundsLo_;
    std::vector<Vector3>& hi = boundsHi_;
    const size_t submeshes = static_cast<size_t>(src.subMeshCount());
    // Inverted infinite boxes let the first point set both corners. A box no point reaches stays
    // inverted, which the box lambda below tests for.
    lo.assign(submeshes + 1, Vector3(Mathf::Infinity, Mathf::Infinity, Mathf::Infinity));
    hi.assign(submeshes + 1, Vector3(-Mathf::Infinity, -Mathf::Infinity, -Mathf::Infinity));
    auto take = [&](size_t i, Vector3 p) {
        lo[submeshes] = Vector3::Min(lo[submeshes], p);
        hi[submeshes] = Vector3::Max(hi[submeshes], p);
        int owner = owners[i];
        if (owner >= 0) {
            lo[static_cast<size_t>(owner)] = Vector3::Min(lo[static_cast<size_t>(owner)], p);
            hi[static_cast<size_t>(owner)] = Vector3::Max(hi[static_cast<size_t>(owner)], p);
        }
    };
    if (withBones && !bw.empty() && !bones.empty()) {
        int limit = BonesPerVertex();
        Matrix4x4 toLocal = transform()->worldToLocalMatrix();
        std::vector<Matrix4x4>& skin = skin_;
        std::vector<char>& valid = boneValid_;
        skin.resize(bones.size());
        valid.resize(bones.size());
        for (size_t b = 0; b < bones.size(); ++b) {
            valid[b] = bones[b] && b < bind.size();
            // Read right to left: bind-pose mesh space to bone space, out to the world, then into
            // this renderer's local space, where the posed vertices are kept.
            if (valid[b]) skin[b] = toLocal * bones[b]->localToWorldMatrix() * bind[b];
        }
        for (size_t i = 0; i < v.size(); ++i) {
            const BoneWeight& w = bw[i];
            const int idx[4] = {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3};
            float wt[4] = {w.weight0, w.weight1, w.weight2, w.weight3};
            float total = 0;
            for (int k = 0; k < 4; ++k) {
                // Influences past the limit, indices out of range and missing bones drop to 0, and
                // dividing by total brings the rest back to a sum of 1: weights 0.5, 0.3, 0.15 and
                // 0.05 with a limit of 2 become 0.625 and 0.375.
                bool ok = k < limit && idx[k] >= 0 && static_cast<size_t>(idx[k]) < bones.size() && valid[static_cast<size_t>(idx[k])];
                if (!ok) wt[k] = 0;
                total += wt[k];
            }
            // With no usable bone the vertex keeps its shaped bind position, but it must still be
            // counted in the boxes.
            if (total <= 0) {
                take(i, v[i]);
                continue;
            }
            Vector3 p, nn;
            for (int k = 0; k < 4; ++k) {
                if (wt[k] == 0) continue;
                const Matrix4x4& m = skin[static_cast<size_t>(idx[k])];
                p += m.MultiplyPoint3x4(v[i]) * (wt[k] / total);
                if (!n.empty()) nn += m.MultiplyVector(n[i]) * (wt[k] / total);
            }
            v[i] = p;
            take(i, p);
            if (!n.empty()) n[i] = nn.normalized();
        }
    } else {
        for (size_t i = 0; i < v.size(); ++i) take(i, v[i]);
    }
    // Indices, UVs, colours and tangents are copied only when the vertex or submesh count differs;
    // otherwise just positions and normals are replaced.
    bool fresh = out.vertexCount() != src.vertexCount() || out.subMeshCount() != src.subMeshCount();
    if (fresh) {
        out.Clear();
        out.SwapVertices(v);
        out.SetUVs(0, src.uv());
        out.SetUVs(1, src.uv2());
        out.SetColors(src.colors());
        out.SetTangents(src.tangents());
        // The weights go along only when the bones are still to be applied by the vertex shader;
        // vertices already posed here must not be bent twice.
        if (!withBones) out.SetBoneWeights(src.boneWeights());
        out.SetIndexFormat(src.indexFormat());
        out.SetSubMeshCount(src.subMeshCount());
        for (int s = 0; s < src.subMeshCount(); ++s) out.SetTriangles(src.GetTriangles(s), s, false);
    } else {
        out.SwapVertices(v);
    }
    // Positions are read from out, since the swap above has taken them from v.
    for (const Mesh::SharedVertex& shared : src.SharedVertices()) {
        const Vector3& p = out.vertices()[shared.vertex];
        lo[static_cast<size_t>(shared.submesh)] = Vector3::Min(lo[static_cast<size_t>(shared.submesh)], p);
        hi[static_cast<size_t>(shared.submesh)] = Vector3::Max(hi[static_cast<size_t>(shared.submesh)], p);
    }
    out.SwapNormals(n);
    if (src.vertices().empty()) {
        out.RecalculateBounds();
        return;
    }
    auto box = [&](size_t s) {
        Bounds b;  // an unused submesh keeps an empty box, as the triangle walk leaves it
        if (lo[s].x <= hi[s].x) b.SetMinMax(lo[s], hi[s]);
        return b;
    };
    subBounds_.resize(submeshes);
    for (size_t s = 0; s < submeshes; ++s) subBounds_[s] = box(s);
    out.SetComputedBounds(box(submeshes), subBounds_);
}

// Applies the bones on the CPU even when drawing leaves them to the GPU. Without a readable shared
// mesh, out is left untouched.
void SkinnedMeshRenderer::BakeMesh(Mesh& out) {
    if (!sharedMesh || !sharedMesh->isReadable()) return;
    Skin(out, true);
}

// Capped at 4, as a BoneWeight holds four influences.
int SkinnedMeshRenderer::BonesPerVertex() const {
    if (maxBonesPerVertex > 0) return std::min(maxBonesPerVertex, 4);
    return QualitySettings::Current().skinWeights == SkinWeights::TwoBones ? 2 : 4;
}

bool SkinnedMeshRenderer::UsesGpu() const {
    return gpuSkinning && sharedMesh && !sharedMesh->boneWeights().empty() && !bones.empty() &&
           bones.size() <= MaxGpuBones;
}

bool SkinnedMeshRenderer::AnyBlendShape() const {
    for (float w : weights_)
        if (w != 0) return true;
    return false;
}

Mesh* SkinnedMeshRenderer::DrawMesh() {
    if (!sharedMesh || !sharedMesh->isReadable()) return sharedMesh.get();
    bool gpu = UsesGpu();
    // On the GPU an unshaped mesh draws as it is; blend shapes still need a copy.
    if (gpu && !AnyBlendShape()) return sharedMesh.get();
    // Off screen, the last pose stands: nobody sees it until the box comes back into view.
    if (skinned_ && !updateWhenOffscreen && HasLocalBounds() && !SeenByAnyCamera()) return skinned_.get();
    if (!skinned_) {
        skinned_ = std::make_unique<Mesh>();
        skinned_->name = sharedMesh->name + " (Skinned)";
        skinned_->MarkDynamic();
    }
    // On the GPU path this mesh carries the blend shapes only, and BonePalette supplies the bones.
    Skin(*skinned_, !gpu);
    return skinned_.get();
}

const std::vector<float>* SkinnedMeshRenderer::BonePalette() {
    if (!UsesGpu()) return nullptr;
    const auto& bind = sharedMesh->bindposes();
    Matrix4x4 toLocal = transform()->worldToLocalMatrix();
    // Twelve floats a bone: the top three rows, row by row, as the fourth row of an affine matrix
    // is fixed. Bone 2, row 1, column 3 lands at 24 + 7 = 31.
    palette_.assign(bones.size() * 12, 0.0f);
    for (size_t b = 0; b < bones.size(); ++b) {
        // A missing bone or bind pose leaves its vertices where they were bound.
        Matrix4x4 m = bones[b] && b < bind.size() ? toLocal * bones[b]->localToWorldMatrix() * bind[b]
                                                  : Matrix4x4::identity;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) palette_[b * 12 + static_cast<size_t>(row * 4 + col)] = m(row, col);
    }
    return &palette_;
}

Bounds SkinnedMeshRenderer::LocalBoundsInWorld() const {
    const Transform* space = rootBone ? rootBone : transform();
    return localBounds.Transformed(space->localToWorldMatrix());
}

// Tests the box against the view frustum of each live camera and stops at the first hit; with no
// live camera the answer is false.
bool SkinnedMeshRenderer::SeenByAnyCamera() const {
    Bounds world = LocalBoundsInWorld();
    for (Camera* c : Camera::allCameras()) {
        if (!c->isLive()) continue;
        CameraItem item = c->ToItem();
        if (RenderPipeline::InFrustum(item.projection * item.worldToCamera, world)) return true;
    }
    return false;
}

// The first case uses the same box as the off-screen test in DrawMesh, so a skipped pose and its
// culling agree. It covers the whole mesh whichever submesh is asked for.
Bounds SkinnedMeshRenderer::DrawBounds(Mesh& mesh, int submesh) {
    if (HasLocalBounds() && !updateWhenOffscreen) return LocalBoundsInWorld();
    if (!UsesGpu()) return Renderer::DrawBounds(mesh, submesh);
    // The bind-pose box no longer holds an animated mesh: take the bones'
    // spread, grown by the mesh's own size.
    Bounds b(bones[0] ? bones[0]->position() : transform()->position(), Vector3::zero);
    for (Transform* bone : bones)
        if (bone) b.Encapsulate(bone->position());
    Vector3 grow = mesh.bounds().extents;
    // The largest half-size goes on every axis, because a turned bone can point the mesh's long
    // side any way: extents 0.5, 1, 0.25 grow the box by 1 all round.
    float r = std::max(grow.x, std::max(grow.y, grow.z));
    b.extents += Vector3(r, r, r);
    return b;
}

}  // namespace vestrel
