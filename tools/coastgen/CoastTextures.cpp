#include "tools/coastgen/CoastTextures.h"

#include <algorithm>
#include <cmath>

#include "tools/coastgen/TextPainter.h"

namespace vestrel::coastgen {

namespace {

constexpr float Pi = 3.14159265f;

// A square tiling picture from a function of its texel centre in [0, 1)^2
// and the texel's integer position (for per-pixel grain).
template <class F>
Canvas Surface(int size, F f) {
    Canvas c(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) c.at(x, y) = f((x + 0.5f) / size, (y + 0.5f) / size, x, y);
    return c;
}

float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// An anti-aliased stroke of the given width between two points (pixels).
void Stroke(Canvas& c, float x0, float y0, float x1, float y1, float width, Color color) {
    int minX = static_cast<int>(std::floor(std::min(x0, x1) - width)), maxX = static_cast<int>(std::ceil(std::max(x0, x1) + width));
    int minY = static_cast<int>(std::floor(std::min(y0, y1) - width)), maxY = static_cast<int>(std::ceil(std::max(y0, y1) + width));
    float dx = x1 - x0, dy = y1 - y0, len2 = std::max(dx * dx + dy * dy, 1e-6f);
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            float px = x + 0.5f - x0, py = y + 0.5f - y0;
            float t = std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f);
            float ex = px - t * dx, ey = py - t * dy;
            float d = std::sqrt(ex * ex + ey * ey);
            c.Blend(x, y, color, std::clamp(width / 2 - d + 0.5f, 0.0f, 1.0f));
        }
}

// Speckled stone: a soft cloud of tone with dark and light crystals.
Color Speckle(Color base, float u, float v, int x, int y, std::uint32_t seed, float crystals) {
    float cloud = Fbm(u * 4, v * 4, 4, 4, seed);
    Color c = Scale(base, 0.82f + 0.36f * cloud);
    float h = Hash01(x, y, seed + 1);
    if (h > 1 - 0.08f * crystals) c = Scale(c, 0.45f);
    else if (h < 0.06f * crystals) c = Scale(c, 1.3f);
    return c;
}

Canvas Granite(TextPainter&) {
    return Surface(128, [](float u, float v, int x, int y) { return Speckle(Srgb(178, 182, 184), u, v, x, y, 11, 1); });
}

// Grain running along v (the board length), warped by noise.
Canvas Timber(Color light, Color dark, std::uint32_t seed, int size) {
    return Surface(size, [=](float u, float v, int x, int y) {
        float warp = Fbm(u * 2, v * 2, 2, 3, seed) * 3;
        float ring = 0.5f + 0.5f * std::sin((u * 14 + warp) * 2 * Pi);
        Color c = Mix(dark, light, 0.35f + 0.65f * std::pow(ring, 0.6f));
        c = Scale(c, 0.9f + 0.2f * Hash01(x, y / 6, seed + 2));
        return c;
    });
}

Canvas PineBark(TextPainter&) {
    // Plates of bark between deep fissures that run up the trunk (v).
    return Surface(128, [](float u, float v, int x, int y) {
        float cellU = u * 6 + 0.3f * std::sin(v * 2 * Pi * 2);
        float fissure = std::abs(cellU - std::floor(cellU) - 0.5f) * 2;
        float plate = Fbm(u * 6, v * 3, 6, 3, 21);
        Color c = Mix(Srgb(58, 38, 30), Srgb(132, 92, 70), plate);
        c = Scale(c, 0.35f + 0.65f * Smooth(0.08f, 0.3f, 1 - fissure));
        return Scale(c, 0.92f + 0.16f * Hash01(x, y, 22));
    });
}

Canvas PineBed(TextPainter&) {
    // Needle litter over dark soil: many short light strokes at random angles.
    Canvas c = Surface(128, [](float u, float v, int x, int y) {
        return Scale(Srgb(74, 58, 44), 0.8f + 0.4f * Fbm(u * 8, v * 8, 8, 3, 31) + 0.1f * Hash01(x, y, 32));
    });
    for (int k = 0; k < 420; ++k) {
        float x = Hash01(k, 0, 33) * 128, y = Hash01(k, 1, 33) * 128, a = Hash01(k, 2, 33) * Pi;
        float len = 5 + 6 * Hash01(k, 3, 33);
        Color needle = Mix(Srgb(150, 110, 70), Srgb(196, 160, 110), Hash01(k, 4, 33));
        // Drawn at three offsets so strokes crossing an edge wrap round.
        for (float ox : {-128.0f, 0.0f, 128.0f})
            for (float oy : {-128.0f, 0.0f, 128.0f})
                Stroke(c, x + ox, y + oy, x + ox + std::cos(a) * len, y + oy + std::sin(a) * len, 1.1f, needle);
    }
    return c;
}

