/*
 * Collects geometry for one material and turns it into a scene object. Quad and Triangle are the
 * only writers of the vertex, uv, normal and index arrays, and the larger shapes, from boards and
 * tubes to trunks and needle sprays, are made of them. Once everything is added, Build shifts and
 * bends the vertices in place and creates the object, so it is meant to run once, as the last
 * step. The shapes are added in straight coordinates, and the shore shift has to come before the
 * bend.
 */
#include "world/PromenadeMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "rules/JongnoAlignment.h"
#include "world/BatchObject.h"
#include "world/CoastLines.h"
#include "world/MillakBend.h"

namespace vestrel {

namespace {
constexpr float Tau = 2 * std::numbers::pi_v<float>;
}

PromenadeMesh::PromenadeMesh(std::shared_ptr<Material> material) : material(std::move(material)) {}

// The flat normal comes from corners a, b and d alone, so c should lie in their plane. The corner
// order decides which way the face looks.
void PromenadeMesh::Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 ua, Vector2 ub, Vector2 uc, Vector2 ud) {
    Vector3 n = Vector3::Cross(b - a, d - a).normalized();
    Quad(a, b, c, d, ua, ub, uc, ud, n, n, n, n);
}

void PromenadeMesh::Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 ua, Vector2 ub, Vector2 uc, Vector2 ud,
                         Vector3 na, Vector3 nb, Vector3 nc, Vector3 nd) {
    // Taken before the insert, as the indices are relative to the first new vertex. Vertices are
    // never shared between faces, so each face keeps its own normals and uv; the three vertex
    // arrays must grow together.
    int s = Count();
    vertices.insert(vertices.end(), {a, b, c, d});
    uv.insert(uv.end(), {ua, ub, uc, ud});
    normals.insert(normals.end(), {na, nb, nc, nd});
    indices.insert(indices.end(), {s, s + 1, s + 2, s, s + 2, s + 3});
}

// Texture coordinates are taken from x and y, which suits faces square to z such as the ends of a
// board. The winding has to agree with the normal passed in.
void PromenadeMesh::Triangle(Vector3 a, Vector3 b, Vector3 c, Vector3 normal) {
    int s = Count();
    vertices.insert(vertices.end(), {a, b, c});
    uv.insert(uv.end(), {Vector2(a.x, a.y), Vector2(b.x, b.y), Vector2(c.x, c.y)});
    normals.insert(normals.end(), {normal, normal, normal});
    indices.insert(indices.end(), {s, s + 1, s + 2});
}

void PromenadeMesh::Board(float x, float y, float z, float width, float height, float length, float bevel) {
    float hw = width / 2, hh = height / 2;
    // Keeps the corners from crossing on thin boards: at a height of 0.008 the bevel can be at
    // most 0.0032.
    bevel = std::min(bevel, 0.8f * std::min(hw, hh));
    const Vector2 P[8] = {{bevel - hw, -hh}, {hw - bevel, -hh}, {hw, bevel - hh}, {hw, hh - bevel},
                          {hw - bevel, hh},  {bevel - hw, hh},  {-hw, hh - bevel}, {-hw, bevel - hh}};
    float z0 = z - length / 2, z1 = z + length / 2;
    float q = 0.043f * x + 0.024f * z;
    // A remainder that stays positive for negative q, so boards in different places show different
    // strips of the texture. At x = -5.405 and z = 0, q is about -0.232, m about 0.338 and u0
    // about 0.488.
    float m = q - std::floor(q / 0.57f) * 0.57f;
    float u0 = std::clamp(m, 0.0f, 0.57f) + 0.15f;
    float vLo = 0.35f * z, vHi = 0.35f * (z + length);
    auto at = [&](Vector2 p, float pz) { return Vector3(x + p.x, y + p.y, pz); };
    for (int i = 1; i <= 8; ++i) {
        Vector2 p0 = P[i - 1], p1 = P[i % 8];
        float e = (p1 - p0).magnitude();
        Quad(at(p0, z0), at(p1, z0), at(p1, z1), at(p0, z1), {u0, vLo}, {u0 + 0.42f * e, vLo}, {u0 + 0.42f * e, vHi},
             {u0, vHi});
    }
    // Each end is a fan of six triangles from the first corner. The far end lists its corners in
    // the opposite order so that both face outward.
    for (int i = 2; i <= 7; ++i) {
        Triangle(at(P[0], z0), at(P[i], z0), at(P[i - 1], z0), Vector3::back);
        Triangle(at(P[0], z1), at(P[i - 1], z1), at(P[i], z1), Vector3::forward);
    }
}

