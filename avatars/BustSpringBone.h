#pragma once
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace vestrel {

class Transform;

// One bust or glute bone: damped pitch and yaw springs on the bind pose.
struct BustSpringBone {
    Transform* bone = nullptr;
    Quaternion bindLocalRot;
    Vector3 bindLocalPos;
    Vector3 pitchAxisLocal{1, 0, 0};   // the body's right, in the bone's frame
    Vector3 yawAxisLocal{0, 1, 0};     // the body's up, in the bone's frame
    Vector3 upAxisParent{0, 1, 0};     // the body's up, in the parent's frame
    Vector3 rightAxisParent;           // glutes only: the body's right in the parent's frame
    float sideSign = 1;
    bool isTip = false;  // its parent is an earlier bone of the same list
    float pitchAngle = 0, pitchVel = 0, yawAngle = 0, yawVel = 0;
};

}  // namespace vestrel