// Running-bond pavers: `rows` courses per tile, each brick twice as long as wide.
Canvas Pavers(Color mortar, Color brickA, Color brickB, int rows, std::uint32_t seed) {
    return Surface(128, [=](float u, float v, int x, int y) {
        float fy = v * rows;
        int row = static_cast<int>(fy);
        float fx = u * rows / 2 + (row % 2) * 0.5f;
        int col = static_cast<int>(std::floor(fx));
        float ex = std::min(fx - std::floor(fx), 1 - (fx - std::floor(fx))) * 2 / rows * 128;
        float ey = std::min(fy - row, 1 - (fy - row)) / rows * 128;
        float joint = Smooth(0.6f, 1.6f, std::min(ex, ey));
        Color brick = Mix(brickA, brickB, Hash01(col % (rows / 2), row, seed));
        brick = Scale(brick, 0.88f + 0.24f * Fbm(u * 8, v * 8, 8, 2, seed + 1) + 0.06f * Hash01(x, y, seed + 2));
        return Mix(mortar, brick, joint);
    });
}

Canvas Asphalt(Color base, std::uint32_t seed) {
    return Surface(128, [=](float u, float v, int x, int y) {
        Color c = Scale(base, 0.85f + 0.3f * Fbm(u * 4, v * 4, 4, 4, seed));
        float h = Hash01(x, y, seed + 1);
        if (h > 0.9f) c = Scale(c, 1.5f + h);  // light stones of the aggregate
        return c;
    });
}

Canvas AccessTile(TextPainter&) {
    // The yellow warning blocks at dropped kerbs: a grid of truncated domes,
    // four per block, shaded as lit from the upper left.
    return Surface(64, [](float u, float v, int, int) {
        float cu = u * 4 - std::floor(u * 4) - 0.5f, cv = v * 4 - std::floor(v * 4) - 0.5f;
        float r = std::sqrt(cu * cu + cv * cv);
        Color base = Srgb(214, 168, 32);
        if (r < 0.3f) return Scale(base, 1.05f + 0.5f * (-cu - cv) * (r / 0.3f));
        float seam = std::min({u * 64, (1 - u) * 64, v * 64, (1 - v) * 64});
        return Scale(base, seam < 1.5f ? 0.6f : 0.92f);
    });
}

Canvas SandyGutter(TextPainter&) {
    return Surface(64, [](float u, float v, int x, int y) {
        float drift = Smooth(0.25f, 0.75f, Fbm(u * 4, v * 4, 4, 3, 41));
        Color sand = Scale(Srgb(205, 186, 150), 0.9f + 0.2f * Hash01(x, y, 42));
        return Mix(Srgb(70, 70, 72), sand, 0.35f + 0.65f * drift);
    });
}

Canvas RoadEnamel(TextPainter&) {
    // Thermoplastic paint worn by tyres: nearly white with scuffs, and thin
    // in places (the material blends it by alpha).
    return Surface(64, [](float u, float v, int x, int y) {
        float wear = Fbm(u * 4, v * 4, 4, 4, 51);
        Color c = Scale(Color(0.92f, 0.92f, 0.9f), 0.85f + 0.15f * Hash01(x, y, 52));
        c.a = 0.55f + 0.45f * Smooth(0.25f, 0.55f, wear);
        return c;
    });
}

Canvas BeachAccessLanding(TextPainter&) {
    // One landing across the walk (u) and along its 4 m (v): a timber deck
    // of boards across the walk, with a sand-worn band in the middle.
    Canvas c = Timber(Srgb(196, 164, 122), Srgb(130, 100, 70), 61, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            float board = (y % 16) / 16.0f;
            float gap = Smooth(0.0f, 0.08f, board) * Smooth(0.0f, 0.08f, 1 - board);
            float worn = std::exp(-std::pow((x / 128.0f - 0.5f) * 3.2f, 2.0f)) * Fbm(x / 32.0f, y / 32.0f, 4, 3, 62);
            c.at(x, y) = Mix(Scale(c.at(x, y), 0.4f + 0.6f * gap), Srgb(210, 190, 150), 0.5f * worn);
        }
    return c;
}

