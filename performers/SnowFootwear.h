#pragma once
#include <memory>

#include "engine/core/Vector3.h"

namespace vestrel {

class Mesh;

// Snow's stage trainer, built in code once per process and shared by every
// trainer object: a layered pearl outsole, a rounded upper with an ankle
// opening and piping, and three cross-straps over the instep. Boot space:
// x across the foot, y up, z toward the toe; both feet share the one mesh.
// Vertex colours carry the pigment (alpha 0 marks trainer surfaces to the
// silk shader) and UV v each part's gloss.
class SnowFootwear {
public:
    static std::shared_ptr<vestrel::Mesh> Mesh();

    // The shape functions, public so the outline can be checked on its own.
    // The toe spring lifting the front half of the sole.
    static float Rocker(float z);
    // Half width of the sole at z, wider toward the toe.
    static float SoleWidth(float z);
    // Point k (0..40) around the outline at height y, scaled toward the sole's
    // centre by radius (1 the outline, 0 the centre point).
    static Vector3 SoleEdge(int k, float y, float radius);
    // A point of the upper on section 0..16 (heel to toe); across 0 at the
    // opening or centre line, 1 at the sole edge; side -1 or +1.
    static Vector3 UpperPoint(int section, float across, float side);

    static constexpr int Sections = 17;
    static const float Zs[Sections];
    static const float Tops[Sections];
};

}  // namespace vestrel
