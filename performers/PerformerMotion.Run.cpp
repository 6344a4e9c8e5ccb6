// Run poses: the authored clips sampled by distance, the rail vaults lined up
// with the course, the blend out of the opening or standing pose, bracing
// when held, and the two-bone solvers.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "performers/PerformerMath.h"
#include "performers/PerformerMotion.h"
#include "performers/SnowStageStyle.h"

namespace vestrel {

using namespace performer_math;

float PerformerMotion::StridePeriod() const {
    float p;
    // The music stretches the stride only within 1.05 to 1.35 cycles. At 120 bpm the tempo asks
    // for 0.5 * 5.76 = 2.88, which a cycle of 2.5 allows, as its range is 2.625 to 3.375.
    if (stageMusicBpm > 60) p = std::min(std::max(60 / stageMusicBpm * 5.76f, 1.05f * cycle), 1.35f * cycle);
    else p = 1.26f * cycle;
    // Floored with music too: a cycle of zero or less would otherwise divide every bone into NaN.
    return std::max(p, 0.01f);
}

void PerformerMotion::SampleClip(const std::shared_ptr<AnimationClip>& clip, AnimationClip::Binding& binding,
                                 bool& warned, const char* what, float time) {
    // Without a clip the bones stay as they are. The caller's flag limits the warning to once per
    // kind of clip.
    if (!clip) {
        if (!warned) Log::Warning("Performer \"" + gameObject()->name() + "\" has no \"" + what + "\" clip: it is not posed by it");
        warned = true;
        return;
    }
    // Binding is repeated only when the clip differs from the one last bound, not on every sample.
    if (binding.clip != clip.get()) binding = clip->Bind(gameObject());
    clip->Sample(binding, time);
}

void PerformerMotion::Sample(float distance, bool moving, float railClearance) {
    IdleClothTime.reset();
    // Face and sign weights start from zero on each sample, so gestures such as
    // SampleRunFanService have to run after it.
    FaceJoy = FaceEyesShut = FaceWink = RunFanSignWeight = 0;
    IsLocomotionActive = moving;
    CacheStrideRig();
    // Must come before the clip is sampled: releasing writes the saved head rotation back, and
    // afterwards that would replace the head's new pose.
    ReleaseLens();
    ResetExpressiveUnkeyed();
    // A distance that is not finite would pass through the phase computation into the bones, so it
    // counts as the start.
    if (!std::isfinite(distance)) distance = 0;
    if (snowStyle) {
        snowStyle->Smile(18);
        // The phase within one cycle, from 0 up to 1: a distance of 5 with a cycle of 2 gives 0.5.
        snowStyle->Sample(cycle > 0 ? Mod(distance, cycle) / cycle : 0.0f, moving ? 1.0f : 0.0f);
    }

    if (!moving) {
        SampleClip(rest, restBinding, warnedRest, "rest", 0);
    } else if (railStart <= distance && distance <= railEnd) {
        // The vault is played by position and not by time: with a rail from 10 to 14, a distance
        // of 11 shows the clip at a quarter of its length. A rail without length stays at the
        // first frame.
        float t = railEnd > railStart ? Clamp01((distance - railStart) / (railEnd - railStart)) : 0.0f;
        SampleClip(rail, railBinding, warnedRail, "rail", t * (rail ? rail->length() : 0.0f));
    } else {
        float p = StridePeriod();
        bool usable = cycle > 0.01f;
        if (!usable && !warnedCycle) {
            Log::Warning("Performer \"" + gameObject()->name() + "\" has a stride cycle of " + std::to_string(cycle) +
                         " m: its stride stays at its first frame");
            warnedCycle = true;
        }
        float strides = usable ? distance / p : 0.0f;
        // Only the fraction picks the frame, so 3.25 strides show the clip at a quarter. The whole
        // count still goes to ApplyExpressiveStride.
        float f = Clamp01(Frac(strides));
        SampleClip(stride, strideBinding, warnedStride, "stride", f * (stride ? stride->length() : 0.0f));
        // The dance is weighted by the distance to the nearest rail in stride periods, so it fades
        // as a vault comes near.
        float dance = Smooth(railClearance / p);
        if (expressiveStride) ApplyExpressiveStride(strides, dance);
    }
    SyncMirror();
}

float PerformerMotion::ClipDistance(float distance, float first, float second, float& clearance) const {
    // Shifts the course so that its first rail falls on the clip's FirstRail: at a distance equal
    // to first, c is FirstRail.
    float c = FirstRail - first + distance;
    // Positive outside the vault and negative within it: for a vault from 10 to 14, c at 8 gives 2
    // and c at 12 gives -2.
    clearance = std::max(railStart - c, c - railEnd);
    if (second > 0) {
        float c2 = FirstRail - second + distance;
        clearance = std::min(clearance, std::max(railStart - c2, c2 - railEnd));
        // The second rail matters only once the first vault is done; before that, only the
        // clearance takes it into account.
        if (c > railEnd) {
            if (c2 >= railStart) {
                c = c2;
            } else {
                // Between the vaults the clip distance drifts by less than half
                // a cycle, so the stride meets the second rail in step.
                float s = cycle > 0.01f ? Mod(first - second + cycle / 2, cycle) - cycle / 2 : 0.0f;
                // The course distances at which the first vault ends and the second begins, from
                // solving the two shifts above for distance.
                float a = railEnd + first - FirstRail, b = railStart + second - FirstRail;
                float u = a == b ? 0.0f : Clamp01((distance - a) / (b - a));
                // The drift grows from nothing to s over the gap. With a cycle of 2 and rails 30.5
                // apart, s is -0.5, so the clip has covered 30 metres, a whole 15 cycles, when the
                // second vault starts.
                c += s * u;
            }
        }
    }
    return c;
}

void PerformerMotion::SampleCourse(double courseDistance, bool moving, float first, float second, float plant,
                                   float turnCurvature) {
    float distance = std::isfinite(courseDistance) ? static_cast<float>(courseDistance) : 0.0f;
    // Leaning into turns applies only while running freely, not when standing or braced.
    activeTurnCurvature = moving && plant <= 0 ? turnCurvature : 0.0f;
    float clearance = 0;
    float c = ClipDistance(distance, first, second, clearance);
    float w = 0;
    if (moving) {
        // The share of the stored pose: it fades out over the first 1.6 metres, but bracing can
        // hold it up at any distance.
        w = std::max(1 - Smooth(distance / 1.6f), plant);
        if (distance >= 1.6f || plant > 0) openingPose = false;
    } else {
        openingPose = false;
    }
    bool bracing = plant > 0;
    // Has to happen before the real sample, because caching poses the body at rest and would wipe
    // out the run pose.
    if (w > 0 && !hasStandingPose) CacheStandingPose();

    float q = PresenceStridePhaseMeters();
    if (moving && q != 0 && cycle > 0.01f) {
        // The shift fades out towards a rail and back in behind it, so the vault is met without
        // it. With railStart at 10, e is 1 at 6.4 and 0 from 9.7 on.
        float e = c < railStart ? 1 - Ease(c, railStart - 3.6f, railStart - 0.3f)
                  : c > railEnd ? Ease(c, railEnd + 0.3f, railEnd + 3.6f)
                                : 0.0f;
        c += Smooth((distance - 0.8f) / 2.4f) * q * e;
    }
    Sample(c, moving, clearance);
    if (w <= 0) return;

    float k = Clamp01(w);
    const auto& positions = openingPose ? openingPositions : standingPositions;
    const auto& rotations = openingPose ? openingRotations : standingRotations;
    for (int i = 0; i < StanceCount; ++i)
        if (Transform* t = stanceJoints[i]) {
            // Blends from the clip pose just sampled towards the stored one, so this must come
            // after Sample.
            t->SetLocalPosition(Vector3::Lerp(t->localPosition(), positions[i], k));
            t->SetLocalRotation(Quaternion::Slerp(t->localRotation(), rotations[i], w));
        }
    if (openingPose && snowStyle) snowStyle->EaseOpeningGreeting(w);
    // Blending each joint on its own does not keep the shins ending at the boots, so both legs are
    // solved again. The zero pole keeps the bend the thighs already have.
    if (plant <= 0 && presence == StagePresence::Snow) {
        AimLeg(rigThighR, rigKneeR, rigBootR, shinEndR, Vector3::zero);
        AimLeg(rigThighL, rigKneeL, rigBootL, shinEndL, Vector3::zero);
    }
    if (bracing) BraceOnFeet(plant);
    SyncMirror();
}

void PerformerMotion::FillStanceJoints() {
    // The order is the index into the standing and opening arrays, so it must be the same when a
    // pose is stored and when it is blended in.
    stanceJoints = {rigTorso, rigPelvis, rigBelt,  rigThighL, rigKneeL,    rigBootL,  rigThighR, rigKneeR,    rigBootR,
                    rigClavL, rigArmL,   rigForearmL, rigWristL, rigClavR, rigArmR,   rigForearmR, rigWristR, rigHead};
}

// Leaves the body in the rest pose as a side effect; both callers pose it again afterwards.
void PerformerMotion::CacheStandingPose() {
    Sample(0, false, std::max(railStart, -railEnd));
    CacheStrideRig();
    FillStanceJoints();
    for (int i = 0; i < StanceCount; ++i)
        if (Transform* t = stanceJoints[i]) {
            standingPositions[i] = t->localPosition();
            standingRotations[i] = t->localRotation();
        }
    hasStandingPose = true;
}

// The opening starts from the home idle the squad stood in, so the first
// metres of the run blend out of it.
void PerformerMotion::SampleOpening(float time) {
    // Comes first for two reasons: it fills the joint list used below, and it would overwrite the
    // home pose if run later.
    if (!hasStandingPose) CacheStandingPose();
    endingHeld = false;
    PoseHome(time, time, HomeReaction::None, 0, true);
    for (int i = 0; i < StanceCount; ++i)
        if (Transform* t = stanceJoints[i]) {
            openingPositions[i] = t->localPosition();
            openingRotations[i] = t->localRotation();
        }
    // Makes SampleCourse blend out of this pose instead of the standing one, until 1.6 metres are
    // run, the performer stops or bracing begins.
    openingPose = true;
}

void PerformerMotion::AimLeg(Transform* hip, Transform* knee, Transform* ankle, Vector3 shinEnd, Vector3 pole) {
    if (!hip || !knee || !ankle || shinEnd.sqrMagnitude() < 1e-10f) return;
    Transform* space = hip->parent();
    // Solved in the space of the hip's parent, where the hip's local position and rotation can be
    // used directly.
    Vector3 target = space ? space->InverseTransformPoint(ankle->position()) : ankle->position();
    Vector3 h = hip->localPosition();
    Quaternion hipRot = hip->localRotation();
    Vector3 kneeAt = knee->localPosition();
    Vector3 thigh = hipRot * kneeAt;
    float l1 = kneeAt.magnitude(), l2 = shinEnd.magnitude();
    Vector3 d = target - h;
    float shortest = std::fabs(l1 - l2) + 0.001f;
    // Keeps the reach a little inside what the two bones can form: 0.45 and 0.5 allow 0.051 to
    // 0.949. A target further off leaves the leg almost straight.
    float r = std::clamp(d.magnitude(), shortest, std::max(l1 + l2 - 0.001f, shortest));
    Vector3 n = Normal(d);
    // The law of cosines gives how far along the line to the ankle the knee lies, and height how
    // far beside it. Two bones of 0.5 with a reach of 0.8 give 0.4 and 0.3.
    float a = (l1 * l1 - l2 * l2 + r * r) / (2 * r);
    float height = std::sqrt(std::max(0.0f, l1 * l1 - a * a));
    Vector3 bend = pole.sqrMagnitude() > 0 ? pole : thigh;
    // Only the part of the bend at right angles to the line counts; the rest would shift the knee
    // along it and break the bone length.
    if (n.sqrMagnitude() > 0) bend -= n * Vector3::Dot(bend, n);
    bend = Normal(bend);
    hipRot = Quaternion::FromToRotation(thigh, n * a + bend * height) * hipRot;
    hip->SetLocalRotation(hipRot);
    // The goal is taken into the hip's new rotation, since the knee's position and rotation are
    // relative to it.
    Vector3 goal = Quaternion::Inverse(hipRot) * (n * r);
    Quaternion kneeRot = knee->localRotation();
    knee->SetLocalRotation(Quaternion::FromToRotation(kneeRot * shinEnd, goal - kneeAt) * kneeRot);
}

void PerformerMotion::BraceOnFeet(float weight) {
    // One offset, turned into world space, lowers the body and both thighs together. The boots are
    // not moved here, so solving the legs again towards them bends the knees.
    Vector3 s = transform()->TransformVector({-0.044f, -0.138f, -0.049f}) * Smooth(weight);
    for (Transform* t : {rigPelvis, rigTorso})
        if (t) t->SetPosition(t->position() + s);
    struct Leg {
        Transform *thigh, *knee, *boot;
        Vector3 shin;
    };
    for (const Leg& leg : {Leg{rigThighR, rigKneeR, rigBootR, shinEndR}, Leg{rigThighL, rigKneeL, rigBootL, shinEndL}}) {
        if (!leg.thigh) continue;
        leg.thigh->SetPosition(leg.thigh->position() + s);
        // The forward pole sets the knee direction outright, instead of following the bend of the
        // sampled thigh.
        AimLeg(leg.thigh, leg.knee, leg.boot, leg.shin, Vector3::forward);
    }
}

void PerformerMotion::AimTwoBone(Transform* arm, Transform* elbow, Transform* hand, Vector3 reach, Vector3 pole,
                                 float weight) {
    if (!arm || !elbow || !hand) return;
    float d = reach.magnitude();
    Vector3 n = Normal(reach);
    float upper = (elbow->position() - arm->position()).magnitude();
    float lower = (hand->position() - elbow->position()).magnitude();
    if (n.sqrMagnitude() > 0) pole -= n * Vector3::Dot(pole, n);
    pole = Normal(pole);
    // Kept because the solver first poses the arm at full strength; the weight is applied at the
    // end, between these and the solved rotations.
    Quaternion armBefore = arm->localRotation(), elbowBefore = elbow->localRotation();
    float shortest = std::fabs(upper - lower) + 0.001f;
    // The same limit as in AimLeg, so a hand target out of reach gives an almost straight arm.
    d = std::clamp(d, shortest, std::max(upper + lower - 0.001f, shortest));
    float a = (upper * upper - lower * lower + d * d) / (2 * d);
    float h = std::sqrt(std::max(0.0f, upper * upper - a * a));
    arm->SetRotation(Quaternion::FromToRotation(elbow->position() - arm->position(), n * a + pole * h) * arm->rotation());
    Vector3 goal = arm->position() + n * d;
    // The elbow and hand positions are read again here, because turning the arm has just moved
    // them.
    elbow->SetRotation(Quaternion::FromToRotation(hand->position() - elbow->position(), goal - elbow->position()) *
                       elbow->rotation());
    arm->SetLocalRotation(Quaternion::Slerp(armBefore, arm->localRotation(), weight));
    elbow->SetLocalRotation(Quaternion::Slerp(elbowBefore, elbow->localRotation(), weight));
}

}  // namespace vestrel
