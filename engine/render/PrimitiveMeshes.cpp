/*
 * Generates the six built-in shapes on first request and hands out the same mesh for each
 * afterwards. A shape fills a Builder with vertices and clockwise triangles, which Build turns
 * into a Mesh; the round shapes only supply a profile for Lathe to sweep around y. Callers share
 * the instance, so an edit to it shows wherever it is used; Mesh::Clone gives a separate copy.
 */
#include "engine/render/PrimitiveMeshes.h"

#include <cmath>
#include <vector>

#include "engine/core/Mathf.h"
#include "engine/render/Mesh.h"

namespace vestrel {
namespace {

struct Builder {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> t;
    // Pushing to all three arrays together keeps their lengths equal, as Mesh demands; the
    // returned index is what triangles refer to.
    int Add(Vector3 p, Vector3 normal, Vector2 u) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(u);
        return static_cast<int>(v.size()) - 1;
    }
    // A quad a, b, c, d, seen clockwise from its front.
    void Quad(int a, int b, int c, int d) { t.insert(t.end(), {a, b, c, a, c, d}); }
    std::shared_ptr<Mesh> Build(const char* name) {
        auto m = std::make_shared<Mesh>();
        m->name = name;
        // Vertices go first because the mesh checks the other arrays and the indices against their
        // count. Tangents come last, once normals, UVs and triangles are in place.
        m->SetVertices(v);
        m->SetNormals(n);
        m->SetUVs(0, uv);
        m->SetTriangles(t);
        m->RecalculateTangents();
        return m;
    }
};

std::shared_ptr<Mesh> Cube() {
    Builder b;
    const Vector3 dirs[6] = {Vector3::right, Vector3::left, Vector3::up, Vector3::down, Vector3::forward, Vector3::back};
    for (Vector3 nrm : dirs) {
        // Two axes across the face so that (u x v) points out of it.
        Vector3 up = std::fabs(nrm.y) > 0.5f ? Vector3::forward : Vector3::up;
        // If up were parallel to the normal this would be zero, hence forward on the top and
        // bottom. For the +x face, up is +y and right becomes +z.
        Vector3 right = Vector3::Cross(nrm, up);
        Vector3 c = nrm * 0.5f;
        int a = b.Add(c - right * 0.5f - up * 0.5f, nrm, {0, 0});
        int bb = b.Add(c - right * 0.5f + up * 0.5f, nrm, {0, 1});
        int cc = b.Add(c + right * 0.5f + up * 0.5f, nrm, {1, 1});
        int d = b.Add(c + right * 0.5f - up * 0.5f, nrm, {1, 0});
        b.Quad(a, bb, cc, d);
    }
    return b.Build("Cube");
}

std::shared_ptr<Mesh> Plane() {
    Builder b;
    const int cells = 10;
    // Eleven points a side make ten cells: 121 vertices and 200 triangles, with x and z running
    // from 5 down to -5.
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            b.Add({5.0f - x * 1.0f, 0, 5.0f - z * 1.0f}, Vector3::up, {x / 10.0f, z / 10.0f});
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // First corner of the cell. A row holds 11 points, so adding cells + 1 steps to the
            // next row.
            int i = z * (cells + 1) + x;
            b.Quad(i, i + cells + 1, i + cells + 2, i + 1);
        }
    return b.Build("Plane");
}

std::shared_ptr<Mesh> QuadMesh() {
    Builder b;
    // Lower left, upper left, upper right, lower right is clockwise seen from -z, so the front
    // agrees with the back normal.
    int a = b.Add({-0.5f, -0.5f, 0}, Vector3::back, {0, 0});
    int c = b.Add({-0.5f, 0.5f, 0}, Vector3::back, {0, 1});
    int d = b.Add({0.5f, 0.5f, 0}, Vector3::back, {1, 1});
    int e = b.Add({0.5f, -0.5f, 0}, Vector3::back, {1, 0});
    b.Quad(a, c, d, e);
    return b.Build("Quad");
}

