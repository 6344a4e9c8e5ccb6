/*
 * Checks the colour scales, rank and fraction formulas, generated textures and drawing helpers of
 * RewardVisuals. Scales and textures are plain calls whose results are compared directly. Drawing
 * is checked through Recorded, which runs a callback in one GUI frame and hands back the draw
 * commands it left. The tests then index those commands in the order they were drawn, so adding,
 * dropping or reordering a shape inside a helper changes what an index means here.
 */
#include <gtest/gtest.h>

#include <functional>

#include "screens/RewardVisuals.h"
#include "engine/gui/GUI.h"
#include "engine/gui/test/GuiTestSupport.h"

using namespace vestrel;
using namespace vestrel::test;

namespace {

using RV = RewardVisuals;

// Colours are compared per channel with a small tolerance because some come out of a float Lerp.
// The label is repeated on each channel so that a failure names its case.
void ExpectColor(Color got, Color want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 1e-5f) << what;
    EXPECT_NEAR(got.g, want.g, 1e-5f) << what;
    EXPECT_NEAR(got.b, want.b, 1e-5f) << what;
    EXPECT_NEAR(got.a, want.a, 1e-5f) << what;
}

// The commands one repaint of draw records, in GUI units (no transform).
std::vector<GuiDrawCommand> Recorded(const std::function<void()>& draw) {
    // The GUI is reset before each recording, so one test can record several times and compare the
    // results. The list is returned by value, which keeps an earlier recording usable after the
    // next frame.
    ResetGui();
    Frame({}, draw);
    return GuiLayer::drawList().commands();
}

}  // namespace

TEST(RewardVisualsScales, ColourQueries) {
    ExpectColor(RV::RunnerAccent(-1), RV::BarRim, "no runner");
    ExpectColor(RV::RunnerAccent(7), RV::RunnerAccent(1), "accents repeat every six");
    // The health scale has its stops at 0.18, 0.55 and 1. Between the upper two it blends: 0.775
    // is 0.55 + 0.45 / 2, hence the Lerp at 0.5. Anything at or below 0.18 stays at the low colour
    // and anything above 1 is held at the high one.
    ExpectColor(RV::HealthColor(0.55f), RV::HpMid, "55 %");
    ExpectColor(RV::HealthColor(0.1f), RV::HpLow, "10 %");
    ExpectColor(RV::HealthColor(0.18f), RV::HpLow, "18 %");
    ExpectColor(RV::HealthColor(2), RV::HpHigh, "over full");
    ExpectColor(RV::HealthColor(0.775f), Color::Lerp(RV::HpMid, RV::HpHigh, 0.5f), "half way up");
    ExpectColor(RV::GradeColor(RunnerGrade::SR), RV::GradeSR, "SR");
    ExpectColor(RV::GradeColor(RunnerGrade::SSR), RV::GradeSSR, "SSR");
    ExpectColor(RV::GradeColor(static_cast<RunnerGrade>(9)), RV::GradeR, "unknown grade");
    // The colour follows the gap between the two numbers: 5 against 7 is two short, 6 against 7 is
    // one short. The scenic flag wins over the gap, so 1 against 9 still gives the teal.
    ExpectColor(RV::DifficultyColor(false, 5, 7), RV::DiffHard, "two short");
    ExpectColor(RV::DifficultyColor(false, 6, 7), RV::DiffChallenge, "one short");
    ExpectColor(RV::DifficultyColor(false, 9, 7), RV::DiffReady, "above");
    ExpectColor(RV::DifficultyColor(true, 1, 9), RV::ScenicTeal, "scenic");
    ExpectColor(RV::CheerTierColor(9), RV::CheerTierColors[5], "tier clamped");
    EXPECT_EQ(RV::CheerTierIcon(-3), HudIcon::Heart);
}

