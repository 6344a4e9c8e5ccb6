/*
 * Supplies the street's lighting probes, its night reflection cubemap and its building data. The
 * cubemap is computed texel by texel from NightSky on first request, and the building data is read
 * on first lookup; both are then kept in members. Probes are decoded afresh on each call. A bad
 * probe throws, while missing building data merely leaves the lookups empty.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/Resources.h"
#include "engine/core/PortableMath.h"
#include "engine/render/Cubemap.h"
#include "world/CoastalStreet.h"

namespace vestrel {
namespace {

// Nine second-order harmonic coefficients for each of three colour channels.
constexpr int ProbeFloats = 27;
constexpr int NightFace = 64;  // texels along a face of the night cubemap

float Smooth(float x) {
    float s = std::clamp(x, 0.0f, 1.0f);
    return s * s * (3 - 2 * s);
}

// u runs to the right and v upward on the face. The result is not unit length, so the caller
// normalises it before NightSky reads y as the height above the horizon.
Vector3 FaceDirection(int face, float u, float v) {
    switch (face) {
        case 0: return {1, v, -u};
        case 1: return {-1, v, u};
        case 2: return {u, 1, -v};
        case 3: return {u, -1, v};
        case 4: return {u, v, 1};
        default: return {-u, v, -1};
    }
}

// A dark city glow low on the horizon and three washes of neon above it.
Color NightSky(Vector3 d) {
    float y = d.y, az = PortableMath::Atan2(d.z, d.x);
    if (y < 0) {
        float g = std::exp(6 * y);
        Vector3 c = Vector3(0.018f, 0.022f, 0.042f) +
                    Vector3(0.12f, 0.075f, 0.055f) * (g * (0.5f + 0.5f * std::sin(3 * az + 0.6f))) +
                    Vector3(0.08f, 0.03f, 0.07f) * (g * (0.5f + 0.5f * std::cos(2 * az - 1.1f)));
        return {c.x, c.y, c.z, 1};
    }
    float s = Smooth(y);
    float w = std::clamp(0.28f * s, 0.0f, 1.0f);
    float m = std::clamp(0.22f + 0.58f * s, 0.0f, 1.0f);
    Vector3 low(0.11f - 0.086f * w, 0.095f - 0.059f * w, 0.14f - 0.045f * w);
    Vector3 base = low + (Vector3(0.008f, 0.014f, 0.042f) - low) * m;
    float a = (y - 0.1f) / 0.14f, b = (y - 0.5f) / 0.16f;
    float g1 = std::exp(-a * a), g2 = std::exp(-b * b);
    // The powers narrow the waves into separate patches of light: 3 * az gives three round the
    // horizon, 2 * az gives two. g1 centres them at y = 0.1, while U sits higher, at 0.5, and
    // shares L's colour.
    float L = g1 * std::pow(0.5f + 0.5f * std::sin(3 * az + 0.6f), 4.0f);
    float M = g1 * std::pow(0.5f + 0.5f * std::cos(2 * az - 1.1f), 6.0f);
    float O = g1 * std::pow(0.5f + 0.5f * std::sin(2 * az + 2.3f), 6.0f);
    float U = g2 * std::pow(0.5f + 0.5f * std::cos(2 * az + 0.4f), 6.0f);
    Vector3 c = base + Vector3(1.55f, 0.96f, 0.44f) * (0.92f * L + 0.62f * U) +
                Vector3(1.25f, 0.34f, 0.68f) * (0.22f * M) + Vector3(0.32f, 0.76f, 1.12f) * (0.34f * O);
    return {c.x, c.y, c.z, 1};
}

}  // namespace

SphericalHarmonicsL2 CoastalStreet::LoadIrradiance(std::string_view name) {
    auto bytes = Resources::LoadBytes("Coast/" + std::string(name) + "Irradiance");
    // The exact size, 108 bytes, is what keeps the byte reads below in range.
    if (!bytes || bytes->size() != ProbeFloats * sizeof(float))
        throw InvalidDataError("Missing or incomplete diffuse probe: " + std::string(name));
    SphericalHarmonicsL2 probe;
    for (int k = 0; k < ProbeFloats; ++k) {
        std::uint32_t word = 0;
        // Starts at the highest byte, so 00 00 80 3F becomes 0x3F800000, which is 1.0.
        for (int b = 3; b >= 0; --b) word = (word << 8) | (*bytes)[static_cast<size_t>(4 * k + b)];
        probe.coefficients[static_cast<size_t>(k)] = std::bit_cast<float>(word);  // little-endian on every host
    }
    return probe;
}

std::shared_ptr<Cubemap> CoastalStreet::EnsureJongnoNightCubemap() {
    if (jongnoNightReflection) return jongnoNightReflection;
    // Neon peaks go above 1 (0.92 * 1.55 is about 1.43 in red), which a half-float format can
    // hold.
    auto cube = std::make_shared<Cubemap>(NightFace, TextureFormat::RGBAHalf, true);
    cube->name = "JongnoNightReflection";
    cube->SetWrapMode(TextureWrapMode::Clamp);
    cube->SetFilterMode(FilterMode::Trilinear);
    std::vector<Color> pixels(NightFace * NightFace);
    for (int face = 0; face < 6; ++face) {
        for (int i = 0; i < NightFace; ++i)
            for (int j = 0; j < NightFace; ++j) {
                // Samples texel centres with row 0 at the top: i = 0 gives v = 0.984 and j = 0
                // gives u = -0.984.
                float u = 2 * (j + 0.5f) / NightFace - 1, v = 1 - 2 * (i + 0.5f) / NightFace;
                Vector3 d = FaceDirection(face, u, v);
                d = d.magnitude() > 1e-5f ? d.normalized() : Vector3::zero;
                pixels[static_cast<size_t>(NightFace * i + j)] = NightSky(d);
            }
        cube->SetPixels(pixels, static_cast<CubemapFace>(face));
    }
    cube->Apply(true, true);
    jongnoNightReflection = cube;
    return cube;
}

GwanganGeoData& CoastalStreet::LoadGwanganGeo() {
    if (gwanganGeo) return *gwanganGeo;
    auto text = Resources::LoadText("Coast/GwanganGeo");
    // A missing text is stored as empty data too, so later calls return at once and do not try the
    // load again.
    gwanganGeo = text ? GwanganGeoData::Parse(*text, "Coast/GwanganGeo") : GwanganGeoData{};
    // try_emplace keeps the first building when a way number occurs twice.
    for (const GwanganBuildingGeo& b : gwanganGeo->buildings) gwanganByWay.try_emplace(b.way, b);
    return *gwanganGeo;
}

// Leaves info untouched when the way is unknown.
bool CoastalStreet::TryGetBuildingGeo(int way, GwanganBuildingGeo& info) {
    LoadGwanganGeo();
    auto it = gwanganByWay.find(way);
    if (it == gwanganByWay.end()) return false;
    info = it->second;
    return true;
}

}  // namespace vestrel
