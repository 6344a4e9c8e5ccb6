#pragma once
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace vestrel {

class Transform;

// One hair bone of a bound idol and the state of its head-driven sway.
struct HairSpringBone {
    Transform* bone = nullptr;
    Quaternion bindLocalRot;
    Vector3 hangDirLocal{0, -1, 0};  // the way the lock hangs, in the bone's frame
    float segLen = 0.19f;            // metres; kept for the record, the sway does not read it
    float sideSign = 0;              // -1 left, +1 right, 0 centre
    bool isFront = false, isBack = false;
    float depth = 0;  // ancestors between the bone and the head, 0 to 5
    Quaternion smoothedWorldDelta;
    bool hasSmoothed = false;
};

}  // namespace vestrel
