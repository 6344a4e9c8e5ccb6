#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace vestrel {

class GameObject;
class SkinnedMeshRenderer;
class Transform;
struct VrmDocument;

// A loaded avatar's expressions: named weights (0 to 1) that drive blend
// shapes. Weights wait until Apply, which writes every shape an expression
// binds, so lowering a weight lowers its shapes.
class VrmExpressions {
public:
    void SetWeight(std::string_view name, float weight);  // unknown names are ignored
    float GetWeight(std::string_view name) const;
    bool Has(std::string_view name) const;
    std::vector<std::string> Names() const;
    void Apply();

    // Binds the document's expressions to the renderers made from its nodes.
    void Build(const VrmDocument& doc, const std::vector<GameObject*>& nodeObjects);

private:
    struct Target {
        SkinnedMeshRenderer* renderer;
        int shape;
        float weight;
    };
    struct Entry {
        std::string name;
        bool isBinary = false;
        float weight = 0;
        std::vector<Target> targets;
    };
    std::vector<Entry> entries_;
};

// Secondary motion of hair, cloth and accessories: chains of joints, each
// swinging toward its rest direction under stiffness, gravity and drag, and
// kept out of sphere colliders.
class VrmSpringBones {
public:
    struct Joint {
        Transform* bone = nullptr;
        Transform* tail = nullptr;  // the next joint; its distance is kept
        float stiffness = 1, gravityPower = 0, dragForce = 0.5f, hitRadius = 0;
        Vector3 gravityDir{0, -1, 0};
        Quaternion restLocal;
        Vector3 axis;  // toward the tail, in the bone's space
        float length = 0;
        Vector3 currentTail, previousTail;
    };
    struct Collider {
        Transform* node = nullptr;
        Vector3 offset;
        float radius = 0;
    };

    void Build(const VrmDocument& doc, const std::vector<GameObject*>& nodeObjects);
    // One step; the time is clamped so a stalled frame cannot fling the chains.
    void Update(float deltaTime);
    // Back to the rest pose with no motion.
    void Reset();
    size_t jointCount() const;

private:
    struct Chain {
        std::vector<Joint> joints;
        std::vector<int> colliders;
    };
    std::vector<Chain> chains_;
    std::vector<Collider> colliders_;
};

// What a loaded avatar runs besides its bones.
struct VrmRuntime {
    VrmExpressions expressions;
    VrmSpringBones springBones;
};

}  // namespace vestrel