TEST(RewardVisualsScales, RanksTiersAndFractions) {
    // Rank n covers n levels: level 1, then 2 to 3, 4 to 6, 7 to 10, and rank 5 from level 11.
    // Levels start at 1, so the table is read at level - 1; a negative level falls back to rank 1.
    const int stars[] = {1, 2, 2, 3, 3, 3, 4, 4, 4, 4, 5};
    for (int level = 1; level <= 11; ++level) EXPECT_EQ(RV::StarRankForLevel(level), stars[level - 1]) << level;
    EXPECT_EQ(RV::StarRankForLevel(-4), 1);
    // 400 is the start of a level and 450 lies a quarter of the way through it, which makes that
    // level 200 long. A negative total gives an empty bar, not a negative fraction.
    EXPECT_FLOAT_EQ(RV::XpFraction(450), 0.25f);
    EXPECT_FLOAT_EQ(RV::XpFraction(400), 0);
    EXPECT_FLOAT_EQ(RV::XpFraction(-5), 0);
    EXPECT_EQ(RV::CheerTier(14), 0);
    EXPECT_EQ(RV::CheerTier(15), 1);
    EXPECT_EQ(RV::CheerTier(1000), 5);
    EXPECT_EQ(RV::CheerTier(-1), 0);
    // The fraction is measured inside the current tier. Tier 1 begins at 15, so 25 being half way
    // puts the next tier at 35. The top tier reads as full, and the last value does not fit in 32
    // bits, so the argument must stay 64 bits wide.
    EXPECT_FLOAT_EQ(RV::CheerTierFraction(25), 0.5f);
    EXPECT_FLOAT_EQ(RV::CheerTierFraction(150), 1);
    EXPECT_FLOAT_EQ(RV::CheerTierFraction(0), 0);
    EXPECT_FLOAT_EQ(RV::CheerTierFraction(4'000'000'000'000LL), 1);
}

TEST(RewardVisualsTextures, GeneratedPixels) {
    auto sheen = RV::SheenPixels();
    // Pixels are stored row by row, 32 to a row, with the lower half first: index 3 * 32 + 31 is
    // the right end of the last row. The expected bytes are the factor times 255, such as 0.86 x
    // 0.84 x 255 = 184.2, stored as 184.
    ASSERT_EQ(sheen.size(), 32u * 4);
    EXPECT_EQ(sheen[0].r, 184) << "0.86 x 0.84, the darker lower half";
    EXPECT_EQ(sheen[2 * 32].r, 219) << "0.86 in the upper half";
    EXPECT_EQ(sheen[31].r, 227) << "1.06 x 0.84 at the right of the lower half";
    EXPECT_EQ(sheen[3 * 32 + 31].r, 255) << "1.06 saturates";
    EXPECT_EQ(sheen[3 * 32 + 31].a, 255);

    // The disc is 64 x 64 and sampled at pixel centres. Column 61 lies at 61.5 / 64 - 0.5 = 0.461
    // from the middle, on the soft edge, while column 58 at 0.414 is fully inside.
    auto dot = RV::DotCirclePixels();
    EXPECT_EQ(dot[32 * 64 + 32].a, 255);
    EXPECT_EQ(dot[0].a, 0);
    EXPECT_EQ(dot[32 * 64 + 63].a, 0) << "the disc ends at 0.46 of the side";
    EXPECT_EQ(dot[32 * 64 + 61].a, 121) << "0.461 from the centre: on the soft edge, rounded half to even";
    EXPECT_EQ(dot[32 * 64 + 58].a, 255);
    auto glow = RV::GlowPixels();
    EXPECT_EQ(glow[32 * 64 + 32].a, 249) << "the pixel centre is 0.011 off the middle";
    EXPECT_EQ(glow[32 * 64 + 63].a, 0) << "r = 1 at the middle of an edge";
    // Row 48 lies 48.5 / 64 - 0.5 = 0.258 from the middle. Doubled, so that the edge counts as 1,
    // that is 0.516, and t is what remains up to 1.
    EXPECT_EQ(glow[48 * 64 + 32].a, 59) << "t = 0.484";

    auto sky = RV::SkyPixels();
    EXPECT_EQ(sky[0], Color32::FromColor(Color(0.042f, 0.066f, 0.12f, 0.985f)));
    EXPECT_EQ(sky[63], Color32::FromColor(Color(0.045f, 0.072f, 0.135f, 0.985f)));
    EXPECT_GT(sky[35].b, sky[0].b);
    EXPECT_GT(sky[35].b, sky[63].b) << "the brightest band at 55 %";
    auto sea = RV::SeaPixels();
    EXPECT_EQ(sea[0], Color32::FromColor(Color(0.05f, 0.14f, 0.25f, 0.96f)));
    EXPECT_EQ(sea[63], Color32::FromColor(Color(0.16f, 0.40f, 0.50f, 0.65f)));
}

