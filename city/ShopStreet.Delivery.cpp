/*
 * Builds a parked flatbed truck from boxes, quads and textured panels placed relative to one point
 * at road level, with z growing toward the cab. The body goes into the shared hardware, bodyPanels
 * and glass batches, and the two sides come from one loop over a sign. Each wheel is swept from a
 * tyre profile and set at the loaded radius, so its flattened underside meets the road. The
 * contact shadow needs its own material and is therefore built as a separate object under street.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "city/ShopStreet.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "world/PromenadeMesh.h"

namespace vestrel {

namespace {

using Street = CoastalStreet::ShopStreet;

// One ring of the tyre's cross-section, mirrored by the wheel's side when it is placed.
struct Station {
    float axle, radius;  // offset along the axle toward the outside, radius
};
// Listed from the outer face over the tread to the inner face. Neighbouring entries are joined
// into bands and the last one closes the back of the wheel, so the order matters.
constexpr std::array<Station, 5> TyreProfile = {
    Station{0.119f, 0.222f}, {0.117f, 0.299f}, {0.089f, 0.35f}, {-0.087f, 0.35f}, {-0.111f, 0.302f}};

struct ProfilePoint {
    float y, z;
};
// A closed outline seen from the side: it starts low at the rear, runs forward, climbs the nose
// and windscreen, and returns over the roof. The cab loop has the count of seven written into it
// and must change with this table.
constexpr std::array<ProfilePoint, 7> CabProfile = {
    ProfilePoint{0.59f, 0.68f}, {0.59f, 2.23f}, {1.32f, 2.26f}, {1.98f, 1.93f}, {2.08f, 1.73f}, {2.08f, 0.75f},
    {1.92f, 0.67f}};

}  // namespace

// Cells lie in four columns and two rows, with 0 to 3 in the upper row. Index 5 gives column 1 of
// the lower row, starting at 0.253, 0.005. The size is a little under a full cell so that sampling
// does not pick up the neighbour.
Rect Street::VehiclePanel(int i) {
    return {static_cast<float>(i % 4) * 0.25f + 0.003f, static_cast<float>(1 - i / 4) * 0.5f + 0.005f, 0.244f, 0.49f};
}

void Street::DeliveryTruck(Vector3 O) {
    auto V = [&](float x, float y, float z) { return O + Vector3(x, y, z); };
    auto Body = [&](float x, float y, float z, float w, float h, float d, int finish) {
        hardware.Box(O.x + x, O.y + y, O.z + z, w, h, d, Enamel(finish));
    };
    auto Skin = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 d, int color) { hardware.Quad(a, b, c, d, Enamel(color)); };

    Body(0, 0.49f, -0.03f, 1.3f, 0.32f, 4.51f, 3);
    Body(0, 0.83f, -0.88f, 1.76f, 0.17f, 3.01f, 1);
    Body(0, 0.94f, -0.88f, 1.61f, 0.075f, 2.89f, 7);
    // Multiplying x by s mirrors a part to the other side; boxes need nothing more, while quads
    // and panels also need their direction reversed.
    for (float s : {-1.0f, 1.0f}) {
        Body(0.86f * s, 1.17f, -0.88f, 0.085f, 0.49f, 3.03f, 0);
        for (int j = 0; j < 3; ++j) Body(0.903f * s, 1.01f + 0.15f * static_cast<float>(j), -0.88f, 0.033f, 0.036f, 2.9f, 1);
        for (float z : {-2.32f, -0.89f, 0.55f}) Body(0.91f * s, 1.16f, z, 0.034f, 0.5f, 0.047f, 2);
    }
    Body(0, 1.17f, -2.38f, 1.76f, 0.48f, 0.06f, 0);
    Body(0, 1.31f, 0.63f, 1.74f, 0.82f, 0.065f, 0);
    // The middle load sits 0.23 further forward than its neighbours.
    for (int i = -1; i <= 1; ++i) {
        const float x = 0.43f * static_cast<float>(i), z = i == 0 ? -1.37f : -1.6f;
        Body(x, 1.16f, z, 0.42f, 0.39f, 0.65f, 2);
        Body(x, 1.36f, z, 0.48f, 0.05f, 0.71f, 4);
    }

    // The cab: a closed band round the side profile and two fans for its sides.
    const Vector3 W(1.68f, 0, 0);
    auto v = [&](int k) { return V(-0.84f, CabProfile[static_cast<size_t>(k)].y, CabProfile[static_cast<size_t>(k)].z); };
    // The modulo joins the last point back to the first, closing the band.
    for (int k = 0; k < 7; ++k) {
        const int n = (k + 1) % 7;
        Skin(v(k), v(n), v(n) + W, v(k) + W, 0);
        // Five triangles, from (0, 1, 2) to (0, 5, 6), fill the seven-point side. Repeating the
        // last corner turns a quad into a triangle, and the two sides use opposite orders so that
        // both face outward.
        if (k > 0 && k < 6) {
            Skin(v(0), v(n), v(k), v(k), 0);
            Skin(v(0) + W, v(k) + W, v(n) + W, v(n) + W, 0);
        }
    }

    // These corners lie 0.01 to 0.02 in front of the sloping cab skin, and the glass goes another
    // 0.008 ahead, so the layers do not fight for the same depth.
    const Vector3 screen[4] = {V(0.77f, 1.38f, 2.24f), V(-0.77f, 1.38f, 2.24f), V(-0.77f, 1.94f, 1.967f),
                               V(0.77f, 1.94f, 1.967f)};
    bodyPanels.Quad(screen[0], screen[1], screen[2], screen[3], VehiclePanel(0));
    const Vector3 ahead(0, 0, 0.008f);
    glass.Quad(screen[0] + ahead, screen[1] + ahead, screen[2] + ahead, screen[3] + ahead, Rect(0.14f, 0.79f, 0.09f, 0.16f));
    for (float u : {0.0f, 0.7f}) hardware.Beam(V(u - 0.65f, 1.4f, 2.24f), V(u - 0.23f, 1.47f, 2.21f), 0.027f, Enamel(3));

    for (float s : {-1.0f, 1.0f}) {
        const float xs = 0.846f * s;
        auto side = [&](float y, float z) { return V(xs, y, z); };
        // The corners are listed from the opposite end on the other side, which keeps the winding
        // outward.
        if (s > 0)
            bodyPanels.Quad(side(1.41f, 0.79f), side(1.41f, 2.11f), side(1.94f, 1.86f), side(1.97f, 0.81f), VehiclePanel(1));
        else
            bodyPanels.Quad(side(1.41f, 2.11f), side(1.41f, 0.79f), side(1.97f, 0.81f), side(1.94f, 1.86f), VehiclePanel(1));
        // The panel direction flips with the side, so its origin must move to the other end: 0.8
        // plus 1.32 on one side and 2.12 minus 1.32 on the other cover the same door.
        const Vector3 along(0, 0, s);
        bodyPanels.Panel(ShopPlane(V(1.006f * xs, 0, s > 0 ? 0.8f : 2.12f), along), 0, 0.92f, 1.32f, 1.37f, 0,
                         VehiclePanel(2));
        bodyPanels.Panel(ShopPlane(V(0.914f * s, 0, s > 0 ? -2.32f : 0.56f), along), 0, 0.96f, 2.88f, 1.36f, 0,
                         VehiclePanel(4));
        Body(xs, 1.32f, 0.98f, 0.045f, 0.051f, 0.17f, 3);
        Body(0.97f * s, 1.53f, 1.88f, 0.26f, 0.034f, 0.036f, 3);
        Body(1.08f * s, 1.63f, 1.88f, 0.12f, 0.21f, 0.14f, 1);
        Body(0.67f * s, 1.12f, 2.272f, 0.35f, 0.165f, 0.059f, 4);
        // Starting 0.17 to the right and running 0.34 back along x centres the panel on the lamp,
        // just ahead of its front face at 2.3015.
        bodyPanels.Panel(ShopPlane(V(0.67f * s + 0.17f, 0, 2.307f), {-1, 0, 0}), 0, 0.981f, 0.34f, 1.24f, 0,
                         VehiclePanel(3));
        Body(0.67f * s, 0.67f, -2.4f, 0.29f, 0.115f, 0.055f, 5);
        Wheel(O + Vector3(0.81f * s, LoadedTyreRadius, -1.63f), s);
        Wheel(O + Vector3(0.81f * s, LoadedTyreRadius, 1.49f), s);
    }
    TruckContact(O);
    Body(0, 0.74f, 2.26f, 1.71f, 0.19f, 0.14f, 2);
    hardware.Panel(ShopPlane(V(0.52f, 0, 2.27f), {-1, 0, 0}), 0, 0.89f, 1.04f, 1.18f, -0.005f,
                   Rect(0.261f, 0.3f, 0.481f, 0.163f));
    hardware.Panel(ShopPlane(V(-0.9f, 0, -0.3f), {0, 0, -1}), 0, 1.03f, 1.42f, 1.31f, -0.02f,
                   Rect(0.013f, 0.024f, 0.974f, 0.201f));
}

// Sweeps the tyre profile round the axle in TyreSegments steps, then closes the inner side and
// adds the hub. The side must be +1 or -1, since it scales the axle offsets.
void Street::Wheel(Vector3 center, float side) {
    // Heights below the centre stop at the loaded radius: the tyre sits flat on the road.
    auto Point = [&](float angle, float radius, float axle) {
        return center + Vector3(side * axle, std::max(std::sin(angle) * radius, -LoadedTyreRadius), std::cos(angle) * radius);
    };
    const float step = 2 * std::numbers::pi_v<float> / static_cast<float>(TyreSegments);
    const Rect rubber = Enamel(3);
    for (size_t i = 0; i + 1 < TyreProfile.size(); ++i) {
        Station p = TyreProfile[i], q = TyreProfile[i + 1];
        // Mirroring the wheel reverses the winding of its bands; swapping the two stations turns
        // them outward again.
        if (side > 0) std::swap(p, q);
        for (int j = 0; j < TyreSegments; ++j) {
            const float a = step * static_cast<float>(j), b = step * static_cast<float>(j + 1);
            hardware.Quad(Point(a, p.radius, p.axle), Point(b, p.radius, p.axle), Point(b, q.radius, q.axle),
                          Point(a, q.radius, q.axle), rubber);
        }
    }
    // A fan from the hub closes the inner side. It uses the same clamped ring points as the last
    // band, so the edges meet along the flat part too.
    const Station inner = TyreProfile.back();
    const Vector3 hub = center + Vector3(side * inner.axle, 0, 0);
    for (int j = 0; j < TyreSegments; ++j) {
        const float a = step * static_cast<float>(j), b = step * static_cast<float>(j + 1);
        const Vector3 ra = Point(a, inner.radius, inner.axle), rb = Point(b, inner.radius, inner.axle);
        if (side > 0)
            hardware.Quad(hub, rb, ra, ra, rubber);
        else
            hardware.Quad(hub, ra, rb, rb, rubber);
    }
    // The hub sits at 0.12 with radius 0.223, just beyond the first station's 0.119 and 0.222, so
    // it covers the tyre's opening.
    bodyPanels.WheelHub(center + Vector3(0.12f * side, 0, 0), side, 0.223f, TyreSegments, VehiclePanel(5));
}

void Street::TruckContact(Vector3 origin) {
    auto material = std::make_shared<Material>(CoastShader("Coast/TruckContact"));
    material->name = "Delivery truck contact";
    PromenadeMesh contact(material);
    // The lift of 2 mm keeps the quad from flickering against the road.
    auto At = [&](Vector3 p) { return origin + p + Vector3(0, 0.002f, 0); };
    // The second set of corners repeats x and z relative to the truck, so the shader receives the
    // same coordinates wherever the truck stands.
    contact.Quad(At({-1.2f, 0, -2.59f}), At({-1.2f, 0, 2.55f}), At({1.2f, 0, 2.55f}), At({1.2f, 0, -2.59f}),
                 {-1.2f, -2.59f}, {-1.2f, 2.55f}, {1.2f, 2.55f}, {1.2f, -2.59f});
    // A shadow drawn on the road casts none of its own.
    if (GameObject* go = contact.Build(street, 0, true, false, false))
        go->GetComponent<MeshRenderer>()->shadowCastingMode = ShadowCastingMode::Off;
}

}  // namespace vestrel
