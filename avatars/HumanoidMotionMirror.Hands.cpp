/*
 * Poses forearms, hands and fingers of the mirrored model. CacheRelaxedFingers measures a
 * bone-local curl axis and the relaxed and fist angles of each finger joint; PoseHands then rolls
 * the forearms, aims the hands and lastly bends the fingers. Finger bend travels as one curl
 * number, where 0 is the bind pose, 1 relaxed and 2 a fist, so signs, the running fist and attacks
 * can be blended before any angle is computed. The cache takes the current rotations as bind
 * rotations, so it must be filled while the model stands in its bind pose.
 */
#include <algorithm>
#include <cmath>

#include "avatars/HumanoidMotionMirror.h"
#include "avatars/MirrorMath.h"
#include "engine/core/Mathf.h"
#include "engine/core/PortableMath.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/model/Animator.h"

namespace vestrel {

using namespace mirror_math;

// Columns: thumb, index, middle, ring, little curl; index and middle spread.
const std::array<std::array<float, 7>, 7> HumanoidMotionMirror::SignShapes = {{
    {1, 1, 1, 1, 1, 0, 0},                      // Relaxed
    {2, 2, 2, 2, 2, 0, 0},                      // Fist
    {2, 0.05f, 0.05f, 2, 2, 9, -9},             // Peace
    {0.7f, 1.45f, 2, 2, 2, 0, 0},               // FingerHeart
    {1.7f, 0.1f, 0.1f, 2, 2, -2, 3},            // Salute
    {0.1f, 0.05f, 2, 2, 2, 0, 0},               // FingerGun
    {0.12f, 0.16f, 0.18f, 0.22f, 0.28f, -1.5f, 0},  // Cupped
}};

// The finger heart bends the index at its base with a nearly straight tip,
// and the thumb only at its base.
const std::array<HumanoidMotionMirror::SignJoint, 2> HumanoidMotionMirror::SignJoints = {{
    {HandSign::FingerHeart, 1, {1.5f, 0.7f, 0.2f}},
    {HandSign::FingerHeart, 0, {1.75f, 0.1f, 0}},
}};

const std::array<float, 5> HumanoidMotionMirror::RunFist = {1.85f, 1.85f, 1.9f, 1.95f, 2};

namespace {

// Relaxed and fist curl degrees by segment (rows) and finger index..little.
constexpr float RelaxedAngles[3][4] = {{7, 11, 16, 20}, {10, 15, 20, 24}, {6, 9, 11, 13}};
constexpr float FistAngles[3][4] = {{76, 80, 84, 86}, {90, 94, 96, 98}, {60, 64, 66, 68}};

// Keeps the index inside the table: a sign value beyond the seventh row reads that row.
std::size_t Row(HandSign s) { return std::min<std::size_t>(static_cast<std::size_t>(s), 6); }

// Flips `axis` when a small turn about it moves `from` away from `goal`.
Vector3 TowardGoal(Vector3 axis, Vector3 from, Vector3 goal, float testDeg) {
    Vector3 turned = Quaternion::AngleAxis(testDeg, axis) * from;
    return Vector3::Dot(goal, turned) < Vector3::Dot(goal, from) ? -axis : axis;
}

// A look rotation is defined only when its up is not along its forward;
// there it would roll the hand about an arbitrary axis.
bool CanLook(Vector3 f, Vector3 u) {
    float ff = Vector3::Dot(f, f), uu = Vector3::Dot(u, u);
    return ff > 0 && uu > 0 && Vector3::Cross(f, u).sqrMagnitude() > 1e-6f * ff * uu;
}

// Strictly below: a bone is not below itself, whatever IsChildOf answers for that case.
bool IsBelow(Transform* child, Transform* ancestor) { return child != ancestor && child->IsChildOf(ancestor); }

}  // namespace

void HumanoidMotionMirror::CacheRelaxedFingers(Animator& a, Transform* sRoot) {
    fingerBones.clear();
    // The knuckles have to be fetched before the finger sets, because AddFingerSet measures the
    // width of the hand from them.
    indexKnuckleL = a.GetBoneTransform(HumanBone::LeftIndexProximal);
    middleKnuckleL = a.GetBoneTransform(HumanBone::LeftMiddleProximal);
    littleKnuckleL = a.GetBoneTransform(HumanBone::LeftLittleProximal);
    indexKnuckleR = a.GetBoneTransform(HumanBone::RightIndexProximal);
    middleKnuckleR = a.GetBoneTransform(HumanBone::RightMiddleProximal);
    littleKnuckleR = a.GetBoneTransform(HumanBone::RightLittleProximal);
    using H = HumanBone;
    // The order carries meaning: three joints per finger from the knuckle outward, index to
    // little. AddFingerSet derives finger, segment and next joint from the position in the list.
    const H left[12] = {H::LeftIndexProximal,  H::LeftIndexIntermediate,  H::LeftIndexDistal,
                        H::LeftMiddleProximal, H::LeftMiddleIntermediate, H::LeftMiddleDistal,
                        H::LeftRingProximal,   H::LeftRingIntermediate,   H::LeftRingDistal,
                        H::LeftLittleProximal, H::LeftLittleIntermediate, H::LeftLittleDistal};
    const H right[12] = {H::RightIndexProximal,  H::RightIndexIntermediate,  H::RightIndexDistal,
                         H::RightMiddleProximal, H::RightMiddleIntermediate, H::RightMiddleDistal,
                         H::RightRingProximal,   H::RightRingIntermediate,   H::RightRingDistal,
                         H::RightLittleProximal, H::RightLittleIntermediate, H::RightLittleDistal};
    Vector3 forward = sRoot->forward(), rightDir = sRoot->right();
    // Both hands curl about the model's forward axis, so the right one gets the opposite sign. A
    // handSide of -1 stands for left.
    AddFingerSet(a, left, forward, 1, -1);
    AddFingerSet(a, right, forward, -1, 1);
    // The palm direction passed in points across the body: the model's right for the left hand,
    // its left for the right hand.
    AddThumbSet(a, H::LeftThumbProximal, H::LeftThumbIntermediate, H::LeftThumbDistal, H::LeftIndexIntermediate,
                H::LeftMiddleIntermediate, rightDir, forward, -1);
    AddThumbSet(a, H::RightThumbProximal, H::RightThumbIntermediate, H::RightThumbDistal, H::RightIndexIntermediate,
                H::RightMiddleIntermediate, -rightDir, forward, 1);
}

// Adds up to twelve joints; a bone the rig does not have is skipped. The thumb, finger 0, is left
// to AddThumbSet because it bends about other axes.
void HumanoidMotionMirror::AddFingerSet(Animator& a, const HumanBone (&bones)[12], Vector3 curlAxisWorld, float curlSign,
                                        float handSide) {
    Transform* indexK = handSide < 0 ? indexKnuckleL : indexKnuckleR;
    Transform* littleK = handSide < 0 ? littleKnuckleL : littleKnuckleR;
    // Points from the little finger's knuckle to the index's. It stays zero when either is
    // missing, which rules out a spread axis below.
    Vector3 across = indexK && littleK ? indexK->position() - littleK->position() : Vector3::zero;
    for (int i = 0; i < 12; ++i) {
        // Entry 7, for example, becomes segment 1 of finger 3, the middle joint of the ring
        // finger.
        int segment = i % 3, finger = std::min(i / 3, 3) + 1;
        Transform* bone = a.GetBoneTransform(bones[i]);
        if (!bone) continue;
        Vector3 curlAxisLocal = Normalize(bone->InverseTransformDirection(curlAxisWorld));
        if (curlAxisLocal.sqrMagnitude() < 0.01f) continue;
        FingerBone fb;
        fb.bone = bone;
        fb.bindLocalRot = bone->localRotation();
        fb.curlAxisLocal = curlAxisLocal;
        // The side is folded into the angle: the relaxed index knuckle stores 7 on the left and -7
        // on the right.
        fb.relaxedDegrees = RelaxedAngles[segment][finger - 1] * curlSign;
        fb.fistDegrees = FistAngles[segment][finger - 1] * curlSign;
        fb.finger = finger;
        fb.segment = segment;
        fb.sideSign = handSide;
        // Only the knuckle spreads, and its next joint gives the finger's direction. As segment 0
        // is never the last entry, i + 1 stays in range.
        Transform* next = segment == 0 ? a.GetBoneTransform(bones[i + 1]) : nullptr;
        if (next) {
            Vector3 dir = Normalize(next->position() - bone->position());
            // Perpendicular to both the curl axis and the finger, so a turn about it fans the
            // finger sideways instead of bending it.
            Vector3 s = Vector3::Cross(curlAxisWorld, dir);
            if (Vector3::Dot(s, s) > 1e-4f && Vector3::Dot(across, across) > 1e-6f) {
                // Oriented so that positive degrees lean toward the index side on either hand. The
                // 9 and -9 of Peace therefore part index and middle finger.
                s = TowardGoal(Normalize(s), dir, across, 5);
                fb.spreadAxisLocal = Normalize(bone->InverseTransformDirection(s));
            }
        }
        fingerBones.push_back(fb);
    }
}

// The thumb gets two axes: the base swings toward the index finger's middle joint, the outer
// joints toward the middle finger and the palm. Without the first two thumb joints or that index
// joint nothing is added; the last thumb joint and the middle finger are optional.
void HumanoidMotionMirror::AddThumbSet(Animator& a, HumanBone proxRole, HumanBone interRole, HumanBone distalRole,
                                       HumanBone indexInterRole, HumanBone middleInterRole, Vector3 palmInwardWorld,
                                       Vector3 forwardWorld, float handSide) {
    Transform* prox = a.GetBoneTransform(proxRole);
    Transform* inter = a.GetBoneTransform(interRole);
    Transform* indexInter = a.GetBoneTransform(indexInterRole);
    if (!prox || !inter || !indexInter) return;
    Transform* distal = a.GetBoneTransform(distalRole);
    Transform* middleInter = a.GetBoneTransform(middleInterRole);

    Vector3 t = Normalize(inter->position() - prox->position());
    Vector3 g = Normalize(indexInter->position() - prox->position());
    Vector3 goal1 = Normalize(g + 0.3f * palmInwardWorld);
    Vector3 a1 = Vector3::Cross(t, goal1);
    // The cross product vanishes when the thumb already points along its goal, so a fixed axis
    // stands in; TowardGoal still settles its sign.
    if (a1.sqrMagnitude() < 1e-4f) a1 = -handSide * forwardWorld;
    a1 = TowardGoal(Normalize(a1), t, goal1, 15);

    // When the distal or middle finger bone is missing, the direction measured from the base is
    // kept.
    if (distal) t = Normalize(distal->position() - inter->position());
    if (middleInter) g = Normalize(middleInter->position() - inter->position());
    Vector3 goal2 = Normalize(0.68f * palmInwardWorld + 0.72f * g);
    Vector3 a2 = Vector3::Cross(t, goal2);
    if (a2.sqrMagnitude() < 1e-4f) a2 = a1;
    a2 = TowardGoal(Normalize(a2), t, goal2, 15);

    // The angles carry no side sign here, unlike those of the fingers, because TowardGoal has
    // already turned the axis the right way for this hand.
    auto add = [&](Transform* bone, Vector3 axisWorld, float relaxed, float fist, int segment) {
        Vector3 local = Normalize(bone->InverseTransformDirection(axisWorld));
        if (local.sqrMagnitude() <= 0.01f) return;
        FingerBone fb;
        fb.bone = bone;
        fb.bindLocalRot = bone->localRotation();
        fb.curlAxisLocal = local;
        fb.relaxedDegrees = relaxed;
        fb.fistDegrees = fist;
        fb.finger = 0;
        fb.segment = segment;
        fb.sideSign = handSide;
        fingerBones.push_back(fb);
    };
    add(prox, a1, 8, 34, 0);
    add(inter, a2, 10, 42, 1);
    if (distal) add(distal, a2, 8, 26, 2);
}

// Curl of one joint for a sign, before any blending. It depends only on its arguments, so
// PoseHands can call it for both the base and the override sign at the same moment.
float HumanoidMotionMirror::SignCurl(const FingerBone& fb, HandSign sign, float time) {
    std::size_t finger = static_cast<std::size_t>(std::clamp(fb.finger, 0, 4));
    float c = SignShapes[Row(sign)][finger];
    // A joint entry replaces the row's value for its finger: the index in FingerHeart takes 1.5,
    // 0.7 and 0.2 from base to tip instead of 1.45 throughout.
    for (const SignJoint& j : SignJoints)
        if (j.sign == sign && j.finger == fb.finger) c = j.curl[std::clamp(fb.segment, 0, 2)];
    if (sign == HandSign::Relaxed || sign == HandSign::Cupped) {
        // Open hands breathe a little, each finger on its own phase.
        float amp = sign == HandSign::Relaxed ? 0.08f : 0.05f;
        // The right hand is shifted by 0.9 as well, so the two hands do not move in step.
        float phase = fb.finger * 1.7f + (fb.sideSign > 0 ? 0.9f : 0.0f);
        // Two sines of unlike speed hide the repetition. Together they reach at most 1.45 * amp,
        // so a relaxed curl stays within 1 ± 0.116.
        c += amp * std::sin(1.3f * time + phase) + 0.45f * amp * std::sin(2.9f * time + 1.3f * phase);
    }
    return c;
}

// Needs `source` to be set. The order matters: the forearm pass turns the hand, AimHand then
// measures the hand as it stands, and the fingers come last because their rotations are local to
// it.
void HumanoidMotionMirror::PoseHands(float runBlend, Quaternion R, Quaternion I) {
    const PerformerMotion& p = *source;
    Transform* sRoot = source->transform();
    ApplyForearmAndHandPose(leftLowerArm, leftLowerArmTwist, leftHand, handLThumbLocal, handLPalmLocal, -1, p.RigWristL(),
                            srcWristLRestRoot, sRoot, R, I, runBlend);
    ApplyForearmAndHandPose(rightLowerArm, rightLowerArmTwist, rightHand, handRThumbLocal, handRPalmLocal, 1,
                            p.RigWristR(), srcWristRRestRoot, sRoot, R, I, runBlend);

    // This weight lets the right hand hold its sign and aim during a run; it also takes the
    // running fist away from that hand below.
    float fan = p.RunFanSignWeight;
    HandSign baseL = HandSign::Relaxed, baseR = HandSign::Relaxed;
    HandSign overL = p.LeftSignOver, overR = p.RightSignOver;
    float wL = 0, wR = 0, aimR = fan * p.RightAimWeight;
    bool idle = p.IdleClothTime.has_value();
    if (idle) {
        baseL = p.LeftHandSign;
        baseR = p.RightHandSign;
        wL = p.LeftSignOverWeight;
        wR = p.RightSignOverWeight;
        float aimL = (1 - runBlend) * p.LeftAimWeight;
        // The larger share wins, so the aim does not drop while idle fades into a run. With
        // runBlend 0.8, fan 0.5 and full aim weight, it is max(0.2, 0.5) = 0.5.
        aimR = std::max((1 - runBlend) * p.RightAimWeight, fan * p.RightAimWeight);
        if (aimL > 0.01f)
            AimHand(leftHand, leftLowerArm, leftLowerArmTwist, indexKnuckleL, middleKnuckleL, littleKnuckleL, -1,
                    R * p.LeftFingerAim, R * p.LeftPalmAim, aimL);
    } else {
        // Outside idle only the right hand shows an override sign, and only as far as the fan
        // weight allows.
        wR = fan > 0.01f ? fan * p.RightSignOverWeight : 0.0f;
    }
    if (aimR > 0.01f)
        AimHand(rightHand, rightLowerArm, rightLowerArmTwist, indexKnuckleR, middleKnuckleR, littleKnuckleR, 1,
                R * p.RightFingerAim, R * p.RightPalmAim, aimR);

    float time = idle ? *p.IdleClothTime : Time::time();
    float attack = p.BasicAttackWeight;
    for (FingerBone& fb : fingerBones) {
        bool left = fb.sideSign < 0;
        HandSign base = left ? baseL : baseR, over = left ? overL : overR;
        float w = left ? wL : wR;
        float handShare = left ? 1.0f : 1 - fan;
        float c = SignCurl(fb, base, time);
        // Three blends follow one another, sign, running fist and attack, and a later one covers
        // the earlier at full weight.
        if (w > 0.001f) c += Mathf::Clamp01(w) * (SignCurl(fb, over, time) - c);
        float k = runBlend * handShare;
        c += Mathf::Clamp01(k) * (RunFist[static_cast<std::size_t>(fb.finger)] - c);
        if (attack > 0.01f) {
            // The hand on the attacking side closes fully and the other to 96 percent. In a kick
            // neither hand strikes, so both take the lower share.
            bool striking = p.BasicAttackSide * fb.sideSign > 0 && !p.BasicAttackIsKick;
            float a = striking ? attack : 0.96f * attack;
            c += Mathf::Clamp01(a) * (2 - c);
        }
        // Two straight pieces meet at the relaxed angle. For the left index knuckle a curl of 1.5
        // gives 7 + 0.5 * 69 = 41.5 degrees; anything above 2 stays at the fist angle.
        float angle = c <= 1 ? fb.relaxedDegrees * c
                             : fb.relaxedDegrees + (fb.fistDegrees - fb.relaxedDegrees) * Mathf::Clamp01(c - 1);
        // Multiplied on the right because the axis is in the bone's own frame, and built from the
        // bind rotation so that nothing accumulates.
        Quaternion rot = fb.bindLocalRot * Quaternion::AngleAxis(angle, fb.curlAxisLocal);
        if (fb.segment == 0 && (fb.finger == 1 || fb.finger == 2) && fb.spreadAxisLocal.sqrMagnitude() > 0.5f) {
            std::size_t col = fb.finger == 1 ? 5 : 6;
            float from = SignShapes[Row(base)][col], to = SignShapes[Row(over)][col];
            // The spread fades as the running fist closes. It needs no side sign, since the spread
            // axis was oriented for each hand when cached.
            float spread = (1 - k) * (from + Mathf::Clamp01(w) * (to - from));
            rot = rot * Quaternion::AngleAxis(spread, fb.spreadAxisLocal);
        }
        fb.bone->SetLocalRotation(rot);
    }
}

// Two passes share the hand by weight: the running palm roll scales with runBlend, the performer's
// wrist motion with the rest. Between 0.01 and 0.99 both apply, the wrist motion on top of the
// roll.
void HumanoidMotionMirror::ApplyForearmAndHandPose(Transform* lowerArm, Transform* lowerTwist, Transform* hand,
                                                   Vector3 thumbLocal, Vector3 palmLocal, float sideSign,
                                                   Transform* srcWrist, Quaternion srcWristRestRoot, Transform* sRoot,
                                                   Quaternion sRootRot, Quaternion invSRoot, float runBlend) {
    if (!lowerArm || !hand) return;
    Vector3 ax = Normalize(hand->position() - lowerArm->position());
    // With elbow and wrist in the same place there is no forearm axis to turn about.
    if (Vector3::Dot(ax, ax) < 1e-6f) return;
    if (runBlend > 0.01f) {
        // A running hand rolls its palm toward the body's midline, a little down.
        Vector3 palm = Project(hand->TransformDirection(palmLocal), ax);
        Vector3 want = Project(Normalize(-sideSign * sRoot->right() - 0.18f * sRoot->up()), ax);
        if (palm.sqrMagnitude() > 1e-4f && want.sqrMagnitude() > 1e-4f) {
            // Both directions are flattened against the forearm axis first, so the angle is pure
            // roll. The limit applies before the blend: a wanted 150 degrees at half blend turns
            // 62.5.
            float roll = std::clamp(SignedAngle(Normalize(palm), Normalize(want), ax), -125.0f, 125.0f) * runBlend;
            auto turn = [&](Transform* t, float share) { TurnWorld(t, Quaternion::AngleAxis(share * roll, ax)); };
            // Turns pass down to child bones, so the shares depend on the hierarchy. With the hand
            // under the twist bone they add up to 0.22 + 0.78 = 1.
            if (lowerTwist && IsBelow(hand, lowerTwist)) {
                turn(lowerArm, 0.22f);
                turn(lowerTwist, 0.78f);
            } else if (lowerTwist) {
                // Here the twist bone does not carry the hand, so the hand's total is 0.15 + 0.85
                // = 1, while the twist bone itself lands in between at 0.7.
                turn(lowerArm, 0.15f);
                turn(lowerTwist, 0.55f);
                turn(hand, 0.85f);
            } else {
                turn(lowerArm, 0.45f);
                turn(hand, 0.55f);
            }
        }
        // Read again here, because the roll has just changed the hand's orientation.
        Vector3 palmN = Normalize(hand->TransformDirection(palmLocal));
        Vector3 thumbN = Normalize(hand->TransformDirection(thumbLocal));
        if (palmN.sqrMagnitude() > 1e-4f && thumbN.sqrMagnitude() > 1e-4f) {
            // The wrist flexes toward the palm and tilts toward the thumb.
            auto tilt = [&](Vector3 toward, float deg) {
                Vector3 c = Vector3::Cross(ax, toward);
                // A direction along the forearm gives no axis to tilt about, so that tilt is left
                // out.
                if (c.sqrMagnitude() <= 1e-4f) return;
                Vector3 n = Normalize(c);
                if (Vector3::Dot(toward, Quaternion::AngleAxis(deg, n) * ax) < 0) n = -n;
                TurnWorld(hand, Quaternion::AngleAxis(deg, n));
            };
            tilt(palmN, 5 * runBlend);
            tilt(thumbN, 4 * runBlend);
        }
    }
    if (runBlend < 0.99f && srcWrist) {
        // The performer's wrist turn since its rest pose, expressed in the root's frame so that
        // the performer's heading drops out.
        Quaternion turn = (invSRoot * srcWrist->rotation()) * Quaternion::Inverse(srcWristRestRoot);
        // Only 36 percent of the turn is taken over when not running, and 18 percent at half run
        // blend.
        Quaternion q = Quaternion::Slerp(Quaternion::identity, turn, (1 - runBlend) * 0.36f);
        // Read from the right: the hand's world rotation goes into the root's frame, receives the
        // turn there and returns to world space.
        hand->SetRotation(sRootRot * q * invSRoot * hand->rotation());
    }
}

// Turns the hand so that its fingers and palm face the given world directions, by `weight`. The
// present facing is measured from knuckle positions, not bone axes, so rigs with differently
// oriented hand bones behave alike. It needs the three knuckles and does nothing without them.
void HumanoidMotionMirror::AimHand(Transform* hand, Transform* lowerArm, Transform* lowerTwist, Transform* indexKnuckle,
                                   Transform* middleKnuckle, Transform* littleKnuckle, float sideSign,
                                   Vector3 fingersWorld, Vector3 palmWorld, float weight) {
    if (!hand || !lowerArm || !indexKnuckle || !middleKnuckle || !littleKnuckle) return;
    if (fingersWorld.sqrMagnitude() < 1e-4f || palmWorld.sqrMagnitude() < 1e-4f) return;
    // Fingers along the palm normal name no hand orientation: leave the hand.
    if (!CanLook(fingersWorld, palmWorld)) return;
    Quaternion target = Quaternion::LookRotation(fingersWorld, palmWorld);
    // The rotation still missing between the hand as it stands and the target. A lambda, because
    // it may have to be measured again after the forearm twist.
    auto delta = [&]() {
        Vector3 f = middleKnuckle->position() - hand->position();
        Vector3 a = indexKnuckle->position() - littleKnuckle->position();
        // The hands mirror each other, so the operands swap to keep the normal on the same face of
        // the palm.
        Vector3 n = sideSign > 0 ? Vector3::Cross(f, a) : Vector3::Cross(a, f);
        if (Vector3::Dot(f, f) < 1e-8f || Vector3::Dot(n, n) < 1e-10f || !CanLook(f, n)) return Quaternion::identity;
        return target * Quaternion::Inverse(Quaternion::LookRotation(f, n));
    };
    Quaternion d = delta();
    if (lowerTwist) {
        Vector3 ax = Normalize(hand->position() - lowerArm->position());
        // Extracts the part of the rotation that turns about the forearm. Doubling atan2 can reach
        // 360 degrees either way, so the next lines bring it back to the short way round: 270
        // becomes -90.
        float twist = 2 * PortableMath::Atan2(Vector3::Dot(Vector3(d.x, d.y, d.z), ax), d.w) * Mathf::Rad2Deg;
        if (twist > 180) twist -= 360;
        if (twist < -180) twist += 360;
        // Half of the twist goes to the forearm bone, which spreads the turn along the arm rather
        // than leaving it at the wrist.
        TurnWorld(lowerTwist, Quaternion::AngleAxis(0.5f * weight * twist, ax));
        // If the twist bone carries the hand, the hand has already moved and the old value would
        // turn it too far; otherwise the full correction is still due.
        if (IsBelow(hand, lowerTwist)) d = delta();
    }
    TurnWorld(hand, Quaternion::Slerp(Quaternion::identity, d, weight));
}

}  // namespace vestrel
