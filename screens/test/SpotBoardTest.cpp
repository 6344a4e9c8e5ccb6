/*
 * Checks the geometry behind the spot board: snapping a press to a sampled route, finding a point
 * by its fraction, and fanning out stacked pieces. NearestOnRoute and FanOutSteps both carry state
 * between calls, through the best distance and the list of bases, so the order of calls decides
 * the results.
 */
#include <gtest/gtest.h>

#include <vector>

#include "screens/SpotBoard.h"

namespace vestrel {
namespace {

// Dividing by the sample count less one puts the last sample exactly on the end point.
MapPath Straight(Vector2 from, Vector2 to) {
    MapPath route{};
    for (int k = 0; k < MapPathSamples; ++k) {
        float t = k / float(MapPathSamples - 1);
        route[k] = {from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)};
    }
    return route;
}

TEST(SpotBoard, PressesSnapOnlyWithinTheRadius) {
    MapPath route = Straight({0, 0}, {170, 0});
    struct Case {
        Vector2 press;
        bool found;
        float fraction;
    } cases[] = {
        {{85, 47}, true, 0.5f},
        {{85, -47.9f}, true, 0.5f},
        {{85, 49}, false, 0},
        {{-30, 10}, true, 0},      // before the start: the route's first point
        {{215, 0}, true, 1},       // 45 past the end
        {{219, 0}, false, 0},
    };
    for (const Case& c : cases) {
        // The limit is a squared distance, and starting it at the radius squared makes anything
        // farther count as not found.
        float best = HomeSpotSnapRadius * HomeSpotSnapRadius, fraction = 0;
        EXPECT_EQ(NearestOnRoute(route, c.press, best, fraction), c.found) << c.press.x << "," << c.press.y;
        if (c.found) { EXPECT_NEAR(fraction, c.fraction, 1e-5f) << c.press.x << "," << c.press.y; }
    }
}

TEST(SpotBoard, TheNearerRouteWinsAndATieKeepsTheFirst) {
    MapPath upper = Straight({0, 0}, {170, 0}), lower = Straight({0, 20}, {170, 20});
    float best = HomeSpotSnapRadius * HomeSpotSnapRadius, fraction = 0;
    EXPECT_TRUE(NearestOnRoute(upper, {40, 10}, best, fraction));
    EXPECT_FALSE(NearestOnRoute(lower, {40, 10}, best, fraction)) << "equally near: the earlier route keeps it";
    // Now the lower route is 5 away against the upper's 10, so the squared best drops from 100 to
    // 25.
    EXPECT_TRUE(NearestOnRoute(lower, {40, 15}, best, fraction));
    EXPECT_FLOAT_EQ(best, 25);
}

TEST(SpotBoard, RoutePointsFollowTheFraction) {
    MapPath route = Straight({10, 10}, {180, 10});
    EXPECT_FLOAT_EQ(RoutePointAt(route, 0).x, 10);
    EXPECT_FLOAT_EQ(RoutePointAt(route, 0.25f).x, 52.5f);
    EXPECT_FLOAT_EQ(RoutePointAt(route, 1).x, 180);
    // A fraction above 1 is held at the route's end.
    EXPECT_FLOAT_EQ(RoutePointAt(route, 3).x, 180);
}

TEST(SpotBoard, StackedPiecesFanOut) {
    std::vector<Vector2> bases;
    EXPECT_EQ(FanOutSteps(bases, {100, 100}), 0);
    EXPECT_EQ(FanOutSteps(bases, {100, 100}), 1);
    EXPECT_EQ(FanOutSteps(bases, {105, 102}), 2);
    // The piece at (105, 102) is still about 9.2 away, so one step remains.
    EXPECT_EQ(FanOutSteps(bases, {114, 100}), 1) << "14 units away counts as apart";
    EXPECT_EQ(FanOutSteps(bases, {200, 100}), 0);
    EXPECT_EQ(bases.size(), 5u);
}

}  // namespace
}  // namespace vestrel