Canvas SwimMarker(TextPainter&) {
    // Round the buoy (u) and up it (v, top of the picture = top of the buoy):
    // safety-yellow body with a white band and a reflective stripe.
    return Surface(64, [](float, float v, int x, int y) {
        float h = 1 - v;
        Color c = Srgb(236, 170, 20);
        if (h > 0.45f && h < 0.6f) c = Srgb(240, 240, 236);
        if (h > 0.62f && h < 0.67f) c = Srgb(180, 190, 200);
        return Scale(c, 0.94f + 0.08f * Hash01(x, y, 71));
    });
}

Canvas PierConcrete(TextPainter&) {
    return Surface(128, [](float u, float v, int x, int y) {
        Color c = Speckle(Srgb(150, 150, 146), u, v, x, y, 81, 0.4f);
        // Rust and algae stains running down from the joints.
        float streak = Smooth(0.6f, 0.9f, Fbm(u * 16, v * 2, 16, 2, 82));
        c = Mix(c, Srgb(104, 96, 84), 0.5f * streak);
        if (static_cast<int>(v * 128) % 64 < 2) c = Scale(c, 0.7f);  // pour lines
        return c;
    });
}

Canvas BridgeCapeStone(TextPainter&) {
    return Surface(128, [](float u, float v, int x, int y) {
        float layers = Fbm(u * 3, v * 8, 4, 4, 91);
        Color c = Mix(Srgb(92, 86, 78), Srgb(170, 162, 148), layers);
        float crack = std::abs(Fbm(u * 6, v * 6, 6, 3, 92) - 0.5f);
        c = Scale(c, 0.45f + 0.55f * Smooth(0.0f, 0.05f, crack));
        return Scale(c, 0.92f + 0.16f * Hash01(x, y, 93));
    });
}

// A spray of pine needles on a clear ground: a twig from the lower middle
// with needle pairs fanning off both sides.
void NeedleSpray(Canvas& c, float ox, float oy, float size, std::uint32_t seed) {
    Color twig = Srgb(90, 70, 50), needle = Srgb(52, 84, 48), tip = Srgb(96, 130, 70);
    float x0 = ox + size * 0.5f, y0 = oy + size * 0.95f;
    float x1 = ox + size * (0.45f + 0.1f * Hash01(1, 0, seed)), y1 = oy + size * 0.08f;
    Stroke(c, x0, y0, x1, y1, size * 0.025f, twig);
    for (int k = 0; k < 36; ++k) {
        float t = 0.05f + 0.9f * k / 36.0f;
        float px = x0 + (x1 - x0) * t, py = y0 + (y1 - y0) * t;
        float len = size * (0.32f - 0.2f * t) * (0.8f + 0.4f * Hash01(k, 1, seed));
        for (int side : {-1, 1}) {
            float a = -Pi / 2 + side * (0.5f + 0.5f * Hash01(k, side + 2, seed));
            Stroke(c, px, py, px + std::cos(a) * len, py + std::sin(a) * len, size * 0.014f, Mix(needle, tip, t));
        }
    }
}

Canvas PineBough(TextPainter&) {
    Canvas c(128, 128, Color(0.2f, 0.3f, 0.18f, 0));
    NeedleSpray(c, 0, 0, 128, 101);
    return c;
}

Canvas PineNeedleAtlas(TextPainter&) {
    // Four sprays, one per cell of the 2 x 2 atlas the pine builder picks by seed.
    Canvas c(256, 256, Color(0.2f, 0.3f, 0.18f, 0));
    for (int cell = 0; cell < 4; ++cell) NeedleSpray(c, (cell % 2) * 128.0f + 2, (cell / 2) * 128.0f + 2, 124, 111 + cell);
    return c;
}

Canvas RoofBitumen(TextPainter&) {
    return Surface(64, [](float u, float v, int x, int y) {
        Color c = Scale(Srgb(70, 72, 74), 0.85f + 0.25f * Fbm(u * 4, v * 4, 4, 3, 121));
        if (static_cast<int>(v * 64) % 16 == 0) c = Scale(c, 0.7f);  // laps of the felt
        return Scale(c, 0.9f + 0.2f * Hash01(x, y, 122));
    });
}

