// The expressive stride (hips, torso, arms and head moving with the stride
// and the stage music) and the contact reaction (flinch, duck, guard hand).
// Both turn bones relative to the clip pose sampled in the same frame.
#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/core/PortableMath.h"
#include "performers/PerformerMath.h"
#include "performers/PerformerMotion.h"
#include "performers/SnowStageStyle.h"

namespace vestrel {

using namespace performer_math;

namespace {

// Per-idol style: one row per parameter, columns Mina, Harin, J, Snow, Velvet, Rose, default.
struct Style {
    // The rows of Styles fill these fields by position, so a field moved here needs its column
    // moved there. Biases, spreads and armSwing are degrees; sway and bounce scale the motion.
    float headRollBias, headRollSway, headPitchBias, shoulderYawSpread, forearmBendBias, armRollSpread, armPitchBias,
        armSwing, sway, bounce, lean;
};
constexpr Style Styles[7] = {
    {0, 2.8f, -1.6f, 6, 1, 3.5f, 4, 10, 1.3f, 1.2f, 2.8f},         // Mina
    {0, 0.6f, -3.4f, 4, -4, 2, 13, 10, 1.12f, 0.85f, 6.2f},        // Harin
    {2.4f, 2.2f, 0.6f, 4, 1, 1.5f, 9, 8, 1.34f, 1.2f, 3},          // J
    {-1.8f, 0.7f, -2, 9, -14, 8, 6, -4, 1.15f, 0.65f, -1.2f},      // Snow
    {0, 1.8f, -2.4f, 8, -12, 6.5f, 15, 7, 1.56f, 0.88f, 2.6f},     // Velvet
    {0, 3.8f, -0.8f, 7, 10, 9, 5, 14, 1.35f, 1.35f, 2.5f},         // Rose
    {0, 1.5f, 0, 5.5f, 0, 0, 0, 0, 1, 1, 0},                       // Classic and anything else
};

const Style& StyleOf(PerformerMotion::StagePresence presence) {
    // Value 1 picks row 0 and value 6 picks row 5; 0 and anything outside that range get the
    // default row.
    int column = static_cast<int>(presence) - 1;
    return column >= 0 && column < 6 ? Styles[column] : Styles[6];
}

}  // namespace

// A pulse on a circle of four steps: it rises over the 0.52 before the peak, is 1 on it and falls
// over the 0.82 after. At 0.26 before or 0.41 after it is 0.5.
float PerformerMotion::StepAccent(float step, float peak) {
    // Wraps the distance to the peak into -2..2. Step 0 therefore counts as 0.65 after a peak at
    // 3.35, not as 3.35 before it, and the pulse runs on across the wrap.
    float x = Mod(step - peak + 2, 4) - 2;
    if (x < 0) return Smooth((x + 0.52f) / 0.52f);
    return 1 - Smooth(x / 0.82f);
}

// The whole part of n counts full left-right cycles, and wd scales the step accents and most of
// the music's share. Pelvis, torso and limbs are turned on top of their current pose, so this must
// run once per sampled clip pose.
void PerformerMotion::ApplyExpressiveStride(float n, float wd) {
    CacheStrideRig();
    const Style& st = StyleOf(presence);
    // The phase offset decides this, not the presence that chose the style row, so giving a
    // performer an offset also switches her to the smaller hip and torso numbers.
    const bool harin = stridePhaseOffset > 0;
    const float J = st.sway, o = st.bounce, m = st.lean;

    float s = n - stridePhaseOffset;
    float t = Clamp01(Frac(s));
    float theta = 2 * Pi * t;
    // The vertical wave w runs twice per cycle, once per step, and peaks at t = 0.15 and 0.65.
    float u = std::sin(theta + Pi / 5), v = std::cos(theta), w = std::cos(4 * Pi * (t - 0.15f));
    // Counts steps, two per cycle, and is a whole number exactly where w peaks. The accents at 2
    // and 3 thus fall on those peaks, each returning every second cycle.
    float k = 2 * (s - 0.15f);

    // The same accent travels outwards: torso at 2 and 3, upper arms 0.17 of a step later,
    // forearms 0.35 later.
    float a1 = StepAccent(k, 2), b1 = StepAccent(k, 3), c1 = StepAccent(k, 2.17f), d1 = StepAccent(k, 3.17f);
    float e1 = StepAccent(k, 2.35f), f1 = StepAccent(k, 3.35f);

    float beta = Mod(stageTotalBeats, 4);
    float E = StepAccent(beta, 1), F = StepAccent(beta, 3);

    float C = (stageFullBurst ? 1.0f : std::max(stageChorusWeight, 0.0f)) * wd;
    // The first beat of the four gets the full pulse and the others 45 percent of it.
    float G = C * stageBeatPulse * (beta < 1 ? 1.0f : 0.45f);
    // Example: a full burst with wd = 1 outside the pre-chorus gives 1 + 0.32 + 0.14 = 1.46.
    float H = (stagePreChorus ? 1.22f : 1.0f) * (1 + 0.32f * C + (stageFullBurst ? 0.14f : 0.0f));
    float r = (beta >= 1 && beta < 2) || beta >= 3 ? 1.0f : 0.35f;
    float P = stageBeatPulse * (stagePreChorus ? wd : 0.0f) * r;
    // One swing per four beats: 1 on beat 1 and -1 on beat 3, which sends the head to alternate
    // sides.
    float ac = std::sin(stageTotalBeats * Pi / 2);
    float N = E * C, O = F * C;

    // The two accents peak one step apart, so the sign of delta tells which step is being
    // stressed.
    float A = H * a1 * wd, B = H * b1 * wd, delta = A - B;
    float I = (1 + 0.24f * C + (stagePreChorus ? 0.1f * wd : 0.0f)) * J;
    // Saturates at a curvature of 1/9 either way, which bounds the lean into a turn.
    float K = std::clamp(9 * activeTurnCurvature, -1.0f, 1.0f);

    Vector3 pelvisShift;
    if (rigPelvis) {
        float x = harin ? 0.45f * m + 2.5f - o * w : 0.45f * m + 9.2f - 1.7f * o * w;
        float y = v * I * (harin ? 4.4f : 7.4f);
        float z = -3.24f * K - u * I * (harin ? 4.2f : 7.0f);
        Turn(rigPelvis, x, y, z);
        pelvisShift = {-u * I * (harin ? 0.014f : -0.022f), (-0.009f * w - 0.018f * (A + B)) * o - 0.009f * G,
                       -0.004f * o * w - (harin ? 0.0f : 0.004f)};
        rigPelvis->SetLocalPosition(rigPelvis->localPosition() + pelvisShift);
    }
    Quaternion R = Quaternion::identity;
    if (rigTorso) {
        float x = 1.8f * P + 3 * (A + B) + (harin ? m + 2 : m + 4.5f) - w * (harin ? o / 2 : o) - 2.6f * G;
        float y = 2.38f * K - v * I * (harin ? 5.0f : 8.0f) + 8 * delta + 6.5f * (E - F) * C;
        float z = -4.68f * K + u * I * (harin ? 3.6f : 5.6f) - 5 * delta + 3.8f * (F - E) * C;
        R = Quaternion::Euler(x, y, z);
        rigTorso->SetLocalRotation(rigTorso->localRotation() * R);
        // The torso takes the pelvis's full vertical shift, so they rise and sink together, but
        // just 24 percent of the sideways one.
        rigTorso->SetLocalPosition(rigTorso->localPosition() +
                                   Vector3(0.24f * pelvisShift.x, pelvisShift.y, -0.004f * o * w));
    }
    // Both pointers may name the same bone, which would otherwise be turned twice.
    if (rigSpine && rigSpine != rigTorso)
        Turn(rigSpine, -1.3f * o * std::cos(4 * Pi * (t - 0.21f)), -3.4f * J * std::cos(theta - 0.42f),
             2.4f * J * std::sin(theta + Pi / 5 - 0.32f) - 1.8f * K);
    if (rigBelt) {
        const Vector3 pivot(0, 0.078f, 0.006f);
        // The inverse of R takes out the turn just added to the torso, leaving the belt with its
        // own sway.
        Quaternion q = Quaternion::Inverse(R) * Quaternion::Euler(6.8f - 1.5f * o * w, 6.8f * J * v, -2.52f * K - 6.6f * J * u);
        rigBelt->SetLocalRotation(q);
        // Moving by pivot - q * pivot keeps the pivot point in place while the belt turns about
        // it; the small lift comes on top. The ponytail below uses the same sum.
        rigBelt->SetLocalPosition(pivot - q * pivot + Vector3(0, 0.003f, 0));
    }
    float S = std::sin(theta);
    Turn(rigClavL, 2.2f * S - 4 - 2.5f * P, 4.4f * S - st.shoulderYawSpread, 1.4f * o * w - 1.8f - 3.2f * N);
    Turn(rigClavR, -2.2f * S - 4 - 2.5f * P, 4.4f * S + st.shoulderYawSpread, -1.4f * o * w + 1.8f + 3.2f * O);

    float Ca = H * c1 * wd, Y = 18 * N;
    Turn(rigArmL, st.armPitchBias + st.armSwing * S - 6 * Ca - 0.75f * Y, 2.5f * S + 8 * Ca + 0.35f * Y,
         -28 * Ca - st.armRollSpread - 1.15f * Y);
    float Da = H * d1 * wd, Y2 = 18 * O;
    Turn(rigArmR, st.armPitchBias - st.armSwing * S - 6 * Da - 0.75f * Y2, 2.5f * S - 8 * Da - 0.35f * Y2,
         28 * Da + st.armRollSpread + 1.15f * Y2);

    // The forearms trail the upper arms by 0.38 radians and the wrists by 0.72. The halves of the
    // wave are split because bending and stretching have different sizes, and the arms swap them.
    float W = std::sin(theta - 0.38f), Wp = std::max(W, 0.0f), Wm = std::max(-W, 0.0f);
    float Z = 6 * Wp + st.forearmBendBias - 7 * Wm;
    Turn(rigForearmL, 0, 0.7f * Z, -14 * H * e1 * wd - Z - 10 * N);
    float Z2 = 6 * Wm + st.forearmBendBias - 7 * Wp;
    Turn(rigForearmR, 0, -0.7f * Z2, 14 * H * f1 * wd + Z2 + 10 * O);

    float X = std::sin(theta - 0.72f);
    Turn(rigWristL, 3.2f * X + 9 * N, -2 * X, 2.5f * X + 7 * N);
    Turn(rigWristR, 9 * O - 3.2f * X, -2 * X, -2.5f * X - 7 * O);

    // The head turns against the torso's accents (yaw -4 against 8, roll 3 against -5), so it
    // stays steadier than the chest.
    Turn(rigHead, 2.2f * G + 1.1f * o * w + st.headPitchBias - 0.65f * m - 4.2f,
         3.06f * C * ac + 2.8f * I * v + 6.12f * K - 4 * delta,
         3.6f * C * ac + 3 * delta + st.headRollBias - u * st.headRollSway + 2.52f * K);
    if (rigPonytail) {
        const Vector3 pivot(0, 0.158f, -0.086f);
        Quaternion q = Quaternion::Euler(14 - 9.5f * o * w, -10.5f * J * v - 7.65f * K, 5.2f * J * u + 5.76f * K);
        rigPonytail->SetLocalRotation(q);
        rigPonytail->SetLocalPosition(pivot - q * pivot);
    }
    SyncMirror();
}

void PerformerMotion::ResetExpressiveUnkeyed() {
    ResetBasicAttack();
    ResetContact();
    if (snowStyle) snowStyle->ReleaseGreeting();
    if (!rigCached) return;
    if (rigSpine && rigSpine != rigTorso) rigSpine->SetLocalRotation(rigSpineRestRot);
    // Belt and ponytail are written outright by the stride, as offsets from zero, so zero and
    // identity mean no effect. The spine is turned relatively and needs its stored rest rotation.
    for (Transform* t : {rigBelt, rigPonytail})
        if (t) t->SetLocalPositionAndRotation(Vector3::zero, Quaternion::identity);
}

// The reset stands before the early return, so a call with four zeros still ends the last
// reaction.
void PerformerMotion::ReactToContact(float avoid, float graze, float guard, float pressure, std::optional<Vector3> palm) {
    ResetContact();
    if (avoid + graze + guard + pressure <= 0) return;
    CacheStrideRig();
    if (!contactJointsBuilt) {
        contactJoints = {rigHead, rigArmR, rigForearmR, rigArmL, rigForearmL, rigClavR, rigSpine, collarAnchor};
        contactJointsBuilt = true;
    }
    for (int i = 0; i < ContactCount; ++i)
        if (Transform* t = contactJoints[i]) preContactRotations[i] = t->localRotation();
    // Head and collar are also moved by hand below, so their positions are saved besides the
    // rotations.
    if (rigHead) headBeforeContact = rigHead->localPosition();
    if (collarAnchor) collarBeforeContact = collarAnchor->localPosition();
    hasContactPose = true;

    // Pressure adds a hump that is 0 at both ends and 0.28 at one half, while guard adds in full:
    // pressure 0.5 with guard 1 gives 1.28.
    float b = 0.28f * std::sin(Pi * pressure) + guard;
    Turn(rigHead, 7 * pressure + 4 * avoid + 8 * graze + 4 * b, 15 * avoid + 13 * guard, -6 * avoid - 9 * graze);
    Turn(rigArmR, -14 * avoid - 27 * b, -10 * avoid, -9 * graze);
    Turn(rigForearmR, 0, -12 * avoid - 16 * b, 24 * avoid + 53 * b);
    Turn(rigArmL, -12 * graze - 18 * b, 9 * b, 9 * graze);
    Turn(rigForearmL, 0, 10 * b, -28 * b);
    Turn(rigClavR, -5 * avoid - 6 * b, 0, -6 * graze);

    if (rigSpine && rigHead && collarAnchor) {
        // The head and the collar do not hang under the spine: carry them with it by hand.
        Vector3 headAt = rigSpine->InverseTransformPoint(rigHead->position());
        // Both points must be taken in the spine's space before it turns; afterwards they would
        // already be measured against the new rotation.
        Vector3 collarAt = rigSpine->InverseTransformPoint(collarAnchor->position());
        Quaternion before = rigSpine->rotation();
        Turn(rigSpine, 6 * b, -12 * avoid - 10 * b, 7 * avoid + 10 * graze + 5 * b);
        // The spine's turn in world space. It is applied from the left because the rotations it
        // changes are world rotations too.
        Quaternion delta = rigSpine->rotation() * Quaternion::Inverse(before);
        rigHead->SetPosition(rigSpine->TransformPoint(headAt));
        rigHead->SetRotation(delta * rigHead->rotation());
        collarAnchor->SetPosition(rigSpine->TransformPoint(collarAt));
        collarAnchor->SetRotation(delta * collarAnchor->rotation());
    }
    if (guard > 0) {
        GuardHand(rigArmR, rigForearmR, rigWristR, guard, palm);
        // Only the other arm follows the palm; this one goes to the fixed guard position at two
        // thirds of the weight.
        GuardHand(rigArmL, rigForearmL, rigWristL, 0.66f * guard, std::nullopt);
        if (palm && rigHead) {
            Vector3 dir = transform()->InverseTransformDirection(*palm - rigHead->position());
            // The floor of 0.12 on z treats a palm beside or behind her as slightly in front. With
            // x = 0.1 and z = 0.2 the angle is 26.6 degrees, of which full guard applies about 19.
            float yaw = std::clamp(PortableMath::Atan2(dir.x, std::max(dir.z, 0.12f)) * 180 / Pi, -34.0f, 34.0f);
            Turn(rigHead, 2 * guard, yaw * guard * 0.72f, 0);
        }
    }
    SyncMirror();
}

void PerformerMotion::GuardHand(Transform* arm, Transform* elbow, Transform* hand, float weight, std::optional<Vector3> palm) {
    if (!arm || !elbow || !hand) return;
    // The side comes from where the arm is in the performer's space, so the caller need not pass
    // it; an arm exactly in the middle counts as positive.
    float side = transform()->InverseTransformPoint(arm->position()).x >= 0 ? 1.0f : -1.0f;
    Vector3 reach = transform()->TransformDirection({-0.07f * side, -0.12f, 0.29f});
    if (palm) {
        Vector3 to = *palm - arm->position() - 0.055f * transform()->forward();
        // The palm is followed fully up to a reach of 0.39 and not at all from 0.68; at 0.535 it
        // is half and half. A distant palm thus leaves the guard pose instead of stretching the
        // arm.
        float k = 1 - Smooth(Clamp01((to.magnitude() - 0.39f) / 0.29f));
        reach = Vector3::Lerp(reach, to, k);
    }
    Vector3 pole = transform()->TransformDirection({side, -0.85f, -0.25f});
    AimTwoBone(arm, elbow, hand, reach, pole, weight);
}

}  // namespace vestrel
