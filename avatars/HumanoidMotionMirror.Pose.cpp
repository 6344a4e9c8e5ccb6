/*
 * Carries the performer's current pose over to the bound model. SyncPose first puts the recorded
 * bones back in their bind pose, then works from parent to child: hips, spine chain, head, legs,
 * feet, clavicles, arms and hands. World rotations are written throughout, so a parent turned late
 * would drag along children already placed. Ground then shifts the finished body to the right
 * height, and the face and secondary motion follow. The turn that SolveTwoBoneLimb returns for an
 * arm feeds ApplyUpperArmCounterTwist, and the rest measurements come from Bind.
 */
#include <algorithm>
#include <cmath>

#include "avatars/HumanoidMotionMirror.h"
#include "avatars/MirrorMath.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace vestrel {

using namespace mirror_math;

namespace {
// A rig bone's root-relative turn away from its stored rest rotation.
Quaternion Delta(Quaternion inv, Transform* bone, Quaternion rest) {
    return (inv * bone->rotation()) * Quaternion::Inverse(rest);
}
}  // namespace

void HumanoidMotionMirror::SyncPose() {
    if (!bound || !source || !targetRoot) return;
    const PerformerMotion& p = *source;
    Transform* sRoot = source->transform();
    Quaternion R = sRoot->rotation(), I = Quaternion::Inverse(R);

    // Several later steps add a turn to whatever rotation a bone already has. Without this reset
    // the clavicle, limb and twist turns would pile up from one sync to the next.
    for (std::size_t i = 0; i < resetBones.size(); ++i) resetBones[i]->SetLocalPositionAndRotation(resetLocalPos[i], resetLocalRots[i]);

    Quaternion pelvisDelta = Quaternion::identity;
    float bounce = 0;
    if (Transform* pelvis = p.RigPelvis()) {
        pelvisDelta = Delta(I, pelvis, srcPelvisRestRoot);
        hips->SetRotation(R * pelvisDelta * vadHipsBindRoot);
        // The pelvis offset from rest is scaled by leg length, so a model with longer legs moves
        // further. With legs of 0.86 against 0.80 the ratio is 1.075, and a dip of 0.10 becomes
        // 0.1075. The bounce keeps the unscaled value.
        Vector3 d = sRoot->InverseTransformPoint(pelvis->position()) - srcRestPelvisLocal;
        bounce = d.y;
        float ratio = vadLegLen / std::max(srcRestLegLen, 0.4f);
        hips->SetPosition(sRoot->TransformPoint(vadBindHipsLocal + d * ratio));
    }

    Quaternion upperDelta = pelvisDelta;
    Transform* torso = p.RigTorso() ? p.RigTorso() : p.RigSpine();
    if (torso) {
        Quaternion torsoDelta = Delta(I, torso, srcTorsoRestRoot);
        Quaternion spineDelta =
            p.RigSpine() && p.RigSpine() != torso ? Delta(I, p.RigSpine(), srcSpineRestRoot) : torsoDelta;
        // The spine goes 38% of the way from the pelvis turn to the torso turn, the chest 55% from
        // torso to rig spine, and the upper chest all the way. This spreads one bend over the
        // model's bones. With no separate rig spine, both turns are the same.
        if (spine) spine->SetRotation(R * Quaternion::Slerp(pelvisDelta, torsoDelta, 0.38f) * vadSpineBindRoot);
        if (chest) chest->SetRotation(R * Quaternion::Slerp(torsoDelta, spineDelta, 0.55f) * vadChestBindRoot);
        if (upperChest) upperChest->SetRotation(R * spineDelta * vadUpperChestBindRoot);
        upperDelta = spineDelta;
    }
    if (Transform* rigHead = p.RigHead()) {
        Quaternion headDelta = Delta(I, rigHead, srcHeadRestRoot);
        if (neck) neck->SetRotation(R * Quaternion::Slerp(upperDelta, headDelta, 0.35f) * vadNeckBindRoot);
        head->SetRotation(R * headDelta * vadHeadBindRoot);
    }

    Vector3 forward = sRoot->forward(), up = sRoot->up(), right = sRoot->right();
    SolveTwoBoneLimb(leftUpperLeg, leftLowerLeg, leftFoot, p.RigThighL(), p.RigKneeL(), p.RigBootL(), legLBendLocal,
                     forward, true, -1, nullptr, Vector3::zero);
    SolveTwoBoneLimb(rightUpperLeg, rightLowerLeg, rightFoot, p.RigThighR(), p.RigKneeR(), p.RigBootR(), legRBendLocal,
                     forward, true, 1, nullptr, Vector3::zero);
    // Feet come after the legs, since solving a leg would otherwise carry the foot off its world
    // rotation.
    ApplyFootRotation(leftFoot, p.RigBootL(), srcBootLRestRoot, vadFootLBindRoot, R, I);
    ApplyFootRotation(rightFoot, p.RigBootR(), srcBootRRestRoot, vadFootRBindRoot, R, I);

    // Elbows fall back to pointing behind the body, a little down and outward, which is why the
    // sideways term changes sign between the arms.
    Vector3 poleL = Normalize(-forward - 0.35f * up - 0.5f * right);
    Vector3 poleR = Normalize(-forward - 0.35f * up + 0.5f * right);
    // A falling pelvis lifts the shoulders: a bounce of -0.05 gives 1.6 degrees, and the limit of
    // 3.2 is reached at 0.1.
    float shrug = std::clamp(bounce * -32.0f, -3.2f, 3.2f);
    Quaternion upperTorsoWorld = R * upperDelta;
    // The clavicles move the shoulder joints, so they must be turned before the arms are aimed.
    ApplyClavicleMotion(leftShoulder, leftUpperArm, p.RigArmL(), p.RigForearmL(), srcArmLRestDir, upperTorsoWorld, shrug);
    ApplyClavicleMotion(rightShoulder, rightUpperArm, p.RigArmR(), p.RigForearmR(), srcArmRRestDir, upperTorsoWorld, shrug);

    float twistL = SolveTwoBoneLimb(leftUpperArm, leftLowerArm, leftHand, p.RigArmL(), p.RigForearmL(), p.RigWristL(),
                                    armLBendLocal, poleL, false, -1, sRoot, hips->position());
    ApplyUpperArmCounterTwist(leftUpperArm, leftUpperArmTwist1, leftUpperArmTwist2, leftLowerArm, twistL);
    float twistR = SolveTwoBoneLimb(rightUpperArm, rightLowerArm, rightHand, p.RigArmR(), p.RigForearmR(), p.RigWristR(),
                                    armRBendLocal, poleR, false, 1, sRoot, hips->position());
    ApplyUpperArmCounterTwist(rightUpperArm, rightUpperArmTwist1, rightUpperArmTwist2, rightLowerArm, twistR);

    float runBlend = EstimateHandRunFactor();
    PoseHands(runBlend, R, I);
    Ground(sRoot);
    ApplyFaceExpressions();

    secondaryPending = true;
    secondaryBounce = bounce;
    secondary.SyncPose(sRoot, SecondaryFrameNow(), bounce);
}