Canvas NetCord(TextPainter&) {
    // One mesh of knotted seine per tile: cords along both diagonals meeting
    // in a knot at the corners, clear in between (the material clips it).
    Canvas c(64, 64, Color(0.2f, 0.35f, 0.3f, 0));
    Color cord = Srgb(60, 120, 108);
    for (float ox : {-64.0f, 0.0f, 64.0f}) {
        Stroke(c, ox, 0, ox + 64, 64, 3.2f, cord);
        Stroke(c, ox + 64, 0, ox, 64, 3.2f, cord);
    }
    for (float kx : {0.0f, 64.0f})
        for (float ky : {0.0f, 64.0f}) Stroke(c, kx - 2, ky, kx + 2, ky, 6, Scale(cord, 0.8f));
    return c;
}

// --- Sand and sea ------------------------------------------------------

Canvas Sand(Color base, float ripple, std::uint32_t seed) {
    return Surface(128, [=](float u, float v, int x, int y) {
        float wave = 0.5f + 0.5f * std::sin((v * 6 + 0.6f * Fbm(u * 2, v * 2, 2, 3, seed)) * 2 * Pi);
        Color c = Scale(base, 0.9f + 0.14f * Fbm(u * 8, v * 8, 8, 3, seed + 1) + ripple * (wave - 0.5f));
        return Scale(c, 0.93f + 0.14f * Hash01(x, y, seed + 2));
    });
}

Canvas Grey(int size, std::uint32_t seed, float contrast, int period) {
    // Detail maps centred on mid grey (the shaders multiply by twice the value).
    return Surface(size, [=](float u, float v, int x, int y) {
        float g = 0.5f + contrast * (Fbm(u * period, v * period, period, 3, seed) - 0.5f) + 0.6f * contrast * (Hash01(x, y, seed) - 0.5f);
        // Stored as linear light, so the shader reads back the same mid grey.
        float l = std::clamp(g, 0.0f, 1.0f);
        return Color(l, l, l, 1);
    });
}

Canvas BeachFilm(TextPainter&) {
    // Where the thin sheet of a spent wave still covers the sand: a mask
    // (white = wet shine) of broad patches with ragged edges.
    return Surface(128, [](float u, float v, int, int) {
        float m = Smooth(0.4f, 0.65f, Fbm(u * 3, v * 3, 3, 5, 131));
        return Color(m, m, m, 1);
    });
}

Canvas SwashSequence(TextPainter&) {
    // Along the shore (u) by across the swash zone (v, sea side at the
    // bottom): the lace of foam left by successive uprushes, one front per
    // quarter of the zone, ragged by noise.
    Canvas c(256, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) {
            float u = (x + 0.5f) / 256, v = 1 - (y + 0.5f) / 64;
            float foam = 0;
            for (int k = 0; k < 4; ++k) {
                float front = 0.15f + 0.22f * k + 0.05f * (Fbm(u * 8, k * 3.1f, 8, 3, 141 + k) - 0.5f) * 4;
                float d = v - front;
                foam = std::max(foam, std::exp(-d * d * 900) * (1 - 0.2f * k));
            }
            float bubbles = Hash01(x, y, 145) > 0.8f ? 0.5f : 0;
            float m = std::clamp(foam * (0.75f + bubbles), 0.0f, 1.0f);
            c.at(x, y) = Color(m, m, m, 1);
        }
    return c;
}

Canvas BridgeReturns(TextPainter&) {
    // The bridge's lights broken up on the water: vertical streaks of its
    // blue deck lights and warm tower lights, wobbling with the waves.
    Canvas c(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            float u = (x + 0.5f) / 128, v = (y + 0.5f) / 128;
            float wobble = 0.02f * std::sin(v * 2 * Pi * 9 + Fbm(u * 4, v * 4, 4, 2, 151) * 6);
            float col = (u + wobble) * 12;
            int lane = static_cast<int>(std::floor(col));
            float d = std::abs(col - lane - 0.5f);
            float on = Hash01(((lane % 12) + 12) % 12, 0, 152);
            float broken = Smooth(0.35f, 0.6f, Fbm(u * 16, v * 32, 16, 2, 153));
            float k = std::exp(-d * d * 60) * broken;
            Color tint = on > 0.6f ? Color(1.0f, 0.62f, 0.3f) : Color(0.25f, 0.6f, 0.95f);
            c.at(x, y) = Scale(tint, k);
        }
    return c;
}

