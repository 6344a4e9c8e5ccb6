#pragma once
#include <array>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "performers/PerformerMotion.h"

namespace vestrel {

struct DirectorContext;

// The finish-line ending: once every finisher has waited a moment, the group
// walks to a formation facing open space and strikes the course's pose, and
// the camera cranes round it until the player takes it over with a drag or
// the wheel. A run start clears it whole.
class RunEnding {
public:
    struct State {
        std::array<float, 3> wait{};  // seconds each slot has stood finished
        bool staged = false;
        bool hideUi = false;  // the player hid the result card to look at the group
        bool userMovedCamera = false;
        bool camBlendPrimed = false;  // the run camera's last pose is the entry to blend from
        float hideUiBlend = 0;
        float clock = -1;
        float orbitYaw = 0;
        float orbitPitch = 0;
        bool pressing = false;
        bool orbiting = false;
        Vector3 centre;
        Vector3 facing{0, 0, 1};
        float halfWidth = 0;
        std::array<Vector3, 3> from{}, to{};
        std::array<Quaternion, 3> fromRot{Quaternion::identity, Quaternion::identity, Quaternion::identity};
        std::array<Quaternion, 3> toRot{Quaternion::identity, Quaternion::identity, Quaternion::identity};
        std::array<bool, 3> mirror{};
        std::array<float, 3> lean{};
        std::array<float, 3> spinSign{1, 1, 1};
        float baseLookYaw = 0, baseLookElevation = 0;
        float craneYawLast = 0, cranePitchLast = 0;
        Vector3 camEntryFocus;
        Vector3 camEntryDir{0, 0, 1};
        float camEntryDist = 0;
        Vector2 pressPosition;
    };
    State state;

    explicit RunEnding(DirectorContext& ctx) : ctx(ctx) {}

    void PoseEndings(float seconds);
    void StageEnding(PerformerMotion::EndingPose pose);
    void FrameEnding(Vector3& focus, Vector3& direction, float& distance, bool snap);
    void HandleEndingPointer();
    void TakeEndingCameraControl();

private:
    DirectorContext& ctx;
};

}  // namespace vestrel
