#pragma once
#include <cmath>

#include "engine/core/Matrix4x4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace vestrel::GltfSpace {

// glTF's right-handed space into the engine's left-handed one by mirroring x
// (see Model.h). Every conversion of the loader goes through these.
inline Vector3 Position(float x, float y, float z) { return {-x, y, z}; }
// The bitangent is cross(normal, tangent) * w; a mirror flips the cross product.
inline Vector4 Tangent(float x, float y, float z, float w) { return {-x, y, z, -w}; }
inline Quaternion Rotation(float x, float y, float z, float w) { return {x, -y, -z, w}; }
// S M S with S = diag(-1, 1, 1, 1): an entry changes sign when exactly one of its row and column is x.
inline Matrix4x4 Matrix(Matrix4x4 m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if ((r == 0) != (c == 0)) m(r, c) = -m(r, c);
    return m;
}

// Translation, rotation and scale of an affine matrix without shear; a mirror
// in the matrix goes into a negative x scale.
inline void Decompose(const Matrix4x4& m, Vector3& position, Quaternion& rotation, Vector3& scale) {
    position = m.GetPosition();
    Vector3 cx(m(0, 0), m(1, 0), m(2, 0)), cy(m(0, 1), m(1, 1), m(2, 1)), cz(m(0, 2), m(1, 2), m(2, 2));
    scale = {cx.magnitude(), cy.magnitude(), cz.magnitude()};
    if (m.determinant() < 0) scale.x = -scale.x;
    rotation = Quaternion::identity;
    if (scale.y > 1e-12f && scale.z > 1e-12f) rotation = Quaternion::LookRotation(cz / scale.z, cy / scale.y);
}

}  // namespace vestrel::GltfSpace
