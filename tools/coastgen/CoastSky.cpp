#include "tools/coastgen/CoastSky.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vestrel::coastgen {

namespace {

constexpr float Pi = 3.14159265f;

// The sun has just set behind the bridge: low over the sea (negative x),
// a little north along the shore. Chosen to put the glow behind the bridge
// towers as seen from the promenade looking seaward.
const Vector3 SunDir = Vector3(-0.82f, 0.05f, 0.57f).normalized();

float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// The face directions of the engine's cubemaps, texel (u, v) in [-1, 1].
Vector3 FaceDir(int face, float u, float v) {
    switch (face) {
        case 0: return {1, v, -u};
        case 1: return {-1, v, u};
        case 2: return {u, 1, -v};
        case 3: return {u, -1, v};
        case 4: return {u, v, 1};
        default: return {-u, v, -1};
    }
}

// The silhouette height (radians above the horizon) at an azimuth u in
// [0, 1) (u = atan2(z, x) / 2 pi + 0.5): the Geumnyeonsan ridge behind the
// town and the towers of Haeundae along the shore, as rolling noise with a
// few taller blocks. The mouth of the bay (seaward, round u = 0) is open
// water, with the set sun low over it.
float Ridge(float u) {
    float fromSea = std::min(u, 1 - u);
    float land = Smooth(0.1f, 0.2f, fromSea);
    float n = Fbm(u * 6, 0.5f, 6, 4, 71);
    float hills = 0.008f + 0.075f * n * n * (0.7f + 0.3f * std::sin(u * 2 * Pi + 1.2f));
    int cell = static_cast<int>(std::floor(u * 160));
    float tower = Hash01(cell, 3, 72) > 0.85f ? 0.01f + 0.025f * Hash01(cell, 4, 72) : 0;
    return (hills + tower) * land;
}

}  // namespace

Color DuskSky(Vector3 d) {
    d = d.normalized();
    float y = std::max(d.y, 0.0f);
    float sunward = std::max(Vector3::Dot(Vector3(d.x, 0, d.z).normalized(), Vector3(SunDir.x, 0, SunDir.z).normalized()), -1.0f);
    float toward = 0.5f + 0.5f * sunward;  // 1 under the glow, 0 opposite
    // Zenith to horizon: the usual deepening blue above a band of sunset
    // colour that is orange under the sun and rose-violet away from it.
    Color zenith(0.035f, 0.07f, 0.2f);
    Color mid = Mix(Color(0.16f, 0.13f, 0.27f), Color(0.36f, 0.22f, 0.3f), toward);
    Color horizon = Mix(Color(0.42f, 0.24f, 0.32f), Color(1.0f, 0.46f, 0.17f), std::pow(toward, 3.0f));
    Color c = y < 0.25f ? Mix(horizon, mid, Smooth(0.0f, 0.25f, y)) : Mix(mid, zenith, Smooth(0.25f, 1.0f, y));
    // The glow round the set sun.
    float glow = std::pow(std::max(Vector3::Dot(d, SunDir), 0.0f), 24.0f);
    c = Color(c.r + 1.2f * glow, c.g + 0.55f * glow, c.b + 0.18f * glow);
    // Streaks of altocumulus, lit from below by the sun: wide along azimuth, thin in height.
    float az = std::atan2(d.z, d.x) / (2 * Pi) + 0.5f;
    float band = Smooth(0.03f, 0.1f, y) * (1 - Smooth(0.3f, 0.55f, y));
    float cloud = Smooth(0.55f, 0.8f, Fbm(az * 8, y * 14, 8, 4, 9)) * band;
    Color lit = Mix(Color(0.55f, 0.3f, 0.35f), Color(1.1f, 0.55f, 0.3f), std::pow(toward, 2.0f));
    return Mix(c, lit, cloud * 0.8f);
}

Color Surroundings(Vector3 d, Setting setting) {
    d = d.normalized();
    if (setting == Setting::District) {
        // A street between blocks: walls up to about 20 degrees with warm
        // windows, asphalt below, the dusk sky above the roofs.
        float az = std::atan2(d.z, d.x) / (2 * Pi) + 0.5f;
        float roof = 0.2f + 0.15f * Hash01(static_cast<int>(az * 24), 0, 5);
        if (d.y < 0) return Mix(Color(0.05f, 0.05f, 0.055f), Color(0.16f, 0.1f, 0.07f), std::exp(8 * d.y));
        if (d.y < roof) {
            bool window = Hash01(static_cast<int>(az * 400), static_cast<int>(d.y * 60), 6) > 0.72f;
            Color wall = Mix(Color(0.07f, 0.065f, 0.075f), Color(0.14f, 0.1f, 0.1f), d.y / roof);
            return window ? Color(0.9f, 0.6f, 0.3f) : wall;
        }
        return DuskSky(d);
    }
    if (d.y >= 0) {
        float az = std::atan2(d.z, d.x) / (2 * Pi) + 0.5f;
        float elev = std::asin(std::min(d.y, 1.0f));
        // The far shore round the bay, as the horizon picture draws it.
        if (elev < Ridge(az)) return Color(0.06f, 0.055f, 0.09f);
        return DuskSky(d);
    }
    // The bay: dark water that mirrors the glow near the horizon.
    Vector3 mirror(d.x, -d.y, d.z);
    float k = std::exp(10 * d.y);
    Color sea(0.02f, 0.045f, 0.07f);
    Color sky = DuskSky(mirror);
    return Mix(sea, Scale(sky, 0.55f), k);
}

