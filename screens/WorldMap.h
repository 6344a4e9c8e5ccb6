#pragma once
#include <array>
#include <span>
#include <string>

#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace vestrel {

// The chapter maps' geometry, apart from the drawing so it can be checked:
// world ground points (metres, x east, z north) onto a district rectangle in
// GUI units, the spreading of course nodes, and the hub's rectangles.

constexpr int MapPathSamples = 18;
constexpr float MapAvatarTravelSeconds = 0.36f;
using MapPath = std::array<Vector2, MapPathSamples>;

// The schematic district grid the district builders share, in plan metres.
constexpr std::array<float, 4> DistrictAvenues{0, 40, 84, 128};
constexpr std::array<float, 6> DistrictCrossStreets{0, 42, 108, 164, 226, 278};

// The text of the current language from Korean, English, Japanese and
// Chinese, without building a string per frame.
using MapTexts = std::array<std::string, 4>;
const std::string& MapText(const MapTexts& texts);

// 3x^2 - 2x^3 on x clamped to 0..1.
float MapSmooth(float x);

// A ground point onto the district rectangle of a chapter (1 Busan, 2
// Jongno); north is up and the western side is widened. Points beyond the
// chapter's extent land on the rectangle's edge.
Vector2 ProjectWorldToMap(const Rect& district, int chapter, float wx, float wz);

// The segments of a survey street between two plan points, one per 12 m
// or part of it; 0 for a street of no length.
int SurveyStreetSteps(Vector3 start, Vector3 end);

// One course's node while the nodes are spread.
struct MapNode {
    Vector2 pos;
    bool inChapter = false;  // only the shown chapter's nodes move
    bool scenic = false;     // the scenic node may sit 4 left of the rectangle
};

// Pushes the shown chapter's nodes apart to the minimum separation for the
// district's size, 24 passes, each followed by the clamp into the district.
void SpreadMapNodes(std::span<MapNode> nodes, const Rect& district);
float MapNodeSeparation(const Rect& district);

// The squad token's box over its ground point, through its resting bob.
Rect SquadTokenRect(Vector2 ground, float size);

// Where the squad token of a size stands on a node: on its top edge,
// `lift` above its middle, slid sideways away from any other node of the
// shown chapter whose label would lie under the token there.
Vector2 SquadTokenGround(Vector2 node, std::span<const MapNode> nodes, float size, float lift);

// Bends a projected route over its last 38 % so that it ends on its node.
void BendRouteToNode(MapPath& route, Vector2 node);

// The hub screen's rectangles in a safe area (GUI units).
struct MapHubLayout {
    float inset = 0, contentWidth = 0, contentLeft = 0;
    bool wide = false;
    Rect topBar, map, card;
};
MapHubLayout LayOutMapHub(const Rect& safe);

// The chapter map's side strip and district rectangle in its map rectangle.
struct ChapterMapLayout {
    Rect strip, district;
    float stripEdge = 0;
};
ChapterMapLayout LayOutChapterMap(const Rect& map, bool wide);

// The globe inset in the map's top left corner: it lies over the map and
// takes its presses before any course node does.
Rect GlobeInsetRect(const Rect& map);

}  // namespace vestrel
