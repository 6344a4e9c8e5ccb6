/*
 * Converts wall coordinates to unbent world points; boxes placed in them go to ShopMesh, which
 * bends the corners.
 */
#include "world/ShopPlane.h"

#include "world/ShopMesh.h"

namespace vestrel {

ShopPlane::ShopPlane(Vector3 origin, Vector3 along)
    : Origin(origin), Along(along), In(Vector3::Cross(along, Vector3::up)) {}

Vector3 ShopPlane::At(float u, float v, float depth) const { return Origin + Along * u + Vector3::up * v + In * depth; }

// In is derived again from the same Along, so depth still counts from the same wall face.
ShopPlane ShopPlane::Offset(float u, float v) const { return ShopPlane(At(u, v, 0), Along); }

void ShopPlane::Fitting(ShopMesh& mesh, float u, float v, float depth, float w, float h, float d, Rect uv) const {
    // Prism grows upward from its base, so the centre is lowered by half the height.
    float b = v - h / 2;
    mesh.Prism(At(u - w / 2, b, depth - d / 2), At(u + w / 2, b, depth - d / 2), At(u + w / 2, b, depth + d / 2),
               At(u - w / 2, b, depth + d / 2), Vector3::up * h, uv);
}

}  // namespace vestrel
