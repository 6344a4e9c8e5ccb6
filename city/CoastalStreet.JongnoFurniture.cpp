/*
 * Adds street furniture to meshes the caller supplies: trees, lamps, signals, a stall, a subway
 * entrance, a bus shelter and lantern garlands. These helpers make no objects; they append boxes,
 * tubes and quads around a ground point, and the mesh passed for each part decides its material.
 * The statues at the end differ: they have meshes of their own, built straight under the gate's
 * root. Sizes are fixed in the code, so callers keep neighbours apart, and the same arguments give
 * the same shapes on every build.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <numbers>

#include "city/JongnoBatches.h"
#include "city/JongnoGeoData.h"
#include "city/JongnoPhoto.h"
#include "city/StreetSigns.h"
#include "world/PromenadeMesh.h"
#include "world/ShopMesh.h"

namespace vestrel {

void CoastalStreet::AddJongnoStreetTree(PromenadeMesh& trunk, PromenadeMesh& foliage, PromenadeMesh& planter, float x,
                                        float z, float scale, bool fringe) {
    float w = fringe ? 0.96f : 1.18f;
    planter.Board(x, 0.11f, z, w, 0.14f, w, 0.02f);
    // Thickness grows with the root of the scale, so tall trees stay slender. At 1.32 the trunk is
    // 3.5 high but only 1.15 times as thick.
    float root = std::sqrt(scale);
    float top = fringe ? 1.95f : 2.65f * scale;
    trunk.Tube({x, 0.14f, z}, {x, top, z}, fringe ? 0.085f : 0.125f * root, fringe ? 0.052f : 0.08f * root, 6);
    // A fringe tree is the palace lane's small clipped kind: the scale does not reach it.
    float b = fringe ? 0.78f : std::min(0.88f + 0.26f * scale, 1.22f);
    // Crown size b is capped at 1.22, reached at a scale of about 1.31. Beyond that a tree gets
    // taller but its cards no longer grow.
    int n = fringe ? 8 : 11;
    for (int k = 0; k < n; ++k) {
        float fk = static_cast<float>(k), t = 0.25f * fk;
        // Position sets the first angle, so neighbouring trees are turned differently without
        // random numbers. Each branch then turns 2.4 radians, close to the golden angle, which
        // keeps branches from lining up.
        float theta = 1.07f * x + 0.43f * z + 2.4f * fk;
        Vector3 dir(std::cos(theta), 0, std::sin(theta));
        // Upper branches are shorter: at k 10, t is 2.5 and the reach is 0.55 b, half that of the
        // lowest. This narrows the crown towards the top.
        float reach = b * (1.1f - 0.22f * t);
        float y0 = fringe ? 1.55f + 0.36f * t : scale * (2.25f + 0.54f * t);
        float lift = (fringe ? 0.68f : scale) * (0.86f + 0.15f * std::sin(fk));
        Vector3 S(x, y0, z), E = S + dir * reach + Vector3(0, lift, 0);
        trunk.Tube(S, E, 0.042f * b, 0.012f, 5);
        Vector3 P = E + Vector3(0, 0.18f * b, 0);
        // s runs level, across the branch, and q runs up with a slight outward lean. They are at
        // right angles, so each card is a rectangle facing along its branch. It is one quad, and
        // its material must draw both sides.
        Vector3 s = Vector3(std::sin(theta), 0, -std::cos(theta)) * (b * (1.02f - 0.09f * t));
        Vector3 q = Vector3(0.23f * std::cos(theta), 1, 0.23f * std::sin(theta)) * (b * (0.86f - 0.05f * t));
        foliage.Quad(P - s - q, P - s + q, P + s + q, P + s - q, {0, 0}, {0, 1}, {1, 1}, {1, 0});
    }
}

void CoastalStreet::AddJongnoLamp(PromenadeMesh& steel, PromenadeMesh& bulb, float x, float z) {
    steel.Tube({x, 0.05f, z}, {x, 4.7f, z}, 0.075f, 0.052f, 6);
    steel.Board(x, 4.72f, z, 0.52f, 0.09f, 0.52f, 0.02f);
    steel.Board(x, 4.98f, z, 0.38f, 0.1f, 0.38f, 0.02f);
    // The bulb reaches 4.69, just into the plate whose underside is at 4.675, so no gap shows
    // between them.
    bulb.Board(x, 4.58f, z, 0.34f, 0.22f, 0.34f, 0.02f);
}

void CoastalStreet::AddJongnoTrafficSignal(PromenadeMesh& steel, PromenadeMesh& redLed, PromenadeMesh& greenLed,
                                           float x, float z, bool faceEast) {
    // The arm reaches over the street: west from a block's west edge, east from its east edge.
    float a = faceEast ? -1.0f : 1.0f;
    steel.Tube({x, 0.05f, z}, {x, 5.2f, z}, 0.085f, 0.065f, 6);
    // Offsets along the arm are multiplied by a, so one set of numbers serves both directions. The
    // arm is 2.3 long and centred 1.15 out, which starts it at the pole.
    steel.Board(x + 1.15f * a, 5.05f, z, 2.3f, 0.1f, 0.1f, 0.01f);
    steel.Board(x + 1.75f * a, 4.95f, z, 0.92f, 0.34f, 0.2f, 0.02f);
    // The lights sit 0.27 either side of the housing's middle, red nearer the pole. They stand out
    // 0.03 from its north face only.
    redLed.Board(x + 1.48f * a, 4.95f, z + 0.11f, 0.18f, 0.18f, 0.04f, 0.01f);
    greenLed.Board(x + 2.02f * a, 4.95f, z + 0.11f, 0.18f, 0.18f, 0.04f, 0.01f);
}

// Expects the x, z and faceEast given to AddJongnoTrafficSignal: the plate's lower edge, at about
// 5.1, rests on top of that signal's arm.
void CoastalStreet::AddJongnoSignalPlates(StreetSigns& signs, PromenadeMesh& steel, float x, float z, bool faceEast,
                                          int crossingCol, int crossingRow, int nsRoad, int nsBlock, int ewRoad,
                                          int ewBlock) {
    float px = faceEast ? x - 0.66f : x + 0.66f;
    steel.Board(px, 5.33f, z, 1.16f, 0.45827588f, 0.05f, 0.01f);
    std::string key = "ix:" + std::to_string(crossingCol) + ":" + std::to_string(crossingRow);
    // Both faces use one key, such as ix:1:2 for column 1 and row 2, so they read the same. The
    // steel backing is 0.06 larger each way, a border of 0.03, and the faces stand 0.01 clear of
    // it.
    signs.Face(key, Vector3(px, 5.33f, z) + Vector3(0, 0, 0.035f), {0, 0, 1}, 1.1f, 0.39827588f);
    signs.Face(key, Vector3(px, 5.33f, z) - Vector3(0, 0, 0.035f), {0, 0, -1}, 1.1f, 0.39827588f);
    signs.RoadPlates(steel, x, z, nsRoad, nsBlock, ewRoad, ewBlock, 3.05f);
}

void CoastalStreet::AddPojangmachaStall(PromenadeMesh& tarp, PromenadeMesh& cedar, PromenadeMesh& glow,
                                        PromenadeMesh& steel, float x, float z) {
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
            steel.Tube({x + 0.82f * sx, 0.06f, z + 1.65f * sz}, {x + 0.82f * sx, 2.25f, z + 1.65f * sz}, 0.035f,
                       0.035f, 5);
    for (float i : {-1.0f, 1.0f}) {
        // a and b are the eave corners, c and d the ridge. Each corner keeps its texture
        // coordinate in both windings, so the cloth runs from eave to ridge on either slope.
        Vector3 a(x - 0.98f, 2.3f, z + 1.84f * i), b(x + 0.98f, 2.3f, z + 1.84f * i);
        Vector3 c(x + 0.98f, 2.72f, z), d(x - 0.98f, 2.72f, z);
        // Each slope faces up and out: the south one winds the other way round.
        if (i < 0)
            tarp.Quad(b, a, d, c, {1, 0}, {0, 0}, {0, 1}, {1, 1});
        else
            tarp.Quad(a, b, c, d, {0, 0}, {1, 0}, {1, 1}, {0, 1});
        // The hanging strip spans 2.13 to 2.31 and so covers the eave's edge at 2.3.
        tarp.Board(x, 2.22f, z + 1.82f * i, 1.96f, 0.18f, 0.04f, 0.01f);
    }
    cedar.Board(x, 0.56f, z, 1.38f, 0.96f, 2.85f, 0.02f);
    steel.Board(x, 1.08f, z, 1.44f, 0.065f, 2.96f, 0.01f);
    for (float offset : {-0.96f, 0.48f}) {
        glow.Board(x, 2.13f, z + offset, 0.68f, 0.045f, 0.065f, 0.012f);
        steel.Board(x, 1.16f, z + offset, 0.62f, 0.095f, 0.44f, 0.018f);
    }
}

void CoastalStreet::AddSeoulSubwayEntrance(ShopMesh& photos, PromenadeMesh& steel, PromenadeMesh& glass,
                                           PromenadeMesh& badge, PromenadeMesh& signGlow, float x, float z) {
    steel.Board(x, 0.55f, z, 1.65f, 0.98f, 4.4f, 0.03f);
    glass.Board(x, 1.75f, z, 1.56f, 1.45f, 4.2f, 0.02f);
    steel.Board(x, 2.62f, z, 1.88f, 0.2f, 4.65f, 0.04f);
    steel.Tube({x, 2.68f, z - 2.1f}, {x, 4.15f, z - 2.1f}, 0.06f, 0.055f, 6);
    badge.Board(x, 3.85f, z - 2.1f, 1.45f, 0.42f, 0.15f, 0.03f);
    // One photograph for each side of the badge, 0.003 in front of it. Multiplying x by i swaps
    // the end points, which turns the second picture to face the other way.
    for (float i : {-1.0f, 1.0f})
        PhotoBay(photos, Photo::Station, {x + 0.705f * i, 3.655f, z - 2.1f + 0.078f * i},
                 {x - 0.705f * i, 3.655f, z - 2.1f + 0.078f * i}, 0.39f);
    signGlow.Board(x, 2.74f, z - 2.25f, 1.35f, 0.24f, 0.12f, 0.02f);
}

// There is no facing argument: posts, pane and board stand on the +x side, and the shelter is open
// towards -x.
void CoastalStreet::AddJongnoBusShelter(PromenadeMesh& steel, PromenadeMesh& glass, PromenadeMesh& cyanBoard, float x,
                                        float z) {
    steel.Board(x, 2.55f, z, 1.45f, 0.14f, 4.2f, 0.03f);
    for (float s : {-1.0f, 1.0f})
        steel.Tube({x + 0.55f, 0.06f, z + 1.85f * s}, {x + 0.55f, 2.52f, z + 1.85f * s}, 0.05f, 0.05f, 6);
    glass.Board(x + 0.52f, 1.32f, z, 0.08f, 2.25f, 3.6f, 0.01f);
    cyanBoard.Board(x + 0.42f, 1.48f, z - 1.15f, 0.1f, 1.25f, 0.72f, 0.02f);
    steel.Board(x + 0.18f, 0.48f, z + 0.55f, 0.44f, 0.08f, 1.75f, 0.01f);
}

int CoastalStreet::GarlandLanterns(float x0, float x1) {
    // One lantern for about every 2.6 of width, kept between 4 and 8. A width of 15 gives 6 and
    // one of 30 gives 8; zero or less still gives 4, so the garland never divides by zero.
    int n = static_cast<int>(std::nearbyint((x1 - x0) / 2.6f));
    int count = std::min(n, 8);
    return count < 5 ? 4 : count;
}

void CoastalStreet::AddOverheadLanternGarland(PromenadeMesh& steel, PromenadeMesh& redLantern,
                                              PromenadeMesh& goldLantern, float x0, float x1, float z, float y) {
    steel.Board((x0 + x1) / 2, y + 0.22f, z, x1 - x0 + 1.6f, 0.03f, 0.03f, 0.005f);
    int count = GarlandLanterns(x0, x1);
    float L = x1 - x0 + 0.8f;
    for (int i = 0; i < count; ++i) {
        // Lanterns hang at the middle of equal shares, so none sits at an end. With four, u is
        // 0.125 and 0.375 on the first half, and they drop 0.16 and 0.39 below y, lowest near the
        // middle.
        float u = (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
        PromenadeMesh& m = i % 2 == 1 ? goldLantern : redLantern;
        m.Board(x0 - 0.4f + L * u, y - 0.42f * std::sin(std::numbers::pi_v<float> * u), z, 0.3f, 0.42f, 0.3f, 0.04f);
    }
}

float CoastalStreet::HaetaeHalfSpan(const JongnoGeoData& geo) {
    // A span of 1 or less counts as no measurement and gives the default, the same as 20.1 metres
    // at this scale. The clamp then limits outliers: 25 metres would be 10.3 and becomes 8.8.
    float half = geo.haetaeHalfSpanMeters > 1 ? geo.haetaeHalfSpanMeters * 0.41379312f : 8.317242f;
    return std::clamp(half, 7.2f, 8.8f);
}

// The statues are built in the gate's own frame and never bent: the gate
// root carries them onto the surveyed street.
void CoastalStreet::AddGwanghwamunHaetae(Transform* gateParent, const JongnoGeoData& geo) {
    PromenadeMesh granite(PromenadeMaterial("Gwanghwamun Haetae granite", Color::FromBytes(198, 194, 186), 0.3f,
                                            "Granite"));
    PromenadeMesh carved(PromenadeMaterial("Gwanghwamun Haetae carved stone", Color::FromBytes(214, 210, 200), 0.34f,
                                           "BridgeCapeStone"));
    PromenadeMesh uplight(EmissiveMat("Gwanghwamun Haetae uplight", Color(1, 0.9f, 0.72f, 1),
                                      Color(1.75f, 1.25f, 0.68f, 1), 0.4f));
    const float half = HaetaeHalfSpan(geo);
    for (float s : {-1.0f, 1.0f}) {
        // s mirrors the pair about the gate's axis. t points back to that axis, and the head
        // pieces use growing shares of it, 0.4, 1 and 1.25, so each head leans inward.
        float x = s * half, t = -0.09f * s;
        struct Piece {
            PromenadeMesh& mesh;
            Vector3 c, size;
            float bevel;
        };
        // Each entry holds a reference to one of the three meshes above, so both statues end up in
        // the same three.
        const Piece pieces[] = {
            {granite, {x, 0.16f, -14.6f}, {1.88f, 0.32f, 2.52f}, 0.04f},
            {granite, {x, 0.44f, -14.6f}, {1.64f, 0.24f, 2.26f}, 0.03f},
            {granite, {x, 1.02f, -14.6f}, {1.4f, 0.92f, 1.98f}, 0.04f},
            {carved, {x, 1.02f, -14.6f}, {1.46f, 0.52f, 1.66f}, 0.02f},
            {granite, {x, 1.57f, -14.6f}, {1.62f, 0.2f, 2.18f}, 0.04f},
            {uplight, {x, 0.58f, -15.75f}, {1.12f, 0.06f, 0.08f}, 0.01f},
            {uplight, {x - 0.84f * s, 0.58f, -14.6f}, {0.08f, 0.06f, 1.48f}, 0.01f},
            {carved, {x, 2.09f, -14.24f}, {0.96f, 0.84f, 0.98f}, 0.18f},
            {carved, {x, 2.35f, -14.76f}, {0.92f, 0.94f, 0.88f}, 0.16f},
            {carved, {x + 0.4f * t, 2.83f, -14.96f}, {0.98f, 0.52f, 0.76f}, 0.16f},
            {carved, {x + t, 3.11f, -15.08f}, {0.76f, 0.56f, 0.78f}, 0.14f},
            {carved, {x + 1.25f * t, 3.03f, -15.44f}, {0.56f, 0.34f, 0.42f}, 0.09f},
            {carved, {x + 0.5f * t, 3.37f, -14.72f}, {0.28f, 0.22f, 0.52f}, 0.06f},
            {carved, {x, 2.65f, -13.86f}, {0.32f, 0.28f, 0.3f}, 0.07f},
        };
        for (const Piece& p : pieces) p.mesh.Board(p.c.x, p.c.y, p.c.z, p.size.x, p.size.y, p.size.z, p.bevel);
        // Legs and ears are symmetric about each statue's middle, so they need no s. The ears add
        // t to stay on the shifted head.
        for (float l : {-0.32f, 0.32f}) {
            carved.Tube({x + l, 1.75f, -15.16f}, {x + 0.88f * l, 2.59f, -14.92f}, 0.16f, 0.14f, 8);
            carved.Board(x + l, 1.78f, -15.28f, 0.28f, 0.2f, 0.34f, 0.05f);
        }
        for (float l : {-0.28f, 0.28f}) carved.Board(x + t + l, 3.43f, -14.94f, 0.16f, 0.24f, 0.18f, 0.04f);
        carved.Tube({x, 1.95f, -13.82f}, {x, 2.55f, -13.74f}, 0.14f, 0.11f, 7);
    }
    // Build with jongno set would warp the gate-local frame as if it were the
    // plan; unset it bends south of z = -12 with the Busan curve. Neither is
    // wanted here, so the lists go straight into meshes.
    for (PromenadeMesh* m : {&granite, &carved, &uplight}) JongnoBatches::BuildUnbent(*m, gateParent);
}

}  // namespace vestrel
