#pragma once

#include <vector>

#include "engine/core/Vector2.h"
#include "screens/WorldMap.h"

namespace vestrel {

// A press farther than this from every route moves no idol.
constexpr float HomeSpotSnapRadius = 48;
constexpr float PieceHoldSeconds = 0.5f;
constexpr float PieceDoubleTapSeconds = 0.38f;

// The nearest point of a projected route to `point`, as a fraction 0..1 of the
// route (its samples are evenly spaced along the course). True only when it
// is nearer than `bestSquared`, which then shrinks to it; ties keep the
// earlier route and segment.
bool NearestOnRoute(const MapPath& route, Vector2 point, float& bestSquared, float& fraction);

// The map point at a fraction 0..1 of a projected route.
Vector2 RoutePointAt(const MapPath& route, float fraction);

// How many pieces already drawn stand on nearly the same point (within 14
// units); the new piece's head moves that many steps of 24 to the right.
// `at` is added to `bases`.
int FanOutSteps(std::vector<Vector2>& bases, Vector2 at);

}  // namespace vestrel