// A surface of revolution about y from a profile of (radius, height) rings.
std::shared_ptr<Mesh> Lathe(const char* name, const std::vector<Vector2>& profile, const std::vector<Vector2>& normals) {
    Builder b;
    const int segments = 24;
    int rings = static_cast<int>(profile.size());
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            // Each ring has 25 vertices for 24 segments: the last repeats the first position with
            // u = 1 instead of 0, so the texture does not run backwards across the seam.
            float a = 2 * Mathf::PI * s / segments;
            float ca = std::cos(a), sa = std::sin(a);
            Vector3 p(profile[r].x * ca, profile[r].y, profile[r].x * sa);
            Vector3 nn(normals[r].x * ca, normals[r].y, normals[r].x * sa);
            // Needs at least two rings, or v would divide by zero.
            b.Add(p, nn.normalized(), {static_cast<float>(s) / segments, static_cast<float>(r) / (rings - 1)});
        }
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            int i = r * (segments + 1) + s;
            int j = i + segments + 1;
            if (profile[r].x == 0 && profile[r + 1].x == 0) continue;
            // Faces outward only if the profile runs from bottom to top, since j is the vertex one
            // ring after i.
            b.t.insert(b.t.end(), {i, j, i + 1, i + 1, j, j + 1});
        }
    return b.Build(name);
}

std::shared_ptr<Mesh> Sphere() {
    std::vector<Vector2> p, n;
    const int rings = 16;
    for (int r = 0; r <= rings; ++r) {
        // Runs from -90 to 90 degrees: r = 8 gives 0, the equator at radius 0.5.
        float a = Mathf::PI * r / rings - Mathf::PI / 2;
        p.push_back({0.5f * std::cos(a), 0.5f * std::sin(a)});
        n.push_back({std::cos(a), std::sin(a)});
    }
    return Lathe("Sphere", p, n);
}

std::shared_ptr<Mesh> Capsule() {
    std::vector<Vector2> p, n;
    const int cap = 8;
    for (int r = 0; r <= cap; ++r) {
        float a = (Mathf::PI / 2) * r / cap - Mathf::PI / 2;
        p.push_back({0.5f * std::cos(a), -0.5f + 0.5f * std::sin(a)});
        n.push_back({std::cos(a), std::sin(a)});
    }
    // Both caps include a ring of radius 0.5, at y = -0.5 and 0.5, and the strip Lathe puts
    // between them is the straight wall.
    for (int r = 0; r <= cap; ++r) {
        float a = (Mathf::PI / 2) * r / cap;
        p.push_back({0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        n.push_back({std::cos(a), std::sin(a)});
    }
    return Lathe("Capsule", p, n);
}

std::shared_ptr<Mesh> Cylinder() {
    // Flat caps need their own rings so the edge normals stay sharp.
    std::vector<Vector2> p = {{0, -1}, {0.5f, -1}, {0.5f, -1}, {0.5f, 1}, {0.5f, 1}, {0, 1}};
    std::vector<Vector2> n = {{0, -1}, {0, -1}, {1, 0}, {1, 0}, {0, 1}, {0, 1}};
    return Lathe("Cylinder", p, n);
}

}  // namespace

std::shared_ptr<Mesh> PrimitiveMeshes::Get(PrimitiveType type) {
    static std::shared_ptr<Mesh> cache[6];
    // The enum value is the cache index, so it must stay within 0 to 5.
    auto& slot = cache[static_cast<int>(type)];
    if (slot) return slot;
    switch (type) {
        case PrimitiveType::Sphere: slot = Sphere(); break;
        case PrimitiveType::Capsule: slot = Capsule(); break;
        case PrimitiveType::Cylinder: slot = Cylinder(); break;
        case PrimitiveType::Cube: slot = Cube(); break;
        case PrimitiveType::Plane: slot = Plane(); break;
        case PrimitiveType::Quad: slot = QuadMesh(); break;
    }
    return slot;
}

}  // namespace vestrel
