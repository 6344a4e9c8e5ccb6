/*
 * Checks a mesh before Bullet reads its arrays in place, and returns the first fault found as
 * text.
 */
#include "engine/physics/CollisionMesh.h"

#include <cmath>

namespace vestrel {

std::string CollisionMesh::Problem() const {
    // Bullet's compressed tree numbers triangles in 21 bits.
    if (triangles.size() / 3 >= (1u << 21))
        return std::to_string(triangles.size() / 3) + " triangles are more than one mesh collider takes";
    // At most 2,097,151 whole triangles get this far.
    if (triangles.size() % 3 != 0)
        return "triangle index count " + std::to_string(triangles.size()) + " is not a multiple of 3";
    for (int index : triangles)
        if (index < 0 || index >= static_cast<int>(vertices.size()))
            return "triangle index " + std::to_string(index) + " is outside the " +
                   std::to_string(vertices.size()) + " vertices";
    for (const Vector3& v : vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return "a vertex is not a finite number";
    // An empty mesh also ends up here, since 0 is a multiple of 3 and both loops are skipped.
    return {};
}

}  // namespace vestrel
