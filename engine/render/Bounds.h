/*
 * Keeps a box as centre and half size and derives the corners when asked, so growing it means
 * going to corners and back through SetMinMax.
 */
#pragma once
#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector3.h"

namespace vestrel {

// Axis-aligned box by centre and half size.
struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    // Takes the full size, not the half size that is stored: a size of 2 gives extents of 1.
    constexpr Bounds(Vector3 center_, Vector3 size) : center(center_), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void SetMinMax(Vector3 lo, Vector3 hi) {
        center = (lo + hi) * 0.5f;
        extents = (hi - lo) * 0.5f;
    }
    void Encapsulate(Vector3 p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
    void Encapsulate(const Bounds& b) {
        SetMinMax(Vector3::Min(min(), b.min()), Vector3::Max(max(), b.max()));
    }
    bool Contains(Vector3 p) const {
        Vector3 lo = min(), hi = max();
        // Points exactly on a face count as inside.
        return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
    }
    // The box around this box after an affine transform.
    Bounds Transformed(const Matrix4x4& m) const {
        Vector3 c = m.MultiplyPoint3x4(center);
        Vector3 e;
        // Absolute values add up the farthest reach along each axis without visiting eight
        // corners. A unit half-size box turned 45 degrees about z gets 0.707 + 0.707 = 1.414 in x
        // and y.
        for (int row = 0; row < 3; ++row)
            e[row] = std::fabs(m(row, 0)) * extents.x + std::fabs(m(row, 1)) * extents.y +
                     std::fabs(m(row, 2)) * extents.z;
        Bounds b;
        b.center = c;
        b.extents = e;
        return b;
    }
    constexpr bool operator==(const Bounds&) const = default;
};

}  // namespace vestrel
