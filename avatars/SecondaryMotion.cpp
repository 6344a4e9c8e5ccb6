/*
 * Springs and poses hair, skirt panels, ribbons and soft body bones on top of the animated pose.
 * Setup scans the hierarchy once by bone name and records bind poses; after that, SyncPose turns
 * the hair at once and leaves cloth, bust and glutes to LateUpdate, or does them itself out of
 * play. Each pass rebuilds local rotations from the recorded bind pose, so nothing piles up
 * between frames. Cloth runs first because it refreshes the hips estimate that the bust and glute
 * passes read. Lists are ordered parents first, which the chained rotations depend on.
 */
#include "avatars/SecondaryMotion.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "avatars/HipCreaseCorrective.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/PortableMath.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/model/Animator.h"
#include "engine/model/HumanBone.h"
#include "engine/model/SpringBone.h"

namespace vestrel {

namespace {

// Lowers ASCII letters only and passes other bytes through, so the outcome does not hang on the
// locale. The name rules below compare against lower-case words, so the scans run each name
// through this first.
std::string Lower(const std::string& s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return out;
}
bool Has(const std::string& s, const char* w) { return s.find(w) != std::string::npos; }
bool Begins(const std::string& s, const char* w) { return s.rfind(w, 0) == 0; }
bool Ends(const std::string& s, const char* w) {
    const std::size_t n = std::char_traits<char>::length(w);
    return s.size() >= n && s.compare(s.size() - n, n, w) == 0;
}

// Every bone object under the root, the root first, each after its parent,
// inactive ones included.
std::vector<Transform*> Hierarchy(Transform* root) {
    std::vector<Transform*> out;
    std::vector<Transform*> stack{root};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (!t) continue;
        out.push_back(t);
        // Children are pushed last to first so that they pop in sibling order. That order survives
        // the stable sorts and decides the index that offsets hair and ribbon waves, so changing
        // it changes the look.
        for (int i = t->childCount() - 1; i >= 0; --i) stack.push_back(t->GetChild(i));
    }
    return out;
}

// Undoes rotation only, not scale, so a unit direction stays a unit direction. A null transform
// leaves the vector in world axes.
Vector3 ToLocal(const Transform* t, Vector3 worldDir) {
    return t ? Quaternion::Inverse(t->rotation()) * worldDir : worldDir;
}
Vector3 ToLocalFrame(const Transform* sRoot, Vector3 v) { return sRoot ? sRoot->InverseTransformDirection(v) : v; }
// A vector at or below the squared threshold gives the fallback, and so does a NaN one, since the
// comparison is then false. Callers can therefore use the result as an axis without dividing by
// zero.
Vector3 UnitOr(Vector3 v, Vector3 fallback, float minSq) {
    const float sq = v.sqrMagnitude();
    return sq > minSq ? v / std::sqrt(sq) : fallback;
}
float Heading(const Transform* t) { return t ? t->eulerAngles().y : 0.0f; }
// A NaN or infinite frame time becomes 0 and then 0.008, so the divisions by dt have a positive
// divisor. The 0.04 ceiling keeps a long hitch from feeding the springs one huge step.
float ClampDt(float dt) { return Mathf::Clamp(std::isfinite(dt) ? dt : 0.0f, 0.008f, 0.04f); }
Quaternion Rot(float deg, Vector3 axis) { return Quaternion::AngleAxis(deg, axis); }

struct Axes {
    Vector3 up, forward, right;
};
Axes AxesOf(const Transform* sRoot) {
    if (!sRoot) return {Vector3::up, Vector3::forward, Vector3::right};
    return {sRoot->up(), sRoot->forward(), sRoot->right()};
}

// Shortest rotation as an angle in degrees (0..180) and a unit axis.
void AngleAxisOf(Quaternion q, float& angle, Vector3& axis) {
    q = Quaternion::Normalize(q);
    angle = 2.0f * PortableMath::Acos(Mathf::Clamp(q.w, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    axis = Vector3(q.x, q.y, q.z);
    const float len = axis.magnitude();
    axis = len > 1e-9f ? axis / len : Vector3::zero;
    // Acos gives 0 to 180, so the doubled angle can reach 360. With w = -0.5 it comes out as 240,
    // which is the same turn as 120 about the opposite axis.
    if (angle > 180) {
        angle = 360 - angle;
        axis = axis * -1.0f;
    }
}

float SegmentDistance(Vector3 p, Vector3 a, Vector3 b) {
    const Vector3 ab = b - a;
    // Clamping t keeps the nearest point between the two ends. If a and b coincide, the floor
    // under the divisor leaves t at 0 and the result is the distance to a.
    const float t = Mathf::Clamp01(Vector3::Dot(p - a, ab) / std::max(ab.sqrMagnitude(), 1e-5f));
    return (p - (a + ab * t)).magnitude();
}

// One frame of a body part's motion: velocity, acceleration and turn since the
// last frame. The first frame after a binding only starts the history, and a
// jump faster than a runner can move (12.6 m/s, or 30 m/s2) counts as a
// teleport that contributes nothing.
struct Motion {
    Vector3 vel, accel;
    float dYaw = 0;
};
// The history is passed in by reference, so hips and chest keep separate ones, and each must be
// sampled once per frame. A second call in the same frame would see no movement and overwrite the
// stored velocity with zero.
Motion SampleMotion(Vector3 p, float yaw, float dt, Vector3& prevPos, Vector3& prevVel, float& prevYaw, bool& hasPrev) {
    if (!hasPrev) {
        prevPos = p;
        prevYaw = yaw;
        prevVel = Vector3::zero;
        hasPrev = true;
    }
    Motion m;
    m.vel = (p - prevPos) / dt;
    m.dYaw = Mathf::DeltaAngle(prevYaw, yaw);
    prevPos = p;
    prevYaw = yaw;
    if (m.vel.sqrMagnitude() > 160) prevVel = m.vel = Vector3::zero;
    m.accel = (m.vel - prevVel) / dt;
    // Stored before the acceleration check on purpose of order: after a jump has zeroed the
    // velocity, the next frame at 5 m/s and 0.02 s reads 250 m/s2, which is dropped, while the 5
    // m/s is kept as history and the frame after reads normally.
    prevVel = m.vel;
    if (m.accel.sqrMagnitude() > 900) m.accel = Vector3::zero;
    return m;
}

// Stiffness and damping for root and tip bones, then the limits in degrees. Tips get the softer
// pair, so they trail the bone they hang from.
struct SoftTuning {
    float kRoot, kTip, cRoot, cTip, pitchLo, pitchHi, yawLimit;
};
constexpr SoftTuning BustTune{150, 125, 10.8f, 9.5f, -13, 15, 7.5f};
constexpr SoftTuning GluteTune{114, 98, 7.6f, 6.8f, -15, 16.5f, 10.5f};

// In play the target is chased by springs; out of play it is taken as it is. The callers clamp
// their targets just inside these limits (bust pitch to -12..14 against -13..15), so a directly
// placed pose also stays in range.
void StepSoft(BustSpringBone& b, float pitchTarget, float yawTarget, const SoftTuning& t, float dt, bool inPlay) {
    if (inPlay) {
        const float k = b.isTip ? t.kTip : t.kRoot, c = b.isTip ? t.cTip : t.cRoot;
        AngularSpring pitch{b.pitchAngle, b.pitchVel}, yaw{b.yawAngle, b.yawVel};
        pitch.Step(pitchTarget, k, c, dt, t.pitchLo, t.pitchHi);
        yaw.Step(yawTarget, k, c, dt, -t.yawLimit, t.yawLimit);
        b.pitchAngle = pitch.angle, b.pitchVel = pitch.velocity, b.yawAngle = yaw.angle, b.yawVel = yaw.velocity;
    } else {
        b.pitchAngle = pitchTarget;
        b.yawAngle = yawTarget;
    }
    // Built from the bind rotation, not the current one, so the animated pose of this bone does
    // not leak in and repeated calls give the same result.
    b.bone->SetLocalRotation(b.bindLocalRot * Rot(b.pitchAngle, b.pitchAxisLocal) * Rot(b.yawAngle, b.yawAxisLocal));
}


// An arm as the hair sees it: where it points and how far it is raised,
// -0.15 hanging to 0.55 straight up.
struct HairArm {
    bool usable = false;
    Vector3 dir{0, -1, 0}, shoulder;
    float raise = 0;
};
HairArm MeasureArm(const Transform* upperArm, const Transform* lowerArm) {
    HairArm a;
    if (!upperArm || !lowerArm) return a;
    a.usable = true;
    a.shoulder = upperArm->position();
    a.dir = UnitOr(lowerArm->position() - a.shoulder, Vector3::down, 1e-10f);
    // Only the part of the arm direction that points up counts, so a level arm still gives -0.15.
    // Half way, x = 0.5 gives s = 0.5 and a raise of 0.2; the hair ignores raises up to 0.02,
    // which is an arm about 19 degrees above level.
    const float x = Mathf::Clamp01(Vector3::Dot(Vector3::up, a.dir));
    const float s = 3 * x * x - 2 * x * x * x;
    a.raise = 0.55f * s - 0.15f * (1 - s);
    return a;
}

// A raised arm pushes the lock on its side away: more the closer the upper
// arm passes to the hanging lock, never more than 24 degrees.
Quaternion ArmPush(const HairSpringBone& hb, const HairArm& a, Quaternion delta, Vector3 forward, Vector3 right,
                   float scale) {
    // The arm is treated as a segment that starts slightly behind the shoulder. Lengths here are
    // for a body of scale 1 and are multiplied by the scale, so the contact distance grows with
    // the model.
    const Vector3 s0 = a.shoulder - a.dir * (0.03f * scale), s1 = a.shoulder + a.dir * (0.24f * scale);
    const Vector3 b = hb.bone->position();
    const Vector3 hang = (delta * hb.bone->rotation()) * hb.hangDirLocal;
    float K = 0;
    // Three points down the lock are tested and the deepest overlap wins. At scale 1 a point 0.05
    // from the arm overlaps by 0.022, which gives 14 * 0.49, or about 6.8 degrees, before the
    // share for the raised arm is added.
    for (int n = 1; n <= 3; ++n) {
        const float d = SegmentDistance(b + hang * (0.09f * static_cast<float>(n) * scale), s0, s1);
        if (d < 0.072f * scale) K = std::max(K, 0.072f * scale - d);
    }
    const float push =
        std::min(14 * Mathf::Clamp01(K / (0.045f * scale)) + a.raise * (hb.isBack ? 10.0f : 13.0f), 24.0f);
    return Rot(-hb.sideSign * (hb.isFront ? 7.0f : 4.0f) * a.raise, forward) * Rot(push, right) * delta;
}

}  // namespace

// Gives the world rotation that brings the head's up direction towards world up, at most 30
// degrees of it: a head tilted by 50 is corrected by 30, leaving 20. Tilts under 0.05 degrees give
// identity, since their axis is unreliable.
Quaternion SecondaryMotion::UprightCorrection(Vector3 headUp) {
    float angle;
    Vector3 axis;
    AngleAxisOf(Quaternion::FromToRotation(headUp, Vector3::up), angle, axis);
    angle = std::min(angle, 30.0f);
    if (angle > 0.05f && axis.sqrMagnitude() > 1e-5f) return Rot(angle, axis.normalized());
    return Quaternion::identity;
}

// Any of these may be null, and the passes check what they use: no hips means no cloth and no
// glute bones, no head means no hair sway. headForward starts as the head itself and is read only
// for the direction the hair swings in.
SecondaryMotionBones SecondaryMotionBones::FromAnimator(const Animator& h) {
    SecondaryMotionBones b;
    b.hips = h.GetBoneTransform(HumanBone::Hips);
    b.chest = h.GetBoneTransform(HumanBone::Chest);
    b.upperChest = h.GetBoneTransform(HumanBone::UpperChest);
    b.head = h.GetBoneTransform(HumanBone::Head);
    b.headForward = b.head;
    b.legs = {h.GetBoneTransform(HumanBone::LeftUpperLeg), h.GetBoneTransform(HumanBone::LeftLowerLeg),
              h.GetBoneTransform(HumanBone::RightUpperLeg), h.GetBoneTransform(HumanBone::RightLowerLeg)};
    b.upperArmL = h.GetBoneTransform(HumanBone::LeftUpperArm);
    b.lowerArmL = h.GetBoneTransform(HumanBone::LeftLowerArm);
    b.upperArmR = h.GetBoneTransform(HumanBone::RightUpperArm);
    b.lowerArmR = h.GetBoneTransform(HumanBone::RightLowerArm);
    b.footL = h.GetBoneTransform(HumanBone::LeftFoot);
    b.footR = h.GetBoneTransform(HumanBone::RightFoot);
    return b;
}

// Fills only the two clocks. The other fields keep their defaults until the caller sets them.
SecondaryFrame SecondaryFrame::FromTime() {
    SecondaryFrame f;
    f.deltaTime = Time::deltaTime();
    f.unscaledTime = Time::unscaledTime();
    return f;
}

float SecondaryFrame::SpringDt() const { return ClampDt(deltaTime); }

bool SecondaryMotion::IsHairName(const std::string& n) {
    return Begins(n, "hair_") || Has(n, "_hair_") || Has(n, "ponytail");
}
// Hair is ruled out first, and "low" or "bot" anywhere rejects the name, so "eyelid_low_l" is not
// taken although it contains "eyelid".
bool SecondaryMotion::IsUpperLidName(const std::string& n) {
    if (IsHairName(n) || Has(n, "low") || Has(n, "bot")) return false;
    return Has(n, "eyelid") || Has(n, "lid_up") || Has(n, "lid_upper") || Has(n, "upperlid");
}
// Helper nodes are rejected before the words are tried. "pec_" must start the name or follow an
// underscore, so "spec_01" does not match, and the chest names are compared whole so that the
// spine's own "chest" bone is left alone.
bool SecondaryMotion::IsBustName(const std::string& n) {
    if (Has(n, "anchor") || Has(n, "collider") || Has(n, "socket")) return false;
    return Has(n, "breast") || Has(n, "boob") || Has(n, "bust") || Begins(n, "pec_") || Has(n, "_pec_") ||
           n == "chest_l" || n == "chest_r" || n == "chest_01_l" || n == "chest_01_r" || Begins(n, "wk_bust_");
}
// "hip_l" and "hip_r" must match whole, since a looser test would also take names such as
// "hip_lower". ScanSoft adds a height test on top, because a name alone does not prove where the
// bone sits.
bool SecondaryMotion::IsGluteName(const std::string& n) {
    for (const char* w : {"face", "head", "smile", "anchor", "collider", "socket"})
        if (Has(n, w)) return false;
    return Has(n, "butt") || Has(n, "glute") || Begins(n, "wk_glute_") || Begins(n, "wk_hip_soft") || n == "hip_l" ||
           n == "hip_r";
}

// The model must stand in its bind pose here, as the scans record the current local rotations and
// positions as the rest to return to. The order matters too: the skirt list has to exist before
// the thigh profiles and the rest fit that are given it.
void SecondaryMotion::Setup(Transform* root, Transform* sRoot, const SecondaryMotionBones& b, float seed,
                            bool batchMode, const std::function<void()>& afterHair) {
    // Assigned before any scan, because the scans look up the head, hips and chest through it.
    bones = b;
    modelRoot = root;
    blinkSeed = seed;
    smoothedRunFactor = 0;
    // Drops a pass still waiting from an earlier SyncPose, so the next LateUpdate does not run on
    // the new bones with an old bounce.
    secondaryPending = false;
    secondaryBounce = 0;
    CacheHairAndLidBones(root, sRoot);
    // Runs between the two scans, so bones the callback adds to the hierarchy are seen by the
    // cloth, bust and glute scans but not by the hair scan.
    if (afterHair) afterHair();
    CacheClothAndRibbonBones(root, sRoot);
    thighs.CacheThighProfiles(root, sRoot, bones.legs, !skirtBones.empty(), batchMode);
    thighs.CacheSkirtRestFit(skirtBones, root, sRoot, bones.legs);
    CacheBustBones(root, sRoot);
    CacheGluteBones(root, sRoot);
    ResetMotionEstimates();
}

// Clearing the flags makes the next sample start a new history instead of measuring a jump from
// the old place. The angles and velocities of the single bones are left as they are.
void SecondaryMotion::ResetMotionEstimates() {
    hasPrevHead = hasPrevHips = hasPrevChest = false;
    prevChestVel = smoothedChestAccel = prevHipsVel = smoothedHipsVel = smoothedHipsAccel = smoothedHeadAccel =
        Vector3::zero;
    smoothedChestYawVel = smoothedYawVel = 0;
}

void SecondaryMotion::CacheHairAndLidBones(Transform* root, Transform* sRoot) {
    hairBones.clear();
    upperLidBones.clear();
    upperLidBindRots.clear();
    if (!root) return;
    hairBones.reserve(24);
    const Vector3 up = AxesOf(sRoot).up;
    // Remembers which direction in the head's own axes points up in the bind pose. Rig axes
    // differ, so the head's local y cannot be relied on later to measure how far it tilts.
    headBindUpLocal = bones.head ? UnitOr(ToLocal(bones.head, up), Vector3::up, 1e-6f) : Vector3::up;
    for (Transform* t : Hierarchy(root)) {
        const std::string n = Lower(t->gameObject()->name());
        if (IsHairName(n)) {
            int j = 0;
            // Counts the ancestors between this bone and the head, or the root when the head is
            // not above it. A lock directly under the head gets 0 and its child 1; nodes in
            // between that are not hair count as well.
            for (Transform* p = t->parent(); p && p != bones.head && p != root; p = p->parent()) ++j;
            HairSpringBone h;
            h.bone = t;
            h.segLen = j == 0 ? 0.19f : 0.11f;
            Vector3 hang = up * -1.0f;
            if (t->childCount() > 0) {
                const Vector3 v = t->GetChild(0)->position() - t->position();
                if (v.sqrMagnitude() > 1e-6f) {
                    hang = v / v.magnitude();
                    h.segLen = Mathf::Clamp(v.magnitude(), 0.06f, 0.24f);
                }
            }
            h.hangDirLocal = UnitOr(ToLocal(t, hang), Vector3::down, 1e-6f);
            // Left is -1, right +1 and 0 means no side, in which case no arm pushes the lock.
            // "hair_l_02" counts as left through its "_l_".
            h.sideSign = Ends(n, "_l") || Has(n, "_l_") ? -1.0f : (Ends(n, "_r") || Has(n, "_r_") ? 1.0f : 0.0f);
            h.isFront = Has(n, "front");
            h.isBack = Has(n, "back") || Has(n, "ponytail");
            h.depth = static_cast<float>(std::clamp(j, 0, 5));
            h.bindLocalRot = t->localRotation();
            hairBones.push_back(h);
        } else if (IsUpperLidName(n)) {
            // The two lid lists are parallel: entry i of one belongs to entry i of the other.
            upperLidBones.push_back(t);
            upperLidBindRots.push_back(t->localRotation());
        }
    }
    // Parents must be turned before their children, because the sway is applied in world space on
    // top of what the parent has already done. Depth is capped at 5, so in longer chains bones
    // tie, and the stable sort keeps the parent-first scan order among them.
    std::stable_sort(hairBones.begin(), hairBones.end(),
                     [](const HairSpringBone& a, const HairSpringBone& b) { return a.depth < b.depth; });
}

void SecondaryMotion::CacheClothAndRibbonBones(Transform* root, Transform* sRoot) {
    // New panels need their own idle clearance, so the captured one is given up even when the scan
    // ends early.
    hasIdleClearance = false;
    skirtBones.clear();
    ribbonBones.clear();
    if (!root || !bones.hips) return;
    skirtBones.reserve(20);
    ribbonBones.reserve(8);
    const Axes ax = AxesOf(sRoot);
    const Vector3 hips = bones.hips->position();
    for (Transform* t : Hierarchy(root)) {
        const std::string n = Lower(t->gameObject()->name());
        const bool skirt = Begins(n, "wk_skirt_");
        const bool ribbon = Begins(n, "wk_ribbon_") || Begins(n, "wk_tie_");
        if (!skirt && !ribbon) continue;
        ClothSpringBone c;
        c.bone = t;
        c.isRibbon = ribbon;
        Vector3 radial = ax.forward;
        if (skirt) {
            Vector3 v = t->position() - hips;
            // Removes the part along up, leaving the direction from the body's axis out to the
            // panel. A panel right above or below the hips has none and falls back to forward,
            // which ribbons use throughout.
            if (ax.up.sqrMagnitude() > 1e-10f) v = v - ax.up * (Vector3::Dot(v, ax.up) / ax.up.sqrMagnitude());
            radial = UnitOr(v, ax.forward, 1e-5f);
        }
        // Turning about this axis by a positive angle swings a hanging panel away from the body.
        // For a front panel, radial is forward and the cross product points left, and a positive
        // turn about left carries down towards forward.
        const Vector3 side = UnitOr(Vector3::Cross(radial, ax.up), ax.right, 1e-5f);
        c.outAxisLocal = ToLocal(t, side).normalized();
        c.swayAxisLocal = ToLocal(t, radial).normalized();
        // A bone without a child is given a nominal length straight down, longer for skirts than
        // for ribbons.
        const Vector3 hangVec = t->childCount() > 0 ? t->GetChild(0)->position() - t->position()
                                                    : ax.up * (skirt ? -0.145f : -0.085f);
        c.segLen = Mathf::Clamp(hangVec.magnitude(), 0.05f, 0.24f);
        c.hangDirLocal = ToLocal(t, UnitOr(hangVec, ax.up * -1.0f, 1e-5f)).normalized();
        const Vector3 rl = sRoot ? sRoot->InverseTransformDirection(radial) : radial;
        // Measured in the root's frame: 0 is the front, +90 degrees the right and 180 the back. It
        // places a panel on the ring for the wave phase and for finding neighbours.
        c.radialAngle = PortableMath::Atan2(rl.x, rl.z);
        c.forwardDot = Vector3::Dot(radial, ax.forward);
        // There are just two layers, 0 for upper and 1 for lower, read from the end of the name:
        // "wk_skirt_03_b" is lower. The rest of the code tests against 0.5.
        c.depth = Ends(n, "_b") || Ends(n, "_02") || Ends(n, "_tip") ? 1.0f : 0.0f;
        c.bindLocalRot = t->localRotation();
        c.bindLocalPos = t->localPosition();
        // Slides are written to the local position, which lives in the parent's space, so the
        // outward direction is kept in that space.
        c.radialParent = t->parent() ? ToLocal(t->parent(), radial) : radial;
        (skirt ? skirtBones : ribbonBones).push_back(c);
    }
    // The upper layer comes first, so SolveSkirt has finished a parent panel before its lower one
    // reads the angle.
    std::stable_sort(skirtBones.begin(), skirtBones.end(), [](const ClothSpringBone& a, const ClothSpringBone& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.radialAngle < b.radialAngle;
    });
    std::stable_sort(ribbonBones.begin(), ribbonBones.end(),
                     [](const ClothSpringBone& a, const ClothSpringBone& b) { return a.depth < b.depth; });
    for (ClothSpringBone& c : skirtBones) {
        if (c.depth < 0.5f || !c.bone) continue;
        for (std::size_t i = 0; i < skirtBones.size(); ++i)
            if (skirtBones[i].depth < 0.5f && skirtBones[i].bone && skirtBones[i].bone == c.bone->parent()) {
                // An index into the sorted list. It must be looked up after the sort and becomes
                // wrong if the list is reordered or panels are removed.
                c.parentSkirt = static_cast<int>(i);
                break;
            }
    }
}

namespace {

// Shared scan for bust and glutes. `hips` is read only when `glute` is set, so the bust scan may
// pass null.
void ScanSoft(Transform* root, Transform* sRoot, Vector3 reference, bool (*rule)(const std::string&),
              const Transform* hips, bool glute, std::vector<BustSpringBone>& out) {
    const Axes ax = AxesOf(sRoot);
    std::unordered_set<const Transform*> accepted;
    for (Transform* t : Hierarchy(root)) {
        const std::string n = Lower(t->gameObject()->name());
        if (!rule(n)) continue;
        // Glute bones must lie within 0.3 of the hips along the body's up axis, which sorts out
        // matching names elsewhere on the body.
        if (glute && std::fabs(Vector3::Dot(t->position() - hips->position(), ax.up)) > 0.3f) continue;
        BustSpringBone b;
        b.bone = t;
        b.pitchAxisLocal = UnitOr(ToLocal(t, ax.right), Vector3::right, 1e-5f);
        b.yawAxisLocal = UnitOr(ToLocal(t, ax.up), Vector3::up, 1e-5f);
        b.upAxisParent = t->parent() ? UnitOr(ToLocal(t->parent(), ax.up), Vector3::up, 1e-5f) : Vector3::up;
        if (glute)
            b.rightAxisParent =
                t->parent() ? UnitOr(ToLocal(t->parent(), ax.right), Vector3::right, 1e-5f) : Vector3::right;
        // Position beats the name: a bone 0.03 to the right is on the right even if it is called
        // "_l". Within 0.005 of the middle the name decides, and one without a left mark counts as
        // right.
        const float d = Vector3::Dot(t->position() - reference, ax.right);
        // Near the midline only the name can tell the side.
        if (std::fabs(d) > 0.005f)
            b.sideSign = d >= 0 ? 1.0f : -1.0f;
        else
            b.sideSign = Ends(n, "_l") || Has(n, "_l_") || Has(n, "left") ? -1.0f : 1.0f;
        // A tip is a bone whose direct parent was accepted too. This works because the scan meets
        // parents first; a child whose parent failed a test counts as a root.
        b.isTip = t->parent() && accepted.count(t->parent()) > 0;
        accepted.insert(t);
        b.bindLocalRot = t->localRotation();
        b.bindLocalPos = t->localPosition();
        out.push_back(b);
    }
}

}  // namespace

void SecondaryMotion::CacheBustBones(Transform* root, Transform* sRoot) {
    bustBones.clear();
    if (!root) return;
    bustBones.reserve(4);
    // Needed only as the midline for telling sides, so the hips, or the root below, will do when
    // there is no chest bone.
    Transform* ref = bones.upperChest ? bones.upperChest : (bones.chest ? bones.chest : bones.hips);
    ScanSoft(root, sRoot, ref ? ref->position() : root->position(), &IsBustName, nullptr, false, bustBones);
}

void SecondaryMotion::CacheGluteBones(Transform* root, Transform* sRoot) {
    gluteBones.clear();
    if (!root || !bones.hips) return;
    gluteBones.reserve(4);
    ScanSoft(root, sRoot, bones.hips->position(), &IsGluteName, bones.hips, true, gluteBones);
}

// Call once per frame after the body pose is set. Out of play the body parts are finished here and
// the pending mark is cleared by that, so a later LateUpdate does nothing; in play they wait for
// LateUpdate with the bounce stored here.
void SecondaryMotion::SyncPose(Transform* sRoot, const SecondaryFrame& frame, float pelvisBounceY) {
    ApplyHairSecondarySway(sRoot, frame);
    secondaryPending = true;
    secondaryBounce = pelvisBounceY;
    if (!frame.inPlay) ApplySecondaryMotion(sRoot, frame);
}

// Runs at most once for each SyncPose. A second run would advance the springs and the motion
// history twice in one frame.
void SecondaryMotion::LateUpdate(Transform* sRoot, const SecondaryFrame& frame) {
    if (secondaryPending) ApplySecondaryMotion(sRoot, frame);
}

void SecondaryMotion::ApplySecondaryMotion(Transform* sRoot, const SecondaryFrame& frame) {
    // Cleared before the performer check, so a frame without a performer uses up its request
    // instead of leaving it for later.
    secondaryPending = false;
    if (!frame.hasPerformer) return;
    ApplyClothAndRibbonPhysics(sRoot, frame);
    // Reads the forward speed of the hips. With no skirt or ribbon bones that value is refreshed
    // only in the glute pass after this one, so the bust then works with the previous frame's.
    ApplyBustPhysics(sRoot, secondaryBounce, frame);
    ApplyGlutePhysics(sRoot, secondaryBounce, frame);
}

float SecondaryMotion::FeetSpread() const {
    return bones.footL && bones.footR ? Vector3::Distance(bones.footL->position(), bones.footR->position()) : 0.0f;
}

// Needs a hips bone and must run once per frame, as it moves the shared history on. Position comes
// from the hips but heading from the root, and velocities are turned into the root's frame, so z
// is forward speed whichever way the runner faces.
void SecondaryMotion::UpdateHipsEstimate(Transform* sRoot, float dt, float rate, float yawClamp) {
    const Motion m =
        SampleMotion(bones.hips->position(), Heading(sRoot), dt, prevHipsPos, prevHipsVel, prevHipsYaw, hasPrevHips);
    // The exponential form keeps the smoothing about equal at different frame rates: at rate 9 and
    // 0.02 s, k is about 0.165 of the remaining gap.
    const float k = Mathf::Clamp01(1 - std::exp(-rate * dt));
    smoothedYawVel += k * (Mathf::Clamp(m.dYaw / dt, -yawClamp, yawClamp) - smoothedYawVel);
    smoothedHipsVel = smoothedHipsVel + (ToLocalFrame(sRoot, m.vel) - smoothedHipsVel) * k;
    smoothedHipsAccel = smoothedHipsAccel + (ToLocalFrame(sRoot, m.accel) - smoothedHipsAccel) * k;
}

void SecondaryMotion::ApplyRotation(ClothSpringBone& sb, float outAngle) {
    if (!sb.bone) return;
    sb.bone->SetLocalRotation(sb.bindLocalRot * Rot(outAngle, sb.outAxisLocal) * Rot(sb.swayAngle, sb.swayAxisLocal));
}

void SecondaryMotion::ApplySlide(ClothSpringBone& sb, float slide) {
    // Only upper panels slide; lower ones are meant to move with the panel they hang from.
    if (!sb.bone || sb.depth > 0.5f) return;
    // The slide is a world length, so it is divided by the parent's scale: 0.02 under a parent
    // scaled by 2 becomes 0.01 locally. The floor avoids dividing by zero.
    const float parentScale = sb.bone->parent() ? sb.bone->parent()->lossyScale().x : 1.0f;
    sb.bone->SetLocalPosition(sb.bindLocalPos + sb.radialParent * (slide / std::max(parentScale, 1e-4f)));
}

void SecondaryMotion::ApplyClothAndRibbonPhysics(Transform* sRoot, const SecondaryFrame& frame) {
    if (skirtBones.empty() && ribbonBones.empty()) return;
    if (hipCrease) hipCrease->Update(!skirtBones.empty());
    const float dt = frame.SpringDt();
    if (bones.hips) UpdateHipsEstimate(sRoot, dt, 9, 220);
    const float spread = FeetSpread();
    // How much the pose looks like running, from 0 to 1, by whichever is stronger: feet 0.24 to
    // 0.68 apart, or a forward speed of 0.6 to 4.5. Feet 0.46 apart give 0.5 even when the hips
    // stand still.
    float rf = std::max(Mathf::Clamp01((spread - 0.24f) / 0.44f),
                        Mathf::Clamp01((std::fabs(smoothedHipsVel.z) - 0.6f) / 3.9f));
    if (frame.inPlay) {
        // Both inputs swing within a stride, so in play the factor is eased. Out of play it is
        // taken directly, and the stored value follows so that play resumes from there.
        smoothedRunFactor += Mathf::Clamp01(1 - std::exp(-4.5f * dt)) * (rf - smoothedRunFactor);
        rf = smoothedRunFactor;
    } else {
        smoothedRunFactor = rf;
    }
    const float t = frame.unscaledTime + blinkSeed;

    if (frame.idleClothTime) {
        // On entering idle the skirt is solved once, at time zero and without springs, and the
        // resulting angles and slides are kept. Later idle frames only add a small breath to them
        // and skip the leg collision.
        if (!hasIdleClearance) {
            SolveSkirt(sRoot, 0, 0, 0, 0, dt, false, frame);
            for (ClothSpringBone& sb : skirtBones) {
                sb.idleClearance = sb.renderOutAngle;
                sb.idleSlide = sb.renderSlide;
            }
            hasIdleClearance = true;
        }
        SampleIdleHem(*frame.idleClothTime);
    } else {
        // Leaving idle discards the captured clearance, so the next idle solves against the legs
        // as they stand then.
        hasIdleClearance = false;
        // Falling lifts the skirt: a downward speed of 2 gives a flare of 1.7. Rising presses it
        // down, and both directions are capped.
        SolveSkirt(sRoot, t, rf, Mathf::Clamp(-0.85f * smoothedHipsVel.y, -2.0f, 3.2f), smoothedYawVel, dt,
                   frame.inPlay, frame);
    }

    const float rf01 = Mathf::Clamp01(rf);
    const float bounce = Mathf::Clamp(-1.1f * smoothedHipsVel.y, -1.8f, 4.5f);
    for (std::size_t i = 0; i < ribbonBones.size(); ++i) {
        // Ribbons have no leg collision; waves, run speed, vertical motion and turning make up
        // their targets. The index offsets the waves so that neighbours do not move in step.
        ClothSpringBone& rb = ribbonBones[i];
        if (!rb.bone) continue;
        const bool lower = rb.depth > 0.5f;
        const float fi = static_cast<float>(i);
        const float W = std::sin(t * 1.6f * (1 + rf01) + 1.35f * fi);
        const float Y = std::sin(t * (1.4f + 1.5f * rf01) + 1.35f * fi + 0.9f);
        const float amp = lower ? 0.7f + 2.5f * rf01 : 0.7f + 1.3f * rf01;
        const float base = lower ? 1.5f + 4.3f * rf01 : 1.1f + 3.7f * rf01;
        const float gain = lower ? 0.4f : 0.25f;
        const float swayAmp = lower ? 1.2f + 4.0f * rf01 : 1.2f + 2.2f * rf01;
        const float coupling = lower ? 0.025f : 0.016f;
        const float lo = lower ? -3.0f : 0.2f, hi = lower ? 12.5f : 11.5f;
        // The lower piece has the weaker spring and the wider swing, so it trails the upper one.
        const float k = lower ? 32.0f : 46.0f, c = lower ? 9.5f : 12.0f;
        const float outTarget = amp * W + base + bounce * gain;
        const float swayTarget = swayAmp * Y - smoothedYawVel * coupling;
        AngularSpring out{rb.outAngle, rb.outVel}, sway{rb.swayAngle, rb.swayVel};
        if (frame.inPlay) {
            out.Step(outTarget, k, c, dt, lo, hi);
            // Sway uses a slightly softer spring than the outward swing, so the two do not settle
            // in the same rhythm.
            sway.Step(swayTarget, 0.85f * k, 0.9f * c, dt, -18, 18);
        } else {
            out.Place(outTarget, lo, hi);
            sway.Place(swayTarget, -18, 18);
        }
        rb.outAngle = out.angle, rb.outVel = out.velocity, rb.swayAngle = sway.angle, rb.swayVel = sway.velocity;
        ApplyRotation(rb, rb.outAngle);
    }
}

// First gives each panel a target, a spring step and the push from the legs, then smooths the
// result round the hem. outAngle and slide are the solver's state; renderOutAngle and renderSlide
// are what is finally shown, and the second stage does not write back to the state.
void SecondaryMotion::SolveSkirt(Transform* sRoot, float t, float runFactor, float flightFlare, float yawVelocity,
                                 float dt, bool simulate, const SecondaryFrame& frame) {
    const Axes ax = AxesOf(sRoot);
    // The steepest angle in degrees to which a leg may push an upper panel. A kick raises the
    // thigh further, so it gets more room.
    const float pushLimit = frame.hasPerformer && frame.basicAttackIsKick && frame.basicAttackWeight > 0.05f ? 84 : 62;
    const float rootScale = ThighCollision::RootScale(modelRoot);
    const ThighCollision::Side L = ThighCollision::MakeSide(bones.legs.upperL, bones.legs.lowerL, ax.forward,
                                                            thighs.profileL);
    const ThighCollision::Side R = ThighCollision::MakeSide(bones.legs.upperR, bones.legs.lowerR, ax.forward,
                                                            thighs.profileR);
    // Goes from 0 at a dot of 0.1 to 1 at 0.45. It scales the slide and is passed to RestOverlap
    // together with the stored rest values.
    const float liftL = Mathf::Clamp01((L.dot - 0.1f) / 0.35f), liftR = Mathf::Clamp01((R.dot - 0.1f) / 0.35f);
    const float rf01 = Mathf::Clamp01(runFactor);
    const float omega = 1.5f + 1.5f * rf01, a = 0.2f + 0.8f * rf01;
    // Governs only the slide. The rotation push further down runs in any case, so a still pose is
    // kept clear of the legs as well.
    const bool collide = runFactor > 0.01f || simulate || liftL > 0.05f || liftR > 0.05f;
    const float k9 = Mathf::Clamp01(1 - std::exp(-9 * dt));

    for (ClothSpringBone& sb : skirtBones) {
        if (!sb.bone) continue;
        const bool upper = sb.depth <= 0.5f;
        const float theta = sb.radialAngle;
        const float side = std::fabs(std::sin(theta));
        // 0 for a front panel, 0.35 at the side and 1 at the back, so the rear of the skirt trails
        // out the most when running.
        const float back = Mathf::Clamp01(0.35f - 0.65f * sb.forwardDot);
        sb.bone->SetLocalRotation(sb.bindLocalRot);

        // This frame's angle, with any leg push included, because the upper layer is already
        // solved.
        const float parentOut = sb.parentSkirt >= 0 ? skirtBones[static_cast<std::size_t>(sb.parentSkirt)].outAngle : 0;
        float target;
        if (upper) {
            target = Mathf::Clamp((0.5f + rf01) * std::sin(omega * t + 2 * theta) + 0.55f * flightFlare +
                                      a * (1.8f * side + 5.2f * back + 0.8f),
                                  -2.0f, 13.0f);
        } else {
            // The more the upper panel is raised, the more the lower one folds back so that it
            // still hangs down: a parent at 25 degrees gives a drag of 13.
            const float drag = Mathf::Clamp((parentOut - 5) * 0.65f, 0.0f, 25.0f);
            target = Mathf::Clamp((1 + 1.6f * rf01) * std::sin(omega * t + 2 * theta - 0.95f) + 0.75f * flightFlare +
                                      a * (1.8f * side + 6 * back + 0.8f) - drag,
                                  -28.0f, 10.0f);
        }
        const float g = upper ? 1.1f : 2.1f, y = upper ? 0.018f : 0.026f, h = upper ? 8.0f : 12.0f;
        const float swayTarget =
            Mathf::Clamp(std::sin(0.85f * omega * t + theta) * (0.7f + g * rf01) - side * y * yawVelocity, -h, h);

        const float outLo = upper ? -3.0f : -28.0f, outHi = upper ? 28.0f : 10.0f;
        if (simulate) {
            const float k = upper ? 38.0f : 24.0f, c = upper ? 12.4f : 9.6f, drop = upper ? 95.0f : 80.0f;
            // Velocity is updated before the angle and the new velocity is used for the step,
            // which keeps this kind of spring steadier than using the old one.
            sb.outVel += dt * (k * (target - sb.outAngle) - c * sb.outVel);
            float proposed = sb.outAngle + dt * sb.outVel;
            // A panel falls back no faster than cloth settles, whatever its spring says.
            if (proposed < sb.outAngle - drop * dt) {
                proposed = sb.outAngle - drop * dt;
                // The velocity is held at the same limit. Otherwise it would go on building up
                // while the angle is being held back. At 0.02 s an upper panel falls at most 1.9
                // degrees a step.
                sb.outVel = -drop;
            }
            // The spring's range is narrower than that of the leg push. An upper panel pushed to
            // 50 starts the next frame from at most 28, and the passes below raise it again if the
            // leg is still there.
            sb.outAngle = Mathf::Clamp(proposed, outLo, outHi);
            AngularSpring sway{sb.swayAngle, sb.swayVel};
            sway.Step(swayTarget, k, c, dt, -h, h);
            sb.swayAngle = sway.angle, sb.swayVel = sway.velocity;
        } else {
            sb.outAngle = target;
            sb.swayAngle = swayTarget;
        }
        ApplyRotation(sb, sb.outAngle);

        if (upper) {
            if (collide) {
                // Taken from the bind position rather than the current one, which may still hold
                // last frame's slide. The slide needed is thus measured from rest each time and
                // does not feed on itself.
                const Vector3 pivot = sb.bone->parent() ? sb.bone->parent()->TransformPoint(sb.bindLocalPos)
                                                        : sb.bone->position();
                const Vector3 hang = sb.bone->rotation() * sb.hangDirLocal;
                float need = 0;
                for (std::size_t j = 0; j < ThighCollision::NearPivotSamples.size(); ++j) {
                    const Vector3 q = pivot + hang * (ThighCollision::NearPivotSamples[j] * sb.segLen);
                    const int jj = static_cast<int>(j);
                    float c = 0;
                    if (L.usable)
                        c = std::max(0.0f, liftL * (thighs.Penetration(q, L, rootScale, ax.forward) -
                                                    ThighCollision::RestOverlap(sb.restNearL, jj, liftL)));
                    if (R.usable)
                        c = std::max(c, liftR * (thighs.Penetration(q, R, rootScale, ax.forward) -
                                                 ThighCollision::RestOverlap(sb.restNearR, jj, liftR)));
                    if (c > 0) need = std::max(need, SlideMargin * rootScale + c);
                }
                // Front panels slide by the full need, side panels by 0.6 of it, and back panels
                // not at all, as the factor reaches 0 at a forwardDot of -1.
                need *= Mathf::Clamp01(0.6f + 0.6f * sb.forwardDot);
                const float slideTarget = std::min(need, MaxSkirtSlide * rootScale);
                // A slide grows at once and retreats gently.
                if (simulate && slideTarget < sb.slide)
                    sb.slide += k9 * (slideTarget - sb.slide);
                else
                    sb.slide = slideTarget;
            } else {
                sb.slide = 0;
            }
            ApplySlide(sb);
        }

        const float pushLo = upper ? -3.0f : -28.0f, pushHi = upper ? pushLimit : 10.0f;
        // Each turn moves the sample points, which can leave another of them inside a leg, so the
        // test is repeated up to four times and ends early once the remaining correction is 0.05
        // degrees or less.
        for (int pass = 0; pass < 4; ++pass) {
            const Vector3 pos = sb.bone->position();
            const Vector3 hang = sb.bone->rotation() * sb.hangDirLocal;
            float m = 0;
            for (std::size_t j = 0; j < ThighCollision::RotationSamples.size(); ++j) {
                if (!L.usable && !R.usable) continue;
                const float P = ThighCollision::RotationSamples[j] * sb.segLen;
                const Vector3 q = pos + hang * P;
                const int jj = static_cast<int>(j);
                float b = 0;
                if (L.usable)
                    b = std::max(0.0f, thighs.Penetration(q, L, rootScale, ax.forward) -
                                           ThighCollision::RestOverlap(sb.restRotL, jj, liftL));
                if (R.usable)
                    b = std::max(b, thighs.Penetration(q, R, rootScale, ax.forward) -
                                        ThighCollision::RestOverlap(sb.restRotR, jj, liftR));
                if (b > 0)
                    m = std::max(m, 1.08f * PortableMath::Asin(Mathf::Clamp01((b + 0.005f) / std::max(P, 0.055f))) *
                                        Mathf::Rad2Deg);
            }
            if (m <= 0.05f) break;
            sb.outAngle = Mathf::Clamp(sb.outAngle + m, pushLo, pushHi);
            // Keeps a little of an outward velocity and none of an inward one, so the spring does
            // not drive the panel straight back into the leg.
            if (simulate) sb.outVel = std::max(0.0f, 0.15f * sb.outVel);
            ApplyRotation(sb, sb.outAngle);
        }

        if (sb.parentSkirt >= 0) {
            const float p = skirtBones[static_cast<std::size_t>(sb.parentSkirt)].outAngle;
            if (p > 8) {
                // The same fold as the drag above, applied again because a leg push may have
                // raised the lower panel. Only 62 percent of the excess is removed: with the
                // parent at 25 the limit is -13, and a panel at 0 goes to about -8.
                const float limit = -Mathf::Clamp((p - 5) * 0.65f, 0.0f, 25.0f);
                if (sb.outAngle > limit) {
                    sb.outAngle += 0.62f * (limit - sb.outAngle);
                    ApplyRotation(sb, sb.outAngle);
                }
            }
        }
        sb.renderOutAngle = sb.outAngle;
    }

    // The hem: each panel is shown at least partly as raised as its most raised
    // neighbours, and rises at once but settles slowly. The springs keep their state.
    const float v = simulate ? 1 - std::exp(-14 * dt) : 1.0f;
    for (int layer = 0; layer < 2; ++layer) {
        const bool upperLayer = layer == 0;
        auto inLayer = [&](const ClothSpringBone& sb) { return (sb.depth <= 0.5f) == upperLayer; };
        auto near = [](const ClothSpringBone& a, const ClothSpringBone& b) {
            // DeltaAngle wraps, so the panels on either side of the back, at +175 and -175
            // degrees, are 10 apart and count as neighbours.
            return std::fabs(Mathf::DeltaAngle(a.radialAngle * Mathf::Rad2Deg, b.radialAngle * Mathf::Rad2Deg)) < 58;
        };
        for (ClothSpringBone& sb : skirtBones) {
            if (!inLayer(sb)) continue;
            float nb = sb.outAngle;
            for (const ClothSpringBone& o : skirtBones)
                if (&o != &sb && inLayer(o) && near(sb, o)) nb = std::max(nb, o.outAngle);
            float floor;
            if (!upperLayer)
                floor = std::min(10.0f, 0.14f * nb);
            else if (sb.forwardDot > 0.35f && nb > 24)
                floor = nb > 38 ? std::min(38.0f, 0.48f * nb) : std::min(30.0f, 0.36f * nb);
            else
                floor = std::min(28.0f, 0.18f * nb);
            const float shown = std::max(sb.outAngle, floor);
            if (shown < sb.smoothedOutAngle)
                sb.smoothedOutAngle += v * (shown - sb.smoothedOutAngle);
            else
                sb.smoothedOutAngle = shown;
            sb.renderOutAngle = sb.smoothedOutAngle;
        }
        if (upperLayer) {
            for (ClothSpringBone& sb : skirtBones) {
                if (!inLayer(sb)) continue;
                float most = 0;
                for (const ClothSpringBone& o : skirtBones)
                    if (&o != &sb && inLayer(o) && near(sb, o)) most = std::max(most, o.slide);
                // All shares are worked out from the solved slides before any is applied, so a
                // neighbour's widened slide is not passed on.
                sb.renderSlide = std::max(sb.slide, SlideNeighbourShare * most);
            }
            for (ClothSpringBone& sb : skirtBones)
                if (inLayer(sb)) ApplySlide(sb, sb.renderSlide);
        }
        for (ClothSpringBone& sb : skirtBones)
            if (inLayer(sb) && sb.bone) ApplyRotation(sb, sb.renderOutAngle);
    }
}

void SecondaryMotion::SampleIdleHem(float time) {
    // The phase turns once in five seconds, and the sine of the radial angle shifts it by up to
    // 0.45 radians, so the panels breathe slightly out of step.
    const float phase = time * 1.2566371f + blinkSeed;  // a five-second breath
    for (ClothSpringBone& sb : skirtBones) {
        if (!sb.bone) continue;
        const bool upper = sb.depth <= 0.5f;
        const float A = upper ? 0.12f : 0.65f, S = upper ? 0.1f : 0.55f;
        const float d = std::sin(phase + 0.45f * std::sin(sb.radialAngle));
        // d + 1 lies between 0 and 2, so the breath only adds to the captured clearance and does
        // not take a panel below it: up to 0.24 degrees on upper panels and 1.3 on lower ones. All
        // three angles are set alike, so leaving idle continues from the pose shown.
        sb.outAngle = sb.renderOutAngle = sb.smoothedOutAngle = sb.idleClearance + A * (d + 1);
        sb.swayAngle = S * d;
        // With zero velocity the springs start from rest when idle ends.
        sb.outVel = sb.swayVel = 0;
        sb.slide = sb.idleSlide;
        ApplySlide(sb);
        ApplyRotation(sb, sb.outAngle);
    }
}

void SecondaryMotion::ApplyBustPhysics(Transform* sRoot, float pelvisBounceY, const SecondaryFrame& frame) {
    Transform* ref = bones.upperChest ? bones.upperChest : (bones.chest ? bones.chest : bones.hips);
    if (bustBones.empty() || !ref) return;
    const float dt = frame.SpringDt();
    // Uses the chest's own heading and history, apart from the hips', so twisting the upper body
    // counts even when the root does not turn.
    const Motion m = SampleMotion(ref->position(), Heading(ref), dt, prevChestPos, prevChestVel, prevChestYaw,
                                  hasPrevChest);
    const float k = Mathf::Clamp01(1 - std::exp(-14 * dt));
    smoothedChestAccel = smoothedChestAccel + (ToLocalFrame(sRoot, m.accel) - smoothedChestAccel) * k;
    smoothedChestYawVel += k * (Mathf::Clamp(m.dYaw / dt, -280.0f, 280.0f) - smoothedChestYawVel);

    // Run amount from 0 to 1, with wider ranges than the cloth's: feet 0.24 to 0.72 apart, or a
    // forward speed of 0.8 to 5.2. It scales the bounce and jiggle, so a standing figure keeps
    // mainly the slow breath.
    const float A = std::max(Mathf::Clamp01((FeetSpread() - 0.24f) / 0.48f),
                             Mathf::Clamp01((std::fabs(smoothedHipsVel.z) - 0.8f) / 4.4f));
    const float tau = frame.unscaledTime + blinkSeed;
    const float breath = std::sin(1.6f * tau), jiggle = std::sin(6.5f * tau);
    const float pitchDrive =
        Mathf::Clamp(0.72f * smoothedChestAccel.y + 0.22f * smoothedChestAccel.z, -11.0f, 12.0f) +
        Mathf::Clamp(-145 * pelvisBounceY, -6.5f, 6.5f) * A;
    const float yawDrive = Mathf::Clamp(-0.45f * smoothedChestAccel.x - 0.024f * smoothedChestYawVel, -6.0f, 6.0f);
    for (BustSpringBone& b : bustBones) {
        if (!b.bone) continue;
        // Tips respond a quarter more strongly than the bones they hang from.
        const float C = b.isTip ? 1.25f : 1.0f;
        const float pitchTarget =
            Mathf::Clamp(0.55f * breath + C * (pitchDrive + 0.015f * b.sideSign * smoothedChestYawVel), -12.0f, 14.0f);
        const float yawTarget = Mathf::Clamp(C * (yawDrive + 1.4f * A * b.sideSign * jiggle), -7.0f, 7.0f);
        StepSoft(b, pitchTarget, yawTarget, BustTune, dt, frame.inPlay);
        // Only roots shift; tips are carried along by them. The shift runs against the pitch and
        // reaches its cap of 0.0045 at about 11.8 degrees.
        if (!b.isTip)
            b.bone->SetLocalPosition(b.bindLocalPos +
                                     b.upAxisParent * Mathf::Clamp(-0.00038f * b.pitchAngle, -0.0045f, 0.0045f));
    }
}

void SecondaryMotion::ApplyGlutePhysics(Transform* sRoot, float pelvisBounceY, const SecondaryFrame& frame) {
    if (gluteBones.empty() || !bones.hips) return;
    const float dt = frame.SpringDt();
    // Without cloth nothing else keeps the hips estimate.
    if (skirtBones.empty() && ribbonBones.empty()) UpdateHipsEstimate(sRoot, dt, 12, 240);
    const float A = std::max(Mathf::Clamp01((FeetSpread() - 0.24f) / 0.48f),
                             Mathf::Clamp01((std::fabs(smoothedHipsVel.z) - 0.8f) / 4.4f));
    // Which foot is higher, from -1 to 1, at full strength from about 0.11 of height difference.
    // Multiplied by the side it moves the two halves in opposite directions as the legs alternate.
    // A missing foot gives 0.
    const float e = bones.footL && bones.footR
                        ? Mathf::Clamp(9 * (bones.footL->position().y - bones.footR->position().y), -1.0f, 1.0f)
                        : 0.0f;
    const float pitchDrive = Mathf::Clamp(185 * pelvisBounceY, -8.0f, 8.0f) * A +
                             Mathf::Clamp(0.24f * smoothedHipsAccel.z - 0.92f * smoothedHipsAccel.y, -13.5f, 14.5f);
    const float yawDrive = Mathf::Clamp(-0.88f * smoothedHipsAccel.x - 0.032f * smoothedYawVel, -9.5f, 9.5f);
    for (BustSpringBone& b : gluteBones) {
        if (!b.bone) continue;
        const float C = b.isTip ? 1.25f : 1.0f, side = b.sideSign;
        const float pitchTarget = Mathf::Clamp(C * (pitchDrive + 5.2f * A * e * side), -14.5f, 16.0f);
        const float yawTarget = Mathf::Clamp(C * (yawDrive + 3.8f * A * e + 1.4f * A * side), -10.0f, 10.0f);
        StepSoft(b, pitchTarget, yawTarget, GluteTune, dt, frame.inPlay);
        if (!b.isTip)
            b.bone->SetLocalPosition(b.bindLocalPos +
                                     b.upAxisParent * Mathf::Clamp(0.00034f * b.pitchAngle, -0.005f, 0.005f) +
                                     b.rightAxisParent * Mathf::Clamp(0.00032f * b.yawAngle, -0.0034f, 0.0034f));
    }
}

void SecondaryMotion::ApplyHairSecondarySway(Transform* sRoot, const SecondaryFrame& frame) {
    if (hairBones.empty() || !bones.head) return;
    const Transform* F = frame.hasPerformer && sRoot ? sRoot : modelRoot;
    const float scale = std::max(F ? F->lossyScale().y : 1.0f, 0.25f);
    const Vector3 h = bones.head->position();
    // Unlike SpringDt this has a floor but no ceiling. The head's displacement is divided by it,
    // and capping a long frame would make the head seem faster than it was.
    const float dt = std::max(std::isfinite(frame.deltaTime) ? frame.deltaTime : 0.0f, 0.008f);
    const bool idle = frame.hasPerformer && frame.idleClothTime.has_value();
    float clock;
    bool frozen;
    // The first frame after a reset only records the head's position, so no velocity is made up
    // from a stale one.
    if (!hasPrevHead) {
        prevHeadPos = h;
        hasPrevHead = true;
        clock = idle ? *frame.idleClothTime : frame.unscaledTime + blinkSeed;
        frozen = idle;
    } else {
        Vector3 vel = idle ? Vector3::zero : (h - prevHeadPos) / dt;
        prevHeadPos = h;
        if (vel.sqrMagnitude() > 144) vel = Vector3::zero;
        // In idle the pose depends on the idle clock and the current bones alone: no head motion
        // is carried over, and the smoothing below is bypassed.
        if (idle) {
            smoothedHeadAccel = Vector3::zero;
            clock = *frame.idleClothTime;
            frozen = true;
        } else {
            // What is smoothed here is the head's velocity in its own axes, so the gains below are
            // degrees per m/s: moving sideways at 3 swings the hair by 6 degrees the other way.
            smoothedHeadAccel = smoothedHeadAccel +
                                (ToLocal(bones.head, vel) - smoothedHeadAccel) * Mathf::Clamp01(1 - std::exp(-10 * dt));
            clock = frame.unscaledTime + blinkSeed;
            frozen = false;
        }
    }
    const float sway = 1.6f * std::sin(2.1f * clock);
    const float lat = Mathf::Clamp(-2 * smoothedHeadAccel.x, -10.0f, 10.0f);
    const float fwd = Mathf::Clamp(2.2f * smoothedHeadAccel.z - 1.4f * smoothedHeadAccel.y, -12.0f, 15.0f);

    // The whole list returns to the bind pose before any world rotation is read. The main loop
    // multiplies onto the current rotation, so without this last frame's sway would be added
    // again.
    for (HairSpringBone& hb : hairBones)
        if (hb.bone) hb.bone->SetLocalRotation(hb.bindLocalRot);

    Vector3 forward = F ? F->forward() : Vector3::forward, right = F ? F->right() : Vector3::right;
    if (bones.headForward) {
        Vector3 f = bones.headForward->forward();
        // Only the heading matters, so the direction is flattened. When the head looks almost
        // straight up or down too little is left, and the axes of the root stay in use.
        f = f - Vector3::up * f.y;
        if (f.sqrMagnitude() > 1e-4f) {
            forward = f.normalized();
            right = Vector3::Cross(Vector3::up, forward).normalized();
        }
    }
    const Vector3 headUp = (bones.head->rotation() * headBindUpLocal).normalized();
    const Quaternion upright = UprightCorrection(headUp);

    const HairArm armL = MeasureArm(bones.upperArmL, bones.lowerArmL), armR = MeasureArm(bones.upperArmR, bones.lowerArmR);
    const float k = frozen ? 1.0f : 1 - std::exp(-14 * dt);
    // Positive when the head leans to its left, negative when it leans to its right.
    const float tilt = -Vector3::Dot(right, headUp);

    for (std::size_t i = 0; i < hairBones.size(); ++i) {
        HairSpringBone& hb = hairBones[i];
        if (!hb.bone) continue;
        Quaternion delta = Quaternion::identity;
        const bool chainRoot = hb.depth < 0.5f;
        if (chainRoot) {
            float w = hb.isBack ? 0.78f : 0.65f;
            // The front lock on the side away from the lean is turned further towards hanging
            // plumb than the one on the leaning side: leaning left gives the right lock 0.88 and
            // the left one 0.42.
            if (hb.isFront && std::fabs(hb.sideSign) > 0.5f) w = tilt * hb.sideSign > 0 ? 0.88f : 0.42f;
            delta = Quaternion::Slerp(Quaternion::identity, upright, w);
            const HairArm* a = nullptr;
            // A lock reacts only to the arm on its own side, and only once that arm is clearly
            // above level. Locks without a side are left out.
            if (armR.usable && hb.sideSign > 0.5f && armR.raise > 0.02f)
                a = &armR;
            else if (armL.usable && hb.sideSign < -0.5f && armL.raise > 0.02f)
                a = &armL;
            if (a) delta = ArmPush(hb, *a, delta, forward, right, scale);
        }
        // The share of the head's motion a bone takes up. Past the first link it grows with depth,
        // from 0.49 at depth 1 to 1.05 at depth 5, and it adds to what the parents have already
        // turned.
        const float o = chainRoot ? 0.55f : 0.35f + 0.14f * hb.depth;
        const float wave = std::sin(1.7f * clock + 0.65f * static_cast<float>(i)) * sway * (0.4f + 0.14f * hb.depth);
        // The rightmost factor acts first: the upright and arm correction, then the sideways
        // swing, then the forward one.
        const Quaternion target = Rot(fwd * o + 0.35f * wave, right) * Rot(-(lat * o + 0.45f * wave), forward) * delta;
        // Without earlier smoothing the target is taken at once, so hair does not swing in from an
        // arbitrary pose on its first frame.
        if (frozen || !hb.hasSmoothed) {
            hb.smoothedWorldDelta = target;
            hb.hasSmoothed = true;
        } else {
            hb.smoothedWorldDelta = Quaternion::Slerp(hb.smoothedWorldDelta, target, k);
        }
        // The rotation read here already contains this frame's turn of the parent, thanks to the
        // depth order, so the world-space turns add up down the chain.
        hb.bone->SetRotation(hb.smoothedWorldDelta * hb.bone->rotation());
    }
}

}  // namespace vestrel
