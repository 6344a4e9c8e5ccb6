/*
 * Turns simple building shapes into flat-shaded triangles in four parallel lists, which Finish
 * makes into one mesh object. The solid shapes break down into Quad, which bends each corner and
 * passes the result to SurfaceQuad. RoofTriangle and Triangle bend their own corners, while
 * SurfaceQuad and WheelHub store them as given. Each shape reads the vertex count before
 * appending, since its indices are relative to that start. Finish clears the lists, so the same
 * mesh can be filled again.
 */
#include "world/ShopMesh.h"

#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "rules/JongnoAlignment.h"
#include "world/BatchObject.h"
#include "world/MillakBend.h"

namespace vestrel {

namespace {
Vector3 Bend(Vector3 p) { return MillakBend::Architecture(p); }
constexpr float Tau = 2 * std::numbers::pi_v<float>;
}  // namespace

void ShopMesh::Append(Vector3 p, Vector3 n, Vector2 t) {
    positions.push_back(p);
    normals.push_back(n);
    uvs.push_back(t);
}

void ShopMesh::SurfaceQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Rect uv) {
    int s = Count();
    // Triangles are wound a, c, b to agree with this normal. For a = (0, 0, 0), b = (1, 0, 0), c =
    // (1, 1, 0) the cross product is (0, 0, -1), so a quad drawn right and then up faces -z.
    // Corner d has no say in the normal.
    Vector3 n = Vector3::Cross(c - a, b - a).normalized();
    Append(a, n, {uv.x, uv.y});
    Append(b, n, {uv.x + uv.width, uv.y});
    Append(c, n, {uv.x + uv.width, uv.y + uv.height});
    Append(d, n, {uv.x, uv.y + uv.height});
    indices.insert(indices.end(), {s, s + 2, s + 1, s, s + 3, s + 2});
}

// Only the corners are bent, so the edges between them stay straight; a long face follows the bend
// only if it is split into several quads.
void ShopMesh::Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Rect uv) {
    SurfaceQuad(Bend(a), Bend(b), Bend(c), Bend(d), uv);
}

void ShopMesh::RoofTriangle(Vector3 a, Vector3 b, Vector3 c) {
    int s = Count();
    // Stored as a, c, b, so that plain ascending indices give the same winding as the other
    // shapes. The normal stays up even on a slope, and the order of the corners decides which side
    // is drawn.
    Append(Bend(a), Vector3::up, {a.x * 0.25f, a.z * 0.25f});
    Append(Bend(c), Vector3::up, {c.x * 0.25f, c.z * 0.25f});
    Append(Bend(b), Vector3::up, {b.x * 0.25f, b.z * 0.25f});
    indices.insert(indices.end(), {s, s + 1, s + 2});
}

void ShopMesh::Triangle(Vector3 a, Vector3 b, Vector3 c, Rect uv) {
    int s = Count();
    Vector3 a1 = Bend(a), b1 = Bend(b), c1 = Bend(c);
    Vector3 n = Vector3::Cross(c1 - a1, b1 - a1).normalized();
    Append(a1, n, {uv.x, uv.y});
    Append(b1, n, {uv.x + uv.width, uv.y});
    // The third corner takes the middle of the rectangle's far edge, so the image narrows to a
    // point there.
    Append(c1, n, {uv.x + uv.width / 2, uv.y + uv.height});
    indices.insert(indices.end(), {s, s + 2, s + 1});
}

// Faces out of the wall, against In, as long as l < r and b < t; swapping one pair turns it round.
void ShopMesh::Panel(const ShopPlane& plane, float l, float b, float r, float t, float depth, Rect uv) {
    Quad(plane.At(l, b, depth), plane.At(r, b, depth), plane.At(r, t, depth), plane.At(l, t, depth), uv);
}

void ShopMesh::Part(const ShopPlane& plane, float l, float b, float r, float t, float depth, Rect uv, float width,
                    float height) {
    // With width 4, l = 1 and r = 3, the share starts a quarter of the way into the image and
    // spans half of it. Width and height are divisors and must not be zero.
    Rect share(uv.x + uv.width * l / width, uv.y + uv.height * b / height, uv.width * (r - l) / width,
               uv.height * (t - b) / height);
    Panel(plane, l, b, r, t, depth, share);
}

void ShopMesh::Reveal(const ShopPlane& p, float l, float b, float r, float t, float depth, Rect uv) {
    Vector3 lb = p.At(l, b, 0), rb = p.At(r, b, 0), rt = p.At(r, t, 0), lt = p.At(l, t, 0);
    Vector3 h = p.In * depth;
    // The four sides run sill, right jamb, head, left jamb. That order turns each face toward the
    // inside of the opening.
    Quad(lb, rb, rb + h, lb + h, uv);
    Quad(rb, rt, rt + h, rb + h, uv);
    Quad(rt, lt, lt + h, rt + h, uv);
    Quad(lt, lb, lb + h, lt + h, uv);
}

void ShopMesh::Vessel(Vector3 foot, float radius, float height, Rect finish, std::span<const Vector2> profile,
                      int sides) {
    if (profile.empty()) profile = VaseProfile;
    // Checked after the default is filled in, so an empty profile passes but a single point, which
    // spans no band, adds nothing.
    if (sides < 1 || profile.size() < 2) return;
    auto ring = [&](Vector2 q, float theta) {
        return foot + Vector3::up * (q.y * height) +
               Vector3(std::cos(theta) * radius * q.x, 0, std::sin(theta) * radius * q.x);
    };
    for (int i = 0; i < sides; ++i) {
        float t0 = Tau * static_cast<float>(i) / static_cast<float>(sides);
        float t1 = Tau * static_cast<float>(i + 1) / static_cast<float>(sides);
        // Each side gets one quad per pair of neighbouring profile points: 12 sides with the
        // 5-point default make 48. Each quad shows the whole finish rectangle.
        for (size_t k = 1; k < profile.size(); ++k)
            Quad(ring(profile[k - 1], t0), ring(profile[k - 1], t1), ring(profile[k], t1), ring(profile[k], t0),
                 finish);
    }
}

