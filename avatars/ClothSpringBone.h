#pragma once
#include <array>
#include <optional>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace vestrel {

class Transform;

// One skirt panel, ribbon or tie bone: an outward and a sideways angular
// spring on top of the bind pose, and for upper skirt panels an outward slide
// of the pivot that keeps the panel off the thighs.
struct ClothSpringBone {
    Transform* bone = nullptr;
    // For a lower skirt segment, the index in the skirt list of the upper
    // segment that is its parent bone; -1 for none. An index, not a pointer,
    // so that the list may grow without leaving it dangling.
    int parentSkirt = -1;
    Quaternion bindLocalRot;
    Vector3 outAxisLocal{1, 0, 0};   // a positive turn swings the bone away from the body
    Vector3 swayAxisLocal{0, 0, 1};  // the outward radial direction
    Vector3 hangDirLocal{0, -1, 0};
    float segLen = 0.145f;
    float radialAngle = 0;  // radians; 0 straight ahead, positive toward the right
    float forwardDot = 1;   // +1 at the front, -1 at the back
    float depth = 0;        // 0 upper, 1 lower segment
    bool isRibbon = false;
    float outAngle = 0, outVel = 0;
    float swayAngle = 0, swayVel = 0;
    float renderOutAngle = 0;
    float smoothedOutAngle = 0;
    float idleClearance = 0;
    Vector3 bindLocalPos;
    Vector3 radialParent{0, 0, 1};  // outward, in the parent bone's frame
    float slide = 0, renderSlide = 0, idleSlide = 0;  // metres
    // How deep the rest pose already lies in each thigh, per sample fraction.
    std::optional<std::array<float, 4>> restRotL, restRotR;
    std::optional<std::array<float, 3>> restNearL, restNearR;
};

}  // namespace vestrel
