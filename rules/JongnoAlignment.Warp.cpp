#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "rules/JongnoAlignment.h"

namespace vestrel {

namespace {

constexpr float MaxSpan = JongnoAlignment::MaxWarpEdge * JongnoAlignment::MaxWarpEdge;

// Squared plan length: a vertical edge of any height never needs cutting.
float Span(Vector3 a, Vector3 b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// Both vertex indices in one true 64-bit key, so meshes of any size never
// mistake one edge for another.
std::uint64_t EdgeKey(int a, int b) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

class Splitter {
public:
    Splitter(std::vector<Vector3>& points, std::vector<Vector3>& normals, std::vector<Vector2>& uv,
             std::vector<int>& out)
        : points_(points), normals_(normals), uv_(uv), out_(out) {}

    // Cuts the longest edge until every edge is short enough; the first half
    // recurses, the second continues here. Both halves keep the winding.
    void Split(int a, int b, int c) {
        for (;;) {
            float dAB = Span(points_[a], points_[b]);
            float dBC = Span(points_[b], points_[c]);
            float dCA = Span(points_[c], points_[a]);
            // A corner at infinity or NaN would halve for ever: keep it whole.
            bool finite = std::isfinite(dAB) && std::isfinite(dBC) && std::isfinite(dCA);
            if (!finite || (dAB <= MaxSpan && dBC <= MaxSpan && dCA <= MaxSpan)) {
                out_.insert(out_.end(), {a, b, c});
                return;
            }
            if (dBC >= dAB && dBC >= dCA) {
                int m = Mid(b, c);
                Split(b, m, a);
                b = c, c = a, a = m;  // (m, c, a)
            } else if (dCA >= dAB) {
                int m = Mid(c, a);
                Split(c, m, b);
                c = b, b = a, a = m;  // (m, a, b)
            } else {
                int m = Mid(a, b);
                Split(a, m, c);
                a = m;  // (m, b, c)
            }
        }
    }

private:
    int Mid(int a, int b) {
        auto [it, fresh] = made_.try_emplace(EdgeKey(a, b), static_cast<int>(points_.size()));
        if (!fresh) return it->second;
        Vector3 p = (points_[a] + points_[b]) * 0.5f;
        Vector3 n = (normals_[a] + normals_[b]).normalized();
        Vector2 t = (uv_[a] + uv_[b]) * 0.5f;
        points_.push_back(p);
        normals_.push_back(n);
        uv_.push_back(t);
        return it->second;
    }

    std::vector<Vector3>& points_;
    std::vector<Vector3>& normals_;
    std::vector<Vector2>& uv_;
    std::vector<int>& out_;
    std::unordered_map<std::uint64_t, int> made_;
};

}  // namespace

void JongnoAlignment::Warp(std::vector<Vector3>& points, std::vector<Vector3>& normals, std::vector<Vector2>& uv,
                           std::vector<int>& triangles) {
    // The lists are meant to be parallel; pad rather than read past one.
    normals.resize(points.size());
    uv.resize(points.size());
    // Triangles with a bad corner are set aside first: a midpoint made later
    // could take the index they name.
    const int count = static_cast<int>(points.size());
    std::vector<int> copy, bad;
    copy.reserve(triangles.size());
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        bool inside = true;
        for (size_t i = t; i < t + 3; ++i) inside = inside && triangles[i] >= 0 && triangles[i] < count;
        (inside ? copy : bad).insert((inside ? copy : bad).end(), triangles.begin() + t, triangles.begin() + t + 3);
    }
    triangles.clear();
    triangles.reserve(copy.size() * 2);
    Splitter splitter(points, normals, uv, triangles);
    for (size_t t = 0; t + 2 < copy.size(); t += 3) splitter.Split(copy[t], copy[t + 1], copy[t + 2]);
    triangles.insert(triangles.end(), bad.begin(), bad.end());

    // The map moves x and z by x and z alone, and a batch repeats its corners
    // (every board corner serves several faces, every wall column its whole
    // height): each plan point is mapped once, with its derivatives.
    struct Mapped {
        float x, z;     // the mapped plan point
        float a, d, g, h;  // the horizontal Jacobian
    };
    std::unordered_map<std::uint64_t, Mapped> mapped;
    mapped.reserve(points.size() / 2);
    for (size_t i = 0; i < points.size(); ++i) {
        Vector3 p = points[i];
        std::uint32_t bx, bz;
        std::memcpy(&bx, &p.x, 4);
        std::memcpy(&bz, &p.z, 4);
        auto [it, fresh] = mapped.try_emplace((static_cast<std::uint64_t>(bx) << 32) | bz);
        Mapped& m = it->second;
        if (fresh) {
            Vector3 flat(p.x, 0, p.z);
            Vector3 X = (Map(flat + Vector3(0.1f, 0, 0)) - Map(flat - Vector3(0.1f, 0, 0))) * 5.0f;
            Vector3 Z = (Map(flat + Vector3(0, 0, 0.1f)) - Map(flat - Vector3(0, 0, 0.1f))) * 5.0f;
            Vector3 q = Map(flat);
            m = {q.x, q.z, X.x, X.z, Z.x, Z.z};
        }
        // Normals go with the cofactors of the horizontal derivatives, which
        // keeps them at right angles to the warped surface (y passes through).
        Vector3 n = normals[i];
        normals[i] = Vector3(m.h * n.x - m.d * n.z, (m.a * m.h - m.d * m.g) * n.y, m.a * n.z - m.g * n.x).normalized();
        points[i] = Vector3(m.x, p.y, m.z);
    }
}

Quaternion JongnoAlignment::Heading(Vector3 p, Vector3 tangent) {
    Vector3 t = tangent * 0.15f;
    return Quaternion::LookRotation(Map(p + t) - Map(p - t), Vector3::up);
}

}  // namespace vestrel
