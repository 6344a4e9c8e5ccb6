// Each idol's signature way of standing on the home stage: a gesture riding
// on the home stance's breathing and sway, with the free hand wandering and
// settling now and then, and for some a resting step of the right foot.
#include <cmath>

#include "engine/core/Transform.h"
#include "performers/PerformerMath.h"
#include "performers/PerformerMotion.h"

namespace vestrel {

using namespace performer_math;

// Runs from 0 up to 1 in `rise` seconds, back down in `fall`, then rests until the period ends.
// With Mina's 5.6, 1.1, 0.16 and 0.55 a gesture starts at t = 4.5, peaks at 4.66 and is over by
// 5.21. Rise and fall together must fit in the period or the value jumps at the wrap. The negated
// test also turns away a NaN period.
float PerformerMotion::GesturePulse(float t, float period, float offset, float rise, float fall) {
    if (!(period > 0)) return 0;
    float l = Mod(t + offset, period);
    return l < rise ? Ease(l, 0, rise) : 1 - Ease(l, rise, rise + fall);
}

// Half a sine wave in the first fifth of each period, zero for the rest. Period 6.4 with seed 0
// swells from 0 to 1.28 seconds and peaks at 0.64; the seed shifts the start by a fraction of a
// period.
float PerformerMotion::SettlePulse(float t, float period, float seed) {
    if (!(period > 0)) return 0;
    float phase = Clamp01(Frac(t / period + seed));
    return phase < 0.2f ? std::sin(Pi * phase / 0.2f) : 0.0f;
}

// The presence value seeds the wander and the settling, so idols do not drift in step. It also
// stretches the settling period, from 6.4 to just under 8.2 seconds. `reach` scales the settling
// alone; the small wander stays the same size.
Vector3 PerformerMotion::OffHandDrift(float t, float reach) const {
    float a = 2.37f * static_cast<float>(presence);
    float c = Mod(a, 3);
    float d = SettlePulse(t, 6.4f + 0.6f * c, 0.13f * a);
    return {0.006f * Wander(0.9f * t, a) + 0.007f + 0.024f * reach * d, 0.007f * Wander(0.8f * t, a + 1) + 0.02f * reach * d,
            0.01f * Wander(0.7f * t, a + 2) + 0.014f * reach * d};
}

// Moves the right boot by `offset`, given in the performer's space, and bends the leg to suit.
// Nothing moves when a leg bone is missing.
void PerformerMotion::StepAtRest(Vector3 offset) {
    if (!rigThighR || !rigKneeR || !rigBootR) return;
    // The rig's boot does not hang under the knee: solve the knee for the
    // shin as it stands now, so the boot lands where that shin ends.
    Vector3 shin = rigKneeR->InverseTransformPoint(rigBootR->position());
    // With the boot on the knee there is no shin direction to solve for.
    if (shin.sqrMagnitude() < 1e-10f) return;
    Vector3 hip = rigThighR->position();
    Vector3 reach = rigBootR->position() + transform()->TransformDirection(offset) - hip;
    // Thigh plus shin, less 0.001 so that the leg never has to straighten completely.
    float length = (hip - rigKneeR->position()).magnitude() + (rigKneeR->position() - rigBootR->position()).magnitude() - 0.001f;
    // A target out of reach is pulled in horizontally while its height is kept, so the foot does
    // not lift. With length 0.9 and a drop of 0.8 the limit is sqrt(0.81 - 0.64), about 0.41. If
    // the drop alone exceeds the length, the limit is 0 and the target lies straight under the
    // hip.
    float limit = std::sqrt(std::max(0.0f, length * length - reach.y * reach.y));
    float across = std::sqrt(reach.x * reach.x + reach.z * reach.z);
    if (across > limit) {
        float s = across > 0 ? limit / across : 0.0f;
        reach.x *= s;
        reach.z *= s;
    }
    rigBootR->SetPosition(hip + reach);
    Transform* space = rigThighR->parent();
    Vector3 pole = transform()->forward();
    AimLeg(rigThighR, rigKneeR, rigBootR, shin, space ? space->InverseTransformDirection(pole) : pole);
    // Puts the boot at the end of the shin as measured before the move, so it stays joined to the
    // leg whatever the solve produced.
    rigBootR->SetPosition(rigKneeR->TransformPoint(shin));
}

// Poses hands, fingers, resting foot and head for the current presence, over a stance that is
// already set. Within a case the wrist corrections follow StageHand and SignHand because they
// measure the knuckles those calls have placed. A presence without a case keeps the home stance.
void PerformerMotion::SignatureIdle(float time, float b, float w, float live) {
    CacheStrideRig();
    // Replaces the head's local rotation outright, so each case mixes the sway into its own
    // angles.
    auto setHead = [&](float x, float y, float z) {
        if (!rigHead) return false;
        rigHead->SetLocalRotation(Quaternion::Euler(x, y, z));
        return true;
    };
    switch (presence) {
        case StagePresence::Mina: {
            float e = std::sin(2.8f * time);
            float q = GesturePulse(live, 5.6f, 1.1f, 0.16f, 0.55f);
            StageHand(false, {0.15f - 0.012f * q, 0.12f + 0.008f * e + 0.012f * q, 0.16f + 0.035f * q}, {0.9f, -0.8f, 0.12f}, 1, true);
            Vector3 v = OffHandDrift(live, 0.7f);
            StageHand(true, {v.x - 0.1f, v.y - 0.14f + 0.005f * e, v.z + 0.19f}, {0.8f, -1, -0.1f}, 1, true);
            SignHand(false, HandSign::FingerHeart, {-0.18f, 1, 0.12f}, {-0.25f, 0.05f, 1}, 1);
            setHead(0.6f * b - 1, 2, 1.5f * e + 4 * q);
            // Leaving here skips the wrist turn alone; hands, fingers and head are already posed.
            if (!rightIndexKnuckle || !rightLittleKnuckle || !rigWristR) break;
            // Turn the heart about halfway toward pointing up, the palm to the front.
            Vector3 m = (rightIndexKnuckle->position() + rightLittleKnuckle->position()) * 0.5f - rigWristR->position();
            Vector3 across = rightIndexKnuckle->position() - rightLittleKnuckle->position();
            // `f` is the hand's present frame, with up from wrist to knuckles and forward across
            // the palm. `g` is the wanted frame, so g * Inverse(f) is the world turn between them,
            // and the slerp applies 0.48 of it.
            Quaternion f = Quaternion::LookRotation(Vector3::Cross(across, m), m);
            Quaternion g = Quaternion::LookRotation(transform()->forward(), transform()->up() + (0.12f + 0.14f * e) * transform()->right());
            Quaternion current = rigWristR->rotation();
            rigWristR->SetRotation(Quaternion::Slerp(current, g * Quaternion::Inverse(f) * current, 0.48f));
            break;
        }
        case StagePresence::Harin: {
            Vector3 v = OffHandDrift(live, 1);
            StageHand(true, {v.x + 0.045f, v.y - 0.35f, v.z + 0.11f}, {1, -0.25f, -0.45f}, 1, true);
            float q = GesturePulse(live, 6.8f, 2.3f, 0.14f, 0.6f);
            StageHand(false, {0.08f + 0.045f * q, 0.19f + 0.012f * q, 0.08f + 0.04f * q}, {1, -0.25f, 0.15f}, 1, true);
            SignHand(false, HandSign::Salute, {0.25f * q - 0.5f, 0.8f - 0.1f * q, 0.1f + 0.45f * q}, {0.1f, -0.25f, 1}, 1);
            if (indexKnuckle && littleKnuckle && rigWristL) {
                // The loose hand hangs with its knuckles under the wrist.
                Vector3 down = (indexKnuckle->position() + littleKnuckle->position()) * 0.5f - rigWristL->position();
                rigWristL->SetRotation(Quaternion::FromToRotation(down, transform()->TransformDirection({-0.12f, -1, 0.08f})) *
                                       rigWristL->rotation());
            }
            StepAtRest({0.08f, 0, 0.065f});
            setHead(b - 2 - 2.5f * q, 7, -3 * q - 6);
            break;
        }
        case StagePresence::J: {
            // `l` enters the two hands with opposite signs, so one rises as the other sinks and
            // the heights still sum to -0.04.
            float e = std::sin(0.9f * live), l = 0.005f * std::sin(1.6f * live);
            StageHand(true, {-0.115f - 0.008f * e, l - 0.02f, 0.15f}, {0.55f, -1, 0.05f}, 1, true);
            StageHand(false, {0.008f * e - 0.115f, -0.02f - l, 0.15f}, {0.55f, -1, 0.05f}, 1, true);
            SignHand(true, HandSign::Cupped, {0.7f, 0.65f, 0.15f}, {-0.3f, 0.45f, -0.85f}, 1);
            SignHand(false, HandSign::Cupped, {0.7f, 0.65f, 0.15f}, {-0.3f, 0.45f, -0.85f}, 1);
            StepAtRest({-0.015f, 0, -0.09f});
            setHead(0.6f * b + 4, 1.5f * e - 4, 7 - 3 * e);
            break;
        }
        case StagePresence::Snow: {
            // Here the right hand drifts and the left is held still, the reverse of the other
            // cases that use the drift. There is no resting step.
            Vector3 v = OffHandDrift(live, 0.8f);
            StageHand(false, {v.x + 0.035f, v.y - 0.435f, v.z + 0.045f}, {0.34f, -0.1f, -1}, 1, false);
            StageHand(true, {-0.04f, 0.055f, 0.215f}, {0.34f, -1, 0.15f}, 1, false);
            setHead(0.5f * b + 4, 0.7f * w - 2.5f, 0.8f * w + 7);
            break;
        }
        case StagePresence::Velvet: {
            Vector3 v = OffHandDrift(live, 1);
            StageHand(true, {v.x + 0.06f, v.y - 0.31f, v.z + 0.09f}, {1, -0.18f, -0.5f}, 1, true);
            // A quick 0.07 rise and a slow 0.5 fall read as a recoil: the hand jumps up and back,
            // the fingers tip upward and the head follows by the same `q`.
            float q = GesturePulse(live, 5.3f, 0.7f, 0.07f, 0.5f);
            StageHand(false, {0.012f * Wander(0.8f * live, 21) - 0.04f, 0.008f * Wander(0.7f * live, 23) + 0.03f * q, 0.24f - 0.02f * q},
                      {0.7f, -1, -0.2f}, 1, true);
            SignHand(false, HandSign::FingerGun, {0.2f, 0.3f + 0.7f * q, 1}, {-1, -0.1f, 0.1f}, 1);
            StepAtRest({0.04f, 0, 0.05f});
            setHead(0.6f * b - 3.5f - 2 * q, 1.1f * w + 9, 0.7f * w - 4.5f - 2.5f * q);
            break;
        }
        case StagePresence::Rose: {
            // One sine moves both the raised hand and the head, which keeps them in time.
            float e = std::sin(2.2f * time);
            StageHand(false, {0.135f + 0.018f * e, 0.09f, 0.165f}, {0.85f, -0.75f, 0.18f}, 1, true);
            Vector3 v = OffHandDrift(live, 1);
            StageHand(true, {v.x + 0.055f, v.y - 0.34f, v.z + 0.095f}, {1, -0.2f, -0.48f}, 1, true);
            StepAtRest({0.04f, 0, 0.055f});
            setHead(0.7f * b + 2.5f, 1.2f * w - 6, 1.4f * e + 9.5f);
            break;
        }
        default: break;
    }
}

}  // namespace vestrel
