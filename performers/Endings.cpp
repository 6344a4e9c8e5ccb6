// The finish-line ending of one performer: she idles in her home stance,
// eased in from her finishing pose; once the director stages the group
// ending she walks or turns to her spot, gathers herself, hits the course's
// pose with the others and holds it, breathing.
#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "performers/PerformerMath.h"
#include "performers/PerformerMotion.h"

namespace vestrel {

using namespace performer_math;

// Optional: SampleEnding tests it for null before the call.
PerformerMotion::MirrorSync PerformerMotion::RefitIdleDrapeHook = nullptr;

// Halfway through the overshoot, at 0.2 s, the result is 1.07. Body offsets use this raw value,
// while blend weights need it clamped to 1, as ApplyEnding does for h.
float PerformerMotion::EndingHitAmount(float clock) {
    float age = clock - EndingHit;
    if (age < 0) return 0;
    // Reaches the pose in 0.13 s with a 7 % overshoot that is gone by 0.35 s.
    return (1 + 0.07f * std::sin(Pi * Clamp01((age - 0.05f) / 0.3f))) * Ease(age, 0, 0.13f);
}

int PerformerMotion::EndingSteps(float travel) {
    // Single precision on purpose: 1.68 m is exactly 3.5 steps here, four once
    // ties go to even; a double quotient would fall just short of the tie.
    float steps = travel / 0.48f;
    // Two is the least, so 0.5 m, which rounds to one step, still gives two. A whole number
    // matters because ApplyEnding makes each step half a sine wave, and the feet are level again
    // only at whole steps.
    return std::max(2, static_cast<int>(std::nearbyint(steps)));
}

// Lists the bones below the performer, parents before children. The root itself is left out, so
// blending the pose doesn't touch her place on the course. The pointers are kept between samples,
// so a changed hierarchy needs the flag cleared and the list built again.
void PerformerMotion::CollectEndingBones() {
    endingBonesBuilt = true;
    endingBones.clear();
    // A std::function because the lambda has to call itself by name.
    std::function<void(Transform*)> walk = [&](Transform* t) {
        for (int i = 0; i < t->childCount(); ++i) {
            Transform* c = t->GetChild(i);
            endingBones.push_back(c);
            walk(c);
        }
    };
    walk(transform());
    endingFromPos.resize(endingBones.size());
    endingFromRot.resize(endingBones.size());
}

// Rebuilds the idle from scratch, adds the ending on top, then blends the result with the starting
// snapshot. The wait drives the idle and the blend; the clock drives the staged part and does
// nothing while negative.
void PerformerMotion::SampleEnding(EndingPose pose, float wait, float clock, float travel, bool mirror, float lean) {
    if (!std::isfinite(wait)) wait = 0;
    if (!endingBonesBuilt) CollectEndingBones();
    float previous = lastEndingAge;
    // A new ending starts when the idle has run since (SampleHomeIdle clears endingHeld) or when
    // the wait runs backwards. The snapshot has to come before PoseHome, which overwrites the
    // bones.
    if (!endingHeld || wait < lastEndingAge) {
        for (size_t i = 0; i < endingBones.size(); ++i) {
            endingFromPos[i] = endingBones[i]->localPosition();
            endingFromRot[i] = endingBones[i]->localRotation();
        }
        endingHeld = true;
        endingDrapeFitted = false;
        endingBreath = 0;
        // Makes the first time step zero, so the breath doesn't leap.
        previous = wait;
    }
    lastEndingAge = wait;

    // The body sway repeats after exactly 10 s, so wrapping its time shows no seam and keeps the
    // sine arguments small. The live noise has no such period and gets the unwrapped wait. Syncing
    // is put off, as the bones still change below.
    PoseHome(Mod(wait, 10), wait, HomeReaction::None, 0, false);
    ApplyEnding(pose, clock, travel, mirror, lean, std::max(0.0f, wait - previous));

    float k = Ease(wait, 0, 0.45f);
    if (k < 1)
        for (size_t i = 0; i < endingBones.size(); ++i) {
            Transform* t = endingBones[i];
            // Each sample blends from the fixed snapshot to the pose just built, not from the last
            // result, so the fade doesn't depend on the frame rate.
            t->SetLocalPositionAndRotation(Vector3::Lerp(endingFromPos[i], t->localPosition(), k),
                                           Quaternion::Slerp(endingFromRot[i], t->localRotation(), k));
        }
    // Once per ending, after the fade has finished and before the staged part moves her, so the
    // drape is fitted to the settled idle and not to a half-blended pose.
    if (clock <= 0 && k >= 1 && !endingDrapeFitted) {
        if (humanoidOverlay && RefitIdleDrapeHook) RefitIdleDrapeHook(*humanoidOverlay);
        endingDrapeFitted = true;
    }
    SyncMirror();
}

void PerformerMotion::ApplyEnding(EndingPose pose, float clock, float travel, bool mirror, float lean, float dt) {
    // Written so that a NaN clock returns too. Below here rotations are multiplied onto the
    // current ones, so the bones must come fresh from PoseHome or the ending would pile up from
    // call to call.
    if (!(clock >= 0)) return;
    CacheStrideRig();
    const float m = mirror ? -1.0f : 1.0f;
    float walkStart = 0, walkEnd = 0, turnEnd = 0;
    EndingWalkTiming(travel, walkStart, walkEnd, turnEnd);
    float arrive = Ease(clock, 0, 0.28f);

    float hitAge = clock - EndingHit;
    float hit = EndingHitAmount(clock);
    float h = Clamp01(hit);
    // Fades out as the hit comes in. The clamped h keeps the overshoot from turning this negative.
    float gather = Ease(clock, 1.37f, 1.91f) * (1 - h);

    // Breathing quickens at the hit and slows again over six seconds.
    float f = hitAge < 0 ? 0.25f : 0.8f - 0.55f * Ease(hitAge, 0.4f, 6.0f);
    // The phase is summed step by step because the rate changes; a sine of clock times rate would
    // jump whenever f moved. At f = 0.25 it runs at about 0.61 breaths a second, at 0.8 about
    // 0.97.
    endingBreath += 2 * Pi * (0.45f + 0.65f * f) * dt;
    float beta = std::sin(endingBreath);

    EndingStance gait;
    float swing = 0;
    if (travel > 0.16f) {
        // The inner max keeps the divisor positive when the walk ends almost at once.
        float u = Clamp01((clock - 0.05f) / std::max(walkEnd - 0.05f, 0.05f));
        // The sign tells which foot is in the air: positive lifts the lead foot, negative the back
        // one. For 1.68 m the angle ends at four times Pi, where both are down.
        float sigma = std::sin(Smooth(u) * static_cast<float>(EndingSteps(travel)) * Pi);
        // The root is zero at both ends and flat at 1 in the middle, so the stride grows from
        // standing and dies away before she stops. Walks under 0.55 m get smaller strides.
        float l = Clamp01(travel / 0.55f) * std::sqrt(Clamp01(1.35f * 4 * u * (1 - u)));
        float ls = l * sigma;
        gait.hips = {-0.02f * ls, 0.015f * l * std::fabs(sigma), 0};
        gait.pelvis = {0, -6.5f * ls, 2.5f * ls};
        gait.torso = {3.5f * l, 5 * ls, -1.8f * ls};
        gait.lead = {0, 0.068f * l * std::max(sigma, 0.0f), 0.155f * ls};
        gait.back = {0, 0.068f * l * std::max(-sigma, 0.0f), -0.155f * ls};
        // The lifted foot pitches to as much as -6 degrees and the other to 16. The signs differ
        // between these two lines because ls is negative while the back foot swings.
        gait.leadPitch = sigma > 0 ? -6 * ls : -16 * ls;
        gait.backPitch = sigma < 0 ? 6 * ls : 16 * ls;
        swing = ls;
    } else {
        // Too short to walk: she takes a single small step with the lead foot while turning, from
        // 0.1 s to 0.58 s.
        float e = std::sin(Pi * Clamp01((clock - 0.1f) / 0.48f));
        gait.hips = {-0.01f * e, 0.008f * e, 0};
        gait.lead = {0.015f * e, 0.036f * e, 0.035f * e};
        gait.leadPitch = 10 * e;
    }
    EndingStance gathered;
    gathered.hips = {0, pose == EndingPose::DoubleV ? -0.035f : 0.0f, -0.01f};
    gathered.torso = {10, 0, 0};
    // The stance uses the raw hit, so the body swings past the pose and settles back.
    EndingStance s = gait + gathered * gather + StanceFor(pose) * hit;
    if (pose == EndingPose::DoubleV && hitAge > 0) {
        EndingStance hop;
        hop.hips = {0, 0.11f, 0};
        hop.lead = hop.back = {0, 0.08f, 0};
        hop.leadPitch = hop.backPitch = 20;
        // Hips and feet rise and land in one arc, highest at 0.17 s; the clamp holds the sine at
        // its end afterwards.
        s = s + hop * std::sin(Pi * Clamp01(hitAge / 0.34f));
    }
    s.hips.y += 0.003f * f * beta;
    s.torso.x += -1.8f * f * beta;
    // PlaceEndingBody multiplies by m once more, so the two cancel and a given lean tips mirrored
    // and unmirrored runners the same way.
    s.torso.z += h * m * lean;
    PlaceEndingBody(s, m);
    for (Transform* c : {rigClavL, rigClavR})
        if (c) c->SetLocalRotation(Quaternion::Euler(-3 * f * beta, 0, 0) * c->localRotation());

    EndingHand hand = [this, mirror](bool lead, Vector3 offset, Vector3 pole, HandSign sign, float w, Vector3 fingers,
                                     Vector3 palm) {
        // Unmirrored, the lead hand is the right one; mirrored, the left. This has to agree with
        // leadRight in PlaceEndingBody.
        bool left = lead == mirror;
        w = Clamp01(w);
        StageHand(left, offset, pole, w, true);
        SignHand(left, sign, fingers, palm, w);
    };
    EndingBoth both = [&hand](Vector3 offset, Vector3 pole, HandSign sign, float w, Vector3 fingers, Vector3 palm) {
        hand(true, offset, pole, sign, w, fingers, palm);
        hand(false, offset, pole, sign, w, fingers, palm);
    };
    // Blends towards a fixed local rotation, so a later call covers an earlier one by its weight.
    // Pitch is the same for both sides; yaw and roll are mirrored.
    EndingHead head = [this, m](float pitch, float yaw, float roll, float w) {
        if (rigHead)
            rigHead->SetLocalRotation(Quaternion::Slerp(rigHead->localRotation(), Quaternion::Euler(pitch, m * yaw, m * roll), Clamp01(w)));
    };
    float y = 0.025f * std::fabs(swing) - 0.47f;
    // Each arm swings against the foot of its side: at a swing of 1 the lead foot is forward while
    // its hand is back at z = -0.085 and the other hand is at 0.165.
    hand(true, {0.08f, y, 0.04f - 0.125f * swing}, {1, -0.3f, -0.3f}, HandSign::Relaxed, arrive, Vector3::zero, Vector3::zero);
    hand(false, {0.08f, y, 0.04f + 0.125f * swing}, {1, -0.3f, -0.3f}, HandSign::Relaxed, arrive, Vector3::zero, Vector3::zero);
    // Fists at the chest and a nod while gathering.
    both({-0.1f, -0.17f, 0.21f}, {0.8f, -1, -0.1f}, HandSign::Fist, gather, Vector3::zero, Vector3::zero);
    head(9, 0, 0, gather);
    // Before the hit the face keeps the idle values, which ApplyEndingHands would overwrite.
    if (hit <= 0) return;
    ApplyEndingHands(pose, std::max(hitAge, 0.0f), h, hand, both, head);
    if (lean != 0 && rigHead) rigHead->SetLocalRotation(Quaternion::Euler(0, 0, 0.8f * lean * h) * rigHead->localRotation());
}

// Measures the legs first, moves pelvis and torso, then puts the legs back under the new hips.
// Without a pelvis or torso nothing moves.
void PerformerMotion::PlaceEndingBody(const EndingStance& s, float m) {
    if (!rigPelvis || !rigTorso) return;
    Transform* self = transform();
    auto inPelvis = [&](Transform* t) { return t ? rigPelvis->InverseTransformPoint(t->position()) : Vector3::zero; };
    auto inSelf = [&](Transform* t) { return t ? self->InverseTransformPoint(t->position()) : Vector3::zero; };
    auto shinPoint = [&](Transform* knee, Vector3 shin) { return knee ? self->InverseTransformPoint(knee->TransformPoint(shin)) : Vector3::zero; };
    // Thighs are remembered relative to the pelvis so that they follow it; boots and shin ends
    // relative to the performer so that they stay on the ground. All must be read before the
    // pelvis moves.
    Vector3 thighR = inPelvis(rigThighR), thighL = inPelvis(rigThighL);
    Vector3 bootR = inSelf(rigBootR), bootL = inSelf(rigBootL);
    Vector3 shinR = shinPoint(rigKneeR, shinEndR), shinL = shinPoint(rigKneeL, shinEndL);

    Vector3 shift = self->TransformVector({m * s.hips.x, s.hips.y, s.hips.z});
    rigPelvis->SetPosition(rigPelvis->position() + shift);
    rigTorso->SetPosition(rigTorso->position() + shift);
    rigPelvis->SetLocalRotation(Quaternion::Euler(s.pelvis.x, m * s.pelvis.y, m * s.pelvis.z) * rigPelvis->localRotation());
    rigTorso->SetLocalRotation(Quaternion::Euler(s.torso.x, m * s.torso.y, m * s.torso.z) * rigTorso->localRotation());
    PivotBelt(rigBelt, rigTorso->localRotation(), rigPelvis->localRotation());
    if (rigThighR) rigThighR->SetPosition(rigPelvis->TransformPoint(thighR));
    if (rigThighL) rigThighL->SetPosition(rigPelvis->TransformPoint(thighL));

    Leg right{rigThighR, rigKneeR, rigBootR, shinEndR}, left{rigThighL, rigKneeL, rigBootL, shinEndL};
    bool leadRight = m > 0;
    PlantEndingLeg(right, shinR, bootR, leadRight ? s.lead : s.back, leadRight ? s.leadPitch : s.backPitch, 1);
    PlantEndingLeg(left, shinL, bootL, leadRight ? s.back : s.lead, leadRight ? s.backPitch : s.leadPitch, -1);
}

// The boot serves as the target twice: first it stands at the shin's end while AimLeg bends the
// leg, then it goes to its own place. The side turns step.x outward for either leg.
void PerformerMotion::PlantEndingLeg(const Leg& leg, Vector3 shinEndPoint, Vector3 bootPoint, Vector3 step, float pitch,
                                     float side) {
    if (!leg.hip || !leg.knee || !leg.boot || leg.shinEnd == Vector3::zero) return;
    Transform* self = transform();
    Vector3 o(step.x * side, step.y, step.z);
    leg.boot->SetPosition(self->TransformPoint(shinEndPoint + o));
    AimLeg(leg.hip, leg.knee, leg.boot, leg.shinEnd, Vector3::zero);
    leg.boot->SetPosition(self->TransformPoint(bootPoint + o));
    // Pitches about the performer's own right axis, whatever way the foot is turned.
    leg.boot->SetRotation(Quaternion::AngleAxis(pitch, self->right()) * leg.boot->rotation());
}

}  // namespace vestrel