Canvas EveningSky(int width, int height) {
    Canvas c(width, height);
    for (int y = 0; y < height; ++y) {
        float elev = (1 - (y + 0.5f) / height) * Pi / 2;
        for (int x = 0; x < width; ++x) {
            float az = ((x + 0.5f) / width - 0.5f) * 2 * Pi;
            Vector3 d(std::cos(elev) * std::cos(az), std::sin(elev), std::cos(elev) * std::sin(az));
            c.at(x, y) = DuskSky(d);
        }
    }
    return c;
}

Canvas Horizon(int width, int height) {
    Canvas c(width, height, Color(0, 0, 0, 0));
    for (int x = 0; x < width; ++x) {
        float u = (x + 0.5f) / width;
        float ridge = Ridge(u);
        for (int y = 0; y < height; ++y) {
            float elev = HorizonLow + (1 - (y + 0.5f) / height) * (HorizonHigh - HorizonLow);
            float texel = (HorizonHigh - HorizonLow) / height;
            float cover = std::clamp((ridge - elev) / texel + 0.5f, 0.0f, 1.0f);
            if (cover <= 0) continue;
            // Haze lightens the ridge toward its top; a few warm windows low down.
            float haze = std::clamp((elev - HorizonLow) / (ridge - HorizonLow + 1e-4f), 0.0f, 1.0f);
            Color body = Mix(Color(0.035f, 0.035f, 0.06f), Color(0.13f, 0.1f, 0.16f), haze);
            bool light = elev < ridge * 0.6f && Hash01(x, y, 17) > 0.985f;
            c.at(x, y) = light ? Color(0.95f, 0.62f, 0.32f, cover) : Color(body.r, body.g, body.b, cover);
        }
    }
    return c;
}

Canvas CubeStrip(Setting setting, int n) {
    Canvas c(6 * n, n);
    for (int f = 0; f < 6; ++f)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                float u = 2 * (j + 0.5f) / n - 1, v = 1 - 2 * (i + 0.5f) / n;
                c.at(f * n + j, i) = Surroundings(FaceDir(f, u, v), setting);
            }
    return c;
}

std::array<float, 27> AmbientProbe(Setting setting) {
    // Project the surroundings on the nine real SH basis functions over the
    // texels of a 32-texel cube, each weighted by its solid angle; then fold
    // in the cosine lobe (pi, 2 pi / 3, pi / 4 per band) and divide by pi.
    const int n = 32;
    double sum[3][9] = {};
    for (int f = 0; f < 6; ++f)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                float u = 2 * (j + 0.5f) / n - 1, v = 1 - 2 * (i + 0.5f) / n;
                Vector3 d = FaceDir(f, u, v);
                float len2 = Vector3::Dot(d, d);
                double solid = (2.0 / n) * (2.0 / n) / (len2 * std::sqrt(len2));
                d = d.normalized();
                double basis[9] = {0.282095, 0.488603 * d.y, 0.488603 * d.z, 0.488603 * d.x,
                                   1.092548 * d.x * d.y, 1.092548 * d.y * d.z, 0.315392 * (3 * d.z * d.z - 1),
                                   1.092548 * d.x * d.z, 0.546274 * (d.x * d.x - d.y * d.y)};
                Color c = Surroundings(d, setting);
                float rgb[3] = {c.r, c.g, c.b};
                for (int ch = 0; ch < 3; ++ch)
                    for (int k = 0; k < 9; ++k) sum[ch][k] += rgb[ch] * basis[k] * solid;
            }
    const double lobe[9] = {1, 2.0 / 3, 2.0 / 3, 2.0 / 3, 0.25, 0.25, 0.25, 0.25, 0.25};
    std::array<float, 27> out{};
    for (int ch = 0; ch < 3; ++ch)
        for (int k = 0; k < 9; ++k) out[static_cast<size_t>(9 * ch + k)] = static_cast<float>(sum[ch][k] * lobe[k]);
    return out;
}

bool SaveProbe(const std::filesystem::path& file, const std::array<float, 27>& probe) {
    // Little-endian IEEE singles, whatever the build machine's byte order.
    std::vector<std::uint8_t> bytes;
    for (float f : probe) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
    }
    return WriteFile(file, bytes);
}

}  // namespace vestrel::coastgen
