/*
 * Generates the burst meshes in code: quads, rings, helix ribbons, a cone, a lotus crown, a
 * crescent and two swarms. Each builder fills the arrays of a Build and ends with Finish, which
 * moves them into a new Mesh and derives normals and bounds. RingStrip and Helix hold the loops
 * that several builders share. Shapes are made near unit size around the origin, for a transform
 * to scale, and soft ends are baked into vertex alpha. Nothing is random: scatter comes from
 * fractions of multiples of the index, so equal counts give equal meshes.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "audio_fx/BurstFxMath.h"
#include "audio_fx/BurstShockwaveFx.h"
#include "engine/core/Vector2.h"
#include "engine/render/Mesh.h"

namespace vestrel {
namespace {
using burstfx::C01;
using burstfx::Ease;
// Clamped, as the particle placements take it.
float Frac(float x) { return C01(burstfx::Frac(x)); }
constexpr float Pi = std::numbers::pi_v<float>;
// The golden angle in radians, about 137.5 degrees. Stepping by it spreads the swarm pieces around
// the axis without lining them up.
constexpr float Golden = 2.3999631f;

// A vector too short to have a direction becomes zero, which avoids a division by zero.
Vector3 Normalised(Vector3 v) {
    float m = v.magnitude();
    return m > 0.00001f ? v / m : Vector3::zero;
}
// A vertex colour of white with an 8-bit alpha; halves go to the even byte.
Color WhiteAlpha(float x) { return Color::FromBytes(255, 255, 255, static_cast<std::uint8_t>(std::nearbyint(std::clamp(x, 0.0f, 255.0f)))); }

// The arrays of one mesh while it is built.
struct Build {
    std::vector<Vector3> v;
    std::vector<Vector2> uv;
    // Either left empty, which means all white, or given one entry per vertex.
    std::vector<Color> c;
    std::vector<int> tri;

    // Expects four vertices from index a in order around the outline, and splits them along the
    // diagonal from a to a + 2.
    void Quad(int a) { tri.insert(tri.end(), {a, a + 1, a + 2, a, a + 2, a + 3}); }
    // Corners in the order that Quad expects. Call it once for each four vertices pushed, or the
    // uv array falls out of step with them.
    void QuadUVs() { uv.insert(uv.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}}); }

    // Empties the arrays into the mesh, so a Build serves for one mesh only.
    std::shared_ptr<Mesh> Finish(const char* name) {
        auto mesh = std::make_shared<Mesh>();
        mesh->name = name;
        mesh->SetVertices(std::move(v));
        mesh->SetUVs(0, std::move(uv));
        // Must be read before the colours are moved out, as the test below still needs it.
        bool white = c.empty();
        if (!white) mesh->SetColors(std::move(c));
        mesh->SetTriangles(tri);
        // Needs the vertices and triangles already set.
        mesh->RecalculateNormals();
        if (white) BurstShockwaveFx::FillWhiteColors(*mesh);
        mesh->RecalculateBounds();
        return mesh;
    }
};

// Two vertices per step around a circle, the seam duplicated.
std::shared_ptr<Mesh> RingStrip(int segs, float radius, float bottom, float top, float uRepeat, const char* name) {
    // Fewer than three steps would enclose no area.
    segs = std::max(segs, 3);
    Build b;
    // Runs one step past the last so that u ends at uRepeat. Reusing the first pair would squeeze
    // the whole texture backwards into the last segment. With 4 steps this makes 10 vertices and 8
    // triangles.
    for (int i = 0; i <= segs; ++i) {
        float a = 2 * Pi * i / segs, c = std::cos(a), s = std::sin(a);
        b.v.push_back({radius * c, bottom, radius * s});
        b.v.push_back({radius * c, top, radius * s});
        float u = uRepeat * i / segs;
        b.uv.push_back({u, 0});
        b.uv.push_back({u, 1});
        if (i < segs) b.tri.insert(b.tri.end(), {2 * i, 2 * i + 1, 2 * i + 3, 2 * i, 2 * i + 3, 2 * i + 2});
    }
    return b.Finish(name);
}

// A ribbon per strand from a centre curve, a side direction and a half-width.
template <class Curve>
std::shared_ptr<Mesh> Helix(int strands, int segs, float uRepeat, Curve curve, const char* name) {
    strands = std::max(strands, 1);
    segs = std::max(segs, 1);
    Build b;
    for (int k = 0; k < strands; ++k)
        for (int j = 0; j <= segs; ++j) {
            float d = static_cast<float>(j) / segs;
            Vector3 centre, side;
            float half;
            // The curve reports a centre, a side direction of any length and a half-width for
            // strand k at fraction d.
            curve(k, d, centre, side, half);
            // Only at unit length does half measure the true distance from the centre line to each
            // edge.
            side = Normalised(side);
            b.v.push_back(centre - side * half);
            b.v.push_back(centre + side * half);
            b.uv.push_back({d * uRepeat, 0});
            b.uv.push_back({d * uRepeat, 1});
            // Transparent at both ends and opaque halfway. At d = 1 the sine comes out a hair
            // below zero, which WhiteAlpha clamps.
            Color w = WhiteAlpha(255 * std::sin(Pi * d));
            b.c.push_back(w);
            b.c.push_back(w);
            // Each strand owns 2 * segs + 2 vertices. With segs = 4, strand 1 at step 2 starts at
            // 10 + 4 = 14.
            int base = k * (2 * segs + 2) + 2 * j;
            if (j < segs) b.tri.insert(b.tri.end(), {base, base + 2, base + 3, base, base + 3, base + 1});
        }
    return b.Finish(name);
}
}  // namespace

// Sized from the mesh's own vertex count, so the vertices have to be set first.
void BurstShockwaveFx::FillWhiteColors(Mesh& mesh) {
    mesh.SetColors(std::vector<Color>(mesh.vertexCount(), Color::white));
}

std::shared_ptr<Mesh> BurstShockwaveFx::BuildFlatQuadMesh() {
    Build b;
    b.v = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}};
    b.QuadUVs();
    // The reverse of Quad's order: here the cross product of the edges points up, where Quad would
    // make it point down.
    b.tri = {0, 2, 1, 0, 3, 2};
    return b.Finish("BurstFlatQuad");
}

std::shared_ptr<Mesh> BurstShockwaveFx::BuildVerticalQuadMesh() {
    Build b;
    b.v = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    b.QuadUVs();
    b.Quad(0);
    return b.Finish("BurstVerticalQuad");
}

std::shared_ptr<Mesh> BurstShockwaveFx::BuildCrossedBeamMesh() {
    Build b;
    // Two upright quads crossing at right angles, so the beam has width from each side. The base
    // lies at y = 0, so scaling the height leaves the foot in place.
    b.v = {{-0.5f, 0, 0}, {0.5f, 0, 0}, {0.5f, 1, 0}, {-0.5f, 1, 0},
           {0, 0, -0.5f}, {0, 0, 0.5f}, {0, 1, 0.5f}, {0, 1, -0.5f}};
    b.QuadUVs();
    b.QuadUVs();
    b.Quad(0);
    b.Quad(4);
    return b.Finish("BurstBeamCross");
}

std::shared_ptr<Mesh> BurstShockwaveFx::BuildOpenCylinderMesh(int segs) {
    // The wall starts slightly below zero, at -0.15, and the texture goes round once.
    return RingStrip(segs, 1, -0.15f, 1, 1, "BurstDomainCylinder");
}

std::shared_ptr<Mesh> BurstShockwaveFx::BuildRuneBandRingMesh(int segs) {
    // Centred on its origin, with the texture going round three times.
    return RingStrip(segs, 0.5f, -0.5f, 0.5f, 3, "BurstRuneBandRing");
}

std::shared_ptr<Mesh> BurstShockwaveFx::BuildLightRayRingMesh(int count) {
    count = std::max(count, 1);
    Build b;
    for (int n = 0; n < count; ++n) {
        float a = 2 * Pi * n / count, c = std::cos(a), s = std::sin(a);
        // Wide tall rays alternate with narrow short ones. An odd count puts two wide rays side by
        // side at the seam: of five, rays 4 and 0.
        bool wide = n % 2 == 0;
        float w = wide ? 0.24f : 0.14f, h = wide ? 1.0f : 0.78f;
        // The points lie w to either side along the tangent, so a ray is 2 * w wide.
        Vector3 first{c + s * w, 0, s - c * w}, second{c - s * w, 0, s + c * w};
        b.v.insert(b.v.end(), {first, second, second + Vector3(0, h, 0), first + Vector3(0, h, 0)});
        b.QuadUVs();
        b.Quad(4 * n);
    }
    return b.Finish("BurstRayRing");
}

std::shared_ptr<Mesh> BurstShockwaveFx::BuildAscendingHelixRibbonMesh(int strands, int segs) {
    return Helix(strands, segs, 2.2f, [](int k, float d, Vector3& centre, Vector3& side, float& half) {
        // Strands start half a turn apart, so a third would lie exactly on the first. Each makes
        // 1.6 turns over its length.
        float a = k * Pi + 3.2f * Pi * d, c = std::cos(a), s = std::sin(a);
        float r = 0.88f + 0.44f * d + 0.1f * std::sin(2 * Pi * d);
        centre = {c * r, 0.05f + 2.8f * d, s * r};
        side = {0.45f * c, 0.85f, 0.45f * s};
        // The width tapers to a point at both ends, on top of the alpha fade in Helix.
        half = 0.16f * std::sin(Pi * d);
    }, "BurstAscendingHelix");
}

std::shared_ptr<Mesh> BurstShockwaveFx::BuildForwardDragonHelixMesh(int strands, int segs) {
    return Helix(strands, segs, 2.5f, [](int k, float d, Vector3& centre, Vector3& side, float& half) {
        float a = k * Pi + 3.8f * Pi * d, c = std::cos(a), s = std::sin(a);
        float r = 0.28f + 1.07f * d;
        // The same idea laid along z: 1.9 turns, while the radius opens from 0.28 to 1.35.
        centre = {c * r, s * r, 0.15f + 5.25f * d};
        side = {0.72f * c, 0.72f * s, 0.32f};
        // The power moves the widest point forward, to about d = 0.37 instead of the middle.
        half = 0.22f * std::sin(Pi * std::pow(d, 0.7f));
    }, "BurstForwardDragonHelix");
}

std::shared_ptr<Mesh> BurstShockwaveFx::BuildForwardQiConeMesh(int radialSegs, int lengthSegs) {
    radialSegs = std::max(radialSegs, 3);
    lengthSegs = std::max(lengthSegs, 1);
    Build b;
    for (int i = 0; i <= lengthSegs; ++i) {
        float t = static_cast<float>(i) / lengthSegs;
        // Opens from 0.14 to 0.62, quicker at first: halfway along it is already about 0.41.
        float r = 0.14f + (0.62f - 0.14f) * C01(std::pow(t, 0.85f));
        // Fades in over the first 14% of the length and out over the last 35%, so neither open end
        // shows a hard rim.
        Color ring = WhiteAlpha(255 * Ease(t / 0.14f) * (1 - Ease((t - 0.65f) / 0.35f)));
        for (int j = 0; j <= radialSegs; ++j) {
            float g = static_cast<float>(j) / radialSegs;
            // Later rings are turned further, up to 0.9 radians at the far end, which gives the
            // surface its twist.
            float a = 0.9f * t + 2 * Pi * g;
            b.v.push_back({r * std::cos(a), r * std::sin(a), t});
            // u reaches 2 and v reaches 1.4, so the texture must repeat in both directions.
            b.uv.push_back({2 * g, 1.4f * t});
            b.c.push_back(ring);
            if (i < lengthSegs && j < radialSegs) {
                // Rows are radialSegs + 1 vertices apart, as the seam column is doubled.
                int p = i * (radialSegs + 1) + j;
                b.tri.insert(b.tri.end(), {p, p + radialSegs + 1, p + radialSegs + 2, p, p + radialSegs + 2, p + 1});
            }
        }
    }
    return b.Finish("BurstQiVortexCone");
}

std::shared_ptr<Mesh> BurstShockwaveFx::BuildLotusCrownMesh(int petals, int lengthSegs) {
    petals = std::max(petals, 1);
    lengthSegs = std::max(lengthSegs, 1);
    Build b;
    for (int p = 0; p < petals; ++p) {
        float a = 2 * Pi * p / petals, c = std::cos(a), s = std::sin(a);
        Vector3 dir{c, 0, s}, tangent{-s, 0, c};
        // Even petals are broad, low and far-reaching; odd ones are narrow, taller and closer in.
        // An even count keeps them alternating all the way round.
        bool outerRow = p % 2 == 0;
        float width = outerRow ? 0.34f : 0.27f, reach = outerRow ? 0.9f : 0.6f, height = outerRow ? 0.82f : 1.08f;
        // Three vertices per cross-section: with lengthSegs = 8 a petal takes 27, so petal 2
        // starts at 54.
        int first = p * (3 * lengthSegs + 3);
        for (int k = 0; k <= lengthSegs; ++k) {
            float f = static_cast<float>(k) / lengthSegs;
            float r = 0.28f + reach * f;
            float h = height * std::pow(f, 1.45f) + 0.06f * std::sin(Pi * f);
            // Zero at base and tip, widest at about f = 0.38.
            float half = width * std::sin(Pi * std::pow(f, 0.72f));
            Vector3 mid = dir * r + Vector3(0, h, 0);
            // A cupped petal: its edges lift and draw inward.
            Vector3 lift = Vector3(0, 0.26f * half, 0) - dir * (0.35f * 0.26f * half);
            b.v.insert(b.v.end(), {mid - tangent * half + lift, mid, mid + tangent * half + lift});
            b.uv.insert(b.uv.end(), {{0, f}, {0.5f, f}, {1, f}});
            Color w = WhiteAlpha(255 * Ease(f / 0.12f));
            b.c.insert(b.c.end(), {w, w, w});
            if (k < lengthSegs) {
                int l = first + 3 * k, m = l + 1, rr = l + 2, l2 = l + 3, m2 = l + 4, r2 = l + 5;
                // Two strips, left and right, share the middle column, so the petal can fold along
                // it.
                b.tri.insert(b.tri.end(), {l, l2, m2, l, m2, m, m, m2, r2, m, r2, rr});
            }
        }
    }
    return b.Finish("BurstSacredLotusCrown");
}

std::shared_ptr<Mesh> BurstShockwaveFx::BuildCrescentSlashArcMesh(int segs) {
    segs = std::max(segs, 1);
    Build b;
    for (int i = 0; i <= segs; ++i) {
        float a = static_cast<float>(i) / segs;
        float s = std::sin(Pi * a);
        // An arc of 152 degrees centred on +z.
        float phi = (-76 + 152 * a) * Pi / 180;
        float th = 0.02f + 0.2f * s;
        // The outer edge stays at 0.58 while the inner one moves in, making the blade 0.04 wide at
        // its tips and 0.34 in the middle.
        float ri = 0.58f - (0.04f + 0.3f * s);
        b.v.push_back({std::sin(phi) * ri, -0.45f * th, std::cos(phi) * ri});
        b.v.push_back({std::sin(phi) * 0.58f, 0.55f * th, std::cos(phi) * 0.58f});
        b.uv.push_back({a, 0});
        b.uv.push_back({a, 1});
        // The floor at zero matters at the last step, where the sine is slightly negative and a
        // fractional power would give NaN.
        int outer = static_cast<int>(std::nearbyint(255 * std::pow(std::max(s, 0.0f), 0.55f)));
        // The inner edge gets three quarters of the outer alpha in whole numbers: 255 becomes 191.
        b.c.push_back(WhiteAlpha(static_cast<float>(3 * outer / 4)));
        b.c.push_back(WhiteAlpha(static_cast<float>(outer)));
        if (i < segs) b.tri.insert(b.tri.end(), {2 * i, 2 * i + 2, 2 * i + 3, 2 * i, 2 * i + 3, 2 * i + 1});
    }
    return b.Finish("BurstCrescentArc");
}

std::shared_ptr<Mesh> BurstShockwaveFx::BuildShardSwarmMesh(int count) {
    count = std::max(count, 1);
    Build b;
    for (int n = 0; n < count; ++n) {
        // The half step centres each piece in its share of the height, so a single shard sits at
        // 1.225, midway.
        float y = 0.1f + 2.25f * (n + 0.5f) / count;
        float a = Golden * n, c = std::cos(a), s = std::sin(a);
        float z = 0.06f + 0.075f * Frac(0.618f * n);
        float q = 0.62f + 1.23f * Frac(0.37f * n);
        Vector3 p{c * q, y, s * q};
        Vector3 along = Normalised({-0.25f * s, 1, 0.25f * c});
        Vector3 across = Normalised({0.35f * c - s, 0, c + 0.35f * s});
        // A diamond: tips 1.45 * z from the centre, sides 0.72 * z. Its uv points are the
        // midpoints of the texture's edges, not the corners.
        b.v.insert(b.v.end(), {p - along * (1.45f * z), p + across * (0.72f * z), p + along * (1.45f * z),
                               p - across * (0.72f * z)});
        b.uv.insert(b.uv.end(), {{0.5f, 0}, {1, 0.5f}, {0.5f, 1}, {0, 0.5f}});
        Color w = WhiteAlpha(175 + 80 * Frac(0.29f * n));
        b.c.insert(b.c.end(), {w, w, w, w});
        b.Quad(4 * n);
    }
    return b.Finish("BurstStarlightShards");
}

std::shared_ptr<Mesh> BurstShockwaveFx::BuildPetalSwarmMesh(int count) {
    count = std::max(count, 1);
    Build b;
    for (int n = 0; n < count; ++n) {
        float y = 0.08f + 2.32f * (n + 0.5f) / count;
        float a = Golden * n, c = std::cos(a), s = std::sin(a);
        // Different multipliers keep tilt, size and distance from changing in step with each
        // other.
        float h0 = Frac(0.53f * n), h1 = Frac(0.31f * n), h2 = Frac(0.73f * n), h3 = Frac(0.43f * n);
        float q = 0.55f + 1.35f * h3, z = 0.068f + 0.077f * h2;
        // Pitch stays within 48 degrees and roll within 35. Yaw follows the golden angle,
        // converted to degrees, plus 23 for each petal.
        Quaternion o = Quaternion::Euler(96 * h1 - 48, n * Golden * 57.29578f + 23.0f * n, 70 * h0 - 35);
        // Half extents, turned with the petal, so the quad is 1.3 * z by 2.2 * z.
        Vector3 ax = o * Vector3(0.65f * z, 0, 0), by = o * Vector3(0, 1.1f * z, 0);
        Vector3 p{c * q, y, s * q};
        b.v.insert(b.v.end(), {p - ax - by, p + ax - by, p + ax + by, p - ax + by});
        b.QuadUVs();
        Color w = WhiteAlpha(170 + 85 * Frac(0.37f * n));
        b.c.insert(b.c.end(), {w, w, w, w});
        b.Quad(4 * n);
    }
    return b.Finish("BurstFloatingPetals");
}

}  // namespace vestrel
