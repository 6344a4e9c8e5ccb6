/*
 * Holds the arithmetic of the map screen: the rectangles of its pieces, the projection of world
 * positions, and the placing of nodes, routes and squad tokens. The map rectangle from
 * LayOutMapHub is the kind LayOutChapterMap splits into a strip and a district, and the projection
 * and the node spreading work inside a district. SpreadMapNodes moves nodes in place, so a route
 * bent to a node before that would end beside it.
 */
#include "screens/WorldMap.h"

#include <algorithm>
#include <cmath>

#include "rules/GameLocale.h"

namespace vestrel {
namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Adding the offset and dividing by the span maps world coordinates to 0..1: with offset 6 and
// span 140, x runs from -6 to 134.
struct ChapterExtent {
    float xOffset, xSpan, zOffset, zSpan;
};

// Jongno's streets reach further east and north than the Busan grid.
ChapterExtent ExtentOf(int chapter) {
    if (chapter == 2) return {6, 168, 8, 312};
    return {6, 140, 8, 294};
}
}  // namespace

// The result refers into texts, which must outlive its use.
const std::string& MapText(const MapTexts& texts) {
    switch (GameLocale::Current()) {
        case AppLanguage::En: return texts[1];
        case AppLanguage::Ja: return texts[2];
        case AppLanguage::Zh: return texts[3];
        default: return texts[0];
    }
}

float MapSmooth(float x) {
    float t = Clamp01(x);
    return t * t * (3 - 2 * t);
}

// Positions outside the chapter's extent land on the district's edge. The bend keeps both ends
// fixed: in chapter 1, wx 64 gives u 0.5, then about 0.535. World z grows upwards on the map,
// hence the subtraction from yMax.
Vector2 ProjectWorldToMap(const Rect& district, int chapter, float wx, float wz) {
    ChapterExtent e = ExtentOf(chapter);
    float u = Clamp01((wx + e.xOffset) / e.xSpan);
    // The promenade side holds most of the detail, so it gets more room.
    u = u + (std::pow(u, 0.82f) - u) * 0.52f;
    float v = Clamp01((wz + e.zOffset) / e.zSpan);
    return {district.x + district.width * Clamp01(u), district.yMax() - district.height * v};
}

// Enough steps that none is longer than 12 units: a length of 30 takes 3, and equal ends give 0.
int SurveyStreetSteps(Vector3 start, Vector3 end) {
    return static_cast<int>(std::ceil((end - start).magnitude() / 12.0f));
}

float MapNodeSeparation(const Rect& district) {
    return std::clamp(0.25f * std::min(district.width, district.height), 44.0f, 70.0f);
}

// Pushes close pairs apart over 24 passes, letting later passes settle what earlier pushes
// disturbed. Nodes outside the chapter neither move nor push.
void SpreadMapNodes(std::span<MapNode> nodes, const Rect& district) {
    float d = MapNodeSeparation(district);
    int n = static_cast<int>(nodes.size());
    for (int pass = 0; pass < 24; ++pass) {
        for (int a = 0; a < n; ++a) {
            if (!nodes[a].inChapter) continue;
            for (int b = a + 1; b < n; ++b) {
                if (!nodes[b].inChapter) continue;
                Vector2 v = nodes[b].pos - nodes[a].pos;
                float length = v.magnitude();
                if (length >= d) continue;
                // Two nodes on one spot have no direction of their own: each
                // pair takes a fixed one, so the result does not depend on noise.
                float theta = static_cast<float>(a + b + 1) * 1.618f;
                Vector2 dir = length > 0.01f ? v / length : Vector2(std::cos(theta), std::sin(theta));
                // Slightly more than half the shortfall for both nodes: at d 50 and length 30,
                // each moves 10.4 and the pair ends 50.8 apart.
                float push = (d - length) * 0.52f;
                nodes[a].pos -= dir * push;
                nodes[b].pos += dir * push;
            }
        }
        // Clamping inside the pass lets the next one spread nodes crowded at an edge, and the last
        // clamp leaves them within the limits even if some are still close. The inner max keeps
        // the upper bound from falling below the lower, which std::clamp requires.
        for (MapNode& node : nodes) {
            if (!node.inChapter) continue;
            float left = district.x + (node.scenic ? -4.0f : 16.0f);
            node.pos.x = std::clamp(node.pos.x, left, std::max(left, district.xMax() - 16));
            node.pos.y = std::clamp(node.pos.y, district.y + 10, std::max(district.y + 10, district.yMax() - 16));
        }
    }
}

// Stands on the ground point and reaches 4 below it: size 30 on ground y 100 spans 64.4 to 104.
Rect SquadTokenRect(Vector2 ground, float size) {
    float top = ground.y - 0.56f * size - 3.8f - 0.5f * size;
    return Rect(ground.x - 0.5f * size, top, size, ground.y + 4 - top);
}

