/*
 * Turns game values into colours, ranks and fractions, and paints the bars, icon rows, portraits
 * and map pieces that screens share. Plain shapes come down to DrawRoundedRect and DrawRoundedRim,
 * while gradients, dots and glows use five small textures computed in code and kept between draws.
 * A tint set through TintScope ends with its scope, so calls do not colour each other. The map
 * pieces build on one another: dotted lines and avatar tokens are made from DrawMapDot and
 * DrawMapGlow.
 */
#include "screens/RewardVisuals.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "screens/GeneratedTexture.h"
#include "engine/core/Mathf.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/PortableMath.h"
#include "engine/core/Quaternion.h"
#include "engine/gui/GUI.h"
#include "engine/render/Texture2D.h"

namespace vestrel {

namespace {

constexpr std::array<Color, 6> RunnerAccents{Color{0.48f, 0.80f, 1, 1}, Color{1, 0.46f, 0.62f, 1},
                                             Color{1, 0.78f, 0.40f, 1}, Color{0.86f, 0.94f, 1, 1},
                                             Color{0.78f, 0.56f, 1, 1}, Color{1, 0.58f, 0.72f, 1}};
constexpr Color PortraitBacking{0.06f, 0.09f, 0.14f, 0.92f};
constexpr Color PortraitDim{0.45f, 0.45f, 0.50f, 0.85f};
constexpr Color ToggleOffTrack{0.12f, 0.16f, 0.24f, 0.78f};
constexpr Color ToggleOffKnob{0.62f, 0.68f, 0.78f, 0.85f};

// Restores GUI::color on every way out of a drawing function.
struct TintScope {
    // This initializer runs before the constructor body, so it captures the old colour before the
    // tint replaces it.
    Color saved = GUI::color;
    explicit TintScope(Color tint) { GUI::color = tint; }
    ~TintScope() { GUI::color = saved; }
};

void Rounded(const Rect& r, Color c, float radius) { RewardVisuals::DrawRoundedRect(r, c, radius); }
void Rim(const Rect& r, Color c, float width, float radius) { RewardVisuals::DrawRoundedRim(r, c, width, radius); }

// The five textures: built on first draw, rebuilt only if the engine lost them.
struct Generated {
    // Holds the texture between draws together with the recipe for making it again. The pixel
    // function is called only when the texture has to be built.
    std::shared_ptr<Texture2D> texture;
    const char* name;
    int width, height;
    std::vector<Color32> (*pixels)();
    // The returned pointer is still owned by this object, and a later rebuild replaces it, so
    // fetch it again for each draw.
    const Texture2D* Get() {
        if (GeneratedTexture::IsLost(texture)) texture = GeneratedTexture::Make(name, width, height, pixels());
        return texture.get();
    }
};
Generated barGradientTex{nullptr, "RewardBarSheen", 32, 4, &RewardVisuals::SheenPixels};
Generated mapCircleTex{nullptr, "MapDotCircle", 64, 64, &RewardVisuals::DotCirclePixels};
Generated mapGlowTex{nullptr, "MapSoftGlow", 64, 64, &RewardVisuals::GlowPixels};
Generated mapSkyTex{nullptr, "MapTwilightBackdrop", 1, 64, &RewardVisuals::SkyPixels};
Generated mapSeaTex{nullptr, "MapGwangalliSea", 64, 1, &RewardVisuals::SeaPixels};

// Distance of a 64 x 64 pixel centre from the texture's middle, in texture units.
float CentreDistance(int i, int j) {
    // The half-pixel offset makes the result symmetric: columns 0 and 63 lie at about -0.492 and
    // +0.492. Corner pixels come out near 0.696, beyond the 0.5 of the texture's edge.
    float x = (j + 0.5f) / 64 - 0.5f, y = (i + 0.5f) / 64 - 0.5f;
    return std::sqrt(x * x + y * y);
}

void DrawSquareTexture(const Texture2D* texture, Vector2 centre, float radius, Color color) {
    // The dot and glow textures are white with varying alpha, so the tint alone gives them their
    // colour.
    TintScope tint(color);
    GUI::DrawTexture(Rect(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius), texture);
}

}  // namespace

Color RewardVisuals::RunnerAccent(int performer) {
    // Negative values must leave here: in C++ -1 % 6 is -1, which would become a huge index. From
    // 6 up the colours repeat, so 7 gets the same one as 1.
    if (performer < 0) return BarRim;
    return RunnerAccents[std::size_t(performer % 6)];
}

Color RewardVisuals::GradeColor(RunnerGrade grade) {
    switch (grade) {
    case RunnerGrade::SR: return GradeSR;
    case RunnerGrade::SSR: return GradeSSR;
    default: return GradeR;
    }
}

Color RewardVisuals::HealthColor(float ratio) {
    float r = Mathf::Clamp01(ratio);
    // Two ramps meet at HpMid when the ratio is 0.55. A ratio of 0.775 is halfway from HpMid to
    // HpHigh, and 0.365 is halfway from HpLow to HpMid. At 0.18 and below the colour stays HpLow.
    if (r >= 0.55f) return Color::Lerp(HpMid, HpHigh, Mathf::Clamp01((r - 0.55f) / 0.45f));
    return Color::Lerp(HpLow, HpMid, Mathf::Clamp01((r - 0.18f) / 0.37f));
}

Color RewardVisuals::DifficultyColor(bool isScenic, int teamLevel, int recommendedLevel) {
    // Scenic wins over any level comparison. Otherwise, for a recommended level of 10, a team at
    // 10 or more is ready, 9 is a challenge, and 8 or less is hard.
    if (isScenic) return ScenicTeal;
    if (teamLevel >= recommendedLevel) return DiffReady;
    if (teamLevel == recommendedLevel - 1) return DiffChallenge;
    return DiffHard;
}

int RewardVisuals::StarRankForLevel(int level) {
    // Tested from the top down, so the first match is the highest rank: levels 2 to 3 give 2, 4 to
    // 6 give 3, 7 to 10 give 4, and 11 or more give 5.
    if (level > 10) return 5;
    if (level > 6) return 4;
    if (level > 3) return 3;
    if (level >= 2) return 2;
    return 1;
}

float RewardVisuals::XpFraction(std::int64_t xp) {
    if (xp <= 0) return 0;
    // The remainder is taken on integers before the conversion, so large totals lose no precision.
    // 450 gives 50 / 200 = 0.25, and an exact multiple such as 400 starts again at 0.
    return float(xp % 200) / 200.0f;
}

int RewardVisuals::CheerTier(std::int64_t cheer) {
    // The milestones ascend, so the last one reached is the highest. A cheer of 70 passes 0, 15,
    // 35 and 65 and gives tier 3; a negative cheer stays at tier 0.
    int tier = 0;
    for (int k = 0; k < 6; ++k)
        if (cheer >= CheerMilestones[std::size_t(k)]) tier = k;
    return tier;
}

float RewardVisuals::CheerTierFraction(std::int64_t cheer) {
    int k = CheerTier(cheer);
    // The top tier has no next milestone, so it reads as full, and returning here keeps k + 1
    // inside the table.
    if (k >= 5) return 1;
    std::int64_t from = CheerMilestones[std::size_t(k)], to = CheerMilestones[std::size_t(k + 1)];
    // A cheer of 82 lies between 65 and 100, giving 17 / 35, about 0.49. The clamp turns a
    // negative cheer into 0.
    return Mathf::Clamp01(float(cheer - from) / float(std::max<std::int64_t>(to - from, 1)));
}

// Out-of-range tiers take the nearest end of the table instead of indexing outside it.
Color RewardVisuals::CheerTierColor(int tier) { return CheerTierColors[std::size_t(std::clamp(tier, 0, 5))]; }
HudIcon RewardVisuals::CheerTierIcon(int tier) { return CheerTierIcons[std::size_t(std::clamp(tier, 0, 5))]; }

void RewardVisuals::DrawRoundedRect(const Rect& rect, Color color, float radius) {
    // The 0 before the radius is the border width and means a filled shape; DrawRoundedRim passes
    // its width in that place to get an outline.
    GUI::DrawTexture(rect, nullptr, ScaleMode::StretchToFill, true, 0, color, 0, radius);
}

void RewardVisuals::DrawRoundedRim(const Rect& rect, Color color, float width, float radius) {
    GUI::DrawTexture(rect, nullptr, ScaleMode::StretchToFill, true, 0, color, width, radius);
}

void RewardVisuals::DrawIcon(const Rect& rect, HudIcon icon, Color color) {
    // The draw call below is given no colour of its own, so the icon is coloured through
    // GUI::color.
    TintScope tint(color);
    GUI::DrawTexture(rect, HudIcons::Get(icon).get(), ScaleMode::ScaleToFit, true);
}

void RewardVisuals::DrawColorBar(const Rect& rect, float fill, Color fillColor, std::optional<Color> trackColor,
                                 float radius) {
    if (rect.width <= 0.5f || rect.height <= 0.5f) return;
    float r = radius >= 0 ? radius : rect.height * 0.5f;
    Rounded(rect, trackColor.value_or(BarTrack), r);
    // A fill of 0.005 or less draws only the track and rim. On a 200 by 10 bar, a fill of 0.01
    // would be 2 wide and is raised to 6, while the outer min keeps the stub inside a very narrow
    // track.
    float f = Mathf::Clamp01(fill);
    if (f > 0.005f) {
        // A tiny non-zero fill still shows as a short rounded stub.
        float w = std::min(rect.width, std::max(f * rect.width, 0.6f * rect.height));
        GUI::DrawTexture(Rect(rect.x, rect.y, w, rect.height), barGradientTex.Get(), ScaleMode::StretchToFill, true, 0,
                         fillColor, 0, r);
    }
    // Drawn last so that the outline lies over both the track and the fill.
    Rim(rect, BarRim, 1, r);
}

void RewardVisuals::DrawSegmentedDots(const Rect& rect, int total, int lit, Color litColor,
                                      std::optional<Color> dimColor) {
    // Also protects the division by total below.
    if (total <= 0) return;
    const float gap = 4;
    // Dots are square cells limited by width or height, whichever is tighter. Five dots in 100 by
    // 10 could be 16.8 wide but are held to 10, so the row takes 66 and starts 17 in.
    float s = std::min((rect.width - gap * float(total - 1)) / float(total), rect.height);
    float rowWidth = s * float(total) + gap * float(total - 1);
    float x = rect.x + (rect.width - rowWidth) * 0.5f, y = rect.y + (rect.height - s) * 0.5f;
    for (int i = 0; i < total; ++i)
        Rounded(Rect(x + float(i) * (s + gap), y, s, s), i < lit ? litColor : dimColor.value_or(DimIcon), s * 0.5f);
}

namespace {
// Shared layout for stars and crowns: cells are sized to fit both directions, and the row is
// centred unless alignLeft is set. A filled count above total lights the whole row; zero or less
// lights none.
void DrawIconRow(const Rect& rect, int filled, int total, float gap, bool alignLeft, HudIcon lit, HudIcon dim,
                 Color litColor, Color dimColor) {
    if (total <= 0) return;
    float s = std::min((rect.width - gap * float(total - 1)) / float(total), rect.height);
    float rowWidth = s * float(total) + gap * float(total - 1);
    float x = alignLeft ? rect.x : rect.x + (rect.width - rowWidth) * 0.5f;
    float y = rect.y + (rect.height - s) * 0.5f;
    for (int i = 0; i < total; ++i) {
        bool on = i < filled;
        RewardVisuals::DrawIcon(Rect(x + float(i) * (s + gap), y, s, s), on ? lit : dim, on ? litColor : dimColor);
    }
}
}  // namespace

void RewardVisuals::DrawStarRow(const Rect& rect, int filled, int total, Color litColor,
                                std::optional<Color> dimColor, bool alignLeft) {
    DrawIconRow(rect, filled, total, 2, alignLeft, HudIcon::Star, HudIcon::StarOutline, litColor,
                dimColor.value_or(DimIcon));
}

void RewardVisuals::DrawCrownRow(const Rect& rect, int filled, int total, Color litColor,
                                 std::optional<Color> dimColor, bool alignLeft) {
    // Lit and unlit crowns use the same icon, so colour is all that tells them apart; stars also
    // switch to an outline.
    DrawIconRow(rect, filled, total, 3, alignLeft, HudIcon::Crown, HudIcon::Crown, litColor,
                dimColor.value_or(DimIcon));
}

Rect RewardVisuals::PortraitTexCoords(const Rect& inner, float artWidth, float artHeight, bool faceZoom) {
    // q compares the frame's aspect with the picture's, and the longer picture axis is cropped so
    // that nothing is stretched. A square frame on 200 by 400 art gives q = 2, so u = 1 and v =
    // 0.5.
    float q = (inner.width * artHeight) / std::max(inner.height * artWidth, 1.0f);
    float u = std::min(q, 1.0f), v = std::min(1.0f / q, 1.0f);
    if (faceZoom) {
        // Both axes shrink by the same factor, which zooms in without changing the aspect.
        u *= 0.78f;
        v *= 0.78f;
    }
    // The crop sits on the upper part of the picture, where the face is.
    float centre = faceZoom ? 0.80f : 0.78f;
    // The clamp keeps the crop inside the picture. With v = 0.5 and a centre of 0.78 the start
    // would be 0.53, so it is held at 0.5 and shows the top half.
    return Rect((1 - u) * 0.5f, std::clamp(centre - v * 0.5f, 0.0f, 1 - v), u, v);
}

void RewardVisuals::DrawPortraitThumb(const Rect& rect, const Texture2D* art, Color borderColor, float borderWidth,
                                      bool dimmed, bool faceZoom) {
    Rounded(rect, PortraitBacking, 5);
    // With no usable art the backing and border are still drawn, so the slot keeps its place in a
    // layout.
    if (art && art->width() > 0 && art->height() > 0) {
        // The picture is inset by the border, and its sides never fall below 1, even when the
        // border takes up the whole rect.
        Rect inner(rect.x + borderWidth, rect.y + borderWidth, std::max(rect.width - 2 * borderWidth, 1.0f),
                   std::max(rect.height - 2 * borderWidth, 1.0f));
        // When not dimmed this sets the colour already in force, so a tint chosen by the caller
        // still applies to the picture.
        TintScope tint(dimmed ? PortraitDim : GUI::color);
        GUI::DrawTextureWithTexCoords(inner, art, PortraitTexCoords(inner, float(art->width()), float(art->height()), faceZoom));
    }
    Rim(rect, borderColor, borderWidth, 5);
}

void RewardVisuals::DrawTogglePill(const Rect& rect, bool on, Color onColor) {
    float radius = rect.height * 0.5f;
    Rounded(rect, on ? onColor.WithAlpha(0.42f) : ToggleOffTrack, radius);
    Rim(rect, on ? onColor : BarRim, 1.4f, radius);
    // The knob keeps 3 units of space on each side: a pill 26 high has a knob of 20, starting 23
    // from the right edge when on.
    float d = rect.height - 6;
    float x = on ? rect.xMax() - 3 - d : rect.x + 3;
    Rounded(Rect(x, rect.y + 3, d, d), on ? Color::white : ToggleOffKnob, d * 0.5f);
}

void RewardVisuals::DrawMapBackdrop(const Rect& rect) { GUI::DrawTexture(rect, mapSkyTex.Get()); }

void RewardVisuals::DrawMapSeaGradient(const Rect& rect, float cornerRadius) {
    if (rect.width <= 0.5f || rect.height <= 0.5f) return;
    GUI::DrawTexture(rect, mapSeaTex.Get(), ScaleMode::StretchToFill, true, 0, Color::white, 0, cornerRadius);
}

void RewardVisuals::DrawMapDot(Vector2 center, float radius, Color color) {
    if (radius <= 0.1f) return;
    DrawSquareTexture(mapCircleTex.Get(), center, radius, color);
}

void RewardVisuals::DrawMapGlow(Vector2 center, float radius, Color color) {
    if (radius <= 0.2f) return;
    DrawSquareTexture(mapGlowTex.Get(), center, radius, color);
}

void RewardVisuals::DrawMapRing(Vector2 center, float radius, float thickness, Color color) {
    if (radius <= 0.2f || thickness <= 0.1f) return;
    // The corner radius equals half the side, which turns the square's outline into a circle.
    Rim(Rect(center.x - radius, center.y - radius, 2 * radius, 2 * radius), color, thickness, radius);
}

void RewardVisuals::DrawMapSegment(Vector2 a, Vector2 b, float thickness, Color color) {
    float length = Vector2::Distance(a, b);
    if (thickness <= 0.1f || length < 0.5f) return;
    float h = thickness * 0.5f;
    // Level segments skip the matrix work. Taking the smaller x lets them run in either direction.
    if (std::fabs(a.y - b.y) < 0.01f) {
        Rounded(Rect(std::min(a.x, b.x), a.y - h, length, thickness), color, h);
        return;
    }
    // A slanted segment is the same capsule, turned about its start.
    const Matrix4x4 saved = GUI::matrix();
    const float degrees = PortableMath::Atan2(b.y - a.y, b.x - a.x) * Mathf::Rad2Deg;
    // The rotation is applied first and the move to a second, both inside the caller's transform.
    // The capsule can then be drawn from local x = 0 along the segment. From (10, 20) to (10, 50)
    // it is 30 long and turned by 90 degrees.
    GUI::SetMatrix(saved * Matrix4x4::Translate({a.x, a.y, 0}) *
                   Matrix4x4::Rotate(Quaternion::Euler(0, 0, degrees)));
    Rounded(Rect(0, -h, length, thickness), color, h);
    // Later drawing would stay rotated without this, so no return may be added between setting the
    // matrix and this line.
    GUI::SetMatrix(saved);
}

void RewardVisuals::DrawMapDottedPolyline(const Vector2* points, int count, float dotRadius, float spacing,
                                          Color dotColor, float pulsePhase, std::optional<Color> pulseColor,
                                          bool drawGlow) {
    // The lower limit on spacing also makes the dot loop end, since each dot advances next by that
    // amount.
    if (!points || count < 2 || spacing <= 0.5f) return;
    float total = 0;
    for (int i = 0; i + 1 < count; ++i) total += Vector2::Distance(points[i], points[i + 1]);
    if (total < 0.5f) return;
    // Distance between highlights along the path: a total of 200 gives 110, while 80 is raised to
    // 56 and 300 is cut to 128.
    float period = std::clamp(0.55f * total, 56.0f, 128.0f);
    Color pulse = pulseColor.value_or(Color::white);
    float next = 0.55f * spacing;  // path distance of the next dot
    // Both counters measure from the start of the whole path, so spacing carries over corners.
    // With spacing 10 and segments of 12 and 20, dots fall at 5.5, 15.5 and 25.5; the last two lie
    // 3.5 and 13.5 into the second segment.
    float walked = 0;
    for (int i = 0; i + 1 < count; ++i) {
        Vector2 a = points[i], b = points[i + 1];
        float len = Vector2::Distance(a, b);
        // Repeated points are skipped before their length is used as a divisor.
        if (len < 0.001f) continue;
        while (next <= walked + len) {
            Vector2 p = Vector2::Lerp(a, b, (next - walked) / len);
            Color c = dotColor;
            float r = dotRadius;
            if (pulsePhase >= 0) {
                // fmod keeps the sign of its first argument, so a negative result is moved up by
                // one period. Taking the smaller of h and period - h gives the distance to the
                // nearest highlight on either side.
                float h = std::fmod(next - pulsePhase, period);
                if (h < 0) h += period;
                // w is 1 at a highlight and 0 from 22 units away. At the peak the dot is 85% pulse
                // colour and 1.42 times its radius; squaring w softens the falloff.
                float w = Mathf::Clamp01(1 - std::min(h, period - h) / 22.0f);
                c = Color::Lerp(dotColor, pulse, Mathf::Clamp01(0.85f * w * w));
                r = dotRadius * (1 + 0.42f * w * w);
            }
            if (drawGlow) DrawMapGlow(p, 2.7f * r, c.WithAlpha(0.34f * c.a));
            DrawMapDot(p, r, c);
            next += spacing;
        }
        walked += len;
    }
}

void RewardVisuals::DrawMapAvatarToken(Vector2 groundCenter, float size, const Texture2D* art, Color ringColor,
                                       float hopHeight) {
    // The ground shadow shrinks and fades as the token rises: a hop of 6.8 gives 0.8, and from
    // about 15 upward it stays at 0.56.
    float k = std::clamp(1 - hopHeight / 34.0f, 0.56f, 1.0f);
    {
        TintScope tint(Color(0, 0, 0, 0.55f * k));
        GUI::DrawTexture(Rect(groundCenter.x - 0.42f * size * k, groundCenter.y - 3.5f * k, 0.84f * size * k, 7.5f * k),
                         mapGlowTex.Get());
    }
    // GUI y grows downward, so subtracting lifts the portrait. At size 40 without a hop its centre
    // is 22.4 above the ground point and its lower edge 2.4 above it.
    Vector2 c(groundCenter.x, groundCenter.y - 0.56f * size - hopHeight);
    DrawMapGlow(c, 0.9f * size, ringColor.WithAlpha(0.42f));
    // Drawn before the portrait, which covers its upper part and leaves a small foot showing below
    // the frame.
    DrawMapDot(Vector2(groundCenter.x, c.y + 0.52f * size), 3.4f, ringColor);
    DrawPortraitThumb(Rect(c.x - size * 0.5f, c.y - size * 0.5f, size, size), art, ringColor, 2.2f, false, true);
}

std::vector<Color32> RewardVisuals::SheenPixels() {
    std::vector<Color32> px(32 * 4);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 32; ++j) {
            // Grey values rise from left to right, and the fill colour passed at draw time tints
            // them.
            float v = 0.86f + 0.2f * float(j) / 31.0f;
            if (i < 2) v *= 0.84f;  // the lower half of a fill is darker
            px[std::size_t(i) * 32 + j] = Color32::FromColor(Color(v, v, v, 1));
        }
    return px;
}

