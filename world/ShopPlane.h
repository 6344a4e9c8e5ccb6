#pragma once
#include "engine/core/Rect.h"
#include "engine/core/Vector3.h"

namespace vestrel {

class ShopMesh;

// The frame of a wall face: u runs along the wall (one unit = Along, whose
// length scales it), v is metres up and depth runs into the wall along In.
struct ShopPlane {
    Vector3 Origin;
    Vector3 Along;
    Vector3 In;  // Along x up = (-Along.z, 0, Along.x)

    ShopPlane() = default;
    ShopPlane(Vector3 origin, Vector3 along);

    Vector3 At(float u, float v, float depth) const;
    ShopPlane Offset(float u, float v) const;
    // A box centred at (u, v, depth), w along the wall, h up and d deep; it
    // stands upright whatever Along is.
    void Fitting(ShopMesh& mesh, float u, float v, float depth, float w, float h, float d, Rect uv) const;
};

}  // namespace vestrel
