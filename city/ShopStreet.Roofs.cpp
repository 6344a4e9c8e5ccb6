/*
 * Closes a building at the top by adding triangles, quads and beams to the street's shared mesh
 * batches. The stored roof triangles are laid as a flat deck first; then the seed, the floor count
 * and the footprint's shape decide between a pitched roof, which usually ends the work, and a flat
 * top with an optional balustrade, crown and service unit. The pitched roofs rely on the corner
 * order that TryGetQuadCorners hands out: a positive turn, with p0-p1 and p2-p3 as the longer pair
 * of sides. The batches become objects later, when they are flushed, whereas the camera shell
 * makes its collider object at once.
 */
#include <algorithm>
#include <cmath>

#include "city/ShopStreet.h"
#include "engine/core/GameObject.h"
#include "engine/physics/MeshCollider.h"
#include "world/MillakBend.h"

namespace vestrel {

namespace {
using Street = CoastalStreet::ShopStreet;
constexpr Vector3 Up{0, 1, 0};

Vector3 Mid(Vector3 a, Vector3 b) { return (a + b) * 0.5f; }
// The turn from e1 to e2 seen in x and z, positive from x towards z: (1, 0, 0) then (0, 0, 1)
// gives 1. A footprint with a positive shoelace area turns the same way.
float Turn(Vector3 e1, Vector3 e2) { return e1.x * e2.z - e1.z * e2.x; }
}  // namespace

// The seed must not be negative, because its remainder indexes a table below.
void Street::BuildParcelRoof(const Building& parcel, float height, int floors, int seed, bool boulevard,
                             float nearest, bool harbour) {
    constexpr int CapTiles[4] = {1, 5, 6, 14};
    const Rect cap = Paint(CapTiles[seed % 4]);
    ShopMesh& deck = seed % 3 == 0 ? flatRoofs : feltRoofs;
    const int n = static_cast<int>(parcel.points.size() / 2);
    for (size_t t = 0; t + 2 < parcel.roof.size(); t += 3) {
        int a = parcel.roof[t], b = parcel.roof[t + 1], c = parcel.roof[t + 2];
        // PointAt does no range check, so a triangle naming a corner outside the footprint has to
        // be dropped here.
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
        deck.RoofTriangle(PointAt(parcel.points, a, height), PointAt(parcel.points, b, height),
                          PointAt(parcel.points, c, height));
    }
    Vector3 p0, p1, p2, p3;
    // The pitched roofs start 0.03 above the deck, so their lower edges do not share its plane.
    // When quad is false the four corners are zero and must not be used.
    const bool quad = TryGetQuadCorners(parcel.points, parcel.inset, height + 0.03f, p0, p1, p2, p3);
    const bool even = seed % 2 == 0;
    bool balustrade = true;
    if (!HasHarbourElevation(parcel.way)) {
        if (floors < 5 && quad) {
            const float s3 = static_cast<float>(seed % 3);
            // Remainders 2 and 5 keep the flat top; the others return and so skip the crown and
            // service unit. Seed 7 gives case 1 with s3 = 1: a gable with a rise of 1.65 + 0.28 =
            // 1.93 in paint 13, with walls in paint 14.
            switch (seed % 6) {
                case 0: AddHippedQuadRoof(p0, p1, p2, p3, 1.45f + 0.26f * s3, Paint(even ? 13 : 12), seed); return;
                case 1:
                    AddGableQuadRoof(p0, p1, p2, p3, 1.65f + 0.28f * s3, Paint(even ? 2 : 13), Paint(even ? 9 : 14),
                                     seed);
                    return;
                case 3:
                    AddShedQuadRoof(p0, p1, p2, p3, 1.48f + 0.24f * s3, Paint(even ? 15 : 2), Paint(14), seed);
                    return;
                case 4:
                    AddMansardQuadRoof(p0, p1, p2, p3, 1.28f + 0.22f * static_cast<float>(seed % 2),
                                       Paint(even ? 6 : 13), seed);
                    return;
                default: break;
            }
        } else if (floors >= 5 && floors <= 7 && quad && seed % 5 == 2) {
            // Unlike the low roofs above, this one does not return: the crown and the service unit
            // still follow, and just the balustrade is given up.
            AddMansardQuadRoof(p0, p1, p2, p3, 1.38f, Paint(even ? 15 : 2), seed);
            balustrade = false;
        }
        // A quad under five floors gets this far with a remainder of 2 or 5 by six, which is 2 by
        // three, so below five floors a balustrade appears on other footprints alone.
        if (balustrade && floors <= 6 && seed % 3 == 1 && !harbour)
            AddPolygonBalustrade(parcel.points, height, Paint(even ? 2 : 1));
    }
    const Vector3 c = PointAt(parcel.core, 0, height);
    // The crown never reaches past the inset. An inset of 6 gives 4.8 at six floors and 6 at nine.
    const float radius = std::min(parcel.inset, floors > 8 ? 8.0f : 4.8f);
    // A crown too small to build is left out, but its radius still sets the clearance for the
    // service unit.
    if (radius > 1.15f) BuildCoreCrown(c, radius, floors, seed, cap, nearest, harbour);
    if (boulevard) RoofServiceUnit(parcel, c, radius);
}

// Accepts a convex four-cornered footprint of moderate proportions and puts its corners in the
// order the pitched roofs need. On failure it returns false with the corners at zero.
bool Street::TryGetQuadCorners(std::span<const float> poly, float inset, float y, Vector3& p0, Vector3& p1,
                               Vector3& p2, Vector3& p3) {
    p0 = p1 = p2 = p3 = Vector3::zero;
    // Eight floats are four x, z pairs. The negated comparison also turns away an inset that is
    // not a number.
    if (poly.size() != 8 || !(inset >= 1.7f)) return false;
    Vector3 c[4];
    for (int i = 0; i < 4; ++i) c[i] = PointAt(poly, i, y);
    float s = 0;
    for (int i = 0; i < 4; ++i) s += c[i].x * c[(i + 1) % 4].z - c[i].z * c[(i + 1) % 4].x;
    // s is twice the signed area, so the footprint must cover at least 6 square units.
    if (!(std::fabs(s) >= 12)) return false;
    // Exchanging two opposite corners reverses the winding and leaves c[0] where it was.
    if (s < 0) std::swap(c[1], c[3]);
    float shortest = INFINITY, longest = 0;
    for (int j = 0; j < 4; ++j) {
        Vector3 e1 = c[(j + 1) % 4] - c[j], e2 = c[(j + 2) % 4] - c[(j + 1) % 4];
        // With the winding now positive, a corner that bends inwards or lies almost straight gives
        // too small a turn, and a roof over it would fold.
        if (Turn(e1, e2) < 0.35f) return false;
        shortest = std::min(shortest, e1.magnitude());
        longest = std::max(longest, e1.magnitude());
    }
    // Sides of 4 and 12 pass with a ratio of 3; sides of 4 and 16 fail with 4.
    if (shortest < 3.2f || longest / shortest > 3.6f) return false;
    auto len = [&](int a, int b) { return (c[b] - c[a]).magnitude(); };
    // Moving the start on by one corner makes p0-p1 a long side without changing the winding. For
    // sides 4, 10, 4, 10 the sums are 8 and 20, so p0 becomes c[1].
    if (len(0, 1) + len(2, 3) < len(1, 2) + len(3, 0)) {
        p0 = c[1], p1 = c[2], p2 = c[3], p3 = c[0];
    } else {
        p0 = c[0], p1 = c[1], p2 = c[2], p3 = c[3];
    }
    return true;
}

void Street::AddHippedQuadRoof(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float rise, Rect roofColor,
                               int seed) {
    Vector3 M0 = Mid(p3, p0), M1 = Mid(p1, p2);
    float L = (M1 - M0).magnitude(), W = ((p1 - p2).magnitude() + (p3 - p0).magnitude()) / 2;
    // f is how far each ridge end is set in, as a share of the length. A 10 by 6 roof gives 6 /
    // 21.5 = 0.28; the upper limit of 0.36 keeps at least 28 percent of the length as ridge.
    float f = std::clamp(W / (2.15f * std::max(L, 1.0f)), 0.15f, 0.36f);
    Vector3 R0 = M0 + (M1 - M0) * f + Up * rise, R1 = M0 + (M1 - M0) * (1 - f) + Up * rise;
    trim.Quad(p0, p1, R1, R0, roofColor);
    trim.Triangle(p1, p2, R1, roofColor);
    trim.Quad(p2, p3, R0, R1, roofColor);
    trim.Triangle(p3, p0, R0, roofColor);
    trim.Beam(R0, R1, 0.15f, Paint(1));
    for (auto [a, b] : {std::pair{p0, R0}, {p3, R0}, {p1, R1}, {p2, R1}}) trim.Beam(a, b, 0.09f, Paint(1));
    // The stack stands off the middle of the ridge. Its box reaches 0.28 below the ridge line, so
    // no gap shows where the slopes fall away, and the slab above overlaps its top by 0.01.
    Vector3 K = R0 + (R1 - R0) * (seed % 2 == 0 ? 0.26f : 0.74f);
    trim.Box(K.x, K.y + 0.18f, K.z, 0.58f, 0.92f, 0.58f, Paint(6));
    trim.Box(K.x, K.y + 0.68f, K.z, 0.72f, 0.1f, 0.72f, Paint(1));
}

void Street::AddGableQuadRoof(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float rise, Rect roofColor,
                              Rect gableWall, int) {
    Vector3 G0 = Mid(p0, p3) + Up * rise, G1 = Mid(p1, p2) + Up * rise;
    trim.Quad(p0, p1, G1, G0, roofColor);
    trim.Quad(p2, p3, G0, G1, roofColor);
    trim.Triangle(p1, p2, G1, gableWall);
    trim.Triangle(p3, p0, G0, gableWall);
    trim.Beam(G0, G1, 0.16f, Paint(1));
    for (auto [a, b] : {std::pair{p1, G1}, {p2, G1}, {p3, G0}, {p0, G0}}) trim.Beam(a, b, 0.11f, Paint(1));
    auto A = [&](float u) { return p0 + (p1 - p0) * u; };
    auto B = [&](float u) { return G0 + (G1 - G0) * u; };
    // The order of the operands makes this normal point up and out of the slope; exchanged, they
    // would sink the skylight under the roof.
    Vector3 n = Vector3::Cross(B(0.68f) - A(0.28f), A(0.68f) - A(0.28f)).normalized();
    // u runs along the eave and v up the slope, so the skylight spans 28 to 68 percent of the
    // length and 28 to 74 percent of the climb.
    auto corner = [&](float u, float v) { return A(u) + (B(u) - A(u)) * v + n * 0.06f; };
    Vector3 q[4] = {corner(0.28f, 0.28f), corner(0.68f, 0.28f), corner(0.68f, 0.74f), corner(0.28f, 0.74f)};
    glass.Quad(q[0], q[1], q[2], q[3], SkylightGlassUv);
    for (int i = 0; i < 4; ++i) trim.Beam(q[i], q[(i + 1) % 4], 0.07f, Paint(1));
}

void Street::AddShedQuadRoof(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float rise, Rect roofColor,
                             Rect wallColor, int seed) {
    // Exchanging both pairs of opposite corners is a half turn: the winding and the long sides
    // stay as they were, and the high wall moves to the other side.
    if (seed % 2 == 1) {
        std::swap(p0, p2);
        std::swap(p1, p3);
    }
    Vector3 H2 = p2 + Up * rise, H3 = p3 + Up * rise;
    trim.Quad(p0, p1, H2, H3, roofColor);
    trim.Triangle(p1, p2, H2, wallColor);
    trim.Triangle(p3, p0, H3, wallColor);
    // The high wall is stacked as sill, glass and head. A rise of 1.48 puts the glass between 0.41
    // and 1.32, under a head of 0.16. The rise must be well above 0.16, or the glass would turn
    // over.
    float e = std::min(0.28f * rise, 0.42f), t = rise - 0.16f;
    trim.Quad(p2, p3, p3 + Up * e, p2 + Up * e, wallColor);
    glass.Quad(p2 + Up * e, p3 + Up * e, p3 + Up * t, p2 + Up * t, SkylightGlassUv);
    trim.Quad(p2 + Up * t, p3 + Up * t, H3, H2, Paint(1));
    // p0 lies below H3 and p1 below H2, so both ends of a batten must be interpolated in that
    // pairing or the battens would cross.
    for (float l : {0.25f, 0.5f, 0.75f})
        trim.Beam(p0 + (p1 - p0) * l + Up * 0.04f, H3 + (H2 - H3) * l + Up * 0.04f, 0.07f, Paint(1));
    trim.Beam(H3, H2, 0.12f, Paint(1));
}

void Street::AddMansardQuadRoof(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float rise, Rect roofColor, int) {
    const Vector3 p[4] = {p0, p1, p2, p3};
    const Vector3 C = (p0 + p1 + p2 + p3) * 0.25f;
    Vector3 U[4], L[4];
    // The upper ring is the footprint drawn 21 percent of the way to its centre and lifted by the
    // rise.
    for (int i = 0; i < 4; ++i) U[i] = p[i] + (C - p[i]) * 0.21f + Up * rise;
    for (int i = 0; i < 4; ++i) trim.Quad(p[i], p[(i + 1) % 4], U[(i + 1) % 4], U[i], roofColor);
    trim.Quad(U[0], U[1], U[2], U[3], Paint(1));
    for (int i = 0; i < 4; ++i) trim.Beam(U[i], U[(i + 1) % 4], 0.11f, Paint(14));
    const Vector3 A = C + Up * (rise + 0.82f);
    // The lantern's base is the upper ring drawn in again by 46 percent. A corner 10 from the
    // centre gives 7.9 on the ring and about 4.27 here.
    for (int i = 0; i < 4; ++i) L[i] = U[i] + (C + Up * rise - U[i]) * 0.46f;
    for (int i = 0; i < 4; ++i) glass.Triangle(L[i], L[(i + 1) % 4], A, SkylightGlassUv);
    for (int i = 0; i < 4; ++i) trim.Beam(L[i], A, 0.06f, Paint(1));
}

// Returns the number of gaps, so the caller sets one post more. An edge of 7 gives 3 gaps and 4
// posts. The least answer is 2, which also keeps the caller's division away from zero.
int Street::BalustradePosts(float edge) {
    int count = static_cast<int>(std::nearbyint(edge / 2.2f));
    return count < 3 ? 2 : count;
}

void Street::AddPolygonBalustrade(std::span<const float> poly, float height, Rect railColor) {
    if (poly.size() < 2) return;
    const int n = static_cast<int>(poly.size() / 2);
    for (int i = 0; i < n; ++i) {
        Vector3 a = PointAt(poly, i, height), b = PointAt(poly, (i + 1) % n, height);
        float g = (b - a).magnitude();
        // Short edges get no rail, and repeated points are caught here before the division by g.
        if (!(g >= 1.2f)) continue;
        ShopPlane f(a, (b - a) / g);
        f.Fitting(trim, g / 2, 0.88f, 0.1f, g - 0.12f, 0.06f, 0.06f, railColor);
        f.Fitting(trim, g / 2, 0.44f, 0.1f, g - 0.12f, 0.04f, 0.04f, railColor);
        int count = BalustradePosts(g);
        // The end posts stand 0.14 in from the corners. An edge of 5 has two gaps, with posts at
        // 0.14, 2.5 and 4.86.
        for (int k = 0; k <= count; ++k)
            f.Fitting(trim, 0.14f + (g - 0.28f) * static_cast<float>(k) / static_cast<float>(count), 0.45f, 0.1f,
                      0.06f, 0.88f, 0.06f, railColor);
    }
}

void Street::AddRectParapet(float x0, float x1, float z0, float z1, float y, bool openRail, int seed) {
    const float cx = (x0 + x1) / 2, cz = (z0 + z1) / 2, dx = x1 - x0, dz = z1 - z0;
    if (openRail) {
        const Rect rail = Paint(2);
        for (float z : {z0 + 0.12f, z1 - 0.12f}) trim.Box(cx, y + 0.88f, z, dx - 0.2f, 0.06f, 0.06f, rail);
        for (float x : {x0 + 0.12f, x1 - 0.12f}) trim.Box(x, y + 0.88f, cz, 0.06f, 0.06f, dz - 0.2f, rail);
        for (float x : {x0 + 0.14f, x1 - 0.14f})
            for (float z = z0 + 0.18f; z <= z1 - 0.14f; z += 2.1f) trim.Box(x, y + 0.44f, z, 0.06f, 0.88f, 0.06f, rail);
        return;
    }
    const Rect wall = Paint(seed % 2 ? 14 : 0);
    for (float z : {z0 + 0.12f, z1 - 0.12f}) {
        trim.Box(cx, y + 0.27f, z, dx, 0.54f, 0.22f, wall);
        trim.Box(cx, y + 0.58f, z, dx + 0.06f, 0.08f, 0.28f, Paint(1));
    }
    for (float x : {x0 + 0.12f, x1 - 0.12f}) {
        // Shortened by 0.24, these walls end on the centre lines of the other pair instead of
        // running through their outer faces.
        trim.Box(x, y + 0.27f, cz, 0.22f, 0.54f, dz - 0.24f, wall);
        trim.Box(x, y + 0.58f, cz, 0.28f, 0.08f, dz - 0.18f, Paint(1));
    }
}

// Picks the roof triangle with the lowest x at its incentre that has room for the unit and stays
// clear of the crown. The answer counts triangles, not entries of the roof list, and is empty when
// none fits.
std::optional<int> Street::ServiceUnitTriangle(const Building& parcel, Vector3 core, float coreRadius) {
    const int n = static_cast<int>(parcel.points.size() / 2);
    std::optional<int> best;
    float bestX = INFINITY;
    for (size_t t = 0; t + 2 < parcel.roof.size(); t += 3) {
        int ia = parcel.roof[t], ib = parcel.roof[t + 1], ic = parcel.roof[t + 2];
        if (ia < 0 || ib < 0 || ic < 0 || ia >= n || ib >= n || ic >= n) continue;
        Vector3 a = PointAt(parcel.points, ia, core.y), b = PointAt(parcel.points, ib, core.y),
                c = PointAt(parcel.points, ic, core.y);
        float la = (b - c).magnitude(), lb = (c - a).magnitude(), lc = (a - b).magnitude(), P = la + lb + lc;
        // A triangle squeezed to a point has no incentre.
        if (!(P >= 1e-4f)) continue;
        float twiceArea = Vector3::Cross(b - a, c - a).magnitude();
        // Twice the area over the perimeter is the inradius. Sides 6, 8, 10 give 48 / 24 = 2 and
        // pass; sides 3, 4, 5 give 1 and fail.
        if (twiceArea / P < 1.9f) continue;
        // Weighting each corner by the length of the opposite side gives the incentre, the point
        // farthest from the edges.
        Vector3 I = (a * la + b * lb + c * lc) / P;
        if (!(I.x < bestX)) continue;
        if ((I - core).magnitude() < coreRadius + 2.1f) continue;
        best = static_cast<int>(t / 3);
        bestX = I.x;
    }
    return best;
}

void Street::RoofServiceUnit(const Building& parcel, Vector3 core, float coreRadius) {
    std::optional<int> chosen = ServiceUnitTriangle(parcel, core, coreRadius);
    if (!chosen) return;
    const size_t t = static_cast<size_t>(*chosen) * 3;
    Vector3 a = PointAt(parcel.points, parcel.roof[t], core.y), b = PointAt(parcel.points, parcel.roof[t + 1], core.y),
            c = PointAt(parcel.points, parcel.roof[t + 2], core.y);
    float la = (b - c).magnitude(), lb = (c - a).magnitude(), lc = (a - b).magnitude();
    // Must stay the same formula as in ServiceUnitTriangle, since the clearances were tested at
    // that point.
    Vector3 I = (a * la + b * lb + c * lc) / (la + lb + lc);
    ShopPlane f(I, Vector3::forward);
    for (float u : {-0.76f, 0.76f}) f.Fitting(trim, u, 0.095f, 0, 0.2f, 0.19f, 1.36f, Paint(1));
    f.Fitting(trim, 0, 0.66f, 0, 2.12f, 0.95f, 1.05f, Paint(5));
    f.Fitting(trim, 0, 1.16f, 0, 2.18f, 0.08f, 1.1f, Paint(6));
    for (int k = 0; k < 6; ++k)
        f.Fitting(trim, 0, 0.33f + 0.127f * static_cast<float>(k), -0.535f, 1.86f, 0.052f, 0.038f, Paint(1));
    for (float u : {-0.52f, 0.52f}) {
        trim.Disc(f.At(u, 1.212f, 0), 0.39f, 0.035f, Paint(1));
        // Each bar is cut to the chord of a circle of radius 0.37, so it stays within the disc:
        // 0.74 long at the middle and about 0.55 at 0.25 from it.
        for (float bar : {-0.25f, -0.125f, 0.0f, 0.125f, 0.25f})
            f.Fitting(trim, u, 1.24f, bar, 2 * std::sqrt(0.37f * 0.37f - bar * bar), 0.025f, 0.026f, Paint(5));
    }
}

// Makes a collider from the walls and roof of a parcel, open at the bottom, with nothing added to
// draw it. A null parent puts it under the street.
GameObject* Street::AddCameraShell(const Building& parcel, float height, Transform* parent) {
    const int n = static_cast<int>(parcel.points.size() / 2);
    std::vector<Vector3> v;
    v.reserve(static_cast<size_t>(2 * n));
    // Bent as the parcel's walls are, so the shell stays around its building.
    for (float y : {0.0f, height})
        for (int i = 0; i < n; ++i) v.push_back(MillakBend::Architecture(PointAt(parcel.points, i, y)));
    std::vector<int> tri;
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        // The lower ring holds vertices 0 to n - 1 and the upper ring n to 2n - 1, so n + i stands
        // right above i.
        tri.insert(tri.end(), {i, n + i, j, j, n + i, n + j});
    }
    for (size_t t = 0; t + 2 < parcel.roof.size(); t += 3) {
        int a = parcel.roof[t], b = parcel.roof[t + 1], c = parcel.roof[t + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
        // The stored order has a cross product pointing down, so the last two corners change
        // places. The roof then faces outwards like the walls.
        tri.insert(tri.end(), {n + a, n + c, n + b});
    }
    GameObject* go = GameObject::Create("Camera shell " + std::to_string(parcel.way), parent ? parent : street);
    go->AddComponent<MeshCollider>()->SetMesh(std::move(v), std::move(tri));
    return go;
}

}  // namespace vestrel
