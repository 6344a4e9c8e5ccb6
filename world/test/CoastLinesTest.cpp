/*
 * Compares the coast's line functions with the sine formulas they should follow. The entry cases
 * come first, at crossings and alleys, then the base forms at a z beyond the reach of both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>

#include "world/CoastLines.h"

using namespace vestrel;

TEST(CoastLines, NearestEntryAndTheLinesAtCrossingsAndAlleys) {
    // An empty list gives the largest float, so a test for being near an entry fails without a
    // special case.
    EXPECT_EQ(CoastLines::NearestEntry(5, {}), 3.4028235e38f);
    EXPECT_EQ(CoastLines::NearestEntry(5, {}), std::numeric_limits<float>::max());
    EXPECT_FLOAT_EQ(CoastLines::NearestEntry(31, CoastLines::WalkCrossings), 1);

    EXPECT_FLOAT_EQ(CoastLines::ShoreEdgeOffset(69), 0.68f * std::sin(0.076f * 37));
    for (float z : CoastLines::WalkCrossings) {
        // Both lines move into the roadway at a crossing: sines aside, 3.22 becomes 3.68 and 13.34
        // becomes 12.96.
        EXPECT_NEAR(CoastLines::WalkKerbX(z), 3.22f + 0.31f * std::sin(0.074f * (z - 17)) + 0.46f, 1e-5) << z;
        EXPECT_NEAR(CoastLines::ShopCurbX(z), 13.34f + 0.2f * std::sin(0.053f * z) - 0.38f, 1e-5) << z;
        EXPECT_FLOAT_EQ(CoastLines::ShopCurbHeight(z), 0.031f) << "a dropped kerb at the crossing";
    }
    for (float z : CoastLines::ServiceAlleys) EXPECT_FLOAT_EQ(CoastLines::ShopCurbHeight(z), 0.031f) << z;
    // Far from any entry the lines take their base forms.
    float z = 80;
    EXPECT_FLOAT_EQ(CoastLines::WalkKerbX(z), 3.22f + 0.31f * std::sin(0.074f * (z - 17)));
    EXPECT_FLOAT_EQ(CoastLines::ShopCurbX(z), 13.34f + 0.2f * std::sin(0.053f * z));
    EXPECT_FLOAT_EQ(CoastLines::ShopCurbHeight(z), 0.091f);
    // Full curb from 3.88 m past an alley and 2.5 m past a crossing.
    EXPECT_NEAR(CoastLines::ShopCurbHeight(34.66f + 3.88f), 0.091f, 1e-6);
    EXPECT_NEAR(CoastLines::ShopCurbHeight(207 + 2.5f), 0.091f, 1e-6);
    // Two metres out the curb is still rising.
    EXPECT_LT(CoastLines::ShopCurbHeight(207 + 2.0f), 0.091f);
}
