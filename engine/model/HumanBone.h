#pragma once
#include <optional>
#include <string_view>

namespace vestrel {

// The roles of a humanoid skeleton: trunk, head, arms, legs, then three
// segments of each thumb and finger (proximal, intermediate, distal).
enum class HumanBone {
    Hips, Spine, Chest, UpperChest, Neck, Head, LeftEye, RightEye, Jaw,
    LeftShoulder, LeftUpperArm, LeftLowerArm, LeftHand,
    RightShoulder, RightUpperArm, RightLowerArm, RightHand,
    LeftUpperLeg, LeftLowerLeg, LeftFoot, LeftToes,
    RightUpperLeg, RightLowerLeg, RightFoot, RightToes,
    LeftThumbProximal, LeftThumbIntermediate, LeftThumbDistal,
    LeftIndexProximal, LeftIndexIntermediate, LeftIndexDistal,
    LeftMiddleProximal, LeftMiddleIntermediate, LeftMiddleDistal,
    LeftRingProximal, LeftRingIntermediate, LeftRingDistal,
    LeftLittleProximal, LeftLittleIntermediate, LeftLittleDistal,
    RightThumbProximal, RightThumbIntermediate, RightThumbDistal,
    RightIndexProximal, RightIndexIntermediate, RightIndexDistal,
    RightMiddleProximal, RightMiddleIntermediate, RightMiddleDistal,
    RightRingProximal, RightRingIntermediate, RightRingDistal,
    RightLittleProximal, RightLittleIntermediate, RightLittleDistal,
    Count
};

constexpr int HumanBoneCount = static_cast<int>(HumanBone::Count);

// The role's name as humanoid files spell it, lower camel case: "hips",
// "upperChest", "leftIndexIntermediate".
std::string_view HumanBoneName(HumanBone bone);
// The role of such a name (exact spelling); none for any other text.
std::optional<HumanBone> HumanBoneFromName(std::string_view name);
// The roles a skeleton needs to count as humanoid.
bool IsRequiredHumanBone(HumanBone bone);

}  // namespace vestrel
