/*
 * Paints a dusk bay in layers on one canvas, back to front: Draw works out the scene's measures
 * from the canvas size, then each painter covers or adds to the pixels already there, so the call
 * order is the depth order. SplashArt returns that picture as it is, while Ep0Poster darkens it
 * and letters it. Positions are pixels with y growing downward, and most sizes are multiples of
 * Bay::unit, so landscape and portrait keep the same details at the same scale.
 */
#include "tools/storyart/StoryArt.h"

#include <algorithm>
#include <cmath>

namespace vestrel::storyart {

using namespace coastgen;

namespace {

constexpr float Pi = 3.14159265f;

// Needs edge0 below edge1. The curve is flat at both ends, so bands and cones built on it fade
// without a visible crease.
float Smooth(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Keeps the alpha of a and does not clamp, so stacked lights can sum past 1 here.
Color Add(Color a, Color b, float k) { return Color(a.r + b.r * k, a.g + b.g * k, a.b + b.b * k, a.a); }

// Piecewise gradient through evenly given stops.
Color Ramp(const Color* stops, const float* at, int count, float t) {
    if (t <= at[0]) return stops[0];
    // The positions must ascend. Stop i is reached only when t is above at[i - 1], so the divisor
    // is never zero. In the sky's ramp t = 0.58 lies between 0.42 and 0.74 and gives 0.16 / 0.32,
    // an even mix of those two stops.
    for (int i = 1; i < count; ++i)
        if (t <= at[i]) return Mix(stops[i - 1], stops[i], (t - at[i - 1]) / (at[i] - at[i - 1]));
    return stops[count - 1];
}

// A soft disc: full inside r, fading over one pixel.
void Disc(Canvas& c, float cx, float cy, float r, Color colour) {
    for (int y = int(cy - r - 2); y <= int(cy + r + 2); ++y)
        for (int x = int(cx - r - 2); x <= int(cx + r + 2); ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // Distance is taken from the pixel's centre: with r = 10 the cover is 1 at 9.5, a half
            // at 10 and 0 at 10.5.
            c.Blend(x, y, colour, std::clamp(r + 0.5f - d, 0.0f, 1.0f));
        }
}

void Glow(Canvas& c, float cx, float cy, float r, Color colour, float strength) {
    // At three radii the falloff is exp(-9), about 0.0001, so the edge of the square does not
    // show.
    for (int y = int(cy - 3 * r); y <= int(cy + 3 * r); ++y)
        for (int x = int(cx - 3 * r); x <= int(cx + 3 * r); ++x) {
            // The pixels are read and written directly, and the square can pass the canvas: at 960
            // x 540 the sun's glow reaches x = 993.
            if (x < 0 || y < 0 || x >= c.width() || y >= c.height()) continue;
            float d2 = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (r * r);
            c.at(x, y) = Add(c.at(x, y), colour, strength * std::exp(-d2));
        }
}

// A line of the given width, anti-aliased by its distance.
void Line(Canvas& c, float ax, float ay, float bx, float by, float width, Color colour) {
    float minX = std::min(ax, bx) - width - 1, maxX = std::max(ax, bx) + width + 1;
    float minY = std::min(ay, by) - width - 1, maxY = std::max(ay, by) + width + 1;
    // The floor keeps a line of no length from dividing by zero; t is then 0 and the line comes
    // out as a dot.
    float dx = bx - ax, dy = by - ay, len2 = std::max(dx * dx + dy * dy, 1e-6f);
    for (int y = int(minY); y <= int(maxY); ++y)
        for (int x = int(minX); x <= int(maxX); ++x) {
            float px = x + 0.5f - ax, py = y + 0.5f - ay;
            // Clamping to the segment measures pixels beyond an end from that end, which rounds
            // the caps.
            float t = std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f);
            float d = std::hypot(px - t * dx, py - t * dy);
            c.Blend(x, y, colour, std::clamp(width * 0.5f + 0.5f - d, 0.0f, 1.0f));
        }
}

// The measures every painter shares, filled once by Draw. The horizon and deck are y positions, so
// a smaller value is higher up.
struct Bay {
    int w, h;
    float unit;  // one pixel of a 540-pixel short side
    float horizon, deck, sunX, sunY;
};

void Sky(Canvas& c, const Bay& b) {
    const Color stops[] = {Srgb(12, 14, 40), Srgb(58, 30, 92), Srgb(168, 66, 118), Srgb(250, 132, 92),
                           Srgb(255, 184, 118)};
    const float at[] = {0, 0.42f, 0.74f, 0.93f, 1};
    for (int y = 0; y < int(b.horizon); ++y) {
        Color row = Ramp(stops, at, 5, y / b.horizon);
        for (int x = 0; x < b.w; ++x) {
            // Thin clouds lit from below, thicker toward the horizon.
            float band = Smooth(0.35f, 0.9f, y / b.horizon);
            // At 960 x 540 one noise unit is 320 pixels wide but about 39 high, which draws the
            // clouds out into flat streaks.
            float cloud = Fbm(x * 3.0f / b.w, y * 14.0f / b.h, 8, 4, 71);
            Color px = Mix(row, Srgb(255, 150, 140), band * Smooth(0.55f, 0.8f, cloud) * 0.35f);
            if (Hash01(x, y, 5) > 0.9992f && y < b.horizon * 0.55f) px = Add(px, Color(1, 1, 1, 1), 0.5f);
            c.at(x, y) = px;
        }
    }
    // The glow spills below the horizon; Sea later overwrites that part. The disc, 22 units in
    // radius and centred 30 above the horizon, stays clear of it.
    Glow(c, b.sunX, b.sunY, 120 * b.unit, Srgb(255, 170, 110), 0.55f);
    Disc(c, b.sunX, b.sunY, 22 * b.unit, Srgb(255, 228, 178));
}

void Skyline(Canvas& c, const Bay& b) {
    Color body = Srgb(26, 20, 46), window = Srgb(255, 204, 150);
    int x = 0, i = 0;
    while (x < b.w) {
        int width = int((10 + 20 * Hash01(i, 0, 11)) * b.unit);
        // Multiplying two hashes makes tall buildings rare: two values of 0.5 give 22.5 units, and
        // only two values near 1 approach the full 66.
        int height = int((8 + 58 * Hash01(i, 1, 11) * Hash01(i, 2, 11)) * b.unit);
        int top = int(b.horizon) - height;
        c.FillRect(x, top, width, height, body);
        // The step is held at 3 pixels or more, so on a small canvas the windows stay separate and
        // the loops still advance.
        for (int wy = top + 3; wy < int(b.horizon) - 2; wy += std::max(3, int(4 * b.unit)))
            for (int wx = x + 2; wx < x + width - 2; wx += std::max(3, int(4 * b.unit)))
                if (Hash01(wx, wy, 13) > 0.72f) c.Blend(wx, wy, window, 0.8f);
        x += width + int(2 * b.unit * Hash01(i, 3, 11));
        ++i;
    }
}

void Bridge(Canvas& c, const Bay& b) {
    Color steel = Srgb(34, 26, 58), lamp = Srgb(150, 226, 255), cableLamp = Srgb(255, 150, 210);
    float towerA = 0.26f * b.w, towerB = 0.74f * b.w, towerTop = b.deck - 150 * b.unit;
    c.FillRect(0, int(b.deck), b.w, int(std::max(2.0f, 4 * b.unit)), steel);
    for (float tx : {towerA, towerB}) {
        float half = 5 * b.unit;
        Line(c, tx - half, b.deck + 10 * b.unit, tx - half * 0.6f, towerTop, 3 * b.unit, steel);
        Line(c, tx + half, b.deck + 10 * b.unit, tx + half * 0.6f, towerTop, 3 * b.unit, steel);
        Line(c, tx - half, b.deck - 60 * b.unit, tx + half, b.deck - 60 * b.unit, 2 * b.unit, steel);
        Disc(c, tx, towerTop - 2 * b.unit, 2.2f * b.unit, Srgb(255, 80, 90));
    }
    // The main span hangs between the towers; the side spans run down to the shore.
    auto cableY = [&](float x) {
        // The side span is at the tower's top when x is at the tower and 6 units above the deck at
        // the canvas edge; the power of 1.4 makes it sag between them.
        if (x < towerA) return towerTop + (b.deck - 6 * b.unit - towerTop) * std::pow((towerA - x) / towerA, 1.4f);
        if (x > towerB)
            return towerTop + (b.deck - 6 * b.unit - towerTop) * std::pow((x - towerB) / (b.w - towerB), 1.4f);
        // Maps the main span to -1..1, so 1 - t * t is 0 at both towers and 1 midway. At 960 x 540
        // the cable drops from y = 162.8 at the towers to 304.8 in the middle, 8 above the deck.
        float t = (x - towerA) / (towerB - towerA) * 2 - 1;
        return towerTop + (b.deck - 8 * b.unit - towerTop) * (1 - t * t);
    };
    float prevX = 0, prevY = cableY(0);
    for (float x = 2; x <= b.w; x += 2) {
        float y = cableY(x);
        Line(c, prevX, prevY, x, y, 1.4f * b.unit, steel);
        prevX = x;
        prevY = y;
    }
    for (float x = 8 * b.unit; x < b.w; x += 18 * b.unit) {
        Line(c, x, cableY(x), x, b.deck, 0.6f * b.unit, Scale(steel, 1.3f));
        Disc(c, x, cableY(x), 1.6f * b.unit, cableLamp);
        Disc(c, x, b.deck + 1, 1.4f * b.unit, lamp);
    }
}

void Sea(Canvas& c, const Bay& b) {
    Color near = Srgb(8, 12, 30), far = Srgb(118, 58, 96);
    // Starts on the row where Sky stopped, so the two together fill the canvas.
    for (int y = int(b.horizon); y < b.h; ++y) {
        float t = (y - b.horizon) / std::max(1.0f, b.h - b.horizon);
        // The power below 1 darkens the water quickly: a quarter of the way down it is already
        // about 47 % of the near colour.
        Color row = Mix(far, near, std::pow(t, 0.55f));
        for (int x = 0; x < b.w; ++x) {
            // The sun's path broken into ripples, widening toward the viewer.
            float spread = (30 + 220 * t) * b.unit;
            float path = std::exp(-std::pow((x - b.sunX) / spread, 2.0f));
            // With a unit of 1 these noise cells are 50 pixels wide and about 3 high, giving flat
            // dashes. The noise for the lights below is taller than wide, giving upright streaks.
            float ripple = Smooth(0.55f, 0.8f, ValueNoise(x * 0.02f / b.unit, y * 0.35f / b.unit, 64, 19));
            Color px = Add(row, Srgb(255, 176, 120), path * ripple * (1 - t) * 0.9f);
            float lights = Smooth(0.7f, 0.95f, ValueNoise(x * 0.3f / b.unit, y * 0.08f / b.unit, 64, 23));
            px = Add(px, Srgb(150, 210, 255), lights * (1 - t) * 0.08f);
            c.at(x, y) = px;
        }
    }
}

// Three idols on a low stage, their rims lit by the sunset.
void Performers(Canvas& c, const Bay& b) {
    Color body = Srgb(14, 10, 26), rim = Srgb(255, 150, 180);
    // The second limit matters in portrait: at 540 x 960, 16 % of the height would be 153.6 pixels
    // and is held to 110, while 960 x 540 uses 86.4.
    float floor = b.h - 26 * b.unit, size = std::min(b.h * 0.16f, 110 * b.unit);
    c.FillRect(0, int(floor), b.w, b.h - int(floor), Srgb(10, 8, 22));
    Line(c, 0, floor, float(b.w), floor, 2 * b.unit, Srgb(255, 120, 170));
    const float xs[] = {0.38f, 0.5f, 0.62f};
    const float heights[] = {0.94f, 1.0f, 0.92f};
    for (int i = 0; i < 3; ++i) {
        float cx = xs[i] * b.w, tall = size * heights[i];
        float head = tall * 0.11f, top = floor - tall;
        // The rim disc goes down first and slightly to the right, so the dark head leaves only a
        // crescent of it on the side where the sun stands.
        Disc(c, cx + 1.2f * b.unit, top + head, head, rim);
        Disc(c, cx, top + head, head, body);
        Line(c, cx, top + 2.4f * head, cx, floor - tall * 0.45f, tall * 0.2f, body);
        Line(c, cx - tall * 0.05f, floor - tall * 0.46f, cx - tall * 0.09f, floor, tall * 0.07f, body);
        Line(c, cx + tall * 0.05f, floor - tall * 0.46f, cx + tall * 0.09f, floor, tall * 0.07f, body);
        // A more negative value raises the hand. The middle figure's ends 0.12 of its height above
        // the top of its head, the left one's 0.1 below and the right one's level with it.
        float arm = i == 1 ? -0.42f : (i == 0 ? -0.2f : -0.3f);
        Line(c, cx + tall * 0.08f, top + 2.8f * head, cx + tall * 0.28f, top + tall * (0.3f + arm), tall * 0.055f,
             body);
    }
}

// Cones of light rising from the stage, added over everything behind them.
void Beams(Canvas& c, const Bay& b) {
    struct Beam { float x, angle; Color colour; } beams[] = {
        {0.18f, -0.32f, Srgb(255, 110, 190)}, {0.5f, 0.05f, Srgb(140, 220, 255)}, {0.82f, 0.3f, Srgb(255, 200, 120)}};
    for (const Beam& beam : beams) {
        float ox = beam.x * b.w, oy = float(b.h);
        // The angle is measured from straight up, and a positive one leans right.
        float dx = std::sin(beam.angle), dy = -std::cos(beam.angle);
        for (int y = 0; y < b.h; ++y)
            for (int x = 0; x < b.w; ++x) {
                float px = x - ox, py = y - oy;
                float along = px * dx + py * dy;
                if (along <= 0) continue;
                float across = std::abs(px * dy - py * dx);
                // Reaches 1 at the cone's edge, 7 degrees off its axis. The extra 4 units give the
                // beam some width at its source and keep the divisor above zero.
                float cone = across / (along * std::tan(7 * Pi / 180) + 4 * b.unit);
                float k = (1 - Smooth(0.4f, 1.0f, cone)) * std::exp(-along / (b.h * 0.9f));
                c.at(x, y) = Add(c.at(x, y), beam.colour, k * 0.12f);
            }
    }
}

Canvas Draw(int width, int height) {
    Canvas c(width, height);
    Bay b;
    b.w = width;
    b.h = height;
    b.unit = std::min(width, height) / 540.0f;
    // The horizon sits at y = 334.8 for 960 x 540 and 537.6 for 540 x 960.
    b.horizon = height * (width >= height ? 0.62f : 0.56f);
    b.deck = b.horizon - 22 * b.unit;
    b.sunX = width * 0.66f;
    b.sunY = b.horizon - 30 * b.unit;
    // Sky and Sea assign their pixels outright, so anything drawn earlier in their rows is lost.
    // Performers come after Beams so that the figures stay dark against the light.
    Sky(c, b);
    Skyline(c, b);
    Sea(c, b);
    Bridge(c, b);
    Beams(c, b);
    Performers(c, b);
    return c;
}

}  // namespace

Canvas SplashArt(int width, int height) { return Draw(width, height); }

Canvas Ep0Poster(int width, int height, TextPainter& text) {
    Canvas c = Draw(width, height);
    // Darker toward the edges, so the lettering stands out of the scene.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float dx = (x - width * 0.5f) / width, dy = (y - height * 0.42f) / height;
            // Brightness peaks at 0.62 a little above the middle, behind the lettering, and falls
            // to about 0.29 at the bottom centre. The corners reach the floor of 0.2, so the scene
            // never goes fully black.
            float k = 0.62f * (1 - 1.6f * (dx * dx + dy * dy));
            c.at(x, y) = Scale(c.at(x, y), std::clamp(k, 0.2f, 1.0f));
        }
    // This unit is a whole number apart from Bay::unit: a height of 540 gives 10, so the lines are
    // asked for at sizes 90, 60, 30 and 20.
    int cx = width / 2, unit = height / 54;
    text.DrawCentred(c, "EP.0", cx, height * 30 / 100, unit * 9, true, Srgb(255, 214, 107), width * 9 / 10);
    text.DrawCentred(c, "GOLDEN WAVE", cx, height * 44 / 100, unit * 6, true, Srgb(255, 246, 236), width * 9 / 10);
    text.DrawCentred(c, "골든 웨이브 · 광안리", cx, height * 52 / 100, unit * 3, false, Srgb(255, 170, 206),
                     width * 9 / 10);
    text.DrawCentred(c, "HARIN  ·  CLAIRE  ·  J", cx, height * 59 / 100, unit * 2, true, Srgb(220, 230, 255),
                     width * 9 / 10);
    return c;
}

}  // namespace vestrel::storyart
