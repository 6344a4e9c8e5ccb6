/*
 * Lays the boulevard's ground, paint and street fittings, and the utility covers of the district
 * roads as well. BuildBoulevard runs the whole sequence: it builds its asphalt, paving and paint
 * from local batches, then calls the helpers for covers, sealed cuts, truck, signals and alley
 * poles. Those for cuts, signals and poles add to the street's shared batches (trim, hardware,
 * lettering), which are not built into objects here, so that has to follow. The flat layers are
 * told apart by heights a few millimetres apart, so a changed height has to be checked against its
 * neighbours.
 */
#include <algorithm>
#include <cmath>

#include "city/ShopStreet.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "world/CoastLines.h"
#include "world/PromenadeMesh.h"
#include "world/ShadowBatch.h"

namespace vestrel {

namespace {

using Street = CoastalStreet::ShopStreet;

// Gives the zero vector for a length near zero, so repeated points do not divide by zero. MiterAt
// tests for that zero.
Vector3 Unit(Vector3 v) { return v.magnitude() > 1e-5f ? v.normalized() : Vector3(); }

}  // namespace

// The cells are an eighth of the texture wide, inset by 0.015 so that neighbours do not bleed in.
// Cell 3 starts at 3.12 * 0.125 = 0.39, and i must stay within 0 to 7.
Rect Street::Enamel(int i) { return {(static_cast<float>(i) + 0.12f) * 0.125f, 0.79f, 0.09f, 0.16f}; }

// Sets `side` square to the bisector of the two segments at point i and returns the cosine by
// which the half width must be divided to keep the road's width through the turn. A right angle
// gives 0.707, so the corner reaches 1.41 half widths out. The floor of 0.55 stops sharper turns,
// from about 113 degrees, at 1.82. At either end the missing segment counts as zero and the other
// one sets the side. The points must share one height.
float Street::MiterAt(std::span<const Vector3> p, int i, Vector3& side) {
    const int n = static_cast<int>(p.size());
    const Vector3 prev = p[static_cast<size_t>(std::max(i - 1, 0))], next = p[static_cast<size_t>(std::min(i + 1, n - 1))];
    const Vector3 here = p[static_cast<size_t>(i)];
    const Vector3 dIn = Unit(here - prev), dOut = Unit(next - here);
    const Vector3 s = i == n - 1 ? Unit(here - prev) : Unit(next - here);
    Vector3 t = Unit(dIn + dOut);
    // A road that turns straight back has no bisector: its side is then
    // taken square to the segment, as if the road ran on.
    if (t.sqrMagnitude() == 0) t = s;
    side = Vector3::Cross(Vector3::up, t);
    return std::max(Vector3::Dot(side, Vector3::Cross(Vector3::up, s)), 0.55f);
}

bool Street::Carriageway(PromenadeMesh& asphalt, const Road& road) {
    // The points are a flat list of x, z pairs, so an odd number left over at the end is ignored.
    const int n = static_cast<int>(road.points.size() / 2);
    if (n < 2) return false;
    std::vector<Vector3> p(static_cast<size_t>(n));
    // Just above the boulevard's own carriageway (0.014) and below its paint,
    // covers and sealed cuts (0.022 to 0.027), which a higher road would hide.
    for (int i = 0; i < n; ++i) p[static_cast<size_t>(i)] = {road.points[2 * i], CarriagewayY, road.points[2 * i + 1]};
    Vector3 lastMinus, lastPlus;
    for (int i = 0; i < n; ++i) {
        Vector3 side;
        const float hw = road.width / 2 / MiterAt(p, i, side);
        const Vector3 minus = p[static_cast<size_t>(i)] - side * hw, plus = p[static_cast<size_t>(i)] + side * hw;
        // Each face reuses the previous point's two corners, so consecutive pieces meet without a
        // gap, even in a turn.
        if (i >= 1) WorldFactories::PavedFace(asphalt, lastMinus, minus, plus, lastPlus, 2.96f);
        lastMinus = minus;
        lastPlus = plus;
    }
    return true;
}

void Street::Arrow(PromenadeMesh& mesh, float x, float z, int direction) {
    const float d = static_cast<float>(direction);
    // Scaling both offsets by -1 is a half turn and not a mirror image, so the faces still look
    // up. The direction must be 1 or -1.
    auto At = [&](float dx, float dz) { return Vector3(x + d * dx, 0.027f, z + d * dz); };
    WorldFactories::PavedFace(mesh, At(-0.17f, -1.75f), At(-0.17f, 0.45f), At(0.17f, 0.45f), At(0.17f, -1.75f), 1.4f);
    WorldFactories::PavedFace(mesh, At(-0.59f, 0.38f), At(-0.018f, 1.83f), At(0.018f, 1.83f), At(0.59f, 0.38f), 1.4f);
}

void Street::BuildBoulevard(const std::vector<Road>& roads) {
    const Material& surface = *(coast.surface ? coast.surface : elevations);
    PromenadeMesh asphalt(Asset("Coast/AccessAsphalt", surface));
    PromenadeMesh paving(coast.PromenadeMaterial("Neighbourhood paving", Color(188 / 255.0f, 184 / 255.0f, 178 / 255.0f, 1),
                                                 0.26f, "ShopwalkClay"));
    // Cut into strips south of the bend's start so the bend can curve them.
    for (int z = -192; z <= -18; z += 6)
        WorldFactories::LevelPatch(paving, 13.35f, 285, static_cast<float>(z), static_cast<float>(z + 6), 0.012f, 2.5f);
    WorldFactories::LevelPatch(paving, 13.35f, 285, -12, 350, 0.012f, 2.5f);
    for (const Road& road : roads) Carriageway(asphalt, road);
    // Both span every cascade: they cast as one.
    ShadowBatch casters;
    // The casters must take over both meshes before their own Build, which makes the single shadow
    // object from what they hold.
    casters.TakeOver(asphalt.Build(street, 0, true, false, false), asphalt);
    casters.TakeOver(paving.Build(street, 0, true, false, false), paving);
    casters.Build(street, "Shadow casters boulevard ground");

    PromenadeMesh ochre(coast.RoadPaint(true)), white(coast.RoadPaint(false));
    // Painted a metre at a time so that gaps can be cut by testing each piece's centre. A crossing
    // at z = 50 would drop the pieces centred from 48.5 to 51.5, leaving 48 to 52 clear.
    for (int z = -165; z <= 231; ++z) {
        const float zc = static_cast<float>(z) + 0.5f;
        if (CoastLines::NearestEntry(zc, ServiceAlleys) < 4.4f || CoastLines::NearestEntry(zc, WalkCrossings) < 1.85f)
            continue;
        const float z0 = static_cast<float>(z), z1 = z0 + 1;
        WorldFactories::LevelPatch(ochre, 8.18f, 8.3f, z0, z1, 0.024f, 1.4f);
        WorldFactories::LevelPatch(ochre, 8.43f, 8.55f, z0, z1, 0.024f, 1.4f);
    }
    // The two directions are point-symmetric about the crossing: the high-x lane heads toward +z
    // and stops before c, the low-x lane heads toward -z and stops beyond it.
    for (float c : WalkCrossings) {
        WorldFactories::LevelPatch(white, 8.67f, 12.88f, c - 4.1f, c - 3.72f, 0.026f, 1.4f);
        WorldFactories::LevelPatch(white, 3.81f, 8.12f, c + 3.72f, c + 4.1f, 0.026f, 1.4f);
        Arrow(white, 10.67f, c - 14, 1);
        Arrow(white, 5.84f, c + 14, -1);
    }
    ochre.Build(street, 0, true, false, false);
    white.Build(street, 0, true, false, false);

    coast.BuildServiceCovers(street, false);
    SealRepairedCuts();
    DeliveryTruck({12.1f, 0.014f, 72.4f});
    ApproachSignal(29.4f);
    ApproachSignal(128.7f);
    AlleyUtilities(34.66f);
    AlleyUtilities(134);
}

void Street::SealRepairedCuts() {
    const Rect seal(0.39f, 0.79f, 0.09f, 0.16f);
    // Corners in an order that faces up: start, end, end + width, start + width.
    auto strip = [&](Vector3 a, Vector3 b, float w0, float w1) {
        hardware.Quad(a, b, b + Vector3(0, 0, w1), a + Vector3(0, 0, w0), seal);
    };
    // Each cut runs slightly askew from the walk kerb to the shop kerb, 0.36 m further along z.
    // Its two strips cover 9 to 47 % and 51 to 83 % of the way, so they follow the kerbs wherever
    // those lie.
    for (float z : {17.5f, 78.0f, 101.0f, 146.0f}) {
        const Vector3 k(CoastLines::WalkKerbX(z + 0.8f), 0.022f, z + 0.8f);
        const Vector3 e(CoastLines::ShopCurbX(z) - k.x, 0, z + 1.16f - k.z);
        strip(k + e * 0.09f, k + e * 0.47f, 0.027f, 0.027f);
        strip(k + e * 0.51f, k + e * 0.83f, 0.027f, 0.02f);
    }
}

void Street::ApproachSignal(float z) {
    const float px = CoastLines::ShopCurbX(z) + 0.77f;
    trim.Box(px, 0.19f, z, 0.34f, 0.27f, 0.34f, Paint(5));
    trim.Beam({px, 0.12f, z}, {px, 5.94f, z}, 0.18f, Paint(5));
    trim.Beam({px, 5.79f, z}, {px - 6.35f, 5.75f, z}, 0.13f, Paint(5));
    trim.Beam({px, 5.06f, z}, {px - 1.87f, 5.77f, z}, 0.076f, Paint(5));

    const ShopPlane head({px - 5.88f, 5.03f, z}, {1, 0, 0});
    head.Fitting(trim, 0.76f, 0.32f, 0, 1.71f, 0.53f, 0.28f, Paint(1));
    for (int k = 0; k < 4; ++k) {
        const float u = 0.39f * static_cast<float>(k);
        // The lamp faces stand at -0.153, just in front of the housing, whose half depth is 0.14.
        // Any closer and they would sink into it.
        hardware.Panel(head, u, 0.155f, u + 0.32f, 0.485f, -0.153f,
                       Rect((132 + 62 * static_cast<float>(k)) / 512, 0.502f, 0.114f, 0.245f));
        head.Fitting(trim, 0.16f + u, 0.506f, -0.23f, 0.35f, 0.048f, 0.22f, Paint(1));
    }
    trim.Box(px - 0.22f, 2.56f, z, 0.38f, 0.71f, 0.33f, Paint(1));
    trim.Box(px - 0.24f, 1.2f, z, 0.17f, 0.25f, 0.14f, Paint(5));

    const ShopPlane name({px - 3.64f, 4.91f, z - 0.13f}, {1, 0, 0});
    name.Fitting(trim, 1.2f, 0.26f, 0, 2.42f, 0.56f, 0.075f, Paint(5));
    // The bottom row of the letter atlas, which no storefront uses.
    lettering.Panel(name, 0.02f, 0.015f, 2.38f, 0.505f, -0.043f, Rect(0.002f, 0.002f, 0.835f, 0.07292308f));
}

void Street::AlleyUtilities(float z) {
    struct Pole {
        float x, top, z;
    };
    for (Pole p : {Pole{18, 7.65f, z - 4.2f}, Pole{42.2f, 8.06f, z - 6.1f}}) {
        trim.Beam({p.x, 0.1f, p.z}, {p.x, p.top + 0.28f, p.z}, 0.2f, Paint(5));
        trim.Box(p.x, p.top, p.z, 0.17f, 0.13f, 1.52f, Paint(2));
        trim.Box(p.x + 0.18f, p.top - 1.15f, p.z, 0.53f, 0.88f, 0.6f, Paint(0));
        for (float dz : {-0.48f, 0.0f, 0.48f}) trim.Disc({p.x, p.top + 0.11f, p.z + dz}, 0.084f, 0.19f, Paint(6));
        trim.Beam({p.x, 5.55f, p.z}, {p.x, 5.95f, p.z + 1.35f}, 0.052f, Paint(5));
        trim.Box(p.x, 5.99f, p.z + 1.51f, 0.24f, 0.085f, 0.52f, Paint(5));
        trim.Box(p.x, 5.935f, p.z + 1.51f, 0.18f, 0.03f, 0.4f, Paint(9));
    }
    for (int i = 0; i < 3; ++i) {
        // The wire offsets -0.48, 0 and 0.48 match the discs on the poles.
        const float o = 0.48f * static_cast<float>(i - 1), sag = 0.67f + 0.11f * static_cast<float>(i);
        auto at = [&](int j) {
            const float t = static_cast<float>(j) / 7;
            // The wire hangs as a parabola: 4t(1 - t) is 0 at both poles and 1 midway, where the
            // three wires drop 0.67, 0.78 and 0.89 m. The ends, at 7.84 and 8.25, are 0.19 above
            // the pole tops given above, so moving a pole means changing these numbers too.
            return Vector3(18 + 24.2f * t, 7.84f + 0.41f * t - sag * 4 * t * (1 - t), z - 4.2f - 1.9f * t + o);
        };
        for (int j = 0; j < 7; ++j) trim.Beam(at(j), at(j + 1), 0.027f, Paint(1));
    }
}

void CoastalStreet::BuildServiceCovers(Transform* parent, bool onDistrictRoad) {
    // Made on the first call and kept, so the boulevard and the district share one material.
    if (!serviceIron) {
        serviceIron = PromenadeMaterial("Cast utility covers", Color::white, 0.45f, "ServiceCover");
        serviceIron->SetFloat("_Metallic", 0.58f);
        if (auto normal = Texture2D::Load("Coast/ServiceCoverNormal")) {
            serviceIron->SetTexture("_BumpMap", normal);
            serviceIron->EnableKeyword("_NORMALMAP");
        }
        serviceIron->SetFloat("_AlphaClip", 1);
        serviceIron->EnableKeyword("_ALPHATEST_ON");
        serviceIron->SetOverrideTag("RenderType", "TransparentCutout");
        serviceIron->SetRenderQueue(2450);
    }
    PromenadeMesh covers(serviceIron);
    // Between asphalt and paint on both roads: 0.002 lies over -0.012 and under 0.003, 0.023 over
    // 0.014 and under 0.024.
    const float y = onDistrictRoad ? 0.002f : 0.023f;
    auto Lid = [&](float x, float z, float angle) {
        const Quaternion turn = Quaternion::AngleAxis(angle, Vector3::up);
        const Vector3 r = turn * Vector3::right * 0.37f, f = turn * Vector3::forward * 0.37f, P(x, y, z);
        covers.Quad(P - r - f, P - r + f, P + r + f, P + r - f, {0, 0}, {0, 1}, {1, 1}, {1, 0});
    };
    if (onDistrictRoad) {
        // Shifts and angles come from the position itself, so the lids look scattered yet land in
        // the same place on every build.
        for (float x : GridStreetXs)
            for (float z0 : {19.0f, 62.0f, 128.0f, 183.0f, 249.0f}) Lid(x + 1.65f, z0 + 4 * std::sin(x), 0.83f * x + 19 + z0);
        for (float z0 : {42.0f, 108.0f, 164.0f, 226.0f, 278.0f}) Lid(54, z0 - 1.18f, z0 + 66.1f);
    } else {
        for (float z0 : {-19.0f, 26.0f, 73.0f, 116.0f, 158.0f, 199.0f}) Lid(6.04f, z0, z0 + 31);
    }
    // The lids lie on the road: they would cast their shadows on nothing.
    if (GameObject* go = covers.Build(parent, 0, !onDistrictRoad, false, false))
        go->GetComponent<MeshRenderer>()->shadowCastingMode = ShadowCastingMode::Off;
}

}  // namespace vestrel
