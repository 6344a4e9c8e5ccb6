/*
 * Paints the burst textures in code, as white images whose alpha carries the pattern. Each mask
 * function maps one Texel to a strength; MaskAlpha runs the chosen function at each texel centre
 * and turns the results into bytes. BuildMask wraps those bytes in a texture, sets how it wraps
 * and notes its brightest alpha under the texture's id, which MaskPeak reads back. That peak
 * matters because several patterns are very faint: Blend returns a value between its first two
 * arguments, so factors such as 1 - Blend(0.92, 0.99, r) never exceed 0.08.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "audio_fx/BurstFxMath.h"
#include "audio_fx/BurstShockwaveFx.h"
#include "engine/core/PortableMath.h"
#include "engine/render/Color32.h"
#include "engine/render/Texture2D.h"

namespace vestrel {
namespace {
using burstfx::C01;
using burstfx::Ease;
using burstfx::Frac;
constexpr float Pi = std::numbers::pi_v<float>;

// An eased interpolation from a to b, not a step between two edges.
float Blend(float a, float b, float z) { return a + (b - a) * Ease(z); }
// A soft line: 1 where d equals c, about 0.37 at a distance of w, and nearly nothing at 2 * w.
float Line(float d, float c, float w) {
    float q = (d - c) / w;
    return std::exp(-q * q);
}
// A negative base with a fractional power gives NaN, so it is raised to zero first.
float Pow(float x, float p) { return std::pow(std::max(x, 0.0f), p); }
// Whole powers by squaring: the sigils take several per texel.
float IPow(float x, int n) {
    // Also for even powers, so the negative half of a wave disappears instead of being folded up.
    // Callers that want both halves pass an absolute value.
    x = std::max(x, 0.0f);
    float r = 1;
    while (n > 0) {
        // Takes the bits of n from the lowest. For n = 5 it multiplies in x, skips x squared and
        // multiplies in x to the fourth.
        if (n & 1) r *= x;
        x *= x;
        n >>= 1;
    }
    return r;
}

// Where a texel sits: its texture coordinates and the centred polar frame.
struct Texel {
    // u and v run from 0 to 1, x and y from -1 to 1. r passes 1 towards the corners, up to about
    // 1.41, and theta is in radians.
    float u, v, x, y, r, theta;
};

float Ring(const Texel& p) {
    float r = p.r;
    // Climbs from 0 at r = 0.42 to 0.55 at the main ring, then stops dead.
    float fill = r < 0.86f ? 0.55f * Pow(C01((r - 0.42f) / 0.44f), 2.5f) : 0.0f;
    // The leading factor slides from 0.08 at the centre to 0.01 at r = 1. Just inside the main
    // ring it is about 0.014, and times 1.55 that gives an alpha of about 5 out of 255.
    return (1 - Blend(0.92f, 0.99f, r)) * (Line(r, 0.86f, 0.048f) + 0.55f * Line(r, 0.75f, 0.022f) + fill);
}

float RibbonEnergy(const Texel& p) {
    // Distance from the ribbon's centre line: 0 in the middle, 1 at either edge.
    float e = std::abs(2 * p.v - 1);
    float core = std::exp(-7.5f * e * e);
    float edge = Line(e, 0.74f, 0.065f);
    float fade = 1 - Blend(0.82f, 0.98f, e);
    float m = Pi * p.u;
    // Across u = 0 to 1 the two phases advance by 3 and 5 whole turns, so the pattern meets itself
    // when the texture repeats. Changed factors of m must stay even.
    float wave = std::sin(9 * p.v + 6 * m) * std::cos(10 * m - 5 * p.v);
    return fade * (0.78f * edge + 0.95f * core * (0.28f * wave + 0.72f));
}

float RuneBand(const Texel& p) {
    float e = std::abs(2 * p.v - 1);
    float inner = Line(e, 0.62f, 0.032f), outer = Line(e, 0.8f, 0.055f);
    float glow = std::exp(-3.5f * e * e);
    float cellMask = 1 - Blend(0.45f, 0.58f, e);
    float fade = 1 - Blend(0.88f, 0.98f, e);
    // Twelve equal cells along the band, each running from -1 to 1. A whole number of cells keeps
    // the repeat seamless.
    float w = 2 * Frac(12 * p.u) - 1;
    // Adding the two distances draws a diamond, which crosses the centre line at |w| = 0.62 and
    // reaches e = 0.44.
    float diamond = Line(1.4f * e + std::abs(w), 0.62f, 0.08f);
    float bar = Line(w, 0, 0.09f);
    // The maximum stops the glyph brightening where diamond and bar overlap. The other terms are
    // added.
    return fade * (0.24f * glow + 0.95f * outer + 0.55f * inner + cellMask * std::max(diamond, 0.85f * bar));
}

float QiVortex(const Texel& p) {
    // Both coordinates become full turns and the waves use whole multiples of them, so the pattern
    // tiles in u and in v.
    float b = 2 * Pi * p.v, c = 2 * Pi * p.u;
    // High powers leave narrow bright streaks from the crests. The negative halves are dropped by
    // IPow.
    return 0.92f * IPow(std::sin(4 * c - 2 * b), 5) + 0.85f * IPow(std::sin(7 * c - 3 * b + 1.4f), 7) +
           0.5f * IPow(std::cos(3 * c - 4 * b), 6);
}

float LotusPetal(const Texel& p) {
    // Position along the petal, 0 up to v = 0.03 and 1 from 0.97. The power moves the widest place
    // below the middle.
    float h = Pow(C01((p.v - 0.03f) / 0.94f), 0.72f);
    // The floor keeps a sliver of width at both tips, where the sine reaches zero.
    float w = std::max(0.84f * std::sin(Pi * h), 0.02f);
    float rowFade = Blend(0.03f, 0.12f, p.v) * (1 - Blend(0.86f, 0.97f, p.v));
    float a = std::abs(2 * p.u - 1);
    float outline = Line(a, 0.78f * w, 0.075f);
    float rib = std::exp(-(a / 0.055f) * (a / 0.055f));
    // A weight from 1 - 0.74 * w on the midrib down to 1 - w at the sides, so broad parts of the
    // petal come out dimmer.
    float inside = 1 - Blend(0.74f * w, w, a);
    return rowFade * ((0.85f * rib + 0.56f) * inside + outline * inside);
}

float SoftPetal(const Texel& p) {
    float fy = 1 - Blend(0.75f, 0.92f, std::abs(p.y));
    // Grows from 0.65 at the bottom to 1.35 at the top. As it multiplies x, the petal narrows
    // upwards.
    float k = 0.65f + 0.7f * C01((p.y + 0.8f) / 1.6f);
    float a = 1.18f * p.y, b = 1.48f * k * p.x;
    float o = std::sqrt(a * a + b * b);
    return (0.75f * std::exp(-4.5f * o * o) + 0.68f * (1 - Blend(0.35f, 0.82f, o))) * fy *
           (1 - Blend(0.75f, 0.92f, std::abs(p.x)));
}

float StarSparkle(const Texel& p) {
    float ax = std::abs(p.x), ay = std::abs(p.y);
    // A round core plus two crossed streaks, each thin across one axis and long along the other.
    // At the very centre the sum is 2.7 and the factor 0.38, just over 1, which AlphaOf clamps.
    return (std::exp(-11 * p.r * p.r) +
            0.85f * (std::exp(-14 * ay) * std::exp(-2.8f * ax) + std::exp(-2.8f * ay) * std::exp(-14 * ax))) *
           (1 - Blend(0.62f, 0.88f, p.r));
}

float CrescentBlade(const Texel& p) {
    // The bright cutting edge lies at v = 0.88 and, unlike the body, is not scaled down by a Blend
    // factor.
    float edge = Line(p.v, 0.88f, 0.085f);
    float body = 0.72f * Pow(p.v, 1.8f) * (1 - Blend(0.92f, 0.99f, p.v));
    // The sine brings both ends of the blade, u = 0 and u = 1, to nothing.
    return Pow(std::sin(Pi * p.u), 0.55f) * (edge + body * (0.28f * std::sin(12 * p.v + 26 * p.u) + 0.72f));
}

float Beam(const Texel& p) {
    // Zero at both ends of v, and never above 0.08 in between.
    float c = Pow(1 - p.v, 1.45f) * Blend(0, 0.08f, p.v);
    return c * std::exp(-5.6f * p.x * p.x);
}

// Zero at v = 0 and at v = 1. Halfway up it is 0.07 * 0.18 = 0.0126, an alpha of 3.
float Backdrop(const Texel& p) { return Blend(0, 0.14f, p.v) * (1 - Blend(0.64f, 1, p.v)); }
// From 0.45 in the centre to 0.04 at r = 1 and beyond, so the corners keep an alpha of about 10.
float BackingDisc(const Texel& p) { return 1 - Blend(0.55f, 0.96f, p.r); }
// As above but dimmer, starting at 0.22, an alpha of 56.
float MoonCore(const Texel& p) { return 1 - Blend(0.78f, 0.96f, p.r); }

float ArcaneAstrolabe(const Texel& p) {
    float r = p.r, th = p.theta;
    float a = Line(r, 0.9f, 0.02f), b = Line(r, 0.8f, 0.015f), c = Line(r, 0.58f, 0.018f), d = Line(r, 0.24f, 0.02f);
    // The Blend product is close to a tenth at each radius, so the ticks run faintly over the
    // whole disc. The absolute cosine peaks twice per period, giving 24 rays.
    float ticks = Blend(0.8f, 0.82f, r) * (1 - Blend(0.88f, 0.9f, r)) *
                  (0.78f * IPow(std::abs(std::cos(12 * th)), 10) + 0.55f * IPow(std::abs(std::sin(28 * r + 24 * th)), 14));
    float squares = 0;
    // Three square outlines, 30 degrees apart. A square repeats after 90 degrees, so they form an
    // even twelve-pointed star.
    for (int k = 0; k < 3; ++k) {
        float an = Pi / 6 * k, ca = std::cos(an), sa = std::sin(an);
        // The larger of the two rotated distances is constant along a square's outline.
        float pp = std::abs(p.x * ca - p.y * sa), q = std::abs(p.x * sa + p.y * ca);
        squares = std::max(squares, 0.9f * Line(std::max(pp, q), 0.56f, 0.018f));
    }
    float jewels = 0;
    // Four jewels on the axes at radius 0.7, each a small diamond outline around a glowing dot.
    for (int k = 0; k < 4; ++k) {
        float px = 0.7f * std::cos(Pi / 2 * k), py = 0.7f * std::sin(Pi / 2 * k);
        float dx = p.x - px, dy = p.y - py;
        jewels = std::max(jewels, 0.95f * Line(std::abs(dx) + std::abs(dy), 0.085f, 0.018f));
        jewels = std::max(jewels, 0.85f * std::exp(-320 * (dx * dx + dy * dy)));
    }
    return (1 - Blend(0.94f, 0.99f, r)) * (0.65f * std::exp(-14 * r * r) +
                                           0.82f * std::exp(-6.5f * r * r) * IPow(std::abs(std::cos(4 * th)), 18) +
                                           0.82f * d + 0.92f * c + a + 0.88f * b + ticks + squares + jewels);
}

float BaguaTaiji(const Texel& p) {
    float r = p.r, x = p.x, y = p.y;
    // Moves the angle to the range from 0 to a full turn, as the sector arithmetic below needs it
    // non-negative.
    float phi = p.theta < 0 ? p.theta + 2 * Pi : p.theta;
    float outer = Line(r, 0.91f, 0.022f), inner = Line(r, 0.44f, 0.022f);
    // Angle from the middle of the nearest octagon side, at most 22.5 degrees either way. For 50
    // degrees: 72.5 modulo 45 is 27.5, less 22.5 is 5.
    float delta = std::clamp(std::fmod(phi + Pi / 8, Pi / 4), 0.0f, Pi / 4) - Pi / 8;
    // r * cos(delta) is the distance measured square to that side, so a constant value traces a
    // straight-sided octagon.
    float octagon = Line(r * std::cos(delta), 0.78f, 0.018f);
    float trigrams = 0;
    if (r > 0.48f && r < 0.76f) {
        static constexpr int Codes[8] = {7, 3, 5, 1, 6, 2, 4, 0};
        float s = 8 * phi / (2 * Pi);
        // Rounding can lift phi to a full turn, making s exactly 8. The clamp keeps the table
        // index at 7.
        int n = std::clamp(static_cast<int>(std::floor(s)), 0, 7);
        float o = std::abs((s - n - 0.5f) * Pi / 4);
        // A sector is about 0.39 radians to each side of its middle, so stopping at 0.25 leaves
        // space between neighbours.
        if (o < 0.25f) {
            int code = Codes[n];
            float end = 1 - Blend(0.19f, 0.24f, o);
            float gap = Blend(0.028f, 0.06f, o);
            static constexpr float Radii[3] = {0.535f, 0.615f, 0.695f};
            // Bit k of the sector's code decides the bar at Radii[k]: a set bit draws it in full,
            // a cleared one scales it by gap, about 0.03.
            for (int k = 0; k < 3; ++k)
                trigrams = std::max(trigrams, Line(r, Radii[k], 0.017f) * ((code >> k) & 1 ? 1.0f : gap) * end * 0.96f);
        }
    }
    float taiji = 0;
    if (r < 0.45f) {
        // Distances to the centres of the two small circles, above and below the middle, each
        // 0.215 in radius.
        float j = std::hypot(x, y - 0.215f), l = std::hypot(x, y + 0.215f);
        float kArc = (y >= -0.02f && ((x >= 0 && y >= 0) || j <= 0.23f)) ? Line(j, 0.215f, 0.02f) : 0.0f;
        float mArc = (y <= 0.02f && ((x <= 0 && y <= 0) || l <= 0.23f)) ? Line(l, 0.215f, 0.02f) : 0.0f;
        // Shades one half of the figure: the right side outside the lower circle, plus the whole
        // of the upper circle.
        float fill = ((l > 0.215f && x > 0) || j < 0.215f) ? 0.34f * (1 - Blend(0.4f, 0.44f, r)) : 0.0f;
        float eyes = std::max(0.95f * Line(j, 0.068f, 0.018f), 0.95f * Blend(0.08f, 0.052f, l));
        // Lines and eyes compete by maximum, then the shading is added and the sum capped at 1.
        taiji = C01(std::max({kArc, mArc, eyes}) + fill);
    }
    float rim = (1 - Blend(0.89f, 0.92f, r)) * Blend(0.78f, 0.82f, r) * IPow(std::abs(std::cos(4 * phi + Pi / 8)), 24) * 0.78f;
    return (1 - Blend(0.94f, 0.99f, r)) * (rim + 0.96f * inner + outer + 0.92f * octagon + trigrams + taiji);
}

float LotusMandala(const Texel& p) {
    float r = p.r, th = p.theta, x = p.x, y = p.y;
    float outer = Line(r, 0.89f, 0.022f), inner = Line(r, 0.81f, 0.015f);
    // Twelve petals: the outline radius swings between 0.6 and 0.81. The fill below brightens
    // towards this same outline.
    float pr = 0.6f + 0.21f * std::abs(std::cos(6 * th));
    float outline = Line(r, pr, 0.022f);
    float fill = r < pr ? 0.24f * Pow(r / std::max(pr, 0.05f), 2.2f) : 0.0f;
    // Six rounded lobes, between radius 0.36 and 0.52.
    float trefoil = Line(r, 0.36f + 0.16f * std::abs(std::cos(3 * th + Pi / 6)), 0.02f);
    float cross = std::max(std::exp(-(y / 0.038f) * (y / 0.038f)) * (1 - Blend(0.18f, 0.27f, std::abs(x))),
                           std::exp(-(x / 0.038f) * (x / 0.038f)) * (1 - Blend(0.18f, 0.27f, std::abs(y))));
    // The inner ring is beaded by the cosine, its strength moving between 0.1 and 1 around 24
    // beads.
    return (1 - Blend(0.94f, 0.99f, r)) * (0.55f * std::exp(-6.5f * r * r) + 0.96f * cross + 0.92f * trefoil + outer +
                                           inner * (0.45f * std::cos(24 * th) + 0.55f) + 0.95f * outline + fill);
}

float EclipseSigil(const Texel& p) {
    float r = p.r, th = p.theta, x = p.x, y = p.y;
    // Measured from a centre shifted right and slightly up, which sets the inner circle off from
    // the outer ring.
    float r2 = std::hypot(x - 0.14f, y - 0.04f);
    float bite = Line(r2, 0.54f, 0.032f);
    // Zero inside the shifted circle, so the halo is full there and falls off only outside it.
    float h = std::max(r2 - 0.54f, 0.0f) / 0.19f;
    float halo = std::exp(-h * h);
    float outer = Line(r, 0.89f, 0.02f);
    // Both Blend values stay near one half, so this is an almost even wash of about 0.2 over the
    // image.
    float fill = 0.96f * Blend(0.56f, 0.5f, r) * Blend(0.38f, 0.45f, r2);
    float ticks = 0.82f * (1 - Blend(0.88f, 0.9f, r)) * Blend(0.8f, 0.83f, r) * IPow(std::abs(std::cos(16 * th)), 14);
    float s2 = std::sqrt(2.0f);
    // Dividing by the root of two turns x + y and y - x into true distances from the diagonals, so
    // these lines keep the stated width.
    float diag = (Line((x + y) / s2, 0, 0.014f) + Line((y - x) / s2, 0, 0.014f)) * Blend(0.52f, 0.58f, r) *
                 (1 - Blend(0.76f, 0.84f, r)) * 0.72f;
    float axes = (Line(y, 0, 0.018f) + Line(x, 0, 0.018f)) * Blend(0.5f, 0.56f, r) * (1 - Blend(0.88f, 0.96f, r)) * 0.95f;
    float swirl = 0.72f * Blend(0.46f, 0.55f, r) * halo * (0.45f * std::cos(7 * th) * std::sin(16 * th) + 0.55f);
    return (1 - Blend(0.95f, 0.995f, r)) * (diag + axes + fill + ticks + 0.92f * outer + bite + swirl);
}

using MaskFn = float (*)(const Texel&);

MaskFn MaskFunction(BurstShockwaveFx::Mask mask) {
    using M = BurstShockwaveFx::Mask;
    // A new Mask value needs a case here. A value without one is drawn as the plain ring.
    switch (mask) {
        case M::Ring: return Ring;
        case M::ArcaneAstrolabe: return ArcaneAstrolabe;
        case M::BaguaTaiji: return BaguaTaiji;
        case M::LotusMandala: return LotusMandala;
        case M::EclipseSigil: return EclipseSigil;
        case M::RibbonEnergy: return RibbonEnergy;
        case M::RuneBand: return RuneBand;
        case M::QiVortex: return QiVortex;
        case M::LotusPetal: return LotusPetal;
        case M::SoftPetal: return SoftPetal;
        case M::StarSparkle: return StarSparkle;
        case M::CrescentBlade: return CrescentBlade;
        case M::Beam: return Beam;
        case M::Backdrop: return Backdrop;
        case M::BackingDisc: return BackingDisc;
        case M::MoonCore: return MoonCore;
    }
    return Ring;
}

bool Repeats(BurstShockwaveFx::Mask mask) {
    using M = BurstShockwaveFx::Mask;
    // These patterns close on themselves along u. The others are clamped, so that opposite edges
    // do not bleed into each other.
    return mask == M::RibbonEnergy || mask == M::RuneBand || mask == M::QiVortex;
}

// Mask functions may exceed 1 where terms add up; the clamp turns that into full alpha.
std::uint8_t AlphaOf(float value) {
    // Halves go to the even integer, as the default rounding mode does.
    return static_cast<std::uint8_t>(std::nearbyint(255 * C01(value)));
}

std::unordered_map<int, float>& Peaks() {
    // Created on first use and kept for the rest of the run. There is no lock, so building and
    // looking up must not overlap on different threads.
    static std::unordered_map<int, float> peaks;
    return peaks;
}

std::shared_ptr<Texture2D> BuildMask(BurstShockwaveFx::Mask mask, int size, const char* name) {
    // The same minimum as in MaskAlpha, so that the byte array and the texel array have equal
    // length.
    size = std::max(size, 1);
    std::unique_ptr<unsigned char[]> alpha = BurstShockwaveFx::MaskAlpha(mask, size);
    std::vector<Color32> texels(static_cast<size_t>(size) * size);
    unsigned char peak = 0;
    for (size_t k = 0; k < texels.size(); ++k) {
        // White throughout, so the pattern lives in alpha alone and filtering at its edges brings
        // in no dark fringe.
        texels[k] = Color32(255, 255, 255, alpha[k]);
        peak = std::max(peak, alpha[k]);
    }
    auto tex = std::make_shared<Texture2D>(size, size, TextureFormat::RGBA32, false);
    tex->name = name;
    tex->SetWrapMode(Repeats(mask) ? TextureWrapMode::Repeat : TextureWrapMode::Clamp);
    tex->SetPixels32(texels);
    tex->Apply(false, true);
    // At least 1/255, so a caller can divide by the peak even if the mask came out blank. A
    // brightest alpha of 5 is stored as about 0.02.
    Peaks()[tex->id()] = std::max(peak / 255.0f, 1 / 255.0f);
    return tex;
}
}  // namespace

std::unique_ptr<unsigned char[]> BurstShockwaveFx::MaskAlpha(Mask mask, int size) {
    size = std::max(size, 1);
    MaskFn fn = MaskFunction(mask);
    // One byte per texel, row by row with v rising, owned by the caller.
    auto out = std::make_unique<unsigned char[]>(static_cast<size_t>(size) * size);
    for (int i = 0; i < size; ++i) {
        Texel p{};
        // Samples at texel centres: with size 4, v is 0.125, 0.375, 0.625 and 0.875, which keeps
        // the image symmetric.
        p.v = (i + 0.5f) / size;
        p.y = 2 * p.v - 1;
        for (int j = 0; j < size; ++j) {
            p.u = (j + 0.5f) / size;
            p.x = 2 * p.u - 1;
            p.r = std::sqrt(p.x * p.x + p.y * p.y);
            p.theta = PortableMath::Atan2(p.y, p.x);
            out[static_cast<size_t>(i) * size + j] = AlphaOf(fn(p));
        }
    }
    return out;
}

float BurstShockwaveFx::MaskPeak(const Texture2D* tex) {
    // No texture, or one that BuildMask did not make, counts as full strength, so scaling by the
    // result changes nothing.
    if (!tex) return 1;
    auto it = Peaks().find(tex->id());
    return it == Peaks().end() ? 1.0f : it->second;
}

// As with the builders below, each call paints a new texture. Nothing is cached here, and the cost
// grows with the square of size.
std::shared_ptr<Texture2D> BurstShockwaveFx::BuildRingTexture(int size) { return BuildMask(Mask::Ring, size, "BurstRing"); }
std::shared_ptr<Texture2D> BurstShockwaveFx::BuildArcaneAstrolabeTexture(int size) {
    return BuildMask(Mask::ArcaneAstrolabe, size, "BurstArcaneAstrolabe");
}
std::shared_ptr<Texture2D> BurstShockwaveFx::BuildBaguaTaijiTexture(int size) {
    return BuildMask(Mask::BaguaTaiji, size, "BurstBaguaTaiji");
}
std::shared_ptr<Texture2D> BurstShockwaveFx::BuildLotusMandalaTexture(int size) {
    return BuildMask(Mask::LotusMandala, size, "BurstLotusMandala");
}
std::shared_ptr<Texture2D> BurstShockwaveFx::BuildEclipseSigilTexture(int size) {
    return BuildMask(Mask::EclipseSigil, size, "BurstEclipseSigil");
}
std::shared_ptr<Texture2D> BurstShockwaveFx::BuildRibbonEnergyTexture(int size) {
    return BuildMask(Mask::RibbonEnergy, size, "BurstRibbonEnergy");
}
std::shared_ptr<Texture2D> BurstShockwaveFx::BuildRuneBandTexture(int size) {
    return BuildMask(Mask::RuneBand, size, "BurstRuneBand");
}
std::shared_ptr<Texture2D> BurstShockwaveFx::BuildQiVortexTexture(int size) {
    return BuildMask(Mask::QiVortex, size, "BurstQiVortex");
}
std::shared_ptr<Texture2D> BurstShockwaveFx::BuildLotusPetalTexture(int size) {
    return BuildMask(Mask::LotusPetal, size, "BurstLotusPetal");
}
std::shared_ptr<Texture2D> BurstShockwaveFx::BuildSoftPetalTexture(int size) {
    return BuildMask(Mask::SoftPetal, size, "BurstSoftPetal");
}
std::shared_ptr<Texture2D> BurstShockwaveFx::BuildStarSparkleTexture(int size) {
    return BuildMask(Mask::StarSparkle, size, "BurstStarSparkle");
}
std::shared_ptr<Texture2D> BurstShockwaveFx::BuildCrescentBladeTexture(int size) {
    return BuildMask(Mask::CrescentBlade, size, "BurstCrescentBlade");
}
std::shared_ptr<Texture2D> BurstShockwaveFx::BuildBeamTexture(int size) { return BuildMask(Mask::Beam, size, "BurstBeam"); }
std::shared_ptr<Texture2D> BurstShockwaveFx::BuildBackdropTexture(int size) {
    return BuildMask(Mask::Backdrop, size, "BurstBackdrop");
}
std::shared_ptr<Texture2D> BurstShockwaveFx::BuildBackingDiscTexture(int size) {
    return BuildMask(Mask::BackingDisc, size, "BurstBackingDisc");
}
std::shared_ptr<Texture2D> BurstShockwaveFx::BuildMoonCoreTexture(int size) {
    return BuildMask(Mask::MoonCore, size, "BurstMoonCore");
}

}  // namespace vestrel
