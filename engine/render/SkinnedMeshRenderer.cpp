#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/QualitySettings.h"
#include "engine/render/Mesh.h"

namespace vestrel {

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (index < 0) return;
    if (weights_.size() <= static_cast<size_t>(index)) weights_.resize(static_cast<size_t>(index) + 1, 0);
    weights_[static_cast<size_t>(index)] = weight;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    return index >= 0 && static_cast<size_t>(index) < weights_.size() ? weights_[static_cast<size_t>(index)] : 0;
}

namespace {

// The shape's delta at a weight: between the two frames around it, or scaled
// from zero up to the first frame.
void AddShape(const BlendShape& shape, float w, std::vector<Vector3>& v, std::vector<Vector3>& n) {
    if (shape.frames.empty() || w == 0) return;
    const BlendShapeFrame* lo = nullptr;
    const BlendShapeFrame* hi = &shape.frames.front();
    for (const auto& f : shape.frames) {
        if (f.weight <= w) lo = &f;
        if (f.weight >= w) { hi = &f; break; }
        hi = &f;
    }
    auto add = [&](const BlendShapeFrame& f, float k) {
        for (size_t i = 0; i < v.size(); ++i) v[i] += f.deltaVertices[i] * k;
        if (!f.deltaNormals.empty() && !n.empty())
            for (size_t i = 0; i < n.size(); ++i) n[i] += f.deltaNormals[i] * k;
    };
    if (!lo) {
        add(*hi, w / hi->weight);
    } else if (lo == hi || w >= hi->weight) {
        add(*hi, hi == lo ? 1.0f : w / hi->weight);
    } else {
        float t = (w - lo->weight) / (hi->weight - lo->weight);
        add(*lo, 1 - t);
        add(*hi, t);
    }
}

}  // namespace

void SkinnedMeshRenderer::Skin(Mesh& out) {
    const Mesh& src = *sharedMesh;
    std::vector<Vector3> v = src.vertices();
    std::vector<Vector3> n = src.normals();
    for (int i = 0; i < src.blendShapeCount(); ++i)
        AddShape(src.blendShapes()[static_cast<size_t>(i)], GetBlendShapeWeight(i), v, n);

    const auto& bw = src.boneWeights();
    const auto& bind = src.bindposes();
    if (!bw.empty() && !bones.empty()) {
        int limit = maxBonesPerVertex;
        if (limit <= 0) {
            auto q = QualitySettings::Current().skinWeights;
            limit = q == SkinWeights::TwoBones ? 2 : 4;
        }
        Matrix4x4 toLocal = transform()->worldToLocalMatrix();
        std::vector<Matrix4x4> skin(bones.size());
        std::vector<bool> valid(bones.size());
        for (size_t b = 0; b < bones.size(); ++b) {
            valid[b] = bones[b] && b < bind.size();
            if (valid[b]) skin[b] = toLocal * bones[b]->localToWorldMatrix() * bind[b];
        }
        for (size_t i = 0; i < v.size(); ++i) {
            const BoneWeight& w = bw[i];
            const int idx[4] = {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3};
            float wt[4] = {w.weight0, w.weight1, w.weight2, w.weight3};
            float total = 0;
            for (int k = 0; k < 4; ++k) {
                bool ok = k < limit && idx[k] >= 0 && static_cast<size_t>(idx[k]) < bones.size() && valid[static_cast<size_t>(idx[k])];
                if (!ok) wt[k] = 0;
                total += wt[k];
            }
            if (total <= 0) continue;
            Vector3 p, nn;
            for (int k = 0; k < 4; ++k) {
                if (wt[k] == 0) continue;
                const Matrix4x4& m = skin[static_cast<size_t>(idx[k])];
                p += m.MultiplyPoint3x4(v[i]) * (wt[k] / total);
                if (!n.empty()) nn += m.MultiplyVector(n[i]) * (wt[k] / total);
            }
            v[i] = p;
            if (!n.empty()) n[i] = nn.normalized();
        }
    }
    bool fresh = out.vertexCount() != src.vertexCount() || out.subMeshCount() != src.subMeshCount();
    if (fresh) {
        out.Clear();
        out.SetVertices(v);
        out.SetUVs(0, src.uv());
        out.SetUVs(1, src.uv2());
        out.SetColors(src.colors());
        out.SetTangents(src.tangents());
        out.SetIndexFormat(src.indexFormat());
        out.SetSubMeshCount(src.subMeshCount());
        for (int s = 0; s < src.subMeshCount(); ++s) out.SetTriangles(src.GetTriangles(s), s, false);
    } else {
        out.SetVertices(v);
    }
    out.SetNormals(n);
    out.RecalculateBounds();
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) {
    if (!sharedMesh || !sharedMesh->isReadable()) return;
    Skin(out);
}

Mesh* SkinnedMeshRenderer::DrawMesh() {
    if (!sharedMesh || !sharedMesh->isReadable()) return sharedMesh.get();
    if (!skinned_) {
        skinned_ = std::make_unique<Mesh>();
        skinned_->name = sharedMesh->name + " (Skinned)";
        skinned_->MarkDynamic();
    }
    Skin(*skinned_);
    return skinned_.get();
}

}  // namespace vestrel