// Makes only the side wall; the ends stay open, so callers bury them in a neighbouring shape. The
// normals point straight out from the axis and ignore the taper.
void PromenadeMesh::Tube(Vector3 start, Vector3 end, float r0, float r1, int sides) {
    if (sides <= 0) return;
    Vector3 dir = (end - start).normalized();
    // Crossing with forward gives almost nothing when the tube itself runs along z, so right takes
    // over there.
    Vector3 ref = std::fabs(dir.z) < 0.88f ? Vector3::forward : Vector3::right;
    Vector3 R = Vector3::Cross(dir, ref).normalized();
    Vector3 A = Vector3::Cross(dir, R);
    auto side = [&](float t) { return R * std::cos(Tau * t) + A * std::sin(Tau * t); };
    // v starts from the height, so upright tubes stacked end to end continue the same texture.
    float vLo = start.y * 1.32f, vHi = vLo + (end - start).magnitude() * 1.32f;
    for (int i = 0; i < sides; ++i) {
        float t0 = static_cast<float>(i) / static_cast<float>(sides);
        float t1 = static_cast<float>(i + 1) / static_cast<float>(sides);
        Vector3 dA = side(t0), dB = side(t1);
        Quad(start + dA * r0, start + dB * r0, end + dB * r1, end + dA * r1, {t0, vLo}, {t1, vLo}, {t1, vHi},
             {t0, vHi}, dA, dB, dB, dA);
    }
}

void PromenadeMesh::CurvedTrunk(std::span<const Vector3> joints, std::span<const float> radii, float scale) {
    // A single joint has no span to follow (the spline would read the joint
    // before the first), and a short radius list would be read past its end.
    const int n = static_cast<int>(joints.size());
    if (n < 2 || radii.size() < joints.size()) return;
    struct Ring {
        Vector3 points[12], normals[12];
        float v = 0;
    };
    Ring previous, current;
    // Four rings per span plus a last one on the final joint. With six joints, k = 20 is held to
    // span 4 with t = 1, which is exactly joint 5.
    for (int k = 0; k <= 4 * (n - 1); ++k) {
        int c = std::min(k / 4, n - 2);
        float t = static_cast<float>(k) / 4 - static_cast<float>(c);
        // Neighbours for a Catmull-Rom curve, which passes through every joint. At the two ends
        // the missing neighbour is replaced by the end joint itself.
        Vector3 P0 = joints[std::max(c - 1, 0)], P1 = joints[c], P2 = joints[c + 1], P3 = joints[std::min(c + 2, n - 1)];
        Vector3 q2 = P0 * 2 - P1 * 5 + P2 * 4 - P3, q3 = -P0 + P1 * 3 - P2 * 3 + P3;
        Vector3 centre = (P1 * 2 + (P2 - P0) * t + q2 * (t * t) + q3 * (t * t * t)) * 0.5f;
        // The derivative of the curve; the factor of one half is left out because only the
        // direction matters.
        Vector3 T = ((P2 - P0) + q2 * (2 * t) + q3 * (3 * t * t)).normalized();
        // One fixed reference keeps point j of each ring lined up with point j of the next, so the
        // wall doesn't twist. In return the curve must not run along z, where this product
        // vanishes.
        Vector3 R = Vector3::Cross(T, Vector3::forward).normalized();
        Vector3 B = Vector3::Cross(T, R);
        float rho = (radii[c] + std::clamp(t, 0.0f, 1.0f) * (radii[c + 1] - radii[c])) * scale;
        current.v = centre.y * 1.32f;
        for (int j = 0; j < 12; ++j) {
            float theta = static_cast<float>(j) * std::numbers::pi_v<float> / 6;
            Vector3 m = R * std::cos(theta) + B * std::sin(theta);
            // Ripples the bark by at most 7.3 %. The multiples of theta must be whole numbers, or
            // the ring wouldn't meet itself after a full turn.
            float radius =
                rho * (1 + 0.038f * std::sin(0.3f * centre.y + 5 * theta) + 0.035f * std::cos(centre.y + 3 * theta));
            current.points[j] = centre + m * radius;
            current.normals[j] = m;
        }
        if (k > 0)
            for (int j = 0; j < 12; ++j) {
                // The last wall returns to point 0 but keeps u = 1, so the texture doesn't run
                // backwards across the seam.
                int j1 = (j + 1) % 12;
                float u0 = static_cast<float>(j) / 12, u1 = static_cast<float>(j + 1) / 12;
                Quad(previous.points[j], previous.points[j1], current.points[j1], current.points[j], {u0, previous.v},
                     {u1, previous.v}, {u1, current.v}, {u0, current.v}, previous.normals[j], previous.normals[j1],
                     current.normals[j1], current.normals[j]);
            }
        previous = current;
    }
}

