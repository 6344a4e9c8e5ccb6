// The inland heightfield behind the shore street, an invented range of hills:
// low ground near the shore rising over the first two to three kilometres to a
// ridge of 300 to 450 m, with one summit of about 620 m to the north-east and a
// saddle toward the south. Samples carry a zero level of 6 (the builder
// subtracts it), so the shore ring stays at sea level.
#include <cmath>
#include <cstdint>

#include "tools/citygen/Canvas.h"
#include "tools/citygen/CityAtlases.h"

namespace vestrel::citygen {

std::string ReliefBytes() {
    constexpr int Rings = 49, Columns = 97;
    std::string bytes;
    bytes.reserve(Rings * Columns * 2);
    for (int k = 0; k < Rings; ++k) {
        double d = 300.0 * std::pow(20.0, k / 48.0);
        for (int l = 0; l < Columns; ++l) {
            double theta = 144.0 * l / 96.0 - 72.0;
            double rise = 1.0 / (1.0 + std::exp(-(d - 1600.0) / 420.0));
            double ridge = 340.0 + 90.0 * std::sin(theta * 0.06) + 60.0 * (ValueNoise(float(theta / 9.0), float(d / 700.0), 77) - 0.5);
            double summit = 260.0 * std::exp(-std::pow((theta - 24.0) / 14.0, 2) - std::pow((d - 3600.0) / 900.0, 2));
            double saddle = -120.0 * std::exp(-std::pow((theta + 48.0) / 12.0, 2));
            double height = std::max(0.0, rise * (ridge + saddle) + summit + 6.0 * (Hash01(k, l, 5) - 0.5));
            auto sample = static_cast<std::uint16_t>(std::lround(height) + 6);
            bytes.push_back(static_cast<char>(sample & 0xFF));
            bytes.push_back(static_cast<char>(sample >> 8));
        }
    }
    return bytes;
}

}  // namespace vestrel::citygen