Canvas SunsetFacets(TextPainter&) {
    // Glints: the few wave facets that tilt the sunset into the eye.
    return Surface(128, [](float u, float v, int x, int y) {
        float h = Hash01(x, y, 161);
        float cluster = Fbm(u * 4, v * 4, 4, 2, 162);
        float g = h > 0.965f - 0.05f * cluster ? 1.0f : 0.05f * cluster;
        return Color(g, g * 0.8f, g * 0.6f, 1);
    });
}

Canvas BreakerFace(TextPainter&) {
    // Along the shore (u) by across the surf (v): the tumbling white of a
    // spilling breaker, densest on its crest (the middle row) and streaked behind.
    Canvas c(256, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) {
            float u = (x + 0.5f) / 256, v = (y + 0.5f) / 64;
            float crest = std::exp(-std::pow((v - 0.45f) * 5, 2.0f));
            float tumble = Fbm(u * 16, v * 4, 16, 4, 171);
            float m = std::clamp(crest * (0.4f + 1.1f * tumble) - 0.15f, 0.0f, 1.0f);
            c.at(x, y) = Color(m, m, m, 1);
        }
    return c;
}

// Heights of the water surface (the shader takes its slopes): ripples for
// close up, broad swell offshore.
Canvas WaveHeights(int size, int period, std::uint32_t seed) {
    return Surface(size, [=](float u, float v, int, int) {
        float h = Fbm(u * period, v * period, period, 4, seed);
        float l = std::clamp(h, 0.0f, 1.0f);
        return Color(l, l, l, 1);
    });
}

// --- Laid-out atlases ----------------------------------------------------

struct Place {
    const char* name;
    const char* korean;
};

// In the order of the plaque atlas: the world's list of meeting places.
const Place MeetingPlaceNames[8] = {
    {"Seafront Rest Area", "해변 쉼터"}, {"Café Terrace", "카페 테라스"},  {"Market Arcade", "시장 아케이드"},
    {"South Beach", "남쪽 해변"},        {"Pine Pavilion", "솔숲 정자"},   {"Bridge Lookout", "대교 전망대"},
    {"Net Loft", "그물 창고"},           {"Rescue Steps", "구조대 계단"}};

void Frame(Canvas& c, int x, int y, int w, int h, int border, Color edge, Color fill) {
    c.FillRect(x, y, w, h, edge);
    c.FillRect(x + border, y + border, w - 2 * border, h - 2 * border, fill);
}

Canvas MeetingPlaces(TextPainter& text) {
    // 2 columns x 4 rows of 256 x 128 cells: enamel plaques in the coast's
    // wayfinding teal, the English name over the Korean one.
    Canvas c(512, 512, Srgb(20, 70, 72));
    for (int i = 0; i < 8; ++i) {
        int x = (i % 2) * 256, y = (i / 2) * 128;
        Frame(c, x + 3, y + 3, 250, 122, 5, Srgb(236, 234, 224), Srgb(24, 86, 88));
        text.DrawCentred(c, MeetingPlaceNames[i].name, x + 128, y + 58, 30, true, Srgb(244, 242, 232), 226);
        text.DrawCentred(c, MeetingPlaceNames[i].korean, x + 128, y + 100, 26, false, Srgb(210, 226, 220), 226);
    }
    return c;
}

Canvas RescuePlacard(TextPainter& text) {
    // The lifebuoy post's placard: white enamel with the lifeguard red.
    Canvas c(256, 128, Srgb(240, 238, 232));
    Frame(c, 0, 0, 256, 128, 6, Srgb(200, 40, 36), Srgb(242, 240, 234));
    c.FillRect(6, 6, 244, 34, Srgb(200, 40, 36));
    text.DrawCentred(c, "인명구조함  LIFEBUOY", 128, 31, 22, true, Srgb(250, 250, 250), 236);
    text.DrawCentred(c, "위급 시 던져 주세요", 128, 70, 20, false, Srgb(40, 40, 40), 236);
    text.DrawCentred(c, "In an emergency, throw to the swimmer", 128, 92, 12, false, Srgb(60, 60, 60), 236);
    text.DrawCentred(c, "광안리해수욕장  ☎ 119", 128, 116, 16, true, Srgb(200, 40, 36), 236);
    return c;
}

