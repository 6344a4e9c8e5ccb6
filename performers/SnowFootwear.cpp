/*
 * Computes the trainer's mesh from a few outline formulas and two section tables, then keeps it so
 * that later calls share the same object. Mesh fills a Builder grid by grid: sole bands,
 * underside, the two halves of the upper, the rim of the opening and the straps. Sole and upper
 * take their width and toe lift from the same curves, so a change to the outline moves both.
 * Whoever receives the mesh shares it, so altering it alters every user's shoe.
 */
#include "performers/SnowFootwear.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/render/Mesh.h"
#include "performers/PerformerMath.h"

namespace vestrel {

using namespace performer_math;

// Heel to toe, ascending, and paired by index with Tops. UpperPoint treats entries 2 and 10 as the
// ends of the foot opening, so adding a section means moving those indices as well.
const float SnowFootwear::Zs[Sections] = {-0.067f, -0.06f, -0.054f, -0.048f, -0.037f, -0.024f, -0.011f, 0.003f, 0.017f,
                                          0.026f,  0.032f, 0.042f,  0.079f,  0.115f,  0.146f,  0.164f,  0.171f};
const float SnowFootwear::Tops[Sections] = {-0.059f, -0.012f, 0.018f,  0.012f,  0.008f,  0.006f,  0.006f,  0.008f, 0.013f,
                                            0.019f,  0.023f,  0.005f,  -0.022f, -0.038f, -0.046f, -0.052f, -0.063f};

namespace {

// Centre and half length span -0.067 to 0.171, the first and last entries of Zs, so the upper
// closes to zero width exactly at heel and toe.
constexpr float SoleCentre = 0.052f, SoleHalfLength = 0.119f, OutsoleTop = -0.073f;

// The vertex lists of one build; every grid gets vertices of its own.
struct Builder {
    std::vector<Vector3> points;
    std::vector<Color> colours;
    std::vector<Vector2> uvs;
    std::vector<int> triangles;

