#include <cstdint>
#include <unordered_map>

#include "rules/JongnoAlignment.h"

namespace vestrel {

namespace {

// Enough halvings for any street-sized edge; stops edges with non-finite
// corners from splitting for ever.
constexpr int MaxSplitPasses = 24;

struct WarpLists {
    std::vector<Vector3>& points;
    std::vector<Vector3>& normals;
    std::vector<Vector2>& uv;
};

float PlanLength(Vector3 a, Vector3 b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

std::uint64_t EdgeKey(int a, int b) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

int Midpoint(WarpLists& l, std::unordered_map<std::uint64_t, int>& made, int a, int b) {
    auto [it, fresh] = made.try_emplace(EdgeKey(a, b), static_cast<int>(l.points.size()));
    if (!fresh) return it->second;
    l.points.push_back((l.points[a] + l.points[b]) * 0.5f);
    l.normals.push_back((l.normals[a] + l.normals[b]) * 0.5f);
    l.uv.push_back((l.uv[a] + l.uv[b]) * 0.5f);
    return it->second;
}

// One pass: every edge longer than the limit is halved once, and each
// triangle is cut along the midpoints of its halved edges, keeping its
// winding. False when nothing was long.
bool SplitPass(WarpLists& l, std::vector<int>& triangles) {
    std::unordered_map<std::uint64_t, int> made;
    std::vector<int> out;
    out.reserve(triangles.size());
    bool split = false;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        int v[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
        bool longEdge[3] = {false, false, false};  // edge i runs from v[i] to v[i + 1]
        int longCount = 0;
        for (int i = 0; i < 3; ++i) {
            longEdge[i] = PlanLength(l.points[v[i]], l.points[v[(i + 1) % 3]]) > JongnoAlignment::MaxWarpEdge;
            longCount += longEdge[i];
        }
        if (longCount == 0) {
            out.insert(out.end(), v, v + 3);
            continue;
        }
        split = true;
        // Turn the corners (keeping the winding) so the halved edges come first.
        int r = 0;
        if (longCount == 1) r = longEdge[0] ? 0 : (longEdge[1] ? 1 : 2);
        if (longCount == 2) r = !longEdge[2] ? 0 : (!longEdge[0] ? 1 : 2);
        int a = v[r], b = v[(r + 1) % 3], c = v[(r + 2) % 3];
        int ab = Midpoint(l, made, a, b);
        if (longCount == 1) {
            out.insert(out.end(), {a, ab, c, ab, b, c});
            continue;
        }
        int bc = Midpoint(l, made, b, c);
        if (longCount == 2) {
            out.insert(out.end(), {ab, b, bc, a, ab, bc, a, bc, c});
            continue;
        }
        int ca = Midpoint(l, made, c, a);
        out.insert(out.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
    }
    triangles = std::move(out);
    return split;
}

}  // namespace

void JongnoAlignment::Warp(std::vector<Vector3>& points, std::vector<Vector3>& normals, std::vector<Vector2>& uv,
                           std::vector<int>& triangles) {
    // The lists are meant to be parallel; pad rather than read past one.
    normals.resize(points.size());
    uv.resize(points.size());
    // Triangles with a bad corner are set aside first: a midpoint made later
    // could take the index they name.
    const int count = static_cast<int>(points.size());
    std::vector<int> good, bad;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        bool inside = true;
        for (size_t i = t; i < t + 3; ++i) inside = inside && triangles[i] >= 0 && triangles[i] < count;
        (inside ? good : bad).insert((inside ? good : bad).end(), triangles.begin() + t, triangles.begin() + t + 3);
    }
    triangles = std::move(good);
    WarpLists lists{points, normals, uv};
    for (int pass = 0; pass < MaxSplitPasses && SplitPass(lists, triangles); ++pass) {
    }
    triangles.insert(triangles.end(), bad.begin(), bad.end());
    for (size_t i = 0; i < points.size(); ++i) {
        Vector3 p = points[i];
        Vector3 dx = (Map(p + Vector3(0.1f, 0, 0)) - Map(p - Vector3(0.1f, 0, 0))) / 0.2f;
        Vector3 dz = (Map(p + Vector3(0, 0, 0.1f)) - Map(p - Vector3(0, 0, 0.1f))) / 0.2f;
        // Normals go with the cofactors of the plan derivatives, which keeps
        // them at right angles to the warped surface (y passes straight through).
        float a = dx.x, b = dz.x, c = dx.z, d = dz.z;
        Vector3 n = normals[i];
        normals[i] = Vector3(d * n.x - c * n.z, (a * d - b * c) * n.y, -b * n.x + a * n.z).normalized();
        points[i] = Map(p);
    }
}

}  // namespace vestrel
