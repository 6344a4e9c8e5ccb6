// The home stage idle: each idol breathes and sways in the stance of her
// presence, rebuilt from the rest clip every call, with a slow noise in the
// head, torso and wrists, a periodic smile, her signature gesture and the
// tap reaction on top. The opening and the endings start from it too.
#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "performers/PerformerMath.h"
#include "performers/PerformerMotion.h"
#include "performers/SnowStageStyle.h"

namespace vestrel {

using namespace performer_math;

namespace {

// One moment of a stance: phase is a time offset in seconds, lift and shift move the body up and
// sideways, and the two vectors are angles in degrees with the sway already in them.
struct HomeStance {
    float phase, lift;
    Vector3 pelvis, torso;
    float shift;
};

// Two waves drive everything, b with a period of 5 s and w with 10 s, and the phase keeps the
// performers out of step. Harin at time 0 is at t = 1.7, where w is about 0.88, so her pelvis yaw
// is -10.6 and her torso yaw 8.6: the two turn against each other.
HomeStance StanceOf(PerformerMotion::StagePresence p, float time) {
    using P = PerformerMotion::StagePresence;
    float k = 0;
    switch (p) {
        case P::Harin: k = 1.7f; break;
        case P::J: k = 3.2f; break;
        case P::Velvet: k = 4.6f; break;
        case P::Rose: k = 2.4f; break;
        default: break;
    }
    float t = time + k;
    float b = std::sin(0.4f * Pi * t), w = std::sin(0.2f * Pi * t);
    switch (p) {
        case P::Harin: return {k, 0, {4.2f, w - 11.5f, 0.7f * w + 4.4f}, {0.8f * b + 1, 9.5f - w, -0.6f * w - 3.8f}, -0.018f};
        case P::J: return {k, 0, {5.6f, 0.9f * w + 5.5f, 0.7f * w - 2.6f}, {0.8f * b + 3.2f, -4.8f - 0.9f * w, 2.8f - 0.6f * w}, 0.01f};
        case P::Snow: return {k, 0.07f, {5, 1.2f * w - 4.5f, 0.9f * w + 3.6f}, {0.9f * b + 2, 4.8f - 1.2f * w, -0.5f * w - 2.5f}, -0.012f};
        case P::Velvet: return {k, 0, {4.8f, 1.3f * w + 12, w - 5}, {0.7f * b - 0.5f, -1.2f * w - 11, 5.2f - 0.9f * w}, 0.02f};
        case P::Rose: return {k, 0, {5.8f, 1.5f * w - 6.5f, 1.1f * w + 4.6f}, {1.1f * b + 3.4f, 6.2f - 1.4f * w, -5.2f - w}, -0.015f};
        default: return {k, 0, {5, 1.2f * w - 4.5f, 0.9f * w + 3.6f}, {0.9f * b + 2, 4.8f - 1.2f * w, -0.8f * w - 4.2f}, -0.012f};
    }
}

// Scales the head movement in LiveIdle; torso, wrists and hand aims don't use it.
float LiveAmplitude(PerformerMotion::StagePresence p) {
    using P = PerformerMotion::StagePresence;
    switch (p) {
        case P::Mina: return 0.6f;
        case P::J: return 0.35f;
        case P::Snow: return 0.5f;
        default: return 1.0f;
    }
}

}  // namespace

// Gives the belt the rotation that, under the torso's, equals the pelvis's. The position is chosen
// so that the pivot point maps onto itself, so the belt turns about it instead of sliding. Call it
// again after either rotation changes.
void PerformerMotion::PivotBelt(Transform* belt, Quaternion torso, Quaternion pelvis) {
    if (!belt) return;
    Quaternion q = Quaternion::Inverse(torso) * pelvis;
    const Vector3 pivot(0, 0.078f, 0.006f);
    belt->SetLocalPositionAndRotation(pivot - q * pivot, q);
}

// The weights add up to 1, so the result stays within -1 and 1. Different seeds give movements
// that don't look alike.
float PerformerMotion::Wander(float t, float seed) {
    return 0.55f * std::sin(0.61f * t + seed) + 0.3f * std::sin(1.37f * t + 2.3f * seed) +
           0.15f * std::sin(2.71f * t + 4.1f * seed);
}

void PerformerMotion::SampleHomeIdle(float time) {
    // Lets the next SampleEnding take a new snapshot of the pose to blend from.
    endingHeld = false;
    PoseHome(time, time, HomeReaction::None, 0, true);
}

// The first time drives the stance; the live time drives noise and smile, so a caller can wrap or
// hold one without the other.
void PerformerMotion::SampleHomeIdle(float time, float liveTime, HomeReaction reaction, float reactionAge) {
    endingHeld = false;
    PoseHome(time, liveTime, reaction, reactionAge, true);
}

// Order matters here: the rest clip sets every bone it holds, the stance overwrites some, then
// gesture, noise and reaction build on that. Starting from the clip keeps the result from drifting
// over many calls. Callers that go on changing the bones pass sync as false and sync themselves.
void PerformerMotion::PoseHome(float time, float liveTime, HomeReaction reaction, float reactionAge, bool sync) {
    // A NaN or infinite time would spread through the sines into the bones.
    if (!std::isfinite(time)) time = 0;
    if (!std::isfinite(liveTime)) liveTime = 0;
    IdleClothTime = time;
    IsLocomotionActive = false;
    // Cleared first because the smile below is merged with max and could otherwise not fall again.
    FaceJoy = FaceEyesShut = FaceWink = RunFanSignWeight = 0;
    ReleaseLens();
    ResetExpressiveUnkeyed();
    SampleClip(rest, restBinding, warnedRest, "rest", 0);
    CacheStrideRig();
    if (snowStyle) snowStyle->Sample(0, 0);
    const bool snow = presence == StagePresence::Snow;

    HomeStance st = StanceOf(presence, time);
    // Has to use the same phase and waves as StanceOf, or the body's shift and its angles would
    // fall out of step.
    float t = time + st.phase;
    float b = std::sin(0.4f * Pi * t), w = std::sin(0.2f * Pi * t);
    Quaternion pelvisRot = Quaternion::Euler(st.pelvis), torsoRot = Quaternion::Euler(st.torso);
    if (rigPelvis) rigPelvis->SetLocalPositionAndRotation({0.004f * w + st.shift, 0.003f * b + st.lift + 0.976f, -0.012f}, pelvisRot);
    if (rigTorso) rigTorso->SetLocalPositionAndRotation({0.004f * w + st.shift, 0.003f * b + st.lift + 0.977f, -0.012f}, torsoRot);
    PivotBelt(rigBelt, torsoRot, pelvisRot);

    float c = (snow ? -4.0f : -2.0f) - 0.5f * b;
    if (rigClavL) rigClavL->SetLocalRotation(Quaternion::Euler(c, snow ? 4.0f : -3.0f, -2));
    if (rigClavR) rigClavR->SetLocalRotation(Quaternion::Euler(c, snow ? -4.0f : 4.5f, 2));
    if (rigArmL) rigArmL->SetLocalRotation(Quaternion::Euler(1.2f * b - 34, 46, 1.2f * w + 8));
    if (rigForearmL) rigForearmL->SetLocalRotation(Quaternion::Euler(0, 38, -104));
    if (rigWristL) rigWristL->SetLocalRotation(Quaternion::Euler(10, -14, 12));
    if (rigArmR) rigArmR->SetLocalRotation(Quaternion::Euler(-8, 10, -0.8f * b - 12));
    if (rigForearmR) rigForearmR->SetLocalRotation(Quaternion::Euler(16, -68, -24));
    if (rigWristR) rigWristR->SetLocalRotation(Quaternion::Euler(8, 14, -16));

    // Snow's raised hips need legs solved to reach planted boots; the others use fixed leg angles.
    if (snow) {
        PlantSnowFoot(rigThighR, rigKneeR, rigBootR, shinEndR, {0.092f, 0.092f, -0.018f}, 12);
        PlantSnowFoot(rigThighL, rigKneeL, rigBootL, shinEndL, {-0.092f, 0.092f, 0.045f}, -8);
    } else {
        PoseStageLeg(rigThighL, rigKneeL, rigBootL, {-0.086f, 0, -0.014f}, {-1.5f, -5, 3}, 3.5f, {-0.072f, 0.092f, -0.012f}, -8);
        PoseStageLeg(rigThighR, rigKneeR, rigBootR, {0.084f, 0, -0.008f}, {-10, 10, -4}, 14, {0.068f, 0.092f, 0.042f}, 12);
        // Snow's head is left to the rest clip and her costume.
        if (rigHead) rigHead->SetLocalRotation(Quaternion::Euler(-1.5f - 0.5f * b, 1.2f * w - 1.5f, 1.8f * w + 14));
    }
    // Both hands start relaxed and without an aim, so a gesture from the last call doesn't linger.
    SignHand(true, HandSign::Relaxed, Vector3::zero, Vector3::zero, 1);
    SignHand(false, HandSign::Relaxed, Vector3::zero, Vector3::zero, 1);
    SignatureIdle(t, b, w, liveTime);
    // After the gesture, because it turns the finger and palm aims as it finds them.
    LiveIdle(liveTime);

    float r = SampleHomeReaction(reaction, reactionAge);
    // Takes the stronger of the two, so a gesture or reaction that smiles more isn't weakened.
    FaceJoy = std::max(FaceJoy, HomeSmile(liveTime));
    // The greeting gives way while a reaction is showing.
    if (r <= 0 && snowStyle) snowStyle->Greet(transform(), t);
    if (rigPonytail) {
        Quaternion q = Quaternion::Euler(2 * b + 4, 3 * w + 5, -6 - 2 * w);
        const Vector3 root(0, 0.158f, -0.086f);
        // As with the belt, the offset keeps the root point still while the hair swings about it.
        rigPonytail->SetLocalPositionAndRotation(root - q * root, q);
    }
    if (!sync) return;
    SyncMirror();
    if (r > 0 && !lensEyes.empty()) ApplyLens(FaceEyesShut * 0.9f, FaceJoy * 0.86f, FaceJoy, FaceJoy);
}

// Sets the hip straight above the boot's target across the pelvis, plants the boot, then lets
// AimLeg fit the leg between them. Does nothing unless the whole leg is there.
void PerformerMotion::PlantSnowFoot(Transform* hip, Transform* knee, Transform* boot, Vector3 shinEnd, Vector3 target,
                                    float yaw) {
    if (!hip || !knee || !boot) return;
    if (rigPelvis) hip->SetPosition(rigPelvis->TransformPoint({target.x, 0, 0}));
    boot->SetLocalPositionAndRotation(target, Quaternion::Euler(0, yaw, 0));
    // The last vector points forward and a little outward on the side of the target.
    AimLeg(hip, knee, boot, shinEnd, {target.x < 0 ? -0.08f : 0.08f, 0, 1});
}

// Nothing is solved here: the leg angles and the boot's target are set separately, so they have to
// be tuned together or the boot parts from the shin. The hip keeps its present height.
void PerformerMotion::PoseStageLeg(Transform* hip, Transform* knee, Transform* boot, Vector3 hipOffset, Vector3 hipAngles,
                                   float kneePitch, Vector3 target, float yaw) {
    if (hip) hip->SetLocalPositionAndRotation({hipOffset.x, hip->localPosition().y, hipOffset.z}, Quaternion::Euler(hipAngles));
    if (knee) knee->SetLocalRotation(Quaternion::Euler(kneePitch, 0, 0));
    if (boot) boot->SetLocalPositionAndRotation(target, Quaternion::Euler(0, yaw, 0));
}

void PerformerMotion::LiveIdle(float t) {
    // Spreads the seeds so that two performers don't move alike.
    float s0 = 1.91f * static_cast<float>(presence);
    float a = LiveAmplitude(presence);
    // The sixth power leaves just the tops of the sine: at half height it gives only about 0.016.
    // The result is a short nod about every 7.6 s.
    float nod = std::pow(std::max(0.0f, std::sin(0.83f * t + s0)), 6.0f);
    Turn(rigHead, (3 * nod + 2.2f * Wander(t, s0 + 1)) * a, 5.5f * a * Wander(0.9f * t, s0 + 2), 2.6f * a * Wander(1.1f * t, s0 + 3));
    Turn(rigTorso, 0.6f * Wander(0.7f * t, s0 + 4), 1.2f * Wander(0.8f * t, s0 + 5), 0);
    auto drift = [&](Transform* wrist, float s) {
        Turn(wrist, 4 * Wander(1.2f * t, s), 3 * Wander(1.05f * t, s + 1), 5 * Wander(0.95f * t, s + 2));
    };
    drift(rigWristL, s0 + 6);
    drift(rigWristR, s0 + 9);
    // A hand with no aim keeps none: turning it would invent a direction.
    auto turn = [&](Vector3 v, float s) {
        if (v.sqrMagnitude() < 0.000001f) return v;
        return Quaternion::Euler(5 * Wander(1.15f * t, s), 6 * Wander(0.95f * t, s + 1), 0) * v;
    };
    // Finger and palm aims of one hand share a seed and so get the same rotation, which keeps the
    // angle between them.
    LeftFingerAim = turn(LeftFingerAim, s0 + 12);
    LeftPalmAim = turn(LeftPalmAim, s0 + 12);
    RightFingerAim = turn(RightFingerAim, s0 + 15);
    RightPalmAim = turn(RightPalmAim, s0 + 15);
}

// A resting smile for each performer plus a pulse every 9.5 s, shifted so that they don't smile in
// unison. Mina goes from 0.42 to 0.72, fully there from about 1.1 s to 3.6 s into her cycle. Any
// other presence returns 0 with no pulse.
float PerformerMotion::HomeSmile(float t) const {
    float base;
    switch (presence) {
        case StagePresence::Mina: base = 0.42f; break;
        case StagePresence::Harin: base = 0.18f; break;
        case StagePresence::J: base = 0.55f; break;
        case StagePresence::Snow: base = 0.30f; break;
        case StagePresence::Velvet: base = 0.10f; break;
        case StagePresence::Rose: base = 0.50f; break;
        default: return 0;
    }
    float phase = Clamp01(Frac(t / 9.5f + 0.23f * static_cast<float>(presence)));
    float pulse = Ease(phase, 0, 0.12f) * (1 - Ease(phase, 0.38f, 0.52f));
    float gain = presence == StagePresence::Velvet ? 0.2f : 0.3f;
    return Clamp01(base + gain * pulse);
}

}  // namespace vestrel
