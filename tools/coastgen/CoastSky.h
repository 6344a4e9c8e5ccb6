#pragma once
#include <array>
#include <filesystem>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"
#include "tools/coastgen/Canvas.h"

namespace vestrel::coastgen {

// The dusk over the bay, as one function of direction, so the skybox
// pictures, the reflection cubemaps and the ambient probes all agree.
enum class Setting { Promenade, District };

Color DuskSky(Vector3 dir);
Color Surroundings(Vector3 dir, Setting setting);

// "Coast/EveningSky": azimuth across (u = atan2(z, x) / 2 pi + 0.5), elevation
// up from the horizon (bottom row) to the zenith (top row).
Canvas EveningSky(int width, int height);
// "Coast/Horizon": the ridge of the hills and towers round the bay, opaque
// below it and clear above, for elevations from HorizonLow to HorizonHigh.
Canvas Horizon(int width, int height);
constexpr float HorizonLow = -0.03f, HorizonHigh = 0.12f;  // radians, the shader's band

// Six faces (+X, -X, +Y, -Y, +Z, -Z) side by side, as the engine's cubemap loader reads them.
Canvas CubeStrip(Setting setting, int faceSize);
// 27 floats: spherical-harmonics irradiance divided by pi, channel-major.
std::array<float, 27> AmbientProbe(Setting setting);
bool SaveProbe(const std::filesystem::path& file, const std::array<float, 27>& probe);

}  // namespace vestrel::coastgen
