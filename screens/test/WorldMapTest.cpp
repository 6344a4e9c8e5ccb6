/*
 * Checks the map's layout rules with fixed numbers: projecting world positions into the district,
 * spreading nodes, placing the squad token, bending routes, stepping streets and sizing the hub
 * and course card. The functions under test take their whole input as arguments, so the cases need
 * no fixture. SpreadMapNodes and BendRouteToNode change their argument in place; the others are
 * checked through what they return.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "screens/CourseCard.h"
#include "screens/WorldMap.h"

namespace vestrel {
namespace {

TEST(WorldMapProjection, PointsAtAndBeyondTheChapterEdgesLandOnTheDistrictEdges) {
    // The district runs from x 100 to 300 and y 50 to 450. Screen y grows downwards while world z
    // grows northwards, so the southern edge lands on 450.
    const Rect D(100, 50, 200, 400);
    struct Case {
        int chapter;
        float wx, wz;
        float x, y;
    } cases[] = {
        {1, -6, -8, 100, 450},      // the south-west corner of the Busan extent
        {1, 134, 286, 300, 50},     // its north-east corner
        {1, -500, -500, 100, 450},  // beyond: held on the edge
        {1, 900, 900, 300, 50},
        {2, 162, 304, 300, 50},     // Jongno reaches further
        {3, 134, 286, 300, 50},     // any other chapter uses the Busan extent
    };
    for (const Case& c : cases) {
        Vector2 p = ProjectWorldToMap(D, c.chapter, c.wx, c.wz);
        EXPECT_NEAR(p.x, c.x, 1e-3) << c.chapter << " " << c.wx << "," << c.wz;
        EXPECT_NEAR(p.y, c.y, 1e-3) << c.chapter << " " << c.wx << "," << c.wz;
    }
    // Busan's north-east corner lies inside Jongno's larger extent.
    float u = 140.0f / 168;
    // The eastward share is (134 + 6) / (162 + 6) = 140 / 168, about 0.833. The curve then moves
    // it 52% of the way towards its 0.82 power, to about 0.848, which puts x near 269.6. Shares of
    // 0 and 1 are unchanged by it, so the edges stay put.
    u += (std::pow(u, 0.82f) - u) * 0.52f;
    Vector2 inner = ProjectWorldToMap(D, 2, 134, 286);
    EXPECT_NEAR(inner.x, 100 + 200 * u, 1e-3);
    // North to south there is no curve: (286 + 8) / (304 + 8) = 294 / 312 is used as it is.
    EXPECT_NEAR(inner.y, 450 - 400 * (294.0f / 312), 1e-3);
    // The western side is widened: the middle of the span lies east of the middle.
    Vector2 middle = ProjectWorldToMap(D, 1, 64, 139);
    // Half the span becomes about 0.535, so x is near 206.9 instead of 200.
    EXPECT_NEAR(middle.x, 100 + 200 * (0.5f + (std::pow(0.5f, 0.82f) - 0.5f) * 0.52f), 1e-3);
    EXPECT_GT(middle.x, 200);
    EXPECT_NEAR(middle.y, 250, 1e-3);
}

TEST(WorldMapNodes, SpreadingKeepsTheChaptersNodesApartAndInsideTheDistrict) {
    const Rect D(0, 0, 300, 400);
    float d = MapNodeSeparation(D);
    EXPECT_FLOAT_EQ(d, 70);
    EXPECT_FLOAT_EQ(MapNodeSeparation({0, 0, 90, 80}), 44);

    std::vector<MapNode> nodes = {
        {{-30, 200}, true, true},   // the scenic node, west of the rectangle
        {{150, 200}, true, false},  // two courses ending on one spot
        {{150, 200}, true, false},
        {{500, -50}, true, false},  // far outside
        {{150, 200}, false, false}, // another chapter's: left where it is
    };
    SpreadMapNodes(nodes, D);
    // The scenic node may stand outside the rectangle, but only as far as x = -4; the other nodes
    // of the chapter are held at 16 or more.
    EXPECT_FLOAT_EQ(nodes[0].pos.x, -4);
    // The margins differ by side: 16 at the left, right and bottom, but 10 at the top.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_GE(nodes[i].pos.x, 16);
        EXPECT_LE(nodes[i].pos.x, 284);
        EXPECT_GE(nodes[i].pos.y, 10);
        EXPECT_LE(nodes[i].pos.y, 384);
    }
    // The half unit of slack allows for a spread that ends just short of the full separation.
    EXPECT_GE(Vector2::Distance(nodes[1].pos, nodes[2].pos), d - 0.5f);
    // Pushed apart along the pair's fixed direction, (1 + 2 + 1) x 1.618 radians.
    Vector2 apart = nodes[2].pos - nodes[1].pos;
    // Nodes on one spot have no direction between them, so it is derived from their indices, which
    // makes the result repeatable. Here 4 x 1.618 = 6.472 radians, a little over a full turn, so
    // node 2 ends up almost straight to the right of node 1.
    float theta = 4 * 1.618f;
    EXPECT_NEAR(apart.x / apart.magnitude(), std::cos(theta), 0.05f);
    EXPECT_NEAR(apart.y / apart.magnitude(), std::sin(theta), 0.05f);
    EXPECT_FLOAT_EQ(nodes[3].pos.x, 284);
    EXPECT_FLOAT_EQ(nodes[3].pos.y, 10);
    // Though it shares its spot with nodes 1 and 2, the other chapter's node must not be moved.
    EXPECT_FLOAT_EQ(nodes[4].pos.x, 150);
    EXPECT_FLOAT_EQ(nodes[4].pos.y, 200);
}

TEST(WorldMapToken, StandsOnTheTopEdgeAndLeansAwayFromANeighboursLabel) {
    const Vector2 node(200, 200);
    const float size = 30, lift = 16;
    struct Case {
        const char* what;
        std::vector<MapNode> nodes;
        int side;  // -1 leans left, 0 stands on top, +1 leans right
    } cases[] = {
        {"alone", {{node, true, true}}, 0},
        {"a neighbour far off", {{node, true, true}, {{200, 100}, true, false}}, 0},
        {"up and right", {{node, true, true}, {{220, 161}, true, false}}, -1},
        {"up and left", {{node, true, true}, {{180, 161}, true, false}}, 1},
        {"another chapter's node", {{node, true, true}, {{220, 161}, false, false}}, 0},
    };
    for (const Case& c : cases) {
        Vector2 ground = SquadTokenGround(node, c.nodes, size, lift);
        // The lift applies whether or not the token leans: 200 - 16 = 184 in every case.
        EXPECT_FLOAT_EQ(ground.y, node.y - lift) << c.what;
        if (c.side == 0) {
            EXPECT_FLOAT_EQ(ground.x, node.x) << c.what;
            continue;
        }
        EXPECT_EQ(ground.x < node.x ? -1 : 1, c.side) << c.what;
        Rect token = SquadTokenRect(ground, size);
        // Only the leaning cases get this far, and each of them has a neighbour at index 1.
        Vector2 other = c.nodes[1].pos;
        // The neighbour is treated as a square of 29 units around its position, and the token has
        // to clear all of it.
        EXPECT_FALSE(token.Overlaps(Rect(other.x - 14.5f, other.y - 14.5f, 29, 29))) << c.what;
        EXPECT_LE(std::abs(ground.x - node.x), 22) << c.what << ": it left its node";
    }
}

TEST(WorldMapRoutes, ARouteBendsOverItsLastStretchToEndOnItsNode) {
    MapPath route;
    for (int j = 0; j < MapPathSamples; ++j) route[j] = {float(j) * 10, 0};
    MapPath before = route;
    BendRouteToNode(route, {170, 40});
    EXPECT_FLOAT_EQ(route[MapPathSamples - 1].x, 170);
    EXPECT_FLOAT_EQ(route[MapPathSamples - 1].y, 40);
    // The bend is chosen by sample index, not by distance. Up to a fraction of 0.62 the points
    // must be exactly equal to the copy; after that every point is already lifted.
    for (int j = 0; j < MapPathSamples; ++j) {
        float t = float(j) / (MapPathSamples - 1);
        if (t <= 0.62f) EXPECT_EQ(route[j].y, before[j].y) << j;
        else EXPECT_GT(route[j].y, 0) << j;
    }
}

TEST(WorldMapStreets, SurveyStreetsStepEveryTwelveMetres) {
    // The first street is 259 long and 259 / 12 is about 21.6, giving 22 steps; the second gives
    // 140 / 12, about 11.7, so 12. A street of no length has no steps.
    EXPECT_EQ(SurveyStreetSteps({0, 0, -4}, {0, 0, 255}), 22);
    EXPECT_EQ(SurveyStreetSteps({0, 0, 42}, {140, 0, 42}), 12);
    EXPECT_EQ(SurveyStreetSteps({5, 0, 5}, {5, 0, 5}), 0);
}

TEST(MapHubLayout, ContentAndCardSizesInPortraitLandscapeAndOnAShortScreen) {
    struct Case {
        Rect safe;
        bool wide;
        float inset, content, cardW, cardH;
    } cases[] = {
        {{0, 47, 390, 763}, false, 11.7f, 366.6f, 366.6f, 86},
        {{0, 0, 844, 390}, true, 16, 780, 560, 74},
        {{47, 0, 750, 369}, true, 16, 718, 560, 74},
    };
    // In the first case the inset is 3% of 390, or 11.7, leaving 390 - 23.4 = 366.6 for content.
    // At 844 wide the inset is 16 and the remaining 812 is cut to 780, while 750 leaves 718, below
    // that cap. The card sits centred on the bottom inset, and the map fills the space from 52
    // below the top inset to 10 above the card.
    for (const Case& c : cases) {
        MapHubLayout l = LayOutMapHub(c.safe);
        EXPECT_EQ(l.wide, c.wide);
        EXPECT_NEAR(l.inset, c.inset, 1e-4);
        EXPECT_NEAR(l.contentWidth, c.content, 1e-3);
        EXPECT_NEAR(l.card.width, c.cardW, 1e-3);
        EXPECT_FLOAT_EQ(l.card.height, c.cardH);
        EXPECT_NEAR(l.card.center().x, c.safe.center().x, 1e-3);
        EXPECT_NEAR(l.card.yMax(), c.safe.yMax() - c.inset, 1e-3);
        EXPECT_NEAR(l.map.y, c.safe.y + c.inset + 52, 1e-3);
        EXPECT_NEAR(l.map.yMax(), l.card.y - 10, 1e-3);
    }
    // A very short screen still gives the map 140 units; the card then lies over it.
    MapHubLayout shortScreen = LayOutMapHub({0, 0, 500, 240});
    EXPECT_FLOAT_EQ(shortScreen.map.height, 140);
    EXPECT_TRUE(shortScreen.map.Overlaps(shortScreen.card));
}

TEST(CourseCard, ColumnsHeartsAndTitleRoom) {
    CourseCardLayout tall = LayOutCourseCard({11.7f, 600, 366.6f, 86}, false);
    // The button keeps 9 units from the card's right edge and from its top and bottom: it starts
    // at 275.3 and is 86 - 18 = 68 high. The content then ends 12 before it, at 263.3.
    EXPECT_NEAR(tall.button.x, 11.7f + 366.6f - 9 - 94, 1e-3);
    EXPECT_FLOAT_EQ(tall.button.height, 68);
    EXPECT_NEAR(tall.contentRight, tall.button.x - 12, 1e-4);
    EXPECT_FLOAT_EQ(tall.thumb, 25);
    // The chip takes 44% of the content width until that reaches 114, as it does on the wide card
    // below.
    EXPECT_NEAR(tall.trackChipWidth, std::min(114.0f, 0.44f * tall.contentWidth), 1e-4);
    CourseCardLayout wide = LayOutCourseCard({142, 300, 560, 74}, true);
    EXPECT_FLOAT_EQ(wide.button.width, 114);
    EXPECT_FLOAT_EQ(wide.thumb, 22);
    EXPECT_FLOAT_EQ(wide.trackChipWidth, 114);
    // A sliver of a card keeps its content 80 wide and its title 60.
    CourseCardLayout narrow = LayOutCourseCard({0, 0, 150, 86}, false);
    EXPECT_FLOAT_EQ(narrow.contentWidth, 80);
    EXPECT_FLOAT_EQ(CourseCardTitleWidth(narrow, true, false), 60);
    // The last flag alone changes the title's room by 30 units when there is space to spare.
    EXPECT_FLOAT_EQ(CourseCardTitleWidth(tall, false, true) - CourseCardTitleWidth(tall, false, false), 30);

    struct Hearts {
        long long cheer;
        int count;
        float alpha;
    } hearts[] = {{10, 2, 1}, {5, 1, 0.72f}, {0, 0, 0}, {-3, 0, 0}};
    // A cheer of 10 gives two hearts at full strength and 5 gives one at 0.72; zero and negative
    // values give none.
    for (const Hearts& h : hearts) {
        CardHearts got = CardHeartsFor(h.cheer, 1);
        EXPECT_EQ(got.count, h.count) << h.cheer;
        EXPECT_FLOAT_EQ(got.alpha, h.alpha) << h.cheer;
    }
}

}  // namespace
}  // namespace vestrel
