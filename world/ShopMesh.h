#pragma once
#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "world/ShopPlane.h"

namespace vestrel {

class GameObject;
class Material;
class Transform;

// The growing batch for buildings, storefronts, roofs, street furniture and
// backdrops. Every corner of the quad-based primitives goes through
// MillakBend::Architecture on the way in, so builders work in unbent world
// coordinates. Normals are flat: faces never share vertices. A UV rectangle
// (x, y, width, height) has its corners at (x, y), (x + w, y), (x + w, y + h),
// (x, y + h) in corner order. Finish turns the batch into one object and
// empties it for the next band.
class ShopMesh {
public:
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<int> indices;

    // (radius factor, height factor) from the foot up: the default lathe profile.
    static constexpr std::array<Vector2, 5> VaseProfile = {
        Vector2(0.54f, 0), Vector2(1, 0.26f), Vector2(0.81f, 0.65f), Vector2(0.36f, 0.9f), Vector2(0.39f, 1.0f)};

    // One flat quad, corners used as given; it faces (c - a) x (b - a).
    void SurfaceQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Rect uv);
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Rect uv);
    // Normal straight up; texture from the unbent x and z, 4 m per repeat.
    void RoofTriangle(Vector3 a, Vector3 b, Vector3 c);
    void Triangle(Vector3 a, Vector3 b, Vector3 c, Rect uv);
    void Panel(const ShopPlane& plane, float l, float b, float r, float t, float depth, Rect uv);
    // A panel showing only its own share of an image laid over width x height.
    void Part(const ShopPlane& plane, float l, float b, float r, float t, float depth, Rect uv, float width,
              float height);
    // The sill, jambs and head of an opening recessed by depth.
    void Reveal(const ShopPlane& p, float l, float b, float r, float t, float depth, Rect uv);
    // A lathe-turned pot; an empty profile means VaseProfile. No lid, no bottom.
    void Vessel(Vector3 foot, float radius, float height, Rect finish, std::span<const Vector2> profile, int sides);
    // A 16-sided disc: rim and top, no underside.
    void Disc(Vector3 center, float radius, float height, Rect uv);
    // A square beam, four sides facing away from its axis, open ends.
    void Beam(Vector3 start, Vector3 end, float width, Rect uv);
    void Box(float x, float y, float z, float w, float h, float d, Rect uv);
    // Six faces over the base a, b, c, e lifted by up; outward for a base
    // ordered (x-, z-), (x+, z-), (x+, z+), (x-, z+) and up pointing up.
    void Prism(Vector3 a, Vector3 b, Vector3 c, Vector3 e, Vector3 up, Rect uv);
    // A flat fan in the plane x = center.x facing +x (side > 0) or -x, not bent.
    void WheelHub(Vector3 center, float side, float radius, int segments, Rect image);

    // One mesh object under parent (Jongno batches warped to the survey first),
    // its CPU copy dropped after upload; then the lists are emptied, keeping
    // their capacity. Does nothing, and keeps the lists, when there are no
    // triangles. Returns the object made, or null.
    GameObject* Finish(Transform* parent, const std::string& name, std::shared_ptr<Material> mat, bool castShadows,
                       bool jongno);

private:
    void Append(Vector3 p, Vector3 n, Vector2 t);
    int Count() const { return static_cast<int>(positions.size()); }
};

}  // namespace vestrel
