#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace vestrel {

class Mesh;

// The batch for engineering structures. Every face is given a point inside
// its solid (the core) and turns itself to face away from it, so builders may
// list corners in any order. Texture coordinates come from a box projection in
// world space or from an installed projection. No bend, no warp, no stored
// normals (the finished mesh computes them) and 16-bit indices.
class BridgeMesh {
public:
    // (point, unnormalised face normal) -> texture coordinate.
    using Projection = std::function<Vector2(Vector3, Vector3)>;

    std::vector<Vector3> vertices;
    std::vector<int> indices;
    std::vector<Vector2> uv;
    Projection projection;

    // Used by every later face; an empty function restores the box projection.
    void Project(Projection uvProjection) { projection = std::move(uvProjection); }
    void Face(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 core);
    // One slice of an arch ring extruded along z: back, front, extrados and
    // intrados; the radial ends stay open for the neighbouring slices.
    void ArchSlice(Vector3 lowA, Vector3 highA, Vector3 lowB, Vector3 highB, float depth, Vector3 core);
    // A six-faced frustum between the rectangles (r0, u0) at start and (r1, u1) at end.
    void Prism(Vector3 start, Vector3 end, Vector3 r0, Vector3 u0, Vector3 r1, Vector3 u1);
    // A tapered block whose sections stay level and world-aligned.
    void Taper(Vector3 foot, Vector3 head, float w0, float d0, float w1, float d1);
    void Beam(Vector3 start, Vector3 end, float width, float depth);
    // A new mesh of the batch, normals computed, CPU copy dropped after
    // upload; the batch stays as it is.
    std::shared_ptr<Mesh> Finish(const std::string& name) const;

    // 16-bit indices reach this many vertices.
    static constexpr int MaxVertices = 65536;
};

}  // namespace vestrel
