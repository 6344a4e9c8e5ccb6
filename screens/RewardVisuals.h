/*
 * Offers one palette, the cheer tier tables and a set of static functions that map values to
 * colours or draw small widgets. The struct has no instance data, so callers use it through its
 * name alone. Scale functions return plain values that can be passed to the drawing functions,
 * such as a health colour for a bar. The pixel builders and the portrait crop are plain
 * calculations that need no drawing pass.
 */
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "screens/HudIcons.h"
#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/render/Color32.h"
#include "rules/RunnerProfile.h"

namespace vestrel {

// A forward declaration is enough, since textures are only passed by pointer here.
class Texture2D;

// The colours, scales and small drawings every screen shares. Drawing runs in
// the GUI pass only, in the current GUI transform, and leaves GUI::color as it
// found it.
struct RewardVisuals {
    // Used for a bar's track when the caller passes no track colour.
    static constexpr Color BarTrack{0.05f, 0.08f, 0.14f, 0.64f};
    // Outlines bars and switched-off toggles, and is also the accent returned for a negative
    // performer.
    static constexpr Color BarRim{1.00f, 1.00f, 1.00f, 0.18f};
    // The default for unlit dots, stars and crowns.
    static constexpr Color DimIcon{1.00f, 1.00f, 1.00f, 0.24f};
    // These three are the anchors of HealthColor. The progress reset dialog also uses HpLow for
    // its warning parts and HpHigh or HpLow for its toast's rim, so a change here shows there too.
    static constexpr Color HpHigh{0.28f, 0.90f, 0.62f, 0.98f};
    static constexpr Color HpMid{1.00f, 0.80f, 0.30f, 0.98f};
    static constexpr Color HpLow{1.00f, 0.34f, 0.40f, 0.98f};
    static constexpr Color XpGold{1.00f, 0.84f, 0.42f, 1.00f};
    static constexpr Color XpAmber{1.00f, 0.64f, 0.34f, 1.00f};
    static constexpr Color CheerRose{1.00f, 0.48f, 0.68f, 1.00f};
    static constexpr Color CheerGold{1.00f, 0.84f, 0.48f, 1.00f};
    static constexpr Color RouteCyan{0.46f, 0.90f, 1.00f, 1.00f};
    static constexpr Color BurstCyan{0.36f, 0.88f, 1.00f, 1.00f};
    static constexpr Color BurstGold{1.00f, 0.86f, 0.36f, 1.00f};
    static constexpr Color FlameOrange{1.00f, 0.56f, 0.24f, 1.00f};
    static constexpr Color ScenicTeal{0.36f, 0.84f, 0.90f, 1.00f};
    // The possible results of DifficultyColor for courses that are not scenic.
    static constexpr Color DiffReady{0.32f, 0.88f, 0.60f, 1.00f};
    static constexpr Color DiffChallenge{1.00f, 0.78f, 0.32f, 1.00f};
    static constexpr Color DiffHard{1.00f, 0.40f, 0.48f, 1.00f};
    static constexpr Color GradeR{0.60f, 0.86f, 1.00f, 1.00f};
    static constexpr Color GradeSR{0.84f, 0.64f, 1.00f, 1.00f};
    static constexpr Color GradeSSR{1.00f, 0.84f, 0.38f, 1.00f};

    // The lowest cheer of each tier. Values must ascend, because the tier search keeps the last
    // one reached. The three cheer tables share one index, and the code that reads them has the
    // limits 6 and 5 written in, so a new tier means changing all of these together.
    static constexpr std::array<std::int64_t, 6> CheerMilestones{0, 15, 35, 65, 100, 150};
    static constexpr std::array<Color, 6> CheerTierColors{
        Color{0.62f, 0.78f, 0.92f, 0.95f}, Color{0.96f, 0.74f, 0.46f, 1}, Color{0.76f, 0.90f, 1, 1},
        Color{1, 0.84f, 0.38f, 1},         Color{1, 0.54f, 0.74f, 1},    Color{0.58f, 0.94f, 1, 1}};
    static constexpr std::array<HudIcon, 6> CheerTierIcons{HudIcon::Heart, HudIcon::Star,    HudIcon::Stamp,
                                                           HudIcon::Crown, HudIcon::Diamond, HudIcon::Trophy};