std::vector<Color32> RewardVisuals::DotCirclePixels() {
    std::vector<Color32> px(64 * 64);
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j) {
            // Opacity is 0.5 at distance 0.46 and runs from 1 to 0 across a band 0.0375 wide,
            // which smooths the edge. Since the texture reaches 0.5, a dot drawn with radius 10
            // appears about 9.2 in radius.
            float alpha = Mathf::Clamp01(0.5f - (CentreDistance(i, j) - 0.46f) / 0.0375f);
            px[std::size_t(i) * 64 + j] = Color32(255, 255, 255, GeneratedTexture::ByteHalfEven(alpha));
        }
    return px;
}

std::vector<Color32> RewardVisuals::GlowPixels() {
    std::vector<Color32> px(64 * 64);
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j) {
            // t is 1 at the middle and 0 at the texture's edge, with corners clamped to 0 so no
            // square outline shows. The curve fades quickly: t = 0.5 gives an opacity of 0.25.
            float t = Mathf::Clamp01(1 - 2 * CentreDistance(i, j));
            px[std::size_t(i) * 64 + j] = Color32(255, 255, 255, GeneratedTexture::ByteHalfEven(t * t * t * (3 - 2 * t)));
        }
    return px;
}

std::vector<Color32> RewardVisuals::SkyPixels() {
    std::vector<Color32> px(64);
    for (int i = 0; i < 64; ++i) {
        float a = float(i) / 63.0f;
        Color c;
        // Two ramps share the colour (0.068, 0.105, 0.185) at 55% of the height, so there is no
        // seam. It is the brightest point, with darker tones below and above.
        if (a < 0.55f) {
            float t = Mathf::Clamp01(a / 0.55f);
            c = Color(0.042f + 0.026f * t, 0.066f + 0.039f * t, 0.12f + 0.065f * t, 0.985f);
        } else {
            float t = Mathf::Clamp01((a - 0.55f) / 0.45f);
            c = Color(0.068f - 0.023f * t, 0.105f - 0.033f * t, 0.185f - 0.05f * t, 0.985f);
        }
        px[std::size_t(i)] = Color32::FromColor(c);
    }
    return px;
}

std::vector<Color32> RewardVisuals::SeaPixels() {
    const Color deep(0.05f, 0.14f, 0.25f, 0.96f), mid(0.08f, 0.24f, 0.36f, 0.92f), shore(0.16f, 0.40f, 0.50f, 0.65f);
    std::vector<Color32> px(64);
    for (int i = 0; i < 64; ++i) {
        float a = float(i) / 63.0f;
        // Runs left to right, from deep to mid over the first 72% and then to shore. Opacity drops
        // from 0.96 to 0.65, letting more of what lies behind show at the right end.
        Color c = a < 0.72f ? Color::Lerp(deep, mid, a / 0.72f) : Color::Lerp(mid, shore, (a - 0.72f) / 0.28f);
        px[std::size_t(i)] = Color32::FromColor(c);
    }
    return px;
}

}  // namespace vestrel
