// The four burst moves: a wind-up, a strike, a hold and a release over a
// progress of 0 to 1, posed over the run pose of the same frame with the
// strike snapshot, so a move never builds up across frames.
#include <algorithm>

#include "engine/core/Transform.h"
#include "performers/PerformerMath.h"
#include "performers/PerformerMotion.h"

namespace vestrel {

using namespace performer_math;

namespace {

// One foot's target: x and z are offsets from its thigh, y a height above
// the performer's origin.
struct FootStep {
    Vector3 target;
    float weight;
    Vector3 pole;
};
struct ArmStep {
    Vector3 reach, pole;
    float weight;
};
struct BurstRow {
    float pelvisLift;  // up when positive
    Vector3 twist;
    FootStep right, left;
    ArmStep rightArm, leftArm;
};

// f: wind-up, s: strike, h: weight, o: strike share.
BurstRow RowFor(BurstStyle style, float f, float s, float h, float o) {
    switch (style) {
        case BurstStyle::MartialPalm:
            return {-0.095f * h,
                    {14 * s - 5 * f, 28 * s - 24 * f, 5.5f * s - 5 * f},
                    {{0.18f, 0.03f, 0.36f}, Clamp01(0.92f * h), {0.32f, 0.36f, 1}},
                    {{-0.17f, 0.03f, -0.28f}, Clamp01(0.92f * h), {-0.26f, 0.32f, 1}},
                    {{0.24f - 0.1f * o, -0.18f + 0.1f * o, -0.06f + 0.68f * o}, {0.78f, -0.52f, -0.22f}, 0.94f * h},
                    {{-0.22f - 0.02f * o, -0.14f - 0.08f * o, 0.08f + 0.06f * o}, {-0.82f, -0.45f, -0.45f}, 0.9f * h}};
        case BurstStyle::HealBloom:
            return {0.09f * s + 0.03f * f,
                    {6 * f - 11 * s, 5 * s - 7 * f, 3 * f - 2.5f * s},
                    {{0.1f, 0.24f, -0.22f}, Clamp01(0.92f * s + 0.35f * f), {0.18f, 0.25f, 1}},
                    {{-0.06f, 0.09f, 0.14f}, Clamp01(0.85f * h), {-0.1f, 0.3f, 1}},
                    {{0.08f + 0.48f * o, 0.04f + 0.34f * o, 0.28f - 0.08f * o}, {0.82f, -0.52f, -0.2f}, 0.95f * h},
                    {{-0.08f - 0.48f * o, 0.04f + 0.34f * o, 0.28f - 0.08f * o}, {-0.82f, -0.52f, -0.2f}, 0.95f * h}};
        case BurstStyle::EclipseSnap:
            return {-0.03f * h,
                    {-5 * f - 2.5f * s, 14 * f - 12 * s, 3.2f * h},
                    {{0.04f, 0.03f, 0.28f}, Clamp01(0.9f * h), {0.14f, 0.35f, 1}},
                    {{-0.08f, 0.03f, -0.16f}, Clamp01(0.9f * h), {-0.14f, 0.3f, 1}},
                    {{0.26f + 0.08f * o, 0.34f + 0.1f * o, 0.24f + 0.12f * o}, {0.85f, -0.3f, -0.15f}, 0.96f * h},
                    {{-0.25f, -0.22f, 0.06f}, {-0.85f, -0.35f, -0.35f}, 0.86f * h}};
        default:  // the heel stomp, also for any value outside the four styles
            return {-0.055f * s,
                    {7.5f * s - 9.5f * f, 10 * s - 12 * f, 3.5f * s - 5.5f * f},
                    {{}, 1, {0.24f, 0.45f, 1}},  // two stages, see SampleBurst
                    {{-0.08f, 0.03f, -0.14f}, Clamp01(0.85f * h), {-0.12f, 0.32f, 1}},
                    {{0.3f + 0.12f * o, 0.28f - 0.54f * o, 0.26f}, {0.78f, -0.42f, -0.45f}, 0.9f * h},
                    {{-0.28f - 0.14f * o, 0.22f - 0.06f * o, 0.3f - 0.06f * o}, {-0.78f, -0.42f, -0.45f}, 0.9f * h}};
    }
}

bool IsStomp(BurstStyle style) {
    return style != BurstStyle::MartialPalm && style != BurstStyle::HealBloom && style != BurstStyle::EclipseSnap;
}

}  // namespace

PerformerMotion::BurstEnvelope PerformerMotion::BurstEnvelopeAt(float p) {
    const float f = Ease(p, 0, 0.23f) * (1 - Ease(p, 0.25f, 0.34f));
    const float s = Ease(p, 0.26f, 0.35f) * (1 - Ease(p, 0.68f, 0.98f));
    const float h = Clamp01(std::max(f, s));
    // The share is full as soon as the strike dominates.
    return {f, s, h, Clamp01(s / std::max(h, 0.001f))};
}

void PerformerMotion::SampleBurst(float progress, BurstStyle style) {
    ResetBasicAttack();
    const float p = progress;
    if (!(p > 0.001f && p < 0.999f)) return;
    RecordAttackPose();
    const BurstEnvelope e = BurstEnvelopeAt(p);
    const float f = e.windUp, s = e.strike, h = e.weight, o = e.share;
    const bool stomp = IsStomp(style);
    BasicAttackWeight = h;
    BasicAttackIsKick = stomp;
    BasicAttackSide = 1;

    const BurstRow row = RowFor(style, f, s, h, o);
    if (rigPelvis) rigPelvis->SetLocalPosition(rigPelvis->localPosition() + Vector3(0, row.pelvisLift, 0));
    TwistUpper(row.twist.x, row.twist.y, row.twist.z);
    for (bool left : {false, true}) {
        if (!LegReady(left)) continue;
        const Vector3 B = transform()->InverseTransformPoint((left ? rigBootL : rigBootR)->position());
        const Vector3 H = transform()->InverseTransformPoint((left ? rigThighL : rigThighR)->position());
        const FootStep& step = left ? row.left : row.right;
        Vector3 goal;
        if (stomp && !left) {
            // The knee comes up in the wind-up (never below 0.42 m), then the heel drives down in front.
            Vector3 lift = Vector3::Lerp(B, {H.x + 0.14f, std::max(H.y - 0.34f, 0.42f), H.z + 0.38f}, Clamp01(f));
            goal = Vector3::Lerp(lift, {H.x + 0.11f, 0.035f, H.z + 0.32f}, Clamp01(s));
        } else {
            goal = Vector3::Lerp(B, {H.x + step.target.x, step.target.y, H.z + step.target.z}, step.weight);
        }
        StepFoot(left, goal, step.pole);
    }
    ReachArm(false, row.rightArm.reach, row.rightArm.pole, row.rightArm.weight);
    ReachArm(true, row.leftArm.reach, row.leftArm.pole, row.leftArm.weight);
    SyncMirror();
}

void PerformerMotion::TwistUpper(float pitch, float yaw, float roll) {
    TwistSpineCarrying(pitch, yaw, roll);
    // A fixed counter-turn keeps the face toward the front.
    Turn(rigHead, -0.72f * pitch, -0.65f * yaw, -0.5f * roll);
}

Vector3 PerformerMotion::StompFootWorldPosition() {
    CacheStrideRig();
    return rigBootR ? rigBootR->position() : transform()->position();
}

}  // namespace vestrel
