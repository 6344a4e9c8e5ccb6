#pragma once
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace vestrel {

class PromenadeMesh;

// A quad for surfaces whose corners may meet (a step riser of no height, a
// board tapering to its nose): the normal comes from the diagonals, so one
// collapsed edge does not zero it, and a half of no area is left out rather
// than drawn as a sliver. Winds (a, b, c), (a, c, d) like PromenadeMesh::Quad.
void CoastFace(PromenadeMesh& mesh, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 ua, Vector2 ub, Vector2 uc,
               Vector2 ud);

}  // namespace vestrel
