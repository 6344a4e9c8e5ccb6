// Strikes and kicks: the counter strike timed by distance so that the fist
// or boot meets the infected where the street places it, the low kick of the
// bicycle, the measured strike point, and the foot contact factory.
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "performers/FootContact.h"
#include "performers/PerformerMath.h"
#include "performers/PerformerMotion.h"

namespace vestrel {

using namespace performer_math;

namespace {
// Not clamped, so the callers below clamp their weights before passing them in.
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// Metres of travel that one whole counter strike takes.
constexpr float StrikeSpan = 3.4f;
// Progress at the moment of contact. With the span above, a strike begins 0.42 * 3.4 = 1.43 m
// before the hit point and ends 1.97 m after it.
constexpr float HitProgress = 0.42f;
// Contact points in the local space of the wrist and the boot; MeasureStrike carries them through
// the posed bone.
const Vector3 PunchPoint(-0.0267f, -0.0431f, 0.0856f);
const Vector3 KickPoint(0, -0.04f, 0.14f);
// Where the fist or boot roughly is at the hit on the generated bodies, for a
// body without the measured bone: in front, on the striking side.
const Vector3 FallbackPunch(-0.2f, 1.3f, 0.55f);
const Vector3 FallbackKick(0.15f, 0.9f, 0.75f);
}  // namespace

std::unique_ptr<FootContact> PerformerMotion::MakeFootContact(Transform* runner) {
    CacheStrideRig();
    return std::make_unique<FootContact>(runner, rigBootL, rigBootR);
}

// Really poses the performer: the rail clip is sampled at the strike's distance (71.0026 for the
// punch, 69.5 for the kick), the strike is laid over it at its hit, and the contact point is read
// off the bone. The performer is left in that pose, so sample it again before showing it.
Vector3 PerformerMotion::MeasureStrike(bool punch) {
    CacheStrideRig();
    Sample(FirstRail + StrikeOffset(punch), true);
    SampleCounterStrike(0, punch);
    Transform* bone = punch ? rigWristL : rigBootR;
    if (!bone) {
        if (!warnedStrikeBone)
            Log::Warning("Performer \"" + gameObject()->name() + "\" has no " + (punch ? "left wrist" : "right boot") +
                         ": its strike lands at a fixed point");
        warnedStrikeBone = true;
        return punch ? FallbackPunch : FallbackKick;
    }
    // Out to world space through the bone, then back into performer space, so the result does not
    // depend on where the performer stands.
    return transform()->InverseTransformPoint(bone->TransformPoint(punch ? PunchPoint : KickPoint));
}

void PerformerMotion::SampleCounterStrike(float metresFromHit, bool punch) {
    // Distance drives the pose, not time: 0.68 m before the hit gives -0.2 + 0.42 = 0.22, and the
    // hit itself gives 0.42 at any running speed.
    float p = metresFromHit / StrikeSpan + HitProgress;
    // Written as a negation so that a not-a-number distance is turned away too. Nothing is reset
    // or posed on this path.
    if (!(p > 0 && p < 1)) return;
    // The punch takes the left side and the kick the right, the same wrist and boot that
    // MeasureStrike reads.
    ApplyBasicAttack(p, !punch, punch ? -1.0f : 1.0f, false);
}

void PerformerMotion::SampleStreetKick(float progress) { ApplyBasicAttack(progress, true, 1, true); }

void PerformerMotion::RecordAttackPose() {
    CacheStrideRig();
    if (attackJoints.empty()) {
        // Must hold exactly AttackCount entries, since the loop below indexes by that constant. A
        // bone the rig lacks keeps its place as null and is skipped.
        attackJoints = {rigPelvis,  rigTorso,  rigSpine,    rigHead,   collarAnchor, rigClavL, rigArmL,
                        rigForearmL, rigWristL, rigClavR,   rigArmR,   rigForearmR,  rigWristR, rigThighL,
                        rigKneeL,   rigBootL,  rigThighR,   rigKneeR,  rigBootR};
        preAttackRotations.assign(AttackCount, Quaternion::identity);
        preAttackPositions.assign(AttackCount, Vector3::zero);
    }
    for (int i = 0; i < AttackCount; ++i)
        if (Transform* t = attackJoints[i]) {
            preAttackRotations[i] = t->localRotation();
            preAttackPositions[i] = t->localPosition();
        }
    hasAttackPose = true;
}

void PerformerMotion::ApplyBasicAttack(float progress, bool isKick, float sideSign, bool lowTap) {
    // Comes before RecordAttackPose, so that the snapshot is taken after the previous strike has
    // been reset.
    ResetBasicAttack();
    const float p = progress;
    if (!(p > 0.001f && p < 0.999f)) return;
    RecordAttackPose();
    // A missing or not-a-number side counts as the right.
    const float g = sideSign < 0 ? -1.0f : 1.0f;
    // Wind-up: a half sine that peaks at progress 0.13 and is back to zero at 0.26.
    const float a = p < 0.28f ? std::sin(Pi * Clamp01(p / 0.26f)) : 0.0f;
    // Strike: rises from 0.16 to 0.35, holds, and fades from 0.56 to 0.94. At the hit (0.42) the
    // wind-up is 0 and this is 1, so the pose is fully extended.
    const float o = Ease(p, 0.16f, 0.35f) * (1 - Ease(p, 0.56f, 0.94f));
    const float w = Clamp01(std::max(0.85f * a, o));
    BasicAttackSide = g;
    BasicAttackIsKick = isKick;
    BasicAttackWeight = w;
    if (!isKick) ApplyPunch(p, g, a, o, w);
    else if (lowTap) ApplyLowKick(p, g, a, o);
    else ApplyFullKick(p, g, o);
    // Last, so that the mirror gets the finished pose.
    SyncMirror();
}

void PerformerMotion::ApplyPunch(float p, float g, float a, float o, float w) {
    // The yaw changes sign between wind-up and strike: 16 degrees one way, then 26 the other. The
    // head takes back 0.8 of it and so stays turned mostly forward.
    const float pitch = 8.5f * o + 2 * a, yaw = g * (16 * a - 26 * o);
    TwistUpperBody(pitch, yaw, g * (5.5f * o - 3.5f * a), -0.8f * yaw, -0.55f * pitch);
    const bool left = g < 0;
    Turn(left ? rigClavL : rigClavR, -4 * o, g * (7 * a - 14 * o), 0);
    // The arm has its own, shorter envelope and draws back from 0.48, while the body holds until
    // 0.56. At full extension the reach is (-0.06 g, -0.02, 0.68), slightly across the body.
    const float k = Clamp01(Ease(p, 0.14f, 0.30f) * (1 - Ease(p, 0.48f, 0.76f)));
    ReachArm(left, {g * (0.14f - 0.2f * k), -0.15f + 0.13f * k, 0.08f + 0.6f * k}, {0.82f * g, -0.35f, -0.25f}, w);
    ReachArm(!left, {-0.14f * g, -0.08f, 0.24f}, {-0.68f * g, -0.92f, -0.18f}, 0.9f * o);
}

void PerformerMotion::ApplyLowKick(float p, float g, float a, float o) {
    const float pitch = -11.5f * o, yaw = g * (8 * a - 17 * o);
    // Keeps the body quiet: a full strike yaw of 17 degrees becomes 4.76.
    const float s = 0.28f;
    TwistUpperBody(s * pitch, s * yaw, s * (-8.5f * g * o), s * (-0.72f * yaw), s * (-0.72f * pitch));
    const bool left = g < 0;
    // The upper body has already turned by now; without a usable leg only the kick itself is left
    // out.
    if (!LegReady(left)) return;
    Transform* boot = left ? rigBootL : rigBootR;
    Transform* thigh = left ? rigThighL : rigThighR;
    const Vector3 B = transform()->InverseTransformPoint(boot->position());
    const Vector3 H = transform()->InverseTransformPoint(thigh->position());
    // The leg's own envelopes: E lifts the boot to a bent position under the hip, X then extends
    // it. At X = 1 the goal is the extended point whatever E is; with both at 0 the boot stays
    // where the clip put it.
    const float c = p < 0.34f ? std::sin(Pi * Clamp01(p / 0.3f)) : 0.0f;
    const float E = Clamp01(0.85f * c);
    const float X = Clamp01(Ease(p, 0.17f, 0.35f) * (1 - Ease(p, 0.56f, 0.90f)));
    // The extended height is above the performer's origin, not the hip: the
    // boot reaches the bicycle whatever the idol's leg length.
    Vector3 goal(Lerp(Lerp(B.x, H.x + 0.14f * g, E), H.x + 0.38f * g, X), Lerp(Lerp(B.y, H.y - 0.56f, E), 0.48f, X),
                 Lerp(Lerp(B.z, H.z + 0.19f, E), H.z + 0.51f, X));
    StepFoot(left, goal, {0.18f * g, 0.38f, 1});
    Transform* knee = left ? rigKneeL : rigKneeR;
    Vector3 d = Normal(boot->position() - knee->position());
    // Skipped when boot and knee coincide, as there is then no direction to look along.
    if (d.sqrMagnitude() > 0.0001f)
        boot->SetRotation(Quaternion::Slerp(boot->rotation(), Quaternion::LookRotation(d, transform()->up()), 0.22f * X));
}

void PerformerMotion::ApplyFullKick(float p, float g, float o) {
    const float arc = std::sin(Pi * Clamp01((p - 0.05f) / 0.8f));
    const float T = Ease(p, 0.08f, 0.28f) * (1 - Ease(p, 0.56f, 0.86f));
    const float b = p < 0.3f ? std::sin(Pi * Clamp01(p / 0.26f)) : 0.0f;
    const float X = Ease(p, 0.16f, 0.34f) * (1 - Ease(p, 0.5f, 0.8f));
    if (rigPelvis) {
        // These lifts add to the current local position, which is why the strike snapshot keeps
        // positions as well as rotations.
        rigPelvis->SetLocalPosition(rigPelvis->localPosition() + Vector3(0, 0.34f * arc, 0));
        Turn(rigPelvis, -11 * X, -52 * g * T, 14 * g * X);
    }
    if (rigTorso) rigTorso->SetLocalPosition(rigTorso->localPosition() + Vector3(0, 0.34f * arc, 0));
    const float yaw = -48 * g * T;
    TwistUpperBody(-10 * X, yaw, 16 * g * X, -0.94f * yaw, 8 * X);

    const bool left = g < 0;
    if (LegReady(left)) {
        Transform* boot = left ? rigBootL : rigBootR;
        Transform* knee = left ? rigKneeL : rigKneeR;
        const Vector3 B = transform()->InverseTransformPoint(boot->position());
        const Vector3 H = transform()->InverseTransformPoint((left ? rigThighL : rigThighR)->position());
        const float C = Clamp01(0.85f * b), J = Clamp01(X);
        // Unlike the low kick, the extended height is taken from the hip, 0.19 below it, and the
        // hip is read after the body has moved.
        Vector3 goal(Lerp(Lerp(B.x, H.x + 0.12f * g, C), H.x + 0.12f * g, J), Lerp(Lerp(B.y, H.y - 0.36f, C), H.y - 0.19f, J),
                     Lerp(Lerp(B.z, H.z + 0.36f, C), H.z + 0.8f, J));
        StepFoot(left, goal, {0.76f * g, 0.38f, 0.54f});
        Vector3 d = Normal(boot->position() - knee->position());
        if (d.sqrMagnitude() > 0.0001f) {
            Vector3 forward = Normal(0.78f * d + 0.5f * g * transform()->right() + 0.35f * transform()->up());
            Vector3 up = Normal(0.65f * transform()->up() - 0.75f * g * transform()->right());
            boot->SetRotation(Quaternion::Slerp(boot->rotation(), Quaternion::LookRotation(forward, up), 0.85f * X));
        }
    }
    // The supporting foot tucks up during the jump.
    if (arc > 0.02f && LegReady(!left)) {
        Transform* boot = !left ? rigBootL : rigBootR;
        const Vector3 B = transform()->InverseTransformPoint(boot->position());
        const Vector3 H = transform()->InverseTransformPoint((!left ? rigThighL : rigThighR)->position());
        // Reaches the full tuck before the top of the jump, once the arc passes about 0.87.
        const float K = Clamp01(1.15f * arc);
        StepFoot(!left, Vector3::Lerp(B, {H.x - 0.12f * g, H.y - 0.44f, H.z - 0.22f}, K), {-0.3f * g, 0.25f, 0.92f});
    }
    ReachArm(left, {0.16f * g, -0.06f, 0.28f}, {0.8f * g, -0.78f, -0.18f}, 0.9f * o);
    ReachArm(!left, {-0.24f * g, -0.04f, -0.16f}, {-0.82f * g, -0.62f, -0.45f}, 0.88f * o);
}

// A zero shin end counts as no leg: StepFoot would otherwise put the boot right on the knee.
bool PerformerMotion::LegReady(bool left) const {
    Vector3 shin = left ? shinEndL : shinEndR;
    return (left ? rigThighL : rigThighR) && (left ? rigKneeL : rigKneeR) && (left ? rigBootL : rigBootR) &&
           shin != Vector3::zero;
}

void PerformerMotion::StepFoot(bool left, Vector3 goal, Vector3 pole) {
    if (!LegReady(left)) return;
    Transform* boot = left ? rigBootL : rigBootR;
    Transform* knee = left ? rigKneeL : rigKneeR;
    Vector3 shin = left ? shinEndL : shinEndR;
    // The boot first marks the target for the leg solver. Afterwards it is put back on the end of
    // the shin, so a goal out of reach cannot pull it off the leg.
    boot->SetPosition(transform()->TransformPoint(goal));
    AimLeg(left ? rigThighL : rigThighR, knee, boot, shin, pole);
    boot->SetPosition(knee->TransformPoint(shin));
}

void PerformerMotion::ReachArm(bool left, Vector3 reach, Vector3 pole, float weight) {
    Transform* arm = left ? rigArmL : rigArmR;
    Transform* elbow = left ? rigForearmL : rigForearmR;
    Transform* hand = left ? rigWristL : rigWristR;
    if (!arm || !elbow || !hand) return;
    AimTwoBone(arm, elbow, hand, transform()->TransformDirection(reach), transform()->TransformDirection(pole), weight);
}

void PerformerMotion::TwistSpineCarrying(float pitch, float yaw, float roll) {
    // Torso and spine shares add up to the whole turn: a yaw of 20 degrees is 9 here and 11 in the
    // spine.
    if (rigTorso) Turn(rigTorso, 0.42f * pitch, 0.45f * yaw, 0.45f * roll);
    if (!rigSpine || rigSpine == rigTorso) return;
    // The head and the collar do not hang under the spine: carry them along by hand.
    Vector3 headAt = rigHead ? rigSpine->InverseTransformPoint(rigHead->position()) : Vector3::zero;
    // Both offsets must be taken before the spine turns, or they would already describe the new
    // pose.
    Vector3 collarAt = collarAnchor ? rigSpine->InverseTransformPoint(collarAnchor->position()) : Vector3::zero;
    Quaternion before = rigSpine->rotation();
    Turn(rigSpine, 0.58f * pitch, 0.55f * yaw, 0.55f * roll);
    // The spine's turn in world space, hence multiplied from the left onto the carried bones.
    Quaternion delta = rigSpine->rotation() * Quaternion::Inverse(before);
    for (auto [bone, at] : {std::pair<Transform*, Vector3>{rigHead, headAt}, {collarAnchor, collarAt}})
        if (bone) {
            bone->SetPosition(rigSpine->TransformPoint(at));
            bone->SetRotation(delta * bone->rotation());
        }
}

void PerformerMotion::TwistUpperBody(float pitch, float yaw, float roll, float headCounterYaw, float headCounterPitch) {
    TwistSpineCarrying(pitch, yaw, roll);
    // After the carrying, because the head has just taken on the spine's turn and this takes part
    // of it back.
    Turn(rigHead, headCounterPitch, headCounterYaw, -0.4f * roll);
}

}  // namespace vestrel
