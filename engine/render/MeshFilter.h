#pragma once
#include <memory>

#include "engine/core/GameObject.h"

namespace vestrel {

class Mesh;

// Holds the mesh a MeshRenderer on the same object draws.
class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> sharedMesh;

    Component* CloneTo(GameObject& target) const override {
        auto* copy = target.AddComponent<MeshFilter>();
        copy->sharedMesh = sharedMesh;
        return copy;
    }
};

}  // namespace vestrel
