/*
 * Checks the HUD icons from the bottom up: the signed distance functions they are drawn with, the
 * alpha pixels made from those distances, and the cache of finished textures. Distances are
 * negative inside a shape and positive outside, in an icon space that runs from 0 to 1 with y up.
 * The primitive tests compare against distances worked out by hand, while the raster tests probe
 * single pixels or count them. The cache is static and tied to the current render backend, so its
 * test sets the backend first and empties the cache at both ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "screens/HudIcons.h"
#include "engine/render/Graphics.h"
#include "engine/render/NullBackend.h"

using namespace vestrel;

namespace {

using H = HudIcons;
// An icon pixel is 1/96 wide, so this allows for float rounding of about a thousandth of a pixel.
constexpr float Tol = 1e-5f;

struct Case {
    const char* what;
    float got, want;
};

// Uses EXPECT, so one wrong row does not hide the rows after it.
void ExpectTable(const char* primitive, std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, Tol) << primitive << ": " << c.what;
}

// Pixels are stored row by row starting at the bottom, so the row comes from y and the column from
// x.
std::uint8_t AlphaOf(const std::vector<Color32>& px, int row, int column) {
    return px[std::size_t(row) * H::Size + column].a;
}

// The pixel whose centre is nearest to (x, y) in icon space.
int Cell(float v) { return int(std::floor(v * H::Size)); }

}  // namespace

TEST(HudIconPrimitives, SegmentCircleAndRing) {
    // The distance to the nearest point of the segment, less the radius: past the end, (1.1, 0.9)
    // is 0.3 and 0.4 from (0.8, 0.5), hence 0.5. In the first degenerate row, measuring from a
    // gives 0.3 - 0.1 = 0.2, while measuring from b would give 0.1999 and miss the tolerance. So a
    // segment this short must count as a disc around a, and equal ends must not lead to a division
    // by zero.
    ExpectTable("SdSeg", {
        {"beside the middle", H::SdSeg(0.5f, 0.7f, 0.2f, 0.5f, 0.8f, 0.5f, 0.05f), 0.15f},
        {"past the end, round cap", H::SdSeg(1.1f, 0.9f, 0.2f, 0.5f, 0.8f, 0.5f, 0.0f), 0.5f},
        {"on the axis", H::SdSeg(0.4f, 0.5f, 0.2f, 0.5f, 0.8f, 0.5f, 0.05f), -0.05f},
        {"degenerate: a disc around a", H::SdSeg(0.5f, 0.8f, 0.5f, 0.5f, 0.5f, 0.5f + 1e-4f, 0.1f), 0.2f},
        {"degenerate, inside", H::SdSeg(0.52f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.1f), -0.08f},
    });
    ExpectTable("SdCircle", {
        {"outside", H::SdCircle(0.8f, 0.9f, 0.5f, 0.5f, 0.25f), 0.25f},
        {"centre", H::SdCircle(0.5f, 0.5f, 0.5f, 0.5f, 0.25f), -0.25f},
    });
    // A ring is the absolute distance to the circle less half the stroke, so its centre is
    // outside: |0 - 0.25| - 0.03 = 0.22.
    ExpectTable("SdRing", {
        {"on the circle", H::SdRing(0.75f, 0.5f, 0.5f, 0.5f, 0.25f, 0.03f), -0.03f},
        {"centre", H::SdRing(0.5f, 0.5f, 0.5f, 0.5f, 0.25f, 0.03f), 0.22f},
        {"outside", H::SdRing(0.5f, 0.9f, 0.5f, 0.5f, 0.25f, 0.03f), 0.12f},
    });
}

TEST(HudIconPrimitives, BoxAndStroke) {
    // The sizes are half extents, so the box reaches from 0.3 to 0.7 across and 0.4 to 0.6 up.
    // With a radius of 0.02 the corner arc is centred on (0.68, 0.58), which is 0.12 from (0.8,
    // 0.7) on both axes. The sharp corner at (0.7, 0.6) is 0.03 and 0.04 away from its point,
    // hence 0.05.
    ExpectTable("SdBox", {
        {"centre", H::SdBox(0.5f, 0.5f, 0.5f, 0.5f, 0.2f, 0.1f, 0.02f), -0.1f},
        {"right of the side", H::SdBox(0.8f, 0.5f, 0.5f, 0.5f, 0.2f, 0.1f, 0.02f), 0.1f},
        // The corner is rounded: the distance is measured from the arc's centre.
        {"off the corner", H::SdBox(0.8f, 0.7f, 0.5f, 0.5f, 0.2f, 0.1f, 0.02f), std::hypot(0.12f, 0.12f) - 0.02f},
        {"sharp corner", H::SdBox(0.73f, 0.64f, 0.5f, 0.5f, 0.2f, 0.1f, 0.0f), 0.05f},
    });
    ExpectTable("SdBoxStroke", {
        {"on the edge", H::SdBoxStroke(0.7f, 0.5f, 0.5f, 0.5f, 0.2f, 0.1f, 0.02f, 0.03f), -0.03f},
        {"centre is outside the stroke", H::SdBoxStroke(0.5f, 0.5f, 0.5f, 0.5f, 0.2f, 0.1f, 0.02f, 0.03f), 0.07f},
    });
}

TEST(HudIconPrimitives, TriangleEitherWinding) {
    // A right triangle (0.2, 0.2), (0.8, 0.2), (0.2, 0.8).
    for (bool clockwise : {false, true}) {
        // Swapping the last two vertices reverses the winding. The same table must hold for both,
        // so the sign may not depend on the vertex order.
        auto tri = [&](float x, float y, float r = 0) {
            return clockwise ? H::SdTri(x, y, 0.2f, 0.2f, 0.2f, 0.8f, 0.8f, 0.2f, r)
                             : H::SdTri(x, y, 0.2f, 0.2f, 0.8f, 0.2f, 0.2f, 0.8f, r);
        };
        const char* name = clockwise ? "SdTri clockwise" : "SdTri counter-clockwise";
        // The hypotenuse is the line x + y = 1, so (0.6, 0.6) lies 0.2 / sqrt(2) beyond it, the
        // same length as hypot(0.1, 0.1). The inside point is 0.05 from the base and 0.1 from the
        // left side, and the nearer one counts.
        ExpectTable(name, {
            {"below the base", tri(0.5f, 0.1f), 0.1f},
            {"inside, nearest the base", tri(0.3f, 0.25f), -0.05f},
            {"past a vertex", tri(0.9f, 0.1f), std::hypot(0.1f, 0.1f)},
            {"beyond the hypotenuse", tri(0.6f, 0.6f), std::hypot(0.1f, 0.1f)},
            {"on an edge", tri(0.5f, 0.2f), 0.0f},
            {"rounded by r", tri(0.5f, 0.1f, 0.03f), 0.07f},
        });
    }
}

TEST(HudIconPrimitives, ArcWrapsAroundZero) {
    // -45..45 covers the right-hand quarter: a sweep of 90 degrees from 315.
    auto arc = [](float x, float y) { return H::SdArc(x, y, 0.5f, 0.5f, 0.25f, -45, 45, 0.02f); };
    // Off the sweep, the distance is the chord to an end, 2r sin(half the angle between), less the
    // half stroke. From 90 degrees the end at 45 is 45 degrees away, which gives r sqrt(2 -
    // sqrt(2)); from 180 degrees both ends are 135 away, which gives r sqrt(2 + sqrt(2)).
    ExpectTable("SdArc", {
        {"at 0 degrees, on the arc", arc(0.75f, 0.5f), -0.02f},
        {"at 0 degrees, outside the circle", arc(0.85f, 0.5f), 0.08f},
        {"at 350 degrees, inside the sweep", arc(0.5f + 0.25f * std::cos(-0.1745f), 0.5f + 0.25f * std::sin(-0.1745f)), -0.02f},
        // Outside the sweep the nearer round end counts: the end at 45 degrees.
        {"at 90 degrees", arc(0.5f, 0.75f), 0.25f * std::sqrt(2 - std::sqrt(2.0f)) - 0.02f},
        {"at 180 degrees", arc(0.25f, 0.5f), 0.25f * std::sqrt(2 + std::sqrt(2.0f)) - 0.02f},
    });
    // A sweep across 360 (330 to 45) is the same as 330 to 405.
    EXPECT_NEAR(H::SdArc(0.75f, 0.5f, 0.5f, 0.5f, 0.25f, 330, 45, 0.02f), -0.02f, Tol);
    EXPECT_NEAR(H::SdArc(0.75f, 0.5f, 0.5f, 0.5f, 0.25f, 330, 405, 0.02f), -0.02f, Tol);
}

TEST(HudIconPrimitives, StarAndHeart) {
    const float r = 0.35f;
    ExpectTable("SdStar5", {
        {"the top point", H::SdStar5(0.5f, 0.5f + r, 0.5f, 0.5f, r, 0.44f), 0.0f},
        {"above the top point", H::SdStar5(0.5f, 0.6f + r, 0.5f, 0.5f, r, 0.44f), 0.1f},
    });
    // The inner corners are only 0.35 x 0.44 = 0.154 from the centre, so the depth there cannot be
    // compared with the full radius.
    EXPECT_LT(H::SdStar5(0.5f, 0.5f, 0.5f, 0.5f, r, 0.44f), -0.1f) << "filled at the centre";
    // The inner corners lie at r x rf, one of them straight below the centre.
    EXPECT_NEAR(H::SdStar5(0.5f, 0.5f - r * 0.44f, 0.5f, 0.5f, r, 0.44f), 0.0f, 1e-4f);
    // The heart: its lobes' circles have radius sqrt(2)/4 around (0.25, 0.75) in the unit frame.
    const float s = 0.34f;
    // The centre passed in sits at height 0.55 of the unit frame and the tip at height 0. With s =
    // 0.34 the tip is therefore 0.187 below the centre, and distances shrink by s as well.
    ExpectTable("SdHeart", {
        {"lobe top", H::SdHeart(0.5f + 0.25f * s, 0.48f + (0.75f - 0.55f + 0.35355338f) * s, 0.5f, 0.48f, s), 0.0f},
        {"bottom tip", H::SdHeart(0.5f, 0.48f - 0.55f * s, 0.5f, 0.48f, s), 0.0f},
        {"below the tip", H::SdHeart(0.5f, 0.48f - 0.65f * s, 0.5f, 0.48f, s), 0.1f * s},
    });
    EXPECT_LT(H::SdHeart(0.5f, 0.5f, 0.5f, 0.48f, s), 0.0f);
}

TEST(HudIconRaster, AlphaRampAndEdge) {
    EXPECT_EQ(H::AlphaAt(0.0f), 128) << "127.5 rounds half to even";
    // The ramp from opaque to clear is about a pixel to each side of the edge, so at 1.1 pixels it
    // must already have reached its end value.
    EXPECT_EQ(H::AlphaAt(1.1f / 96), 0);
    EXPECT_EQ(H::AlphaAt(-1.1f / 96), 255);
    EXPECT_EQ(H::AlphaAt(0.5f), 0);
    EXPECT_EQ(H::AlphaAt(-0.5f), 255);
}

TEST(HudIconRaster, KnownPixelsOfIcons) {
    struct Probe {
        HudIcon icon;
        float x, y;
        int alpha;  // -1: the edge, compared with its own distance
    } probes[] = {
        {HudIcon::Play, 0.5f, 0.5f, 255},        {HudIcon::Play, 0.1f, 0.9f, 0},
        {HudIcon::Pause, 0.5f, 0.5f, 0},         {HudIcon::Pause, 0.36f, 0.5f, 255},
        {HudIcon::HealCross, 0.5f, 0.5f, 255},   {HudIcon::HealCross, 0.2f, 0.2f, 0},
        {HudIcon::Lock, 0.5f, 0.36f, 0},         {HudIcon::Lock, 0.4f, 0.3f, 255},
        {HudIcon::Settings, 0.5f, 0.5f, 0},      {HudIcon::Settings, 0.5f, 0.3f, 255},
        {HudIcon::Settings, 0.8f, 0.5f, 255},    {HudIcon::Pause, 0.275f, 0.5f, -1},
        {HudIcon::HealCross, 0.39f, 0.3f, -1},
    };
    for (const Probe& p : probes) {
        auto px = H::Rasterise(p.icon);
        int row = Cell(p.y), column = Cell(p.x);
        int want = p.alpha;
        if (want < 0) {
            // The distance is taken at the pixel's centre, not at the probe: x = 0.275 falls in
            // column 26, whose centre is 26.5 / 96 = 0.276. On the edge even that small shift
            // changes the alpha.
            float d = H::EvaluateSdf(p.icon, (column + 0.5f) / 96, (row + 0.5f) / 96);
            // Farther out the expected alpha would be 0 or 255, and the probe would say nothing
            // about the anti-aliasing.
            ASSERT_LT(std::fabs(d), 1.1f / 96) << "the probe sits on the anti-aliased edge";
            want = H::AlphaAt(d);
            EXPECT_GT(want, 0);
            EXPECT_LT(want, 255);
        }
        EXPECT_EQ(AlphaOf(px, row, column), want) << H::NameOf(p.icon) << " at " << p.x << ", " << p.y;
    }
    // Row 0 is the bottom: the play triangle's tip points right, its base sits left.
    auto play = H::Rasterise(HudIcon::Play);
    EXPECT_EQ(AlphaOf(play, Cell(0.5f), Cell(0.72f)), 255);
    EXPECT_EQ(AlphaOf(play, Cell(0.5f), Cell(0.28f)), 0);
    // Every pixel is white: only alpha carries the shape.
    for (const Color32& c : play) ASSERT_TRUE(c.r == 255 && c.g == 255 && c.b == 255);
}

TEST(HudIconRaster, IconsThatShareShapes) {
    EXPECT_EQ(H::Rasterise(HudIcon::Close), H::Rasterise(HudIcon::Clear));
    EXPECT_NE(H::NameOf(HudIcon::Close), H::NameOf(HudIcon::Clear));
    auto eye = H::Rasterise(HudIcon::Eye), eyeOff = H::Rasterise(HudIcon::EyeOff);
    int added = 0;
    for (std::size_t i = 0; i < eye.size(); ++i) {
        // The slashed eye may only add to the plain one, so no pixel may lose alpha.
        ASSERT_GE(eyeOff[i].a, eye[i].a);
        if (eyeOff[i].a > eye[i].a) ++added;
    }
    EXPECT_GT(added, 200) << "the slash";
    EXPECT_EQ(AlphaOf(eyeOff, Cell(0.25f), Cell(0.25f)), 255);
    EXPECT_EQ(AlphaOf(eye, Cell(0.25f), Cell(0.25f)), 0);
    // The outline is hollow and follows the edge of a star of radius 0.33.
    EXPECT_GT(H::EvaluateSdf(HudIcon::StarOutline, 0.5f, 0.5f), 0.0f);
    // The star's top point is at 0.5 + 0.33 = 0.83, and the stroke covers it.
    EXPECT_LT(H::EvaluateSdf(HudIcon::StarOutline, 0.5f, 0.83f), 0.0f);
    EXPECT_LT(H::EvaluateSdf(HudIcon::Star, 0.5f, 0.5f), 0.0f);
    // A value outside the set is a circle of radius 0.25 in the middle.
    EXPECT_NEAR(H::EvaluateSdf(static_cast<HudIcon>(77), 0.5f, 0.9f), 0.15f, Tol);
}

TEST(HudIconRaster, EveryIconHasAShapeAndAName) {
    for (int i = 0; i < H::Count; ++i) {
        auto icon = static_cast<HudIcon>(i);
        auto px = H::Rasterise(icon);
        // Of the 9216 pixels, partly covered ones count in neither total. The two minimums catch
        // an icon that comes out blank as well as one that floods its square.
        int inside = 0, outside = 0;
        for (const Color32& c : px) {
            inside += c.a == 255;
            outside += c.a == 0;
        }
        EXPECT_GT(inside, 300) << H::NameOf(icon);
        EXPECT_GT(outside, 2000) << H::NameOf(icon);
        // Nothing touches the texture's border, so clamped sampling shows no streaks.
        for (int k = 0; k < H::Size; ++k) {
            ASSERT_EQ(AlphaOf(px, 0, k), 0) << H::NameOf(icon);
            ASSERT_EQ(AlphaOf(px, H::Size - 1, k), 0) << H::NameOf(icon);
        }
    }
    EXPECT_EQ(H::NameOf(HudIcon::Play), "HudIcon_Play");
    EXPECT_EQ(H::NameOf(HudIcon::EyeOff), "HudIcon_EyeOff");
}

TEST(HudIconCache, SameTextureUntilTheEngineLosesIt) {
    Graphics::SetBackend(std::make_unique<NullBackend>());
    // Icons cached earlier would be returned as they are, so the first Get must find the cache
    // empty.
    H::Cache.clear();
    auto first = H::Get(HudIcon::Heart);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "HudIcon_Heart");
    EXPECT_EQ(first->width(), 96);
    EXPECT_EQ(first->wrapModeU(), TextureWrapMode::Clamp);
    EXPECT_EQ(first->filterMode(), FilterMode::Bilinear);
    EXPECT_FALSE(first->mipChain());
    // The texture keeps no readable copy of its pixels, which is why a change of backend forces a
    // rebuild.
    EXPECT_FALSE(first->isReadable());
    EXPECT_EQ(H::Get(HudIcon::Heart), first);
    // A new renderer cannot re-upload pixels that were dropped: the icon is built again.
    Graphics::SetBackend(std::make_unique<NullBackend>());
    auto second = H::Get(HudIcon::Heart);
    EXPECT_NE(second, first);
    EXPECT_EQ(H::Get(HudIcon::Heart), second);
    // The cache is emptied along with the backend, so no texture made here is left for a later
    // test.
    Graphics::SetBackend(nullptr);
    H::Cache.clear();
}
