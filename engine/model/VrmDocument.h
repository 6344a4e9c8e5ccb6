#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/model/HumanBone.h"

namespace vestrel {

class Model;

// What a VRM file says beyond plain glTF, read from its extensions
// ("VRMC_vrm" and "VRMC_springBone" for 1.0, "VRM" for 0.x) and checked
// against the model: every node and shape it names exists. Vectors are in
// the engine's frame, after the model has been turned to face +z.
struct VrmDocument {
    static constexpr int MaxExpressions = 256;
    static constexpr int MaxBindsPerExpression = 1024;
    static constexpr int MaxSprings = 512;
    static constexpr int MaxColliders = 1024;
    static constexpr int MaxSpringJoints = 4096;  // over all springs

    struct ShapeBind {
        int node = -1;    // the node whose mesh holds the shape
        int shape = -1;   // blend-shape index in that mesh
        float weight = 1;  // 0 to 1 at full expression
    };
    struct Expression {
        std::string name;  // the 1.0 preset name ("happy", "blink" ...) or the custom name
        bool isBinary = false;
        std::vector<ShapeBind> binds;
    };
    struct Collider {
        int node = -1;
        Vector3 offset;  // in the node's space
        float radius = 0;
    };
    struct Joint {
        int node = -1;
        float stiffness = 1, gravityPower = 0, dragForce = 0.5f, hitRadius = 0;
        Vector3 gravityDir{0, -1, 0};
    };
    struct Spring {
        std::string name;
        std::vector<Joint> joints;   // root first; the last is only the tail
        std::vector<int> colliders;  // into colliders
    };

    int majorVersion = 1;  // 0 for 0.x files
    std::string title;
    std::array<int, HumanBoneCount> humanBones{};  // node index, -1 when absent
    std::vector<Expression> expressions;
    std::vector<Collider> colliders;
    std::vector<Spring> springs;

    // True when the model's extensions hold VRM 0.x data (its front is -z).
    static bool IsVersion0(const Model& model);
    // Reads and checks the extensions of `model`, which must already face
    // +z. Nothing, with the reason, when the file is no VRM or its VRM data
    // names nodes or shapes the model lacks.
    static std::optional<VrmDocument> Read(const Model& model, std::string* error);
};

}  // namespace vestrel
