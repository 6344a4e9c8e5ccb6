#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector3.h"
#include "engine/render/Mesh.h"

namespace vestrel {

class SkinnedMeshRenderer;
class Transform;

// A crease at the front of each hip when the thigh is lifted forward: body
// meshes get two corrective blend shapes at bind time (cached per source mesh
// id for the process), whose weights then follow each thigh's forward swing
// relative to the pelvis. One instance belongs to each bound model.
class HipCreaseCorrective {
public:
    static constexpr const char* ShapeL = "WK_HipCrease_L";
    static constexpr const char* ShapeR = "WK_HipCrease_R";
    static constexpr float Depth = 0.025f;      // deepest inward push
    static constexpr float FoldStart = -0.06f;  // along the thigh, as a fraction of its length
    static constexpr float FoldPeak = 0.1f;
    static constexpr float FoldEnd = 0.34f;
    static constexpr float LiftStart = 0.2f;  // forward component of the thigh where the shapes begin
    static constexpr float LiftFull = 0.8f;

    struct Target {
        SkinnedMeshRenderer* smr = nullptr;
        int l = -1, r = -1;
        int objectId = 0;  // the renderer's object, to tell whether it still exists
    };

    bool Active() const { return !targets_.empty(); }
    const std::vector<Target>& Targets() const { return targets_; }

    void Bind(Transform* root, Transform* pelvisBone, Transform* leftThigh, Transform* leftCalf, Transform* rightThigh,
              Transform* rightCalf, Vector3 forward, bool batchMode = Application::isBatchMode());
    void Update(bool enabled);

    static float Lift(const Transform* thigh, const Transform* calf, Vector3 pelvisForward);
    static std::shared_ptr<Mesh> Build(SkinnedMeshRenderer* body, Transform* root,
                                       bool batchMode = Application::isBatchMode());
    // One position delta per vertex for side "_l" or "_r", or none without
    // that side's thigh and calf; `count` receives the vertices moved.
    static std::optional<std::vector<Vector3>> Shape(const std::vector<Transform*>& bones,
                                                     const std::vector<Matrix4x4>& bind,
                                                     const std::vector<BoneWeight>& weights,
                                                     const std::vector<Vector3>& verts,
                                                     const std::vector<Vector3>& normals, Vector3 meshForward,
                                                     const std::string& side, int& count);
    static bool Produced(const Mesh& mesh);

private:
    std::vector<Target> targets_;
    Transform* pelvis_ = nullptr;
    Transform* thighL_ = nullptr;
    Transform* calfL_ = nullptr;
    Transform* thighR_ = nullptr;
    Transform* calfR_ = nullptr;
    Vector3 pelvisForwardLocal_;
};

}  // namespace vestrel