// Puts the lower sole at the performer root's height plus any lift. With a rest boot height of
// 0.09 and the lower boot now at 0.39, the lift is 0.30; a boot below rest gives none. The foot
// bones must be final, as their heights are read here. The lift is a root-space height added to a
// world one, which presumes an upright, unscaled root.
void HumanoidMotionMirror::Ground(Transform* sRoot) {
    const PerformerMotion& p = *source;
    if (!leftFoot || !rightFoot || !p.RigBootL() || !p.RigBootR()) return;
    float bootY = std::min(sRoot->InverseTransformPoint(p.RigBootL()->position()).y,
                           sRoot->InverseTransformPoint(p.RigBootR()->position()).y);
    float lift = std::max(0.0f, bootY - srcRestMinBootY);
    float footY = std::min(leftFoot->position().y, rightFoot->position().y) - vadFootSoleDrop;
    hips->SetPosition(hips->position() + Vector3::up * (sRoot->position().y + lift - footY));
}

float HumanoidMotionMirror::SolveTwoBoneLimb(Transform* upper, Transform* lower, Transform* end, Transform* srcUpper,
                                             Transform* srcLower, Transform* srcEnd, Vector3 bendPoleLocal,
                                             Vector3 fallbackPoleWorld, bool isLeg, float sideSign, Transform* sRoot,
                                             Vector3 hipsPos) {
    if (!upper || !lower || !end || !srcUpper || !srcLower || !srcEnd) return 0;
    Vector3 su = srcLower->position() - srcUpper->position();
    Vector3 sl = srcEnd->position() - srcLower->position();
    // Joints less than a millimetre apart give no usable direction. The zero returned also means
    // no counter-twist.
    if (su.sqrMagnitude() < 1e-6f || sl.sqrMagnitude() < 1e-6f) return 0;
    if (!isLeg && sRoot) {
        // A hand swinging past the hip is pushed out so it does not sink into it.
        Vector3 e = sRoot->InverseTransformPoint(srcEnd->position());
        Vector3 h = sRoot->InverseTransformPoint(hipsPos);
        // t is the wrist's outward distance from the model's hips. The push fades in from 0.08,
        // peaks at 0.048 when t is 0.17, and is back to zero at 0.26, so crossing either edge
        // causes no jump.
        float t = (e.x - h.x) * sideSign;
        if (t > 0.08f && t < 0.26f && e.y - h.y < 0.16f)
            sl = sl + sRoot->right() * (sideSign * 0.048f * std::sin(Mathf::PI * Mathf::Clamp01((t - 0.08f) / 0.18f)));
    }
    Vector3 u = Normalize(su), l = Normalize(sl);

    Vector3 c = Normalize(lower->position() - upper->position());
    if (c.sqrMagnitude() > 1e-6f) TurnWorld(upper, Quaternion::FromToRotation(c, u));

    // A nearly straight limb has no reliable bend direction, so the fallback pole rules up to a
    // bend length of 0.08 and the performer's own bend from 0.28. At 0.18 the two are mixed half
    // and half.
    Vector3 bend = Project(-l, u);
    float amount = Mathf::Clamp01((bend.magnitude() - 0.08f) / 0.2f);
    Vector3 pole = Project(fallbackPoleWorld, u);
    bool hasPole = Vector3::Dot(pole, pole) > 1e-6f;
    Vector3 want = Vector3::zero;
    if (amount > 0.01f && Vector3::Dot(bend, bend) > 1e-6f)
        want = SlerpDirection(Normalize(hasPole ? pole : bend), Normalize(bend), amount);
    else if (hasPole)
        want = Normalize(pole);
    float angle = 0;
    if (Vector3::Dot(want, want) > 1e-6f) {
        Vector3 cur = Project(upper->TransformDirection(bendPoleLocal), u);
        if (Vector3::Dot(cur, cur) > 1e-6f) {
            // Turning about u leaves the upper bone's aim alone and only swings the elbow or knee
            // around it. Legs are held to 55 degrees either way; arms have no limit.
            angle = SignedAngle(Normalize(cur), Normalize(want), u);
            if (isLeg) angle = std::clamp(angle, -55.0f, 55.0f);
            TurnWorld(upper, Quaternion::AngleAxis(angle, u));
        }
    }
    // The lower bone was carried along by both turns above, so its direction is read afresh here.
    c = Normalize(end->position() - lower->position());
    if (c.sqrMagnitude() > 1e-6f) TurnWorld(lower, Quaternion::FromToRotation(c, l));
    return angle;
}

