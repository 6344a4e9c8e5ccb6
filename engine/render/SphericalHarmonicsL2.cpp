/*
 * Adds uniform light to the probe and evaluates its colour for a normal.
 */
#include "engine/render/SphericalHarmonicsL2.h"

namespace vestrel {

void SphericalHarmonicsL2::AddAmbientLight(Color c) {
    // Cancels the constant basis term in Evaluate: 0.5 is stored as about 1.772 and comes back as
    // 0.5.
    const float k = 1.0f / 0.282095f;
    (*this)(0, 0) += c.r * k;
    (*this)(1, 0) += c.g * k;
    (*this)(2, 0) += c.b * k;
}

// Expects a unit normal; the sums are not clamped, and alpha is 1.
Color SphericalHarmonicsL2::Evaluate(Vector3 n) const {
    const float basis[9] = {0.282095f,
                            0.488603f * n.y,
                            0.488603f * n.z,
                            0.488603f * n.x,
                            1.092548f * n.x * n.y,
                            1.092548f * n.y * n.z,
                            0.315392f * (3 * n.z * n.z - 1),
                            1.092548f * n.x * n.z,
                            0.546274f * (n.x * n.x - n.y * n.y)};
    float rgb[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 9; ++i) rgb[c] += (*this)(c, i) * basis[i];
    return {rgb[0], rgb[1], rgb[2], 1};
}

}  // namespace vestrel