Canvas PaddleDecks(TextPainter& text) {
    // Three boards side by side, each a 151-texel column from x = 168 t + 8;
    // v = 1 is the tail. The two border bands are the rail colour the edge
    // quads sample; the middle carries the grooved deck pad and the nose logo.
    Canvas c(512, 256, Srgb(230, 230, 226));
    const Color shells[3] = {Srgb(30, 150, 160), Srgb(236, 98, 74), Srgb(240, 196, 60)};
    for (int t = 0; t < 3; ++t) {
        int x0 = 168 * t + 8;
        c.FillRect(x0, 0, 151, 256, shells[t]);
        c.FillRect(x0, 0, 6, 256, Scale(shells[t], 0.6f));
        c.FillRect(x0 + 145, 0, 6, 256, Scale(shells[t], 0.6f));
        for (int y = 120; y < 236; ++y)
            for (int x = x0 + 30; x < x0 + 121; ++x)
                c.at(x, y) = (y / 3) % 2 ? Srgb(60, 62, 64) : Srgb(84, 86, 88);
        text.DrawCentred(c, "GWANGALLI SUP", x0 + 75, 60, 14, true, Srgb(250, 250, 250), 130);
    }
    return c;
}

Canvas ShopsBackLane(TextPainter&) {
    // The net loft's wall atlas: tiles 0 and 1 along the top (a plain
    // rendered wall with a door, a packing bay with a roller shutter), the
    // lower-left region with the band of painted signage above the bays.
    // Pixel figures below are of this 256-texel square.
    Canvas c = Surface(256, [](float u, float v, int x, int y) {
        return Scale(Srgb(196, 190, 178), 0.9f + 0.16f * Fbm(u * 8, v * 8, 8, 3, 181) + 0.03f * Hash01(x, y, 182));
    });
    // Tile 0 (u 0.002-0.372, top half): a steel door and a small window.
    c.FillRect(30, 65, 30, 60, Srgb(92, 104, 108));
    c.FillRect(65, 30, 25, 20, Srgb(60, 70, 80));
    // Tile 1 (u 0.377-0.747, top half): a roller shutter.
    for (int y = 25; y < 125; ++y)
        for (int x = 105; x < 182; ++x) c.at(x, y) = (y / 3) % 2 ? Srgb(150, 156, 160) : Srgb(126, 132, 136);
    // The band rectangle (u 0.04-0.317, v 0.205-0.443): painted sign of the loft.
    c.FillRect(10, 142, 71, 61, Srgb(40, 90, 120));
    c.FillRect(14, 146, 63, 53, Srgb(236, 232, 220));
    for (int k = 0; k < 4; ++k) c.FillRect(18, 152 + k * 12, 55, 4, Srgb(40, 90, 120));
    // Tiles 2 and 3 (bottom half): a weathered lower wall with a drain pipe.
    c.FillRect(0, 210, 256, 46, Srgb(150, 146, 138));
    c.FillRect(150, 130, 5, 126, Srgb(110, 112, 110));
    return c;
}

// The photographed steelwork of the bridge, cells in pixels from the top left.
Canvas BridgePanels(TextPainter&) {
    Canvas c = Surface(1024, [](float u, float v, int, int) {
        return Scale(Srgb(150, 152, 154), 0.9f + 0.15f * Fbm(u * 8, v * 8, 8, 2, 191));
    });
    auto paint = [&](int x, int y, int w, int h, Color base, std::uint32_t seed) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                float u = static_cast<float>(i - x) / w, v = static_cast<float>(j - y) / h;
                c.at(i, j) = Scale(base, 0.85f + 0.25f * Fbm(u * 4, v * 4, 4, 3, seed));
            }
    };
    // Tower (8, 8, 272, 764): pale painted steel with panel seams and bolt rows.
    paint(8, 8, 272, 764, Srgb(196, 200, 204), 192);
    for (int y = 8; y < 772; y += 48) c.FillRect(8, y, 272, 2, Srgb(150, 154, 158));
    for (int x = 24; x < 280; x += 64) c.FillRect(x, 8, 2, 764, Srgb(160, 164, 168));
    // Truss panel (304, 8, 704, 240): chords top and bottom, posts and a
    // Warren diagonal, on the sky-grey of the gaps.
    paint(304, 8, 704, 240, Srgb(120, 130, 144), 193);
    Color steel = Srgb(184, 188, 192);
    c.FillRect(304, 8, 704, 36, steel);
    c.FillRect(304, 212, 704, 36, steel);
    for (int x : {304, 656, 980}) c.FillRect(x, 8, 28, 240, steel);
    Stroke(c, 318, 26, 670, 230, 24, steel);
    Stroke(c, 670, 230, 994, 26, 24, steel);
    // Caisson (304, 256, 704, 148): concrete with a dark tide band and barnacles.
    paint(304, 256, 704, 148, Srgb(150, 148, 140), 194);
    for (int y = 330; y < 404; ++y)
        for (int x = 304; x < 1008; ++x) c.at(x, y) = Scale(c.at(x, y), 0.55f + 0.3f * Hash01(x, y, 195));
    // Anchor pier (304, 416, 230, 300) and approach pier (544, 416, 205, 300):
    // concrete in horizontal lifts and vertical formwork boards.
    paint(304, 416, 230, 300, Srgb(164, 162, 156), 196);
    for (int y = 416; y < 716; y += 30) c.FillRect(304, y, 230, 2, Srgb(120, 118, 112));
    paint(544, 416, 205, 300, Srgb(170, 168, 162), 197);
    for (int x = 544; x < 749; x += 20) c.FillRect(x, 416, 1, 300, Srgb(130, 128, 122));
    return c;
}

}  // namespace

