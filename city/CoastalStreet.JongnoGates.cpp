/*
 * Builds the two palace gates and the distant horizon of the Jongno district from
 * photograph-textured quads. PhotoGate stacks its parts upward from a floor height h, gathers them
 * in a photo mesh and a pillar mesh in the gate's own coordinates, and makes both under one placed
 * and turned transform. BuildSouthernSkyline stands two curved picture walls round the district
 * and then calls BuildJongnoMountainRidges, which turns sampled azimuths and elevations into ridge
 * strips through RidgeHeight. The order of a quad's corners decides which side is its face, so it
 * matters in each part.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "city/JongnoBatches.h"
#include "city/JongnoGeoData.h"
#include "city/JongnoPhoto.h"
#include "engine/core/GameObject.h"
#include "engine/core/PortableMath.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"
#include "rules/JongnoAlignment.h"
#include "world/PromenadeMesh.h"
#include "world/ShopMesh.h"

namespace vestrel {

namespace {

using Photo = CoastalStreet::Photo;
using JongnoSkySample = CoastalStreet::JongnoSkySample;

constexpr float Pi = std::numbers::pi_v<float>;
constexpr float Deg = Pi / 180;

// The door reaches the crown of the arch, so door equals springing plus the half width b: 2.12 +
// 1.78 = 3.9 in the middle and 1.85 + 1.45 = 3.3 at the sides. Change them together.
struct Arch {
    float b, springing, door;
};

// The four sides of a box of photographs, outward, long sides in panels.
void Ring(ShopMesh& mesh, Photo tile, float hw, float hd, float y, float h, int panels) {
    // The corners are ordered so that the outside lies on the same hand along all four sides,
    // which keeps the PhotoBay faces outward. Even sides run along x and get the panels.
    const Vector3 corner[4] = {{-hw, y, -hd}, {hw, y, -hd}, {hw, y, hd}, {-hw, y, hd}};
    for (int i = 0; i < 4; ++i) {
        Vector3 a = corner[i], e = corner[(i + 1) % 4] - a;
        int parts = i % 2 == 0 ? panels : 1;
        for (int k = 0; k < parts; ++k) {
            Vector3 p0 = a + e * (static_cast<float>(k) / static_cast<float>(parts));
            Vector3 p1 = a + e * (static_cast<float>(k + 1) / static_cast<float>(parts));
            CoastalStreet::PhotoBay(mesh, tile, p0, p1, h);
        }
    }
}

void StoneBase(ShopMesh& photos, float h) {
    const Rect ashlar = CoastalStreet::PhotoUv(Photo::Ashlar, 0, 1);
    const float slice = (990.0f / 4096) / 12;
    for (int i = -1; i <= 1; ++i) {
        const float cx = 8.0f * static_cast<float>(i);
        const Arch arch = i == 0 ? Arch{1.78f, 2.12f, 3.9f} : Arch{1.45f, 1.85f, 3.3f};
        const float b = arch.b, s = arch.springing;
        // e = 1 is the face at z = -4 and e = -1 the one at z = 4. Multiplying the x offsets by e
        // reverses the walk, so both faces look outward.
        for (float e : {1.0f, -1.0f}) {
            float z = -4 * e;
            CoastalStreet::PhotoBay(photos, Photo::Ashlar, {cx - 4 * e, 0, z}, {cx - b * e, 0, z}, h);
            CoastalStreet::PhotoBay(photos, Photo::Ashlar, {cx + b * e, 0, z}, {cx + 4 * e, 0, z}, h);
            // The half circle goes in twelve steps of 15 degrees, over a crown at s + b. Each quad
            // fills the wall between the curve and h, so h must stay above the crown: 5.1 against
            // 3.9 here.
            for (int k = 0; k < 12; ++k) {
                float g0 = static_cast<float>(k) * Pi / 12, g1 = static_cast<float>(k + 1) * Pi / 12;
                Vector3 P0(cx - e * b * std::cos(g0), s + b * std::sin(g0), z);
                Vector3 P1(cx - e * b * std::cos(g1), s + b * std::sin(g1), z);
                Rect cell(ashlar.x + static_cast<float>(k) * slice, ashlar.y, slice, ashlar.height);
                photos.SurfaceQuad(P0, P1, {P1.x, h, z}, {P0.x, h, z}, cell);
                // The vault lining is 8 deep and reaches the other face, so one pass is enough. P1
                // comes before P0 to turn it down into the passage.
                if (e > 0) photos.SurfaceQuad(P1, P0, P0 + Vector3(0, 0, 8), P1 + Vector3(0, 0, 8), ashlar);
            }
        }
        CoastalStreet::PhotoBay(photos, Photo::Ashlar, {cx - b, 0, -4}, {cx - b, 0, 4}, s);
        CoastalStreet::PhotoBay(photos, Photo::Ashlar, {cx + b, 0, 4}, {cx + b, 0, -4}, s);
        CoastalStreet::PhotoBay(photos, Photo::RedDoor, {cx - b, 0, -1.8f}, {cx + b, 0, -1.8f}, arch.door);
    }
    CoastalStreet::PhotoBay(photos, Photo::Ashlar, {12, 0, -4}, {12, 0, 4}, h);
    CoastalStreet::PhotoBay(photos, Photo::Ashlar, {-12, 0, 4}, {-12, 0, -4}, h);
}

}  // namespace

Transform* CoastalStreet::PhotoGate(bool stoneGate) {
    const char* name = stoneGate ? "Gwanghwamun · three stone arches" : "Donhwamun · five timber bays";
    Transform* gate = GameObject::Create(name, jongnoDistrict)->transform();
    const Vector3 site(40, 0, 246);
    gate->SetLocalPositionAndRotation(JongnoAlignment::Map(site), JongnoAlignment::Heading(site, Vector3::forward));
    ShopMesh photos;
    PromenadeMesh pillars(PromenadeMaterial("Painted gate pillars", Color::FromBytes(159, 74, 57), 0.29f, "BenchTimber"));

    const float h = stoneGate ? 5.1f : 1.05f;
    if (stoneGate) {
        StoneBase(photos, h);
    } else {
        Ring(photos, Photo::Ashlar, 12.8f, 4.5f, 0, 1.05f, 5);
        for (int k = 0; k < 4; ++k) {
            float fk = static_cast<float>(k);
            // Every step is a block from the ground up, (k + 1) / 4 high. A depth of 0.52 at a
            // spacing of 0.5 makes neighbours overlap by 0.02 and leaves no gap.
            pillars.Board(0, (fk + 1) / 8, 0.5f * fk - 6.05f, 12, (fk + 1) / 4, 0.52f, 0.02f);
        }
    }
    photos.SurfaceQuad({-12, h, -4}, {12, h, -4}, {12, h, 4}, {-12, h, 4}, PhotoUv(Photo::Ashlar, 0, 1));
    for (float z : {-3.2f, 3.2f})
        for (float x : {-10.0f, -6.0f, -2.0f, 2.0f, 6.0f, 10.0f})
            pillars.Tube({x, h, z}, {x, h + 3.55f, z}, 0.28f, 0.22f, 12);
    for (int k = 0; k < 5; ++k) {
        // The timber gate has doors just in its end bays, x = -10 to -6 and 6 to 10; the middle
        // three stay open.
        if (!stoneGate && k != 0 && k != 4) continue;
        float x0 = -10 + 4 * static_cast<float>(k);
        PhotoBay(photos, Photo::RedDoor, {x0, h, -1.15f}, {x0 + 4, h, -1.15f}, 3.45f);
    }
    // This band runs from h + 2.98 to h + 3.9 outside the pillars, so it hides their heads at h +
    // 3.55 and ends just below the eaves at h + 3.93.
    Ring(photos, Photo::Brackets, 10.7f, 3.55f, h + 2.98f, 0.92f, 5);
    TiledRoof(photos, {0, h + 3.93f, 0}, 27, 10.3f, 2.05f, true);
    Ring(photos, Photo::RedDoor, 9.5f, 2.75f, h + 5.35f, 1.95f, 5);
    // Stands 0.2 and 0.17 outside the red walls it overlaps, so that the two share no plane. The
    // signs at 2.95 clear it by another 0.03.
    Ring(photos, Photo::Brackets, 9.7f, 2.92f, h + 5.95f, 1.47f, 5);
    const Photo sign = stoneGate ? Photo::GwangSign : Photo::DonSign;
    const float W = stoneGate ? 11.2f : 5.35f, y = h + 5.95f;
    PhotoBay(photos, sign, {-W / 2, y, -2.95f}, {W / 2, y, -2.95f}, 1.47f);
    PhotoBay(photos, sign, {W / 2, y, 2.95f}, {-W / 2, y, 2.95f}, 1.47f);
    TiledRoof(photos, {0, h + 7.65f, 0}, 23.5f, 8.5f, 2.15f, true);

    // Unbent, because the gate transform already carries the mapped place and heading; Warp would
    // treat these local vertices as district coordinates.
    JongnoBatches::BuildUnbent(pillars, gate);
    photos.Finish(gate, "Photographed gate elevations and roof", JongnoPhotoMaterial(), true, false);
    if (stoneGate) AddGwanghwamunHaetae(gate, LoadJongnoGeo());
    return gate;
}

void CoastalStreet::BuildSouthernSkyline() {
    auto downtown = JongnoCutout("Downtown Seoul from Cheongwadae", "Downtown", 0.42f);
    downtown->EnableKeyword("_EMISSION");
    downtown->SetTexture("_EmissionMap", downtown->mainTexture());
    downtown->SetColor("_EmissionColor", Color(1.18f, 1.12f, 1.24f, 1));
    auto northern = std::make_shared<Material>(*downtown, "Northern Seoul night skyline");
    northern->SetColor("_EmissionColor", Color(0.88f, 0.92f, 1.08f, 1));

    // u = 0 to 1 sweeps from 64 to -62 degrees, where 0 points towards -z. atNorth sweeps the
    // other way, -58 to 58 about +z, so that both walls face inward although one loop fills them.
    auto atSouth = [](float u, float y) {
        float theta = (64 - 126 * std::clamp(u, 0.0f, 1.0f)) * Deg;
        return Vector3(32 + 215 * std::sin(theta), y, -12 - 215 * std::cos(theta));
    };
    auto atNorth = [](float u, float y) {
        float theta = (116 * std::clamp(u, 0.0f, 1.0f) - 58) * Deg;
        return Vector3(44 + 225 * std::sin(theta), y, 235 + 225 * std::cos(theta));
    };
    // Plain surface quads: the skylines stand in plan coordinates and must
    // not take the Busan bend that lies south of z = -12.
    ShopMesh south, north;
    for (int i = 0; i < 24; ++i) {
        float ua = static_cast<float>(i) / 24, ub = static_cast<float>(i + 1) / 24;
        south.SurfaceQuad(atSouth(ua, -10), atSouth(ub, -10), atSouth(ub, 54), atSouth(ua, 54), Rect(ua, 0, 1.0f / 24, 1));
        north.SurfaceQuad(atNorth(ua, -8), atNorth(ub, -8), atNorth(ub, 48), atNorth(ua, 48),
                          Rect(0.38f + 0.62f * ua, 0, 0.62f / 24, 1));
    }
    south.Finish(jongnoDistrict, "Southern skyline · Namsan", downtown, false, false);
    north.Finish(jongnoDistrict, "Northern skyline · Seoul Night", northern, false, false);
    BuildJongnoMountainRidges(&LoadJongnoGeo());
}

void CoastalStreet::BuildJongnoMountainRidges(const JongnoGeoData* geo) {
    if (!geo) return;
    auto ridgeMat = EmissiveMat("Bugaksan Inwangsan night ridge", Color(0.08f, 0.11f, 0.18f, 1),
                                Color(0.045f, 0.068f, 0.125f, 1), 0.18f, "Granite");
    auto footMat = EmissiveMat("Bugaksan pine foothill", Color(0.06f, 0.09f, 0.14f, 1),
                               Color(0.025f, 0.042f, 0.075f, 1), 0.12f, "Granite");
    auto lightMat = EmissiveMat("Hanyangdoseong fortress wall lights", Color(1, 0.8f, 0.44f, 1),
                                Color(1.85f, 1.18f, 0.46f, 1), 0.35f);

    auto arc = [&](const std::string& name, std::vector<JongnoSkySample> samples, Vector3 o, float R, float k,
                   float azOffset, bool fortressLights) {
        // With one sample m would be 0 and the texture steps would divide by it; with none, size()
        // - 1 would wrap round.
        if (samples.size() < 2) return;
        // The quads face the district only when the azimuths ascend.
        std::stable_sort(samples.begin(), samples.end(),
                         [](const JongnoSkySample& a, const JongnoSkySample& b) { return a.az < b.az; });
        auto dir = [&](const JongnoSkySample& s) {
            float a = (s.az + azOffset) * Deg;
            return Vector3(std::sin(a), 0, std::cos(a));
        };
        auto ridgePt = [&](const JongnoSkySample& s, float r, float yScale, float yBias) {
            Vector3 p = o + dir(s) * r;
            p.y = RidgeHeight(s.elev, r, yScale, yBias);
            return p;
        };
        auto basePt = [&](const JongnoSkySample& s, float r, float y) {
            Vector3 p = o + dir(s) * r;
            p.y = y;
            return p;
        };
        ShopMesh ridge, foothill, lights;
        const size_t m = samples.size() - 1;
        const float fm = static_cast<float>(m);
        for (size_t i = 0; i < m; ++i) {
            const JongnoSkySample &a = samples[i], &b = samples[i + 1];
            float fi = static_cast<float>(i);
            ridge.SurfaceQuad(basePt(a, R, -12), basePt(b, R, -12), ridgePt(b, R, k, 4), ridgePt(a, R, k, 4),
                              Rect(6 * fi / fm, 0, 6 / fm, 1.4f));
            foothill.SurfaceQuad(basePt(a, R - 14, -12), basePt(b, R - 14, -12), ridgePt(b, R - 14, 0.68f * k, -1),
                                 ridgePt(a, R - 14, 0.68f * k, -1), Rect(8 * fi / fm, 0, 8 / fm, 1));
            // The test reads the raw azimuth of the first sample, before azOffset: with 4.5, a
            // sample at 26 is drawn at 30.5. The strip stands 1.2 in front of the ridge, which
            // would otherwise cover it.
            if (fortressLights && a.az >= -54 && a.az <= 26 && a.elev >= 5.2f) {
                Vector3 P = ridgePt(a, R - 1.2f, 0.94f * k, 3.2f), Q = ridgePt(b, R - 1.2f, 0.94f * k, 3.2f);
                Vector3 up(0, 0.55f, 0);
                lights.SurfaceQuad(P - up, Q - up, Q + up, P + up, Rect(0, 0, 1, 1));
            }
        }
        ridge.Finish(jongnoDistrict, name, ridgeMat, false, false);
        foothill.Finish(jongnoDistrict, name + " · foothill", footMat, false, false);
        if (fortressLights) lights.Finish(jongnoDistrict, name + " · Hanyangdoseong lights", lightMat, false, false);
    };
    arc("Bugaksan · Inwangsan · Bukhansan skyline", geo->northSkyline, {44, 0, 235}, 248, 1.28f, 4.5f, true);
    arc("Naksan · eastern Seoul ridge", geo->eastSkyline, {60, 0, 110}, 258, 1.15f, 4.5f, false);
}

float CoastalStreet::RidgeHeight(float elevation, float radius, float yScale, float yBias) {
    // Below the horizon counts as 0.2 degrees; near the zenith the tangent
    // would run away, so the elevation stops at 60.
    float e = std::clamp(elevation, 0.2f, 60.0f) * Deg;
    // Elevation 5.2 at radius 248 with scale 1.28 and bias 4 gives 0.091 * 248 * 1.28 + 4, about
    // 32.9. The floor of 4 matters for the foothill with its bias of -1: at 0.2 degrees the sum is
    // about -0.3.
    return std::max(PortableMath::Tan(e) * radius * yScale + yBias, 4.0f);
}

}  // namespace vestrel
