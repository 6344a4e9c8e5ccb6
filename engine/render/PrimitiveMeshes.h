#pragma once
#include <memory>

namespace vestrel {

class Mesh;

enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };

// The engine's built-in shapes, made once and shared: a 1 m cube, a sphere
// 1 m across, a cylinder and a capsule 2 m tall and 1 m across, a 10 m plane
// facing +y and a 1 m quad facing -z (toward a camera looking along +z).
class PrimitiveMeshes {
public:
    static std::shared_ptr<Mesh> Get(PrimitiveType type);
};

}  // namespace vestrel
