/*
 * Builds the small things that dress the street and shop rooms: a stair entrance, print rack, café
 * seating, planters, menu boards and pottery equipment. Some pieces are laid out on a ShopPlane,
 * as distance along the front, height and depth inward; the others start from a street position.
 * Most geometry goes into the shared trim batch, with glass, lanes, roomMesh and plants taking
 * what needs another material. The routines are independent, except that the pottery bay calls the
 * stool builder and the material routine returns a material instead of adding geometry.
 */
#include <cmath>
#include <numbers>

#include "city/ShopStreet.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"

namespace vestrel {

namespace {
using Street = CoastalStreet::ShopStreet;
constexpr Vector3 Up{0, 1, 0};
constexpr float Pi = std::numbers::pi_v<float>;
}  // namespace

// Lines a recess of depth D behind the shop front. The end at u = 0 may be oblique: its back
// corner lies at s = D * skew, while the end at W stays square. Anything that touches the oblique
// end must add s at full depth or it leaves a gap.
void Street::BookStair(const ShopPlane& p, float skew) {
    const float D = BookStairDepth, W = BookStairWidth, s = D * skew;
    // The steps climb along the front, not into the building. Each rises 0.13 and advances 0.31,
    // so after three the height is 0.105 + 0.39 = 0.495 and u is 0.13 + 0.93 = 1.06, exactly where
    // the landing begins.
    for (int i = 0; i < 3; ++i) {
        float fi = static_cast<float>(i);
        float u = 0.13f + 0.31f * fi, b = 0.105f + 0.13f * fi, t = b + 0.13f;
        trim.Quad(p.At(u, b, 0), p.At(u, t, 0), p.At(u + s, t, D), p.At(u + s, b, D), Paint(5));
        trim.Quad(p.At(u, t, 0), p.At(u + 0.31f, t, 0), p.At(u + s + 0.31f, t, D), p.At(u + s, t, D), Paint(6));
    }
    trim.Quad(p.At(1.06f, 0.495f, 0), p.At(W, 0.495f, 0), p.At(W, 0.495f, D), p.At(1.06f + s, 0.495f, D), Paint(6));
    // The ceiling slopes from 3.31 at the back to 2.93 at the street, where the panel above the
    // opening takes over up to 3.64.
    trim.Quad(p.At(s, 3.31f, D), p.At(W, 3.31f, D), p.At(W, 2.93f, 0), p.At(0, 2.93f, 0), Paint(3));
    trim.Panel(p, 0, 2.93f, W, 3.64f, 0, Paint(0));
    trim.Quad(p.At(s, 3.31f, D), p.At(0, 2.93f, 0), p.At(0, 3.64f, 0), p.At(s, 3.64f, D), Paint(5));
    p.Fitting(trim, 3.02f, 1.5175f, 0.13f, 0.19f, 2.825f, 0.3f, Paint(0));
    // Distances on this plane start at the shifted back corner, hence the width of W - s.
    ShopPlane back(p.At(s, 0, D), p.Along);
    lanes.Panel(back, 0, 0.495f, W - s, 3.31f, 0, Rect(0.01495f, 0.68076f, 0.0481f, 0.20622f));
    // This wall is measured from the back toward the street, so its u runs against the recess
    // depth.
    ShopPlane side(p.At(W, 0, D), -p.In);
    // Three pieces leave the doorway free between 0.2 and 1.48. The one nearer the street stops at
    // 3.12 because the ceiling is lower there.
    Brick(side, 0, 0.495f, 0.2f, 3.31f);
    Brick(side, 1.48f, 0.495f, 2.22f, 3.12f);
    Brick(side, 0.2f, 2.79f, 1.48f, 3.31f);
    trim.Reveal(side, 0.2f, 0.495f, 1.48f, 2.79f, 0.36f, Paint(1));
    const Rect door(0.503f, 0.629f, 0.494f, 0.368f);
    trim.Panel(side, 0.2f, 0.585f, 1.48f, 2.69f, 0.73f, door);
    glass.Panel(side, 0.255f, 0.625f, 1.425f, 2.71f, 0.36f, door);
    side.Fitting(trim, 0.84f, 0.825f, 0.372f, 1.28f, 0.56f, 0.075f, Paint(4));
    side.Fitting(trim, 0.262f, 1.6425f, 0.338f, 0.085f, 2.295f, 0.09f, Paint(2));
    side.Fitting(trim, 0.84f, 2.46f, 0.332f, 1.28f, 0.045f, 0.057f, Paint(2));
    side.Fitting(trim, 1.29f, 1.43f, 0.272f, 0.045f, 0.39f, 0.12f, Paint(2));
    // The rail rises 0.39 over 0.92, close to the 0.13 by 0.31 slope of the steps, then runs level
    // above the landing.
    trim.Beam(p.At(0.29f, 0.92f, 0.24f), p.At(1.21f, 1.31f, 0.24f), 0.049f, Paint(2));
    trim.Beam(p.At(1.21f, 1.31f, 0.24f), p.At(1.58f, 1.31f, 0.24f), 0.049f, Paint(2));
    p.Fitting(trim, 0.32f, 0.575f, 0.24f, 0.042f, 0.67f, 0.046f, Paint(2));
    p.Fitting(trim, 1.48f, 0.89f, 0.24f, 0.042f, 0.79f, 0.046f, Paint(2));
    p.Fitting(trim, 2.37f, 3.085f, 1.1988f, 0.55f, 0.065f, 0.17f, Paint(6));
}

void Street::StudioPrintRack(float x, float z) {
    // The direction is a unit vector, so distances given along the rack keep their real length.
    ShopPlane f({x, 0, z}, {-0.48011306f, 0, -0.87720656f});
    f.Fitting(trim, 0.63f, 0.72f, 0, 1.29f, 0.085f, 0.47f, Paint(3));
    for (float u : {0.09f, 1.17f}) {
        trim.Beam(f.At(u, 0.117f, 0.23f), f.At(u, 0.73f, 0.06f), 0.052f, Paint(3));
        trim.Beam(f.At(u, 0.117f, -0.22f), f.At(u, 0.73f, -0.06f), 0.052f, Paint(3));
    }
    f.Fitting(trim, 0.63f, 0.79f, -0.19f, 1.25f, 0.093f, 0.045f, Paint(4));
    struct BoardAt {
        float b, d, h;
        Rect print;
    };
    const BoardAt boards[2] = {{0.82f, -0.155f, 0.79f, Rect(0.713f, 0.801f, 0.04f, 0.133f)},
                               {0.78f, 0.01f, 0.59f, Rect(0.7645f, 0.805f, 0.03f, 0.133f)}};
    for (int k = 0; k < 2; ++k) {
        const BoardAt& bd = boards[k];
        // Boards 0.55 wide start at 0.035 and 0.66, which leaves 0.075 between them.
        float u = 0.035f + 0.625f * static_cast<float>(k);
        // Draws one leaning layer. A larger inset shrinks it and a larger offset brings it
        // forward, so frame, mount and print show one inside the other without sharing a plane.
        auto board = [&](float inset, float offset, Rect uv, ShopMesh& batch) {
            batch.Quad(f.At(u + inset, bd.b + inset, bd.d - offset), f.At(u + 0.55f - inset, bd.b + inset, bd.d - offset),
                       f.At(u + 0.55f - inset, bd.b + bd.h - inset, bd.d + 0.13f - offset),
                       f.At(u + inset, bd.b + bd.h - inset, bd.d + 0.13f - offset), uv);
        };
        board(0, 0, Paint(k == 0 ? 3 : 4), trim);
        board(0.019f, 0.007f, Paint(9), trim);
        board(0.056f, 0.012f, bd.print, roomMesh);
    }
}

void Street::CafeTable(float x, float z) {
    const Vector3 B{x, 0.12f, z};
    trim.Disc(B + Up * 0.7f, 0.38f, 0.052f, Paint(3));
    trim.Disc(B + Up * 0.018f, 0.2f, 0.043f, Paint(2));
    trim.Beam(B + Up * 0.035f, B + Up * 0.695f, 0.06f, Paint(2));
    for (int k = 0; k < 2; ++k) {
        // The chair direction depends on z and k, not on x, so tables at the same z have their
        // chairs turned alike.
        float theta = ChairAngle(z, k);
        // Two perpendicular unit vectors: d points away from the table and s sideways. The chair
        // is built from these, so it turns as a whole.
        Vector3 d{std::cos(theta), 0, std::sin(theta)}, s{-std::sin(theta), 0, std::cos(theta)};
        Vector3 S = B + d * (k == 0 ? 0.66f : 0.73f) + Up * 0.42f;
        trim.Disc(S, 0.22f, 0.046f, Paint(4));
        // Angle zero points away from the table. The backrest spans 1.26 radians to either side of
        // it, in seven strips of 0.36 radians.
        auto e = [&](float alpha) { return d * std::cos(alpha) + s * std::sin(alpha); };
        for (int j = 0; j < 7; ++j) {
            float a0 = -1.26f + 2.52f * static_cast<float>(j) / 7, a1 = -1.26f + 2.52f * static_cast<float>(j + 1) / 7;
            Vector3 b0 = S + Up * 0.23f + e(a0) * 0.208f, b1 = S + Up * 0.23f + e(a1) * 0.208f;
            Vector3 t0 = S + Up * 0.35f + e(a0) * 0.235f, t1 = S + Up * 0.35f + e(a1) * 0.235f;
            // The backrest has no thickness, so it is drawn in both windings to be visible from
            // inside and outside.
            trim.Quad(b0, b1, t1, t0, Paint(3));
            trim.Quad(b1, b0, t0, t1, Paint(3));
        }
        for (float a : {-1.0f, 1.0f})
            for (float b : {-1.0f, 1.0f}) {
                // Picks one of four corners. Legs spread from 0.123 at the seat to 0.177 at the
                // foot along both axes, and the two on the far side continue upward to carry the
                // backrest.
                Vector3 q = s * a + d * b;
                trim.Beam(S + q * 0.177f - Up * 0.405f, S + q * 0.123f, 0.032f, Paint(2));
                if (b > 0) trim.Beam(S + q * 0.123f, S + q * 0.143f + Up * 0.31f, 0.026f, Paint(2));
            }
    }
}

// Seeds divisible by 3 give a larger pot with a stem and raised foliage; the others give a small
// pot whose leaves start 0.1 below the rim.
void Street::Planter(float x, float z, int seed) {
    const int a = seed % 3;
    const float R = a == 0 ? 0.47f : 0.34f, H = a == 0 ? 0.74f : 0.57f;
    const Rect pot = Paint(a == 0 ? 7 : a == 1 ? 6 : 0);
    const Vector3 T{x, 0.1f + H, z};
    auto ring = [&](float radius, float y, float phi) {
        return Vector3{x + std::cos(phi) * radius, y, z + std::sin(phi) * radius};
    };
    // Twelve steps of 30 degrees build the tapering wall, the flat rim and the soil, which is a
    // fan meeting at T.
    for (int i = 0; i < 12; ++i) {
        float p0 = Pi / 6 * static_cast<float>(i), p1 = Pi / 6 * static_cast<float>(i + 1);
        trim.Quad(ring(0.67f * R, 0.1f, p0), ring(0.67f * R, 0.1f, p1), ring(R, T.y, p1), ring(R, T.y, p0), pot);
        trim.Quad(ring(R, T.y, p0), ring(R, T.y, p1), ring(0.87f * R, T.y, p1), ring(0.87f * R, T.y, p0), pot);
        trim.Triangle(ring(0.87f * R, T.y, p0), ring(0.87f * R, T.y, p1), T, Paint(3));
    }
    if (a == 0) trim.Beam(T, T + Vector3(0.09f, 0.93f, 0.06f), 0.047f, Paint(3));
    const Vector3 P = T + Up * (a == 0 ? 0.66f : -0.1f);
    const float g = a == 0 ? 0.58f : 0.42f;
    for (int j = 0; j < 11; ++j) {
        // A turn of 2.39996 radians, the golden angle, keeps successive leaves from lining up, and
        // the seed rotates the whole plant.
        float phi = 0.37f * static_cast<float>(seed) + 2.39996f * static_cast<float>(j);
        Vector3 o{std::cos(phi), 0, std::sin(phi)};
        Vector3 L = P + o * 0.05f + Up * (0.095f * static_cast<float>(j % 3));
        // Leaves 0, 3, 6 and 9 reach outward less than half as far, which fills the middle with
        // steeper ones.
        float t = j % 3 == 0 ? 0.45f * g : g;
        float D = 0.79f * g + 0.06f * static_cast<float>(j & 3);
        Vector3 M = L + o * t + Up * D;
        Vector3 w = Vector3{-std::sin(phi), 0, std::cos(phi)} * (0.52f * g);
        plants.Quad(L - w, L + w, M + w, M - w, Rect(0, 0, 1, 1));
    }
}

void Street::MenuBoard(float x, float z, int sign) {
    // T and W are horizontal, perpendicular and almost of unit length: W runs across the board and
    // T from its front foot to its back foot.
    const Vector3 T{0.77f, 0, 0.64f}, W{0.64f, 0, -0.77f};
    const Vector3 F{x, 0.24f, z}, K = Vector3{x, 0.92f, z} + T * 0.15f, back = F + T * 0.31f;
    // Signs are stacked 64/1024 apart, with higher numbers lower in the texture: sign 2 starts at
    // 449/1024. The face height of 0.06 stays below the 0.0625 spacing.
    const Rect face(0.0025f, static_cast<float>(577 - 64 * sign) / 1024, 0.0485f, 0.06f);
    // Both faces share the top edge at K, which forms the A shape.
    trim.Quad(F - W * 0.245f, F + W * 0.245f, K + W * 0.245f, K - W * 0.245f, face);
    trim.Quad(back + W * 0.245f, back - W * 0.245f, K - W * 0.245f, K + W * 0.245f, face);
    for (float s : {-0.245f, 0.245f}) {
        trim.Beam(F + W * s - Up * 0.11f, K + W * s, 0.033f, Paint(3));
        trim.Beam(F + T * 0.33f + W * s - Up * 0.11f, K + W * s, 0.033f, Paint(3));
    }
}

std::shared_ptr<Material> Street::PotteryMaterial(const Material& galleryLight) {
    auto m = std::make_shared<Material>(galleryLight, "Ceramics workroom");
    // If the image does not load, the textures taken over from galleryLight stay in place; the
    // emission colour is set either way.
    if (auto tex = Texture2D::Load("Coast/PotteryStudio")) {
        m->SetMainTexture(tex);
        m->SetTexture("_EmissionMap", tex);
    }
    m->SetColor("_EmissionColor", Color(0.25f, 0.25f, 0.23f, 1));
    return m;
}

// Bay 0 gets a partition and the potter's wheel with its stool; other bays get a worktable with
// vessels.
void Street::PotteryFixtures(const ShopPlane& bay, float width, int index, float depth) {
    if (index == 0) {
        // The partition fills the room from 2.12 to its back wall, so depth must be greater than
        // 2.12 for its length to be positive.
        bay.Fitting(trim, 0.04f, 1.485f, (depth + 2.12f) / 2, 0.08f, 2.81f, depth - 2.12f, Paint(6));
        const float w = width / 2;
        bay.Fitting(trim, w, 0.145f, 1.52f, 0.83f, 0.12f, 0.71f, Paint(2));
        const Vector3 P = bay.At(w, 0.15f, 1.52f);
        trim.Disc(P + Up * 0.17f, 0.23f, 0.34f, Paint(1));
        trim.Disc(P + Up * 0.36f, 0.36f, 0.09f, Paint(6));
        trim.Disc(P + Up * 0.416f, 0.28f, 0.025f, Paint(2));
        trim.Vessel(P + Up * 0.43f, 0.13f, 0.19f, Paint(4), BowlProfile, 16);
        StudioStool(bay.At(w + 0.55f, 0.48f, 2.16f));
        return;
    }
    const float w = 0.46f * width;
    // The top surface comes out at 0.86 + 0.0525 = 0.9125, and the vessels below are placed at
    // 0.913 to rest on it.
    bay.Fitting(trim, w, 0.86f, 1.62f, 2.5f, 0.105f, 0.82f, Paint(4));
    for (float u : {w - 1.1f, w + 1.1f})
        for (float d : {1.33f, 1.92f}) bay.Fitting(trim, u, 0.45f, d, 0.09f, 0.74f, 0.09f, Paint(3));
    trim.Vessel(bay.At(w - 0.42f, 0.913f, 1.6f), 0.165f, 0.39f, Paint(9), JarProfile, 16);
    trim.Vessel(bay.At(w + 0.35f, 0.913f, 1.47f), 0.14f, 0.13f, Paint(6), BowlProfile, 16);
    trim.Vessel(bay.At(w + 0.7f, 0.913f, 1.76f), 0.11f, 0.12f, Paint(4), BowlProfile, 16);
}

// The given point is the middle of the seat. Feet end 0.39 below it, so a caller's 0.48 puts them
// at 0.09 above the bay's base.
void Street::StudioStool(Vector3 seat) {
    trim.Disc(seat, 0.21f, 0.05f, Paint(4));
    for (int k = 0; k < 3; ++k) {
        float a = 2 * Pi / 3 * static_cast<float>(k);
        Vector3 o{std::cos(a), 0, std::sin(a)};
        trim.Beam(seat + o * 0.14f, seat + o * 0.2f - Up * 0.39f, 0.045f, Paint(1));
    }
}

}  // namespace vestrel