    void Grid(int rows, int segments, const std::function<Vector3(int, int)>& sample, Color pigment, float gloss) {
        // Indices start after the vertices already present. Because grids share no vertices,
        // recalculated normals keep a crisp edge between them.
        const int base = static_cast<int>(points.size());
        auto at = [&](int r, int k) { return base + r * (segments + 1) + k; };
        for (int r = 0; r <= rows; ++r)
            for (int k = 0; k <= segments; ++k) {
                points.push_back(sample(r, k));
                colours.emplace_back(pigment.r, pigment.g, pigment.b, 0.0f);
                // The second texture coordinate carries the gloss, not a position.
                uvs.emplace_back(static_cast<float>(k) / static_cast<float>(segments), gloss);
                // Row 0 and column 0 have no earlier neighbour to form a cell with.
                if (r == 0 || k == 0) continue;
                triangles.insert(triangles.end(), {at(r - 1, k - 1), at(r, k - 1), at(r, k)});
                triangles.insert(triangles.end(), {at(r - 1, k - 1), at(r, k), at(r - 1, k)});
            }
    }
    // A band around the outline from height low to high.
    void Sole(float low, float high, Color pigment) {
        // The 40 segments match the divisor in SoleEdge; both must change together or the band no
        // longer closes.
        Grid(1, 40, [&](int r, int k) { return SnowFootwear::SoleEdge(k, low + Clamp01(static_cast<float>(r)) * (high - low), 1); },
             pigment, 0.34f);
    }
};

std::shared_ptr<Mesh>& Cached() {
    static std::shared_ptr<Mesh> trainer;
    return trainer;
}

}  // namespace

// Lifts the sole in front of the centre by a cubic: 0.00125 halfway to the toe and 0.01 at the
// tip. Behind the centre it is flat.
float SnowFootwear::Rocker(float z) {
    float t = (z - SoleCentre) / SoleHalfLength;
    float f = std::max(t, 0.0f);
    return 0.01f * f * f * f;
}

// A rounded outline that is a little wider towards the toe: about 0.046 halfway forward against
// 0.041 halfway back. It is zero at both ends, and the clamps keep the root from going negative.
float SnowFootwear::SoleWidth(float z) {
    float t = std::clamp((z - SoleCentre) / SoleHalfLength, -1.0f, 1.0f);
    return (1 + 0.1f * t) * 0.049f * std::pow(std::sqrt(std::max(0.0f, 1 - t * t)), 0.82f);
}

// Step 0 is the toe, 20 the heel, and 40 meets 0 again. Radius 1 lies on the outline and 0
// collapses to the centre, which lets the underside be a single fan-like grid.
Vector3 SnowFootwear::SoleEdge(int k, float y, float radius) {
    float theta = -2 * Pi * static_cast<float>(k) / 40;
    float c = std::clamp(std::cos(theta), -1.0f, 1.0f);
    float sign = std::sin(theta) >= 0 ? 1.0f : -1.0f;
    float outlineZ = SoleCentre + SoleHalfLength * c;
    float lift = std::max(c, 0.0f);
    return {sign * SoleWidth(outlineZ) * radius, y + 0.01f * lift * lift * lift * radius,
            SoleCentre + SoleHalfLength * c * Clamp01(radius)};
}

// `across` runs from 0 at the centre line, or the edge of the opening, to 1 at the sole's edge,
// while the height falls from Tops to the outsole.
Vector3 SnowFootwear::UpperPoint(int section, float across, float side) {
    section = std::clamp(section, 0, Sections - 1);
    across = Clamp01(across);
    float z = Zs[section];
    float opening = 0;
    // The opening is a half ellipse along the shoe: section 6 lies midway, so c is 0 and the half
    // width is the full 0.03.
    if (section >= 3 && section <= 9) {
        float e = (z - Zs[2]) / (Zs[10] - Zs[2]);
        float c = (Zs[2] == Zs[10] || e < 0) ? -1.0f : 2 * std::min(e, 1.0f) - 1;
        opening = 0.03f * std::sqrt(std::max(0.0f, 1 - c * c));
    }
    float base = Rocker(z) + OutsoleTop;
    float x = (opening + across * (SoleWidth(z) - opening)) * side;
    float y = base + Clamp01(std::pow(std::sqrt(std::max(0.0f, 1 - across * across)), 0.61f)) * (Tops[section] - base);
    return {x, y, z};
}

std::shared_ptr<Mesh> SnowFootwear::Mesh() {
    std::shared_ptr<vestrel::Mesh>& trainer = Cached();
    if (trainer) return trainer;

    Builder b;
    const Color ink(0.018f, 0.028f, 0.042f, 1), pearl(0.5f, 0.63f, 0.7f, 1), mist(0.18f, 0.27f, 0.35f, 1);
    b.Sole(-0.092f, -0.085f, ink);
    b.Sole(-0.085f, -0.076f, pearl);
    b.Sole(-0.076f, -0.073f, mist);
    b.Grid(1, 40, [](int r, int k) { return SoleEdge(k, -0.092f, static_cast<float>(r)); }, ink, 0.22f);

    for (float side : {-1.0f, 1.0f}) {
        b.Grid(16, 16,
               [side](int r, int k) {
                   // Both halves run from the centre line outward so their faces point out.
                   float across = (side > 0 ? k : 16 - k) * 0.0625f;
                   return UpperPoint(r, across, side);
               },
               Color(0.034f, 0.058f, 0.098f, 1), 0.51f);
        // The rim covers sections 2 to 10 and turns in by at most 0.0015, never past the centre
        // line. `x` flips with the side so both rims face the same way round.
        b.Grid(8, 1,
               [side](int r, int k) {
                   Vector3 p = UpperPoint(r + 2, 0, side);
                   float x = side < 0 ? static_cast<float>(k) : 1.0f - static_cast<float>(k);
                   return Vector3(p.x - side * std::min(std::fabs(p.x), 0.0015f) * x, p.y - 0.003f * x, p.z);
               },
               Color(0.065f, 0.094f, 0.145f, 1), 0.48f);
    }

    for (int s = 11; s <= 13; ++s)
        b.Grid(1, 16,
               [s](int r, int k) {
                   // Runs from -0.81 to 0.81, so a strap stops short of the sole on either side.
                   float a = (0.125f * static_cast<float>(k) - 1) * 0.81f;
                   float side = a >= 0 ? 1.0f : -1.0f;
                   Vector3 p = UpperPoint(s, std::fabs(a), side), q = UpperPoint(s + 1, std::fabs(a), side);
                   // Slants the strap: its rear edge goes from 0.22 to 0.52 of the gap between
                   // sections, with the front edge 0.19 ahead. The 0.0015 lift below keeps it from
                   // sinking into the upper.
                   float f = Clamp01(0.19f * static_cast<float>(r) + 0.0625f * static_cast<float>(k) * 0.3f + 0.22f);
                   return p + (q - p) * f + Vector3(0, 0.0015f, 0);
               },
               s == 12 ? pearl : mist, 0.63f);

    trainer = std::make_shared<vestrel::Mesh>();
    trainer->name = "Snow \xE2\x80\xA2 pearl outsole and cross-straps";
    trainer->SetVertices(std::move(b.points));
    trainer->SetColors(std::move(b.colours));
    trainer->SetUVs(0, std::move(b.uvs));
    trainer->SetTriangles(b.triangles);
    // Normals and bounds are worked out from the vertices and triangles, so those must be set
    // first.
    trainer->RecalculateNormals();
    trainer->RecalculateBounds();
    return trainer;
}

}  // namespace vestrel
