// globemapgen OUT: writes the world-tour globe's maps under OUT/World/.
// None of this is satellite data or a survey of the real Earth: the land is
// our own procedural mask (smooth noise on the sphere, a few broad continent
// seeds, and a peninsula placed where the game's two cities stand so their
// pins sit on land), the city lights are invented clusters, and the
// close-ups are the same invented mask seen nearer. All maps are
// equirectangular: x runs with longitude from -180, rows from the south pole.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/FileUtil.h"
#include "engine/render/ImageCodec.h"

using namespace vestrel;

namespace {
constexpr float Pi = 3.14159265f;
constexpr float Deg = Pi / 180;
constexpr int MapW = 1024, MapH = 512;
// The city close-ups and the Korea view's larger, sharper one.
constexpr int SatSize = 256, KoreaSatSize = 1024;

float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

float Hash(int x, int y, int z, int seed) {
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + std::uint32_t(z) * 2147483647u +
                      std::uint32_t(seed) * 144665u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFFFF) / float(0xFFFFFF);
}

// Value noise in 3D, so the map has no seam at the date line.
float Noise(float x, float y, float z, int seed) {
    int ix = int(std::floor(x)), iy = int(std::floor(y)), iz = int(std::floor(z));
    float fx = x - ix, fy = y - iy, fz = z - iz;
    auto s = [](float t) { return t * t * (3 - 2 * t); };
    float ux = s(fx), uy = s(fy), uz = s(fz);
    float v = 0;
    for (int k = 0; k < 8; ++k) {
        int dx = k & 1, dy = (k >> 1) & 1, dz = (k >> 2) & 1;
        float w = (dx ? ux : 1 - ux) * (dy ? uy : 1 - uy) * (dz ? uz : 1 - uz);
        v += w * Hash(ix + dx, iy + dy, iz + dz, seed);
    }
    return v;
}

float Fbm(float lat, float lon, float scale, int seed, int octaves) {
    float x = std::cos(lat * Deg) * std::cos(lon * Deg), y = std::sin(lat * Deg), z = std::cos(lat * Deg) * std::sin(lon * Deg);
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * Noise(x * scale + 17, y * scale + 31, z * scale + 7, seed + o);
        norm += amp;
        amp *= 0.5f;
        scale *= 2.03f;
    }
    return sum / norm;
}

float AngleBetween(float lat1, float lon1, float lat2, float lon2) {
    float c = std::sin(lat1 * Deg) * std::sin(lat2 * Deg) +
              std::cos(lat1 * Deg) * std::cos(lat2 * Deg) * std::cos((lon1 - lon2) * Deg);
    return std::acos(std::clamp(c, -1.0f, 1.0f)) / Deg;
}

struct Seed {
    float lat, lon, radiusDeg, weight;
};
// Broad invented continents; the last two hold the game's peninsula and the mainland north of it.
const Seed Continents[] = {{48, 95, 34, 0.55f},  {22, 18, 26, 0.5f},   {-12, 24, 20, 0.45f}, {45, 15, 14, 0.35f},
                           {45, -100, 28, 0.55f}, {-15, -58, 20, 0.5f}, {-25, 135, 15, 0.45f}, {-80, 0, 14, 0.6f},
                           {72, -40, 10, 0.4f},  {44, 120, 9, 0.45f}};

// The peninsula the two cities stand on, traced by hand as a rough outline
// (longitude, latitude) and closed across the mainland north of it: enough
// for its bays and capes to read at the Korea view, where a soft ellipse
// read as a blob. Busan on its south-east coast and Seoul inland of the
// west coast stand on land.
struct LonLat {
    float lon, lat;
};
const LonLat PeninsulaOutline[] = {
    {124.3f, 39.9f},  {124.9f, 39.6f},  {125.4f, 39.5f},  {125.1f, 38.9f},  {125.3f, 38.6f},  {124.7f, 38.1f},
    {125.6f, 37.8f},  {126.1f, 37.7f},  {126.6f, 37.4f},  {126.8f, 37.0f},  {126.2f, 36.8f},  {126.5f, 36.3f},
    {126.6f, 35.9f},  {126.3f, 35.4f},  {126.4f, 34.8f},  {126.1f, 34.35f}, {126.6f, 34.3f},  {127.3f, 34.5f},
    {127.8f, 34.75f}, {128.4f, 34.8f},  {128.7f, 34.85f}, {128.95f, 35.0f}, {129.2f, 35.08f}, {129.35f, 35.3f}, {129.45f, 35.55f},
    {129.55f, 36.05f}, {129.42f, 36.5f}, {129.4f, 37.0f},  {129.1f, 37.6f},  {128.6f, 38.2f},  {128.3f, 38.65f},
    {127.6f, 39.2f},  {127.5f, 39.75f}, {128.3f, 40.0f},  {129.0f, 40.6f},  {129.7f, 40.9f},  {129.8f, 41.4f},
    {130.7f, 42.3f},  {131.5f, 43.2f},  {131.8f, 44.5f},  {122.6f, 44.5f},  {122.9f, 40.8f},  {123.6f, 40.2f},
};
constexpr float OutlineCos = 0.8f;  // cos(37°): longitude degrees to ground degrees here

