/*
 * Maps humanoid bone roles to their spelled names and back, and tells which roles a skeleton must
 * have. One table, indexed by the enum's value, serves both directions, so a name and its role
 * cannot drift apart between the two lookups.
 */
#include "engine/model/HumanBone.h"

#include <array>

namespace vestrel {

namespace {

// The order must follow HumanBone exactly: "hips" stands at 0 and "leftHand" at 12. One name too
// many fails to compile, while a missing one compiles and leaves an empty name at the end.
constexpr std::array<std::string_view, HumanBoneCount> Names = {
    "hips", "spine", "chest", "upperChest", "neck", "head", "leftEye", "rightEye", "jaw",
    "leftShoulder", "leftUpperArm", "leftLowerArm", "leftHand",
    "rightShoulder", "rightUpperArm", "rightLowerArm", "rightHand",
    "leftUpperLeg", "leftLowerLeg", "leftFoot", "leftToes",
    "rightUpperLeg", "rightLowerLeg", "rightFoot", "rightToes",
    "leftThumbProximal", "leftThumbIntermediate", "leftThumbDistal",
    "leftIndexProximal", "leftIndexIntermediate", "leftIndexDistal",
    "leftMiddleProximal", "leftMiddleIntermediate", "leftMiddleDistal",
    "leftRingProximal", "leftRingIntermediate", "leftRingDistal",
    "leftLittleProximal", "leftLittleIntermediate", "leftLittleDistal",
    "rightThumbProximal", "rightThumbIntermediate", "rightThumbDistal",
    "rightIndexProximal", "rightIndexIntermediate", "rightIndexDistal",
    "rightMiddleProximal", "rightMiddleIntermediate", "rightMiddleDistal",
    "rightRingProximal", "rightRingIntermediate", "rightRingDistal",
    "rightLittleProximal", "rightLittleIntermediate", "rightLittleDistal",
};

}  // namespace

// Count and values outside the enum give an empty view.
std::string_view HumanBoneName(HumanBone bone) {
    int i = static_cast<int>(bone);
    return i >= 0 && i < HumanBoneCount ? Names[static_cast<size_t>(i)] : std::string_view();
}

std::optional<HumanBone> HumanBoneFromName(std::string_view name) {
    // Compares case by case through the table, so "Hips" finds nothing.
    for (int i = 0; i < HumanBoneCount; ++i)
        if (Names[static_cast<size_t>(i)] == name) return static_cast<HumanBone>(i);
    return std::nullopt;
}

bool IsRequiredHumanBone(HumanBone bone) {
    // Fifteen roles: hips, spine, head and three segments of each limb. Chest, neck, shoulders,
    // toes, eyes, jaw and fingers may be absent.
    switch (bone) {
        case HumanBone::Hips: case HumanBone::Spine: case HumanBone::Head:
        case HumanBone::LeftUpperArm: case HumanBone::LeftLowerArm: case HumanBone::LeftHand:
        case HumanBone::RightUpperArm: case HumanBone::RightLowerArm: case HumanBone::RightHand:
        case HumanBone::LeftUpperLeg: case HumanBone::LeftLowerLeg: case HumanBone::LeftFoot:
        case HumanBone::RightUpperLeg: case HumanBone::RightLowerLeg: case HumanBone::RightFoot:
            return true;
        default:
            return false;
    }
}

}  // namespace vestrel