TEST(RewardVisualsDrawing, ProgressBarStubAndEmpty) {
    // Commands come as track, fill, rim. At 0.004 the fill is left out, so the rim is at index 1;
    // with a fill it moves to index 2. At 0.01 the true fill would be 1 unit wide and is raised to
    // a stub of 6, and a fraction of 3 is held at the full width of 100.
    auto empty = Recorded([] { RV::DrawColorBar({10, 10, 100, 10}, 0.004f, RV::XpGold); });
    ASSERT_EQ(empty.size(), 2u) << "track and rim only";
    ExpectColor(empty[0].color, RV::BarTrack, "default track");
    EXPECT_FLOAT_EQ(empty[1].borders.x, 1) << "rim";
    auto stub = Recorded([] { RV::DrawColorBar({10, 10, 100, 10}, 0.01f, RV::XpGold); });
    ASSERT_EQ(stub.size(), 3u);
    EXPECT_FLOAT_EQ(stub[1].rect.width, 6) << "0.6 x height";
    EXPECT_FLOAT_EQ(stub[1].radii.x, 3) << "half the height, capped by the engine at half the stub's width";
    EXPECT_FLOAT_EQ(stub[0].radii.x, 5) << "half the height by default";
    auto over = Recorded([] { RV::DrawColorBar({10, 10, 100, 10}, 3, RV::XpGold, Color::black, 2); });
    EXPECT_FLOAT_EQ(over[1].rect.width, 100);
    EXPECT_FLOAT_EQ(over[1].radii.x, 2);
    EXPECT_TRUE(Recorded([] { RV::DrawColorBar({10, 10, 0.4f, 10}, 1, RV::XpGold); }).empty());
}

TEST(RewardVisualsDrawing, RowsAreCentredAndLit) {
    auto dots = Recorded([] { RV::DrawSegmentedDots({0, 0, 100, 10}, 5, 2, RV::CheerRose); });
    ASSERT_EQ(dots.size(), 5u);
    // s = min((100 - 16) / 5, 10) = 10; the row of 66 is centred.
    EXPECT_FLOAT_EQ(dots[0].rect.x, 17);
    EXPECT_FLOAT_EQ(dots[4].rect.xMax(), 83);
    ExpectColor(dots[1].color, RV::CheerRose, "lit");
    ExpectColor(dots[2].color, RV::DimIcon, "dim");
    // With three stars lit, index 2 is the last filled star and index 3 the first outline. The
    // final argument turns centring off.
    auto stars = Recorded([] { RV::DrawStarRow({0, 0, 60, 14}, 3, 5, RV::XpGold, std::nullopt, true); });
    ASSERT_EQ(stars.size(), 5u);
    EXPECT_FLOAT_EQ(stars[0].rect.x, 0) << "aligned left";
    EXPECT_NE(stars[2].texture, stars[3].texture) << "lit stars filled, the rest outlined";
    EXPECT_TRUE(Recorded([] { RV::DrawCrownRow({0, 0, 60, 14}, 1, 0, RV::XpGold); }).empty());
}

TEST(RewardVisualsDrawing, LeavesTheGuiTintAsFound) {
    ResetGui();
    Frame({}, [] {
        GUI::color = Color(1, 1, 1, 0.62f);
        RV::DrawIcon({0, 0, 20, 20}, HudIcon::Eye, RV::XpGold);
        RV::DrawMapDot({50, 50}, 4, RV::RouteCyan);
        RV::DrawPortraitThumb({0, 40, 30, 30}, nullptr, Color::white, 2, true, true);
        // The tint is checked inside the frame callback, straight after the helpers, so nothing
        // done when the frame ends can hide a tint left changed. The portrait is drawn without a
        // picture, so that path must restore the tint too.
        EXPECT_EQ(GUI::color, Color(1, 1, 1, 0.62f));
    });
}