const std::vector<TextureRecipe>& CoastTextures() {
    static const std::vector<TextureRecipe> recipes = {
        {"Coast/Granite.png", Granite},
        {"Coast/BenchTimber.png", [](TextPainter&) { return Timber(Srgb(214, 178, 128), Srgb(150, 112, 72), 1, 128); }},
        {"Coast/PineBark.png", PineBark},
        {"Coast/PineBed.png", PineBed},
        {"Coast/PineBough.png", PineBough},
        {"Coast/PineNeedleAtlas.png", PineNeedleAtlas},
        {"Coast/ShopwalkClay.png", [](TextPainter&) { return Pavers(Srgb(150, 140, 126), Srgb(170, 96, 70), Srgb(196, 128, 92), 8, 2); }},
        {"Coast/GraniteSetts.png", [](TextPainter&) { return Pavers(Srgb(120, 122, 124), Srgb(170, 174, 176), Srgb(196, 198, 198), 4, 3); }},
        {"Coast/GraniteFleck.png", [](TextPainter&) { return Grey(128, 4, 0.35f, 8); }},
        {"Coast/ServiceAsphalt.png", [](TextPainter&) { return Asphalt(Srgb(96, 96, 98), 5); }},
        {"Coast/CarriagewayAsphalt.png", [](TextPainter&) { return Asphalt(Srgb(64, 64, 66), 6); }},
        {"Coast/AccessTile.png", AccessTile},
        {"Coast/SandyGutter.png", SandyGutter},
        {"Coast/RoadEnamel.png", RoadEnamel},
        {"Coast/BeachAccessLanding.png", BeachAccessLanding},
        {"Coast/SwimMarker.png", SwimMarker},
        {"Coast/PierConcrete.png", PierConcrete},
        {"Coast/BridgeCapeStone.png", BridgeCapeStone},
        {"Coast/RoofBitumen.png", RoofBitumen},
        {"Coast/NetCord.png", NetCord},
        {"Coast/UpperBeach.png", [](TextPainter&) { return Sand(Srgb(214, 196, 164), 0.04f, 7); }},
        {"Coast/DampBeach.png", [](TextPainter&) { return Sand(Srgb(150, 130, 104), 0.1f, 8); }},
        {"Coast/Sand.png", [](TextPainter&) { return Grey(128, 9, 0.3f, 16); }},
        {"Coast/BeachFilm.png", BeachFilm},
        {"Coast/SwashSequence.png", SwashSequence},
        {"Coast/BridgeReturns.png", BridgeReturns},
        {"Coast/SunsetFacets.png", SunsetFacets},
        {"Coast/BreakerFace.png", BreakerFace},
        {"Coast/WaveDetail.png", [](TextPainter&) { return WaveHeights(128, 8, 10); }},
        {"Coast/OffshoreWave.png", [](TextPainter&) { return WaveHeights(128, 4, 12); }},
        {"Coast/MeetingPlaces.png", MeetingPlaces},
        {"Coast/RescuePlacard.png", RescuePlacard},
        {"Coast/PaddleDecks.png", PaddleDecks},
        {"Coast/ShopsBackLane.png", ShopsBackLane},
        {"Coast/BridgePanels.jpg", BridgePanels, true},
    };
    return recipes;
}

}  // namespace vestrel::coastgen
