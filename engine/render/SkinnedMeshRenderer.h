#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace vestrel {

class Mesh;
class Transform;

// A mesh bent by bones and blend shapes, skinned on the CPU each frame into a
// mesh of its own (the shared mesh stays as loaded). Blend-shape weights run
// 0 to 100 per shape, as the shapes' frame weights do.
class SkinnedMeshRenderer : public Renderer {
public:
    std::shared_ptr<Mesh> sharedMesh;
    std::vector<Transform*> bones;  // not owned; a missing bone leaves its vertices at the bind pose
    Transform* rootBone = nullptr;
    // Bones per vertex; 0 follows QualitySettings::skinWeights.
    int maxBonesPerVertex = 0;

    void SetBlendShapeWeight(int index, float weight);
    float GetBlendShapeWeight(int index) const;
    // The current pose in this renderer's local space.
    void BakeMesh(Mesh& out);

protected:
    Mesh* DrawMesh() override;

private:
    void Skin(Mesh& out);
    std::vector<float> weights_;
    std::unique_ptr<Mesh> skinned_;
};

}  // namespace vestrel