// One flat card from root to tip, tilted upward and twisted up to 32 degrees about its axis. The
// outward direction must not be vertical, since the card's width is found by crossing with up.
void PromenadeMesh::PineSpray(Vector3 root, Vector3 outward, float length, float phase, int seed) {
    Vector3 o = (outward + Vector3::up * (0.35f + 0.26f * std::sin(phase))).normalized();
    Vector3 side = Vector3::Cross(Vector3::up, o).normalized();
    Vector3 W = Quaternion::AngleAxis(32 * std::cos(1.47f * phase), o) * side;
    // The shading normal leans mostly upward, not along the card's own face, so cards at different
    // angles are lit alike.
    Vector3 nc = (W * 0.12f + o * 0.32f + Vector3::up * 0.7f).normalized();
    Vector3 h = W * (0.47f * length);
    Vector3 tip = root + o * length + Vector3::up * (0.08f * length);
    // The two lowest bits of the seed pick one of four texture cells, which works for negative
    // seeds too: -5 has both set and takes the cell from 0.504 to 0.996. The 0.004 margin keeps
    // the card off its neighbours' edges.
    float u = 0.5f * static_cast<float>(seed & 1) + 0.004f;
    float v = 0.5f * static_cast<float>((seed >> 1) & 1) + 0.004f;
    constexpr float cell = 0.492f;
    Quad(root - h, tip - h, tip + h, root + h, {u, v}, {u, v + cell}, {u + cell, v + cell}, {u + cell, v}, nc, nc, nc,
         nc);
}

// Puts the twig into the bark mesh and eleven needle cards into this one. The direction should be
// horizontal and of unit length, because the sideways vector S gets its length from it.
void PromenadeMesh::ForkedSprays(PromenadeMesh& bark, Vector3 root, Vector3 direction, float width, float pitch,
                                 int seed) {
    // Mixing in z makes forks with equal seeds differ from place to place.
    float phase = 0.23f * root.z + 2.36f * static_cast<float>(seed);
    Vector3 S = Vector3::Cross(Vector3::up, direction);
    Vector3 g = direction + Vector3::up * (0.6f * pitch);
    Vector3 tip1 = root + g * (0.34f * width) + S * (0.045f * width * std::sin(phase));
    bark.Tube(root, tip1, 0.017f * width, 0.009f * width, 4);
    Vector3 tip2 = tip1 + g * (0.2f * width) + Vector3::up * (0.045f * width);
    bark.Tube(tip1, tip2, 0.009f * width, 0.003f * width, 3);
    PineSpray(tip2, direction, 0.3f * width, phase, seed);
    for (int i = 0; i < 5; ++i) {
        float fi = static_cast<float>(i);
        // Side cards alternate left and right and swing out less toward the tip: -0.91, 0.85,
        // -0.79, 0.73, -0.67.
        float r = (0.91f - 0.06f * fi) * (i % 2 == 1 ? 1.0f : -1.0f);
        Vector3 out = (direction * 0.49f + S * r + Vector3::up * (0.36f * pitch)).normalized();
        Vector3 A = root + (tip2 - root) * std::clamp(0.29f + 0.59f * fi / 4, 0.0f, 1.0f);
        float len = (0.43f + 0.07f * std::sin(phase + 1.81f * fi)) * width;
        PineSpray(A, out, len, phase + fi, seed + i + 1);
        Vector3 B = (direction * 0.56f + out).normalized();
        PineSpray(A + out * (0.35f * len), B, 0.65f * len, phase + fi + 2.1f, seed + i + 6);
    }
}

// Only the first vertex decides: a fixture is shifted whole, never torn.
void PromenadeMesh::FollowShore(size_t first) {
    // Does nothing when no vertex was added from first on. Otherwise each vertex moves by the
    // offset at its own z, so a long batch follows the curve of the shore, and its normals stay as
    // they were.
    if (first >= vertices.size() || vertices[first].x >= BeachSideX) return;
    for (size_t i = first; i < vertices.size(); ++i) vertices[i].x += CoastLines::ShoreEdgeOffset(vertices[i].z);
}

GameObject* PromenadeMesh::Build(Transform* parent, int section, bool followShore, bool jongno, bool ground) {
    if (vertices.empty()) return nullptr;
    if (followShore) FollowShore();
    // The two bends exclude each other: a batch is warped along one alignment or the other.
    if (jongno)
        JongnoAlignment::Warp(vertices, normals, uv, indices);
    else
        MillakBend::Apply(vertices, normals);
    std::string name = (material ? material->name : std::string()) + " " + std::to_string(section);
    auto mesh = BatchObject::MakeMesh(name, vertices, normals, uv, indices);
    // Tangents are worked out on the bent mesh, and before its CPU copy is dropped at the end.
    if (material && material->IsKeywordEnabled("_NORMALMAP")) mesh->RecalculateTangents();
    GameObject* go = BatchObject::Create(parent, name, mesh, material);
    // The collider gets the bent vertices, so it matches the ground that is drawn.
    if (ground) go->AddComponent<MeshCollider>()->SetMesh(vertices, indices);
    mesh->UploadAndDropCpuCopy();
    return go;
}

}  // namespace vestrel
