#pragma once
#include <string>
#include <vector>

#include "engine/core/Vector3.h"

namespace vestrel {

// Triangles for a mesh collider, in the collider's local space. A triangle's
// front is the side (b - a) x (c - a) points to, i.e. the side from which its
// corners run clockwise in our left-handed frame, as for rendering.
struct CollisionMesh {
    std::vector<Vector3> vertices;
    std::vector<int> triangles;  // three vertex indices per triangle

    // Empty when the mesh can be used; otherwise why not (index count, an
    // index out of range, a vertex that is not a finite number).
    std::string Problem() const;
};

}  // namespace vestrel