// Passes on only 65% of the boot's turn from rest, so a boot pitched by 40 degrees pitches the
// foot by 26.
void HumanoidMotionMirror::ApplyFootRotation(Transform* foot, Transform* srcBoot, Quaternion srcRestRoot,
                                             Quaternion vadBindRoot, Quaternion sRootRot, Quaternion invSRoot) {
    if (!foot || !srcBoot) return;
    Quaternion turn = (invSRoot * srcBoot->rotation()) * Quaternion::Inverse(srcRestRoot);
    foot->SetRotation(sRootRot * Quaternion::Slerp(Quaternion::identity, turn, 0.65f) * vadBindRoot);
}

void HumanoidMotionMirror::ApplyClavicleMotion(Transform* clavicle, Transform* upperArm, Transform* srcUpper,
                                               Transform* srcLower, Vector3 restArmDirTorso, Quaternion upperTorsoWorld,
                                               float bounceShrugDeg) {
    if (!clavicle || !upperArm || !srcUpper || !srcLower) return;
    Vector3 a = srcLower->position() - srcUpper->position();
    if (a.sqrMagnitude() < 1e-6f) return;
    // The arm direction is compared with its rest in torso space, so turning the whole body does
    // not move the clavicles.
    Vector3 dd = Quaternion::Inverse(upperTorsoWorld) * Normalize(a) - restArmDirTorso;
    float protract = dd.z, elevate = dd.y;
    // An arm raised from hanging to straight ahead changes z and y by 1 each. Protraction is then
    // 11 degrees, and the shrug 18 - 2.6 = 15.4, cut to 14. Lowering the arm below rest adds no
    // downward shrug of its own.
    float protractDeg = std::clamp(protract * ClavicleProtractGain, ClavicleMaxRetract, ClavicleMaxProtract);
    float shrugDeg = std::clamp(std::max(0.0f, elevate) * ClavicleElevateGain - protract * ClaviclePumpRollGain +
                                    bounceShrugDeg, -7.5f, 14.0f);
    Vector3 F = upperTorsoWorld * Vector3::forward, Up = upperTorsoWorld * Vector3::up;
    Vector3 c = Normalize(upperArm->position() - clavicle->position());
    if (c.sqrMagnitude() < 1e-6f) return;
    Vector3 axis = Vector3::Cross(c, F);
    if (std::fabs(protractDeg) > 0.05f && axis.sqrMagnitude() > 1e-5f)
        TurnWorld(clavicle, Quaternion::AngleAxis(protractDeg, Normalize(axis)));
    // The first turn moved the upper arm, so the second axis must be taken from its new position.
    c = Normalize(upperArm->position() - clavicle->position());
    axis = Vector3::Cross(c, Up);
    if (axis.sqrMagnitude() > 1e-5f && std::fabs(shrugDeg) > 0.05f)
        TurnWorld(clavicle, Quaternion::AngleAxis(shrugDeg, Normalize(axis)));
}