void ShopMesh::Disc(Vector3 center, float radius, float height, Rect uv) {
    Vector3 bottom = center - Vector3::up * (height / 2), top = center + Vector3::up * (height / 2);
    auto at = [&](Vector3 c, float theta) { return c + Vector3(std::cos(theta) * radius, 0, std::sin(theta) * radius); };
    for (int i = 0; i < 16; ++i) {
        // Steps of pi / 8, so 16 of them close the circle; the loop count and this divisor must
        // change together.
        float t0 = static_cast<float>(i) * std::numbers::pi_v<float> / 8;
        float t1 = static_cast<float>(i + 1) * std::numbers::pi_v<float> / 8;
        Quad(at(bottom, t0), at(bottom, t1), at(top, t1), at(top, t0), uv);
        // First and last corners coincide: one triangle is empty, the other faces up.
        Quad(top, at(top, t0), at(top, t1), top, uv);
    }
}

void ShopMesh::Beam(Vector3 start, Vector3 end, float width, Rect uv) {
    Vector3 dir = (end - start).normalized();
    // The cross product with forward shrinks to nothing for a beam along z, so a nearly parallel
    // beam takes right as its reference instead.
    Vector3 ref = std::fabs(dir.z) > 0.95f ? Vector3::right : Vector3::forward;
    Vector3 S = Vector3::Cross(dir, ref).normalized() * (width / 2);
    // S x dir, not dir x S: the other order points every face at the axis.
    Vector3 T = Vector3::Cross(S, dir).normalized() * (width / 2);
    Quad(start + S + T, start - S + T, end - S + T, end + S + T, uv);
    Quad(start - S + T, start - S - T, end - S - T, end - S + T, uv);
    Quad(start - S - T, start + S - T, end + S - T, end - S - T, uv);
    Quad(start + S - T, start + S + T, end + S + T, end + S - T, uv);
}

void ShopMesh::Prism(Vector3 a, Vector3 b, Vector3 c, Vector3 e, Vector3 up, Rect uv) {
    Quad(a, b, b + up, a + up, uv);
    Quad(b, c, c + up, b + up, uv);
    Quad(c, e, e + up, c + up, uv);
    Quad(e, a, a + up, e + up, uv);
    Quad(a + up, b + up, c + up, e + up, uv);
    // The underside runs through the base in reverse, so that it faces away from the top.
    Quad(e, c, b, a, uv);
}

void ShopMesh::Box(float x, float y, float z, float w, float h, float d, Rect uv) {
    // Here y is the centre, while Prism wants the base: y = 1 with h = 0.5 starts at 0.75.
    float y0 = y - h / 2;
    Prism({x - w / 2, y0, z - d / 2}, {x + w / 2, y0, z - d / 2}, {x + w / 2, y0, z + d / 2}, {x - w / 2, y0, z + d / 2},
          Vector3::up * h, uv);
}

// The rim vertices are shared between neighbouring triangles, which works because the whole fan
// has one normal. Side multiplies both the normal and the u offset, so it should be 1 or -1; the
// sign also mirrors the image.
void ShopMesh::WheelHub(Vector3 center, float side, float radius, int segments, Rect image) {
    if (segments < 1) return;
    int s = Count();
    Vector3 n = Vector3::right * side;
    float cx = image.x + image.width / 2, cy = image.y + image.height / 2;
    Append(center, n, {cx, cy});
    for (int k = 0; k < segments; ++k) {
        float theta = Tau * static_cast<float>(k) / static_cast<float>(segments);
        Append({center.x, center.y + std::sin(theta) * radius, center.z + std::cos(theta) * radius}, n,
               {cx + image.width * std::cos(theta) * side / 2, cy + image.height * std::sin(theta) / 2});
    }
    for (int k = 0; k < segments; ++k) {
        // The modulo closes the fan: with 8 segments the last triangle goes from rim vertex 7 back
        // to rim vertex 0.
        int rim = s + 1 + k, next = s + 1 + (k + 1) % segments;
        if (side < 0)
            indices.insert(indices.end(), {s, rim, next});
        else
            indices.insert(indices.end(), {s, next, rim});
    }
}

GameObject* ShopMesh::Finish(Transform* parent, const std::string& name, std::shared_ptr<Material> mat,
                             bool castShadows, bool jongno) {
    if (indices.empty()) return nullptr;
    // Works on corners that were already bent when they were added, and must come before MakeMesh
    // so the mesh gets the warped lists.
    if (jongno) JongnoAlignment::Warp(positions, normals, uvs, indices);
    auto mesh = BatchObject::MakeMesh(name, positions, normals, uvs, indices);
    mesh->UploadAndDropCpuCopy();
    GameObject* go = BatchObject::Create(parent, name, mesh, std::move(mat));
    go->GetComponent<MeshRenderer>()->shadowCastingMode = castShadows ? ShadowCastingMode::On : ShadowCastingMode::Off;
    positions.clear();
    normals.clear();
    uvs.clear();
    indices.clear();
    return go;
}

}  // namespace vestrel
