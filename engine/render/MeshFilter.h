#pragma once
#include <memory>

#include "engine/core/Component.h"

namespace vestrel {

class Mesh;

// Holds the mesh a MeshRenderer on the same object draws.
class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> sharedMesh;
};

}  // namespace vestrel