    // Accepts any int: higher values cycle through six colours.
    static Color RunnerAccent(int performer);
    // A grade other than SR or SSR gets GradeR.
    static Color GradeColor(RunnerGrade grade);
    // The ratio is clamped to 0 to 1, so overfull or negative health needs no check by the caller.
    static Color HealthColor(float ratio);
    static Color DifficultyColor(bool isScenic, int teamLevel, int recommendedLevel);
    // The result is 1 to 5, with 1 for zero and negative levels too.
    static int StarRankForLevel(int level);
    // Progress within the current step of 200, from 0 up to but not including 1.
    static float XpFraction(std::int64_t xp);
    static int CheerTier(std::int64_t cheer);
    // Progress from the current tier's milestone to the next, so it falls back to 0 at each new
    // tier until the last, which stays at 1.
    static float CheerTierFraction(std::int64_t cheer);
    static Color CheerTierColor(int tier);
    static HudIcon CheerTierIcon(int tier);

    // The GUI's two primitives: a rounded rect filled with plain white under a
    // colour, and the same drawn as a rim of the given width only.
    static void DrawRoundedRect(const Rect& rect, Color color, float radius);
    static void DrawRoundedRim(const Rect& rect, Color color, float width, float radius);

    // The icon keeps its proportions and may leave part of the rect empty.
    static void DrawIcon(const Rect& rect, HudIcon icon, Color color);
    // radius below 0: half the height.
    static void DrawColorBar(const Rect& rect, float fill, Color fillColor, std::optional<Color> trackColor = {},
                             float radius = -1);
    // The row is centred in the rect, and the first lit dots from the left take litColor.
    static void DrawSegmentedDots(const Rect& rect, int total, int lit, Color litColor,
                                  std::optional<Color> dimColor = {});
    static void DrawStarRow(const Rect& rect, int filled, int total, Color litColor, std::optional<Color> dimColor = {},
                            bool alignLeft = false);
    static void DrawCrownRow(const Rect& rect, int filled, int total, Color litColor,
                             std::optional<Color> dimColor = {}, bool alignLeft = false);
    // art may be null, which leaves an empty framed slot. dimmed replaces the current tint for the
    // picture only, not for the frame.
    static void DrawPortraitThumb(const Rect& rect, const Texture2D* art, Color borderColor, float borderWidth,
                                  bool dimmed, bool faceZoom);
    // Only draws the state it is given; presses are left to the caller.
    static void DrawTogglePill(const Rect& rect, bool on, Color onColor);

    static void DrawMapBackdrop(const Rect& rect);
    static void DrawMapSeaGradient(const Rect& rect, float cornerRadius);
    // The soft edge lies slightly inside the given radius, so a ring of the same radius encloses
    // the dot.
    static void DrawMapDot(Vector2 center, float radius, Color color);
    static void DrawMapRing(Vector2 center, float radius, float thickness, Color color);
    static void DrawMapGlow(Vector2 center, float radius, Color color);
    // Both ends are rounded within the segment's length, so the caps do not reach past a and b.
    static void DrawMapSegment(Vector2 a, Vector2 b, float thickness, Color color);
    // pulsePhase below 0: no travelling highlight.
    static void DrawMapDottedPolyline(const Vector2* points, int count, float dotRadius, float spacing, Color dotColor,
                                      float pulsePhase, std::optional<Color> pulseColor = {}, bool drawGlow = false);
    // groundCenter is where the shadow lies; hopHeight lifts the portrait and its glow while the
    // shadow stays in place.
    static void DrawMapAvatarToken(Vector2 groundCenter, float size, const Texture2D* art, Color ringColor,
                                   float hopHeight);

    // The generated textures' pixels, row 0 at the bottom.
    static std::vector<Color32> SheenPixels();      // "RewardBarSheen", 32 x 4
    // Pixels are white and only alpha varies, so one texture serves dots of every colour.
    static std::vector<Color32> DotCirclePixels();  // "MapDotCircle", 64 x 64
    static std::vector<Color32> GlowPixels();       // "MapSoftGlow", 64 x 64
    // One column is enough because the colour changes only with height; drawing stretches it
    // across the rect.
    static std::vector<Color32> SkyPixels();        // "MapTwilightBackdrop", 1 x 64
    // One row is enough because the colour changes only from left to right.
    static std::vector<Color32> SeaPixels();        // "MapGwangalliSea", 64 x 1
    // The portrait crop of DrawPortraitThumb in texture coordinates (v up).
    static Rect PortraitTexCoords(const Rect& inner, float artWidth, float artHeight, bool faceZoom);
};

}  // namespace vestrel
