#pragma once
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace vestrel {

class Transform;

// A damped angular spring, stepped semi-implicitly (velocity first, then the
// angle from the new velocity) so that stiff springs stay stable at the
// longest frame the game allows. The angle is clamped; the velocity is not,
// so a spring pinned at a limit keeps pressing until its target lets go.
struct AngularSpring {
    float angle = 0, velocity = 0;

    void Step(float target, float stiffness, float damping, float dt, float lo, float hi) {
        velocity += dt * (stiffness * (target - angle) - damping * velocity);
        angle = Clamp(angle + dt * velocity, lo, hi);
    }
    // Outside the frame loop (an edit-time preview) the spring is placed on its target.
    void Place(float target, float lo, float hi) { angle = Clamp(target, lo, hi); }

private:
    static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
};

// One pivot of a spring chain: the pivot turns so that its tip, a point
// fixed in the pivot's rest frame, trails behind motion, sags under gravity
// and swings back under stiffness.
struct SpringBone {
    Transform* pivot = nullptr;
    Vector3 tipLocal{0, -0.25f, 0};  // the tip in the pivot's own frame at rest
    float stiffness = 0.1f;          // share of the way back to rest per step
    float drag = 0.5f;               // share of the velocity lost per step
    Vector3 springForce;             // a constant pull per step, in world metres
    // Limits of the swing about the pivot's rest y and z axes, in degrees.
    bool limitY = false, limitZ = false;
    float minY = 0, maxY = 0, minZ = 0, maxZ = 0;

    // Filled by SpringManager::Initialize.
    Quaternion restLocal;
    float length = 0;
    Vector3 tip, previousTip;
};

// Steps a set of spring bones at a fixed rate, whatever the frame rate: the
// frame time is banked and spent in whole steps, at most MaxSteps a frame,
// so a slow frame can neither fling the chains nor stall the game.
class SpringManager {
public:
    static constexpr int MaxSteps = 4;
    float rate = 60;                 // steps per second
    Vector3 gravity{0, -9.8f, 0};    // metres per second squared
    float dynamicRatio = 1;          // how much of gravity acts on the chains
    bool angleLimits = true;
    std::vector<SpringBone> bones;   // parents before children

    // Takes each pivot's current pose as its rest.
    void Initialize();
    void InitializeBone(SpringBone& bone);
    // Banks dt (negative or non-finite counts as 0) and runs the whole steps it allows.
    // Returns the number of steps run.
    int Update(float dt);
    // Back to rest with no motion.
    void Reset();

    // Turns a direction given in a frame whose rest direction is `rest` so
    // that its swing about `axis` lies within lo..hi degrees; directions with
    // no extent across the axis are left alone.
    static Vector3 LimitSwing(Vector3 dir, Vector3 rest, Vector3 axis, float lo, float hi);

private:
    void StepBone(SpringBone& bone, float h);
    float bank_ = 0;
};

}  // namespace vestrel
