#pragma once
#include <array>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"

namespace vestrel {

// A second-order spherical-harmonics ambient probe: 9 coefficients for each of
// red, green and blue, stored channel-major (entry 9 c + i is coefficient i of
// channel c). The coefficients are of irradiance already divided by pi, so
// Evaluate gives the diffuse ambient colour for a normal directly. Order:
// 1, y, z, x, xy, yz, 3z^2 - 1, xz, x^2 - y^2 (with the usual basis constants).
struct SphericalHarmonicsL2 {
    std::array<float, 27> coefficients{};

    float& operator()(int channel, int coefficient) { return coefficients[static_cast<size_t>(channel * 9 + coefficient)]; }
    float operator()(int channel, int coefficient) const {
        return coefficients[static_cast<size_t>(channel * 9 + coefficient)];
    }
    void Clear() { coefficients.fill(0); }
    // A uniform light from every direction.
    void AddAmbientLight(Color c);
    Color Evaluate(Vector3 normal) const;
    SphericalHarmonicsL2 operator*(float s) const {
        SphericalHarmonicsL2 r = *this;
        for (auto& c : r.coefficients) c *= s;
        return r;
    }
    bool operator==(const SphericalHarmonicsL2&) const = default;
};

}  // namespace vestrel
