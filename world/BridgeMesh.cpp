/*
 * Collects quads for bridge solids in one growing batch and turns it into a mesh at the end. Taper
 * and Beam work out the half-axes of two end sections and hand them to Prism, which, like
 * ArchSlice, passes quads to Face with a point inside the solid. Face settles winding and texture
 * coordinates, so a projection must be installed before the faces it is meant for.
 */
#include "world/BridgeMesh.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"

namespace vestrel {

namespace {
// Compares absolute components, so neither the sign nor the length of n matters. For n = (0, 2, 0)
// the face is mapped by x and z; a zero normal falls through to x and y.
Vector2 BoxProjection(Vector3 p, Vector3 n) {
    float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ay > std::fmax(ax, az)) return {0.32f * p.x, 0.32f * p.z};
    if (ax > az) return {0.36f * p.z, 0.31f * p.y};
    return {0.36f * p.x, 0.31f * p.y};
}
}  // namespace

void BridgeMesh::Face(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 core) {
    int s = static_cast<int>(vertices.size());
    Vector3 N = Vector3::Cross(b - a, c - a);
    // A degenerate face (N = 0) counts as facing away and keeps its order.
    if (Vector3::Dot(N, a - core) >= 0)
        vertices.insert(vertices.end(), {a, b, c, d});
    else
        vertices.insert(vertices.end(), {a, d, c, b});
    // N still follows the caller's corner order, so an installed projection may get a normal that
    // points into the solid.
    for (size_t i = static_cast<size_t>(s); i < vertices.size(); ++i)
        uv.push_back(projection ? projection(vertices[i], N) : BoxProjection(vertices[i], N));
    indices.insert(indices.end(), {s, s + 1, s + 2, s, s + 2, s + 3});
}

void BridgeMesh::ArchSlice(Vector3 lowA, Vector3 highA, Vector3 lowB, Vector3 highB, float depth, Vector3 core) {
    Vector3 h = Vector3::forward * (depth / 2);
    Face(lowA - h, lowB - h, highB - h, highA - h, core);
    Face(lowA + h, lowB + h, highB + h, highA + h, core);
    Face(highA - h, highB - h, highB + h, highA + h, core);
    Face(lowA - h, lowB - h, lowB + h, lowA + h, core);
}

void BridgeMesh::Prism(Vector3 start, Vector3 end, Vector3 r0, Vector3 u0, Vector3 r1, Vector3 u1) {
    Vector3 core = (start + end) * 0.5f;
    Face(start - r0 - u0, start + r0 - u0, start + r0 + u0, start - r0 + u0, core);
    Face(end - r1 - u1, end + r1 - u1, end + r1 + u1, end - r1 + u1, core);
    Face(start - r0 - u0, end - r1 - u1, end + r1 - u1, start + r0 - u0, core);
    Face(start + r0 - u0, end + r1 - u1, end + r1 + u1, start + r0 + u0, core);
    Face(start + r0 + u0, end + r1 + u1, end - r1 + u1, start - r0 + u0, core);
    Face(start - r0 + u0, end - r1 + u1, end - r1 - u1, start - r0 - u0, core);
}

void BridgeMesh::Taper(Vector3 foot, Vector3 head, float w0, float d0, float w1, float d1) {
    Prism(foot, head, Vector3::right * (w0 / 2), Vector3::forward * (d0 / 2), Vector3::right * (w1 / 2),
          Vector3::forward * (d1 / 2));
}

void BridgeMesh::Beam(Vector3 start, Vector3 end, float width, float depth) {
    Vector3 dir = (end - start).normalized();
    // The cross product with up shrinks to nothing as a beam nears vertical, so within about 18
    // degrees of it forward takes over.
    Vector3 ref = std::fabs(dir.y) > 0.95f ? Vector3::forward : Vector3::up;
    Vector3 side = Vector3::Cross(ref, dir).normalized();
    Vector3 r = side * (width / 2);
    Vector3 u = Vector3::Cross(dir, side) * (depth / 2);
    Prism(start, end, r, u, r, u);
}

std::shared_ptr<Mesh> BridgeMesh::Finish(const std::string& name) const {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = name;
    if (vertices.size() > static_cast<size_t>(MaxVertices))
        Log::Warning("Bridge batch \"" + name + "\" has " + std::to_string(vertices.size()) +
                     " vertices, more than 16-bit indices reach: it is drawn with 32-bit indices");
    mesh->SetVertices(vertices);
    mesh->SetUVs(0, uv);
    mesh->SetTriangles(indices);
    // Has to come before the upload, which drops the CPU copy.
    mesh->RecalculateNormals();
    mesh->UploadAndDropCpuCopy();
    return mesh;
}

}  // namespace vestrel