Vector2 SquadTokenGround(Vector2 node, std::span<const MapNode> nodes, float size, float lift) {
    // An unselected node's disc, its round label inside, and a little room.
    constexpr float LabelHalf = 14.5f + 1.5f;
    auto covered = [&](Vector2 ground, float* sideOfCover) {
        Rect token = SquadTokenRect(ground, size);
        float area = 0, side = 0;
        for (const MapNode& other : nodes) {
            // The token's own node is recognised by position, within 1 unit, so it does not count
            // as covered.
            if (!other.inChapter || (other.pos - node).sqrMagnitude() < 1) continue;
            float w = std::min(token.xMax(), other.pos.x + LabelHalf) - std::max(token.x, other.pos.x - LabelHalf);
            float h = std::min(token.yMax(), other.pos.y + LabelHalf) - std::max(token.y, other.pos.y - LabelHalf);
            if (w <= 0 || h <= 0) continue;
            area += w * h;
            side += (other.pos.x - node.x) * w * h;
        }
        if (sideOfCover) *sideOfCover = side;
        return area;
    };
    Vector2 top(node.x, node.y - lift);
    float side = 0;
    float best = covered(top, &side);
    if (best <= 0) return top;
    // Away from what it covers first, then the other way: along the top
    // edge, then round the node at the top place's distance, as far as
    // beside and a little below it. The least covered place wins when none
    // is clear.
    Vector2 chosen = top;
    // Level with nothing to lean from, left: the node's own badge sits top right.
    float away = side >= 0 ? -1.0f : 1.0f;
    // Keeps the least covered place so far, with ties going to the earlier one, and returns true
    // just when the place is clear.
    auto tryAt = [&](Vector2 ground) {
        float area = covered(ground, nullptr);
        if (area >= best) return false;
        best = area;
        chosen = ground;
        return area <= 0;
    };
    for (float direction : {away, -away})
        for (float dx = 2; dx <= 22; dx += 2)
            if (tryAt({node.x + direction * dx, top.y})) return chosen;
    // The arc starts from the top place, since at 0 degrees reach less rise is lift. With size 30
    // and lift 20, 90 degrees puts the ground 38.8 beside the node and 18.8 below it.
    float rise = 0.56f * size + 2, reach = lift + rise;
    for (float degrees = 30; degrees <= 150; degrees += 15) {
        float a = degrees * 3.14159265f / 180;
        for (float direction : {away, -away})
            if (tryAt({node.x + direction * reach * std::sin(a), node.y - reach * std::cos(a) + rise})) return chosen;
    }
    return chosen;
}

void BendRouteToNode(MapPath& route, Vector2 node) {
    Vector2 shift = node - route[MapPathSamples - 1];
    for (int j = 0; j < MapPathSamples; ++j) {
        float t = static_cast<float>(j) / (MapPathSamples - 1);
        if (t <= 0.62f) continue;
        route[j] += shift * MapSmooth((t - 0.62f) / 0.38f);
    }
}

// The card is placed from the bottom and the map fills what is left. A safe area 400 by 800 gives
// inset 12, a card 86 high and a map 376 by 628.
MapHubLayout LayOutMapHub(const Rect& safe) {
    MapHubLayout l;
    l.inset = std::clamp(0.03f * safe.width, 10.0f, 16.0f);
    l.contentWidth = std::min(780.0f, safe.width - 2 * l.inset);
    l.contentLeft = safe.center().x - l.contentWidth / 2;
    l.topBar = {l.contentLeft, safe.y + l.inset, l.contentWidth, 44};
    l.wide = safe.width >= 1.15f * safe.height;
    float cardHeight = l.wide ? 74.0f : 86.0f;
    float cardTop = safe.yMax() - l.inset - cardHeight;
    float mapTop = safe.y + l.inset + 44 + 8;
    l.map = {l.contentLeft, mapTop, l.contentWidth, std::max(140.0f, cardTop - 10 - mapTop)};
    float cardWidth = std::min(l.contentWidth, 560.0f);
    l.card = {safe.center().x - cardWidth / 2, cardTop, cardWidth, cardHeight};
    return l;
}

// The strip takes its share of the width first and the district gets the rest: a map 376 by 628
// that is not wide leaves about 257.5 by 546.
ChapterMapLayout LayOutChapterMap(const Rect& map, bool wide) {
    ChapterMapLayout l;
    float ws = map.width * (wide ? 0.27f : 0.23f);
    l.strip = {map.x + 2, map.y + 2, ws, map.height - 4};
    l.stripEdge = map.x + ws;
    float top = wide ? 36.0f : 56.0f;
    l.district = {l.stripEdge + 16, map.y + top, std::max(90.0f, map.xMax() - l.stripEdge - 32),
                  std::max(80.0f, map.height - top - (wide ? 20.0f : 26.0f))};
    return l;
}

Rect GlobeInsetRect(const Rect& map) { return {map.x + 10, map.y + 8, 114, 52}; }

}  // namespace vestrel
