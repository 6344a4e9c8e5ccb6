#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

namespace vestrel {

class Mesh;
class Transform;

// A mesh bent by bones and blend shapes. On the CPU (the default) it is
// skinned each frame into a mesh of its own; with gpuSkinning the vertex
// shader does the bones (up to 256; more fall back to the CPU) and only blend
// shapes in use are applied on the CPU. The shared mesh stays as loaded.
// Blend-shape weights run 0 to 100 per shape, as the shapes' frame weights do.
class SkinnedMeshRenderer : public Renderer {
public:
    std::shared_ptr<Mesh> sharedMesh;
    std::vector<Transform*> bones;  // not owned; a missing bone leaves its vertices at the bind pose
    Transform* rootBone = nullptr;
    // Bones per vertex; 0 follows QualitySettings::skinWeights.
    int maxBonesPerVertex = 0;
    bool gpuSkinning = false;
    static constexpr size_t MaxGpuBones = 256;
    // The mesh's box in the root bone's space (the renderer's own without a
    // root bone), as at the bind pose. When set (not of zero size) the draw is
    // bounded by it and, unless updateWhenOffscreen, the skinning is skipped
    // while that box lies outside every camera; a zero box keeps bounding by
    // the skinned mesh of each frame.
    Bounds localBounds;
    bool updateWhenOffscreen = false;

    void SetBlendShapeWeight(int index, float weight);
    float GetBlendShapeWeight(int index) const;
    // Whether the next draw is skinned by the vertex shader.
    bool UsesGpuSkinning() const { return UsesGpu(); }
    // The current pose in this renderer's local space.
    void BakeMesh(Mesh& out);

    // A copy's bones are the copied hierarchy's; bones outside it stay shared.
    Component* CloneTo(GameObject& target) const override;
    void RemapReferences(const CloneMap& map) override;

protected:
    Mesh* DrawMesh() override;
    const std::vector<float>* BonePalette() override;
    Bounds DrawBounds(Mesh& mesh, int submesh) override;
    int BonesPerVertex() const override;
    bool BatchesShadow(const Mesh& mesh) const override { return &mesh == skinned_.get(); }

private:
    void Skin(Mesh& out, bool withBones);
    bool UsesGpu() const;
    bool AnyBlendShape() const;
    bool HasLocalBounds() const { return localBounds.extents != Vector3::zero; }
    Bounds LocalBoundsInWorld() const;
    bool SeenByAnyCamera() const;
    std::vector<float> palette_;
    std::vector<float> weights_;
    std::unique_ptr<Mesh> skinned_;
    // Reused by every skinning, so a posed frame does not go to the heap.
    std::vector<Vector3> vertices_, normals_;
    std::vector<Matrix4x4> skin_;
    std::vector<char> boneValid_;
    std::vector<Vector3> boundsLo_, boundsHi_;  // one a submesh, the whole mesh's last
    std::vector<Bounds> subBounds_;
};

}  // namespace vestrel
