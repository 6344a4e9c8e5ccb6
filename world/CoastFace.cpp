#include "world/CoastFace.h"

#include "world/PromenadeMesh.h"

namespace vestrel {

namespace {
// Twice the area below which a triangle is a sliver of float noise.
constexpr float MinDoubleArea = 1e-9f;

bool HasArea(Vector3 a, Vector3 b, Vector3 c) {
    return Vector3::Cross(b - a, c - a).sqrMagnitude() > MinDoubleArea * MinDoubleArea;
}
}  // namespace

void CoastFace(PromenadeMesh& mesh, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 ua, Vector2 ub, Vector2 uc,
               Vector2 ud) {
    bool first = HasArea(a, b, c), second = HasArea(a, c, d);
    if (!first && !second) return;
    // For a flat quad (c - a) x (d - b) is the face normal at twice its area.
    Vector3 n = Vector3::Cross(c - a, d - b).normalized();
    int s = static_cast<int>(mesh.vertices.size());
    mesh.vertices.insert(mesh.vertices.end(), {a, b, c, d});
    mesh.uv.insert(mesh.uv.end(), {ua, ub, uc, ud});
    mesh.normals.insert(mesh.normals.end(), {n, n, n, n});
    if (first) mesh.indices.insert(mesh.indices.end(), {s, s + 1, s + 2});
    if (second) mesh.indices.insert(mesh.indices.end(), {s, s + 2, s + 3});
}

}  // namespace vestrel