// Takes the solver's turn back out through the twist bones, in shares that add up to the whole: 30
// degrees gives -20.4 and -9.6. Either twist bone may be missing.
void HumanoidMotionMirror::ApplyUpperArmCounterTwist(Transform* upperArm, Transform* twist1, Transform* twist2,
                                                     Transform* lowerArm, float appliedTwistDeg) {
    if (!upperArm || !lowerArm || std::fabs(appliedTwistDeg) < 0.1f) return;
    Vector3 axis = Normalize(lowerArm->position() - upperArm->position());
    if (axis.sqrMagnitude() < 1e-6f) return;
    if (twist1) TurnWorld(twist1, Quaternion::AngleAxis(-0.68f * appliedTwistDeg, axis));
    if (twist2) TurnWorld(twist2, Quaternion::AngleAxis(-0.32f * appliedTwistDeg, axis));
}

float HumanoidMotionMirror::EstimateHandRunFactor() {
    float target = source && source->IsLocomotionActive ? 1.0f : 0.0f;
    float dt = std::clamp(Time::deltaTime(), 0.008f, 0.04f);
    // Exponential easing at a rate of 10 per second. At 60 frames per second a step covers about
    // 15% of the gap, and the clamped time step keeps a long frame from exceeding 33%.
    float k = 1 - std::exp(-10 * dt);
    smoothedHandRunBlend += (target - smoothedHandRunBlend) * Mathf::Clamp01(k);
    return smoothedHandRunBlend;
}

}  // namespace vestrel
