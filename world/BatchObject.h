#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace vestrel {

class GameObject;
class Material;
class Mesh;
class Transform;

// What the world's vertex batches share on their way to the scene.
class BatchObject {
public:
    // A mesh of the lists, one sub-mesh; 32-bit indices from 65,536 vertices
    // on. Bounds are set; the CPU copy is still there.
    static std::shared_ptr<Mesh> MakeMesh(const std::string& name, const std::vector<Vector3>& positions,
                                          const std::vector<Vector3>& normals, const std::vector<Vector2>& uv,
                                          const std::vector<int>& indices);
    // A scene object of that name under parent (at its origin) that draws the
    // mesh with the shared material.
    static GameObject* Create(Transform* parent, const std::string& name, std::shared_ptr<Mesh> mesh,
                              std::shared_ptr<Material> material);
    // A copy of a built prop under parent: names, active flags, layers, local
    // placement, meshes (shared), materials, property blocks and shadow
    // switches, child by child. Colliders and behaviours are not copied.
    static Transform* Copy(const Transform* original, Transform* parent);
    static constexpr int LargeBatchVertices = 65536;
};

}  // namespace vestrel