// Signed ground distance in degrees to the outline, negative inside.
float OutlineDistance(float lat, float lon) {
    constexpr int n = int(sizeof PeninsulaOutline / sizeof PeninsulaOutline[0]);
    float best = 1e9f;
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        float ax = PeninsulaOutline[j].lon * OutlineCos, ay = PeninsulaOutline[j].lat;
        float bx = PeninsulaOutline[i].lon * OutlineCos, by = PeninsulaOutline[i].lat;
        float px = lon * OutlineCos, py = lat;
        if ((ay > py) != (by > py) && px < ax + (py - ay) * (bx - ax) / (by - ay)) inside = !inside;
        float ex = bx - ax, ey = by - ay;
        float t = std::clamp(((px - ax) * ex + (py - ay) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        best = std::min(best, std::hypot(px - ax - t * ex, py - ay - t * ey));
    }
    return inside ? -best : best;
}

// Jeju, off the south-west coast, as a small tilted ellipse.
float JejuDistance(float lat, float lon) {
    float dl = lat - 33.38f, dn = (lon - 126.55f) * OutlineCos;
    return (std::hypot(dn / 0.34f, dl / 0.17f) - 1) * 0.17f;
}

// 1 on the peninsula, 0 at sea; the coast wanders with fine noise so its
// edge carries capes and coves at the close-up's scale.
float Peninsula(float lat, float lon) {
    float d = std::min(OutlineDistance(lat, lon), JejuDistance(lat, lon));
    if (d > 1.0f) return 0;
    d += 0.22f * (Fbm(lat, lon, 90, 5, 5) - 0.5f);
    return 1 - Smooth(-0.012f, 0.012f, d);
}

// Above 0.5 is land.
float Land(float lat, float lon) {
    float v = 1.15f * Fbm(lat, lon, 2.2f, 11, 6) - 0.5f;
    for (const Seed& s : Continents) v += s.weight * (1 - Smooth(0.1f * s.radiusDeg, 1.3f * s.radiusDeg, AngleBetween(lat, lon, s.lat, s.lon)));
    // Keep open sea around the peninsula so its coast reads at a dive.
    float nearKorea = 1 - Smooth(3.0f, 5.5f, AngleBetween(lat, lon, 36.2f, 128.6f));
    v = v * (1 - nearKorea) + 0.25f * nearKorea;
    // Inland the ground rises and falls: lowland green, ridges toward rock.
    float relief = 0.56f + 0.3f * Fbm(lat, lon, 45, 9, 4);
    return std::max(v, Peninsula(lat, lon) * relief);
}

struct City {
    float lat, lon, size;
};
// The game's two cities are real places; every other light is invented.
const City Cities[] = {{35.18f, 129.08f, 0.5f}, {37.57f, 126.98f, 0.7f}};

float Lights(float lat, float lon, float land) {
    if (land < 0.5f) return 0;
    float v = 0;
    for (const City& c : Cities) v += 1.2f * (1 - Smooth(0, c.size, AngleBetween(lat, lon, c.lat, c.lon)));
    // Scattered invented towns where the noise peaks, thicker in temperate bands.
    float band = Smooth(8, 28, std::abs(lat)) * (1 - Smooth(52, 64, std::abs(lat)));
    float town = Fbm(lat, lon, 60, 77, 2);
    v += band * Smooth(0.66f, 0.74f, town) * 0.8f;
    return std::clamp(v * Smooth(0.5f, 0.56f, land), 0.0f, 1.0f);
}

Color32 Pack(float r, float g, float b) {
    auto q = [](float f) { return std::uint8_t(std::clamp(f, 0.0f, 1.0f) * 255 + 0.5f); };
    return {q(r), q(g), q(b), 255};
}

struct Texel {
    float r, g, b;
};

Texel DayColour(float lat, float lon, float land) {
    float ice = Smooth(66, 74, std::abs(lat));
    if (land < 0.5f) {
        float depth = Smooth(0.5f, 0.2f, land);
        Texel sea{0.05f + 0.08f * (1 - depth), 0.16f + 0.2f * (1 - depth), 0.36f + 0.18f * (1 - depth)};
        return {sea.r + (0.85f - sea.r) * ice * 0.8f, sea.g + (0.9f - sea.g) * ice * 0.8f, sea.b + (0.95f - sea.b) * ice * 0.8f};
    }
    float dry = Smooth(12, 26, std::abs(lat)) * (1 - Smooth(32, 42, std::abs(lat))) * Fbm(lat, lon, 5, 23, 3) * 1.6f;
    float high = Smooth(0.62f, 0.8f, land);
    Texel green{0.18f, 0.36f, 0.16f}, sand{0.66f, 0.56f, 0.36f}, rock{0.42f, 0.38f, 0.32f};
    float d = std::clamp(dry, 0.0f, 1.0f);
    Texel c{green.r + (sand.r - green.r) * d, green.g + (sand.g - green.g) * d, green.b + (sand.b - green.b) * d};
    c = {c.r + (rock.r - c.r) * high * 0.6f, c.g + (rock.g - c.g) * high * 0.6f, c.b + (rock.b - c.b) * high * 0.6f};
    float snow = std::max(ice, 0.0f);
    return {c.r + (0.95f - c.r) * snow, c.g + (0.96f - c.g) * snow, c.b + (0.98f - c.b) * snow};
}

// One equirectangular map, f(lat, lon) per texel; rows go from the south pole.
template <typename F>
Image Map(int w, int h, F f) {
    Image img;
    img.width = w;
    img.height = h;
    img.pixels.resize(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        float lat = -90 + (y + 0.5f) * 180.0f / h;
        for (int x = 0; x < w; ++x) img.pixels[std::size_t(y) * w + x] = f(lat, -180 + (x + 0.5f) * 360.0f / w);
    }
    return img;
}

// A close-up over a box of latitude and longitude (rows from the south).
template <typename F>
Image Closeup(float lat0, float lat1, float lon0, float lon1, F f, int size = SatSize) {
    Image img;
    img.width = img.height = size;
    img.pixels.resize(std::size_t(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            img.pixels[std::size_t(y) * size + x] =
                f(lat0 + (lat1 - lat0) * (y + 0.5f) / size, lon0 + (lon1 - lon0) * (x + 0.5f) / size);
    return img;
}

Color32 DayTexel(float lat, float lon) {
    float land = Land(lat, lon);
    Texel c = DayColour(lat, lon, land);
    return Pack(c.r, c.g, c.b);
}

bool Write(const std::filesystem::path& file, const Image& image) {
    std::vector<std::uint8_t> png = ImageCodec::EncodePng(image);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (png.empty() || !FileUtil::WriteAtomically(file, std::span<const std::uint8_t>(png))) {
        std::fprintf(stderr, "globemapgen: cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: globemapgen OUT_DIR\n");
        return 2;
    }
    std::filesystem::path out = std::filesystem::path(argv[1]) / "World";
    bool ok = true;
    ok &= Write(out / "EarthDay.png", Map(MapW, MapH, DayTexel));
    ok &= Write(out / "EarthNight.png", Map(MapW, MapH, [](float lat, float lon) {
                    float l = Lights(lat, lon, Land(lat, lon));
                    return Pack(1.0f * l, 0.78f * l, 0.42f * l);
                }));
    ok &= Write(out / "EarthSpec.png", Map(MapW, MapH, [](float lat, float lon) {
                    float water = 1 - Smooth(0.47f, 0.53f, Land(lat, lon));
                    return Pack(water, water, water);
                }));
    ok &= Write(out / "EarthClouds.png", Map(MapW, MapH, [](float lat, float lon) {
                    float c = Smooth(0.55f, 0.78f, Fbm(lat, lon * 1.0f, 3.2f, 91, 6));
                    return Pack(c, c, c);
                }));
    // The Korea view's box covers the whole portrait view at its preset zoom.
    ok &= Write(out / "KoreaSat.png", Closeup(30.0f, 43.0f, 121.5f, 134.5f, DayTexel, KoreaSatSize));
    ok &= Write(out / "SeoulSat.png", Closeup(37.2f, 37.9f, 126.6f, 127.4f, DayTexel));
    ok &= Write(out / "BusanSat.png", Closeup(34.9f, 35.5f, 128.7f, 129.4f, DayTexel));
    return ok ? 0 : 1;
}