TEST(RewardVisualsDrawing, PortraitCropAndMapRoutes) {
    // A square inner rect on a portrait 1:2 picture: the whole width, half the height, on the face.
    Rect uv = RV::PortraitTexCoords({0, 0, 30, 30}, 100, 200, false);
    EXPECT_FLOAT_EQ(uv.width, 1);
    EXPECT_FLOAT_EQ(uv.height, 0.5f);
    EXPECT_FLOAT_EQ(uv.y, 0.5f) << "0.78 - 0.25 clamped to 1 - 0.5";
    Rect zoom = RV::PortraitTexCoords({0, 0, 30, 30}, 100, 100, true);
    EXPECT_FLOAT_EQ(zoom.width, 0.78f);
    EXPECT_FLOAT_EQ(zoom.x, 0.11f);
    EXPECT_FLOAT_EQ(zoom.y, 0.22f) << "0.80 - 0.39 clamped to 1 - 0.78";

    const Vector2 shortRoute[] = {{0, 0}, {5, 0}};
    EXPECT_TRUE(Recorded([&] { RV::DrawMapDottedPolyline(shortRoute, 2, 2, 10, Color::white, -1); }).empty())
        << "shorter than 0.55 x spacing";
    // The repeated point makes a leg of zero length, which must add no dot and not upset the
    // spacing. The sixth dot is at 55.5 along the route, which is 5.5 down the second leg.
    const Vector2 route[] = {{0, 0}, {50, 0}, {50, 0}, {50, 30}};
    auto dots = Recorded([&] { RV::DrawMapDottedPolyline(route, 4, 2, 10, Color::white, -1); });
    ASSERT_EQ(dots.size(), 8u) << "at 5.5, 15.5, ... 75.5 along 80";
    EXPECT_FLOAT_EQ(dots[0].rect.center().x, 5.5f);
    EXPECT_FLOAT_EQ(dots[5].rect.center().y, 5.5f) << "the remainder carries round the corner";
    auto pulsed = Recorded([&] { RV::DrawMapDottedPolyline(route, 4, 2, 10, Color(1, 0, 0, 1), 15.5f); });
    EXPECT_FLOAT_EQ(pulsed[1].rect.width, 2 * 2 * 1.42f) << "the pulse swells its dot";
    EXPECT_FLOAT_EQ(pulsed[1].color.g, 0.85f) << "and whitens it";
}

TEST(RewardVisualsDrawing, MapSegmentsFollowTheirLine) {
    auto level = Recorded([] { RV::DrawMapSegment({10, 20}, {60, 20}, 4, RV::RouteCyan); });
    ASSERT_EQ(level.size(), 1u);
    EXPECT_EQ(level[0].rect, Rect(10, 18, 50, 4));
    EXPECT_FLOAT_EQ(level[0].radii.x, 2);
    // A slanted one is one capsule along the line: its ends land on the points.
    auto slanted = Recorded([] { RV::DrawMapSegment({0, 0}, {30, 40}, 4, RV::RouteCyan); });
    ASSERT_EQ(slanted.size(), 1u);
    const GuiDrawCommand& capsule = slanted[0];
    EXPECT_FLOAT_EQ(capsule.rect.width, 50);
    EXPECT_FLOAT_EQ(capsule.rect.height, 4);
    // The recorded rect is not rotated; the slant is in toScreen. Both ends of the rect's centre
    // line are therefore put through it before being compared with the points, 30 and 40 giving
    // the length of 50.
    Vector2 start = capsule.toScreen.Apply({capsule.rect.x, capsule.rect.center().y});
    Vector2 end = capsule.toScreen.Apply({capsule.rect.xMax(), capsule.rect.center().y});
    EXPECT_NEAR(start.x, 0, 1e-3f);
    EXPECT_NEAR(start.y, 0, 1e-3f);
    EXPECT_NEAR(end.x, 30, 1e-3f);
    EXPECT_NEAR(end.y, 40, 1e-3f);
    EXPECT_TRUE(Recorded([] { RV::DrawMapSegment({0, 0}, {0.3f, 0.3f}, 4, RV::RouteCyan); }).empty());
    EXPECT_TRUE(Recorded([] { RV::DrawMapSegment({0, 0}, {30, 40}, 0.1f, RV::RouteCyan); }).empty());
}
