// Tap reactions on the home stage: a layer over the idle that places both
// hands, sets the signs, turns the head and writes the face, faded in over
// 0.28 s (which hides the jump of a new tap) and out over the last 0.5 s.
#include <cmath>

#include "engine/core/Transform.h"
#include "performers/PerformerMath.h"
#include "performers/PerformerMotion.h"

namespace vestrel {

using namespace performer_math;

// Lengths are in seconds. SampleHomeReaction takes both its end and the start of its fade-out from
// here, so changing a length moves the fade with it.
float PerformerMotion::HomeReactionLength(HomeReaction reaction) {
    switch (reaction) {
        case HomeReaction::None: return 0;
        case HomeReaction::Wave: return 2.2f;
        case HomeReaction::Peace: return 2.0f;
        case HomeReaction::BigHeart: return 2.4f;
        case HomeReaction::Shy: return 2.0f;
        case HomeReaction::Surprise: return 1.6f;
    }
    return 2.0f;
}

// Returns the fade weight of the layer. When it returns 0 it has posed nothing and has left
// FaceJoy and FaceEyesShut as they were.
float PerformerMotion::SampleHomeReaction(HomeReaction reaction, float a) {
    if (reaction == HomeReaction::None) return 0;
    float length = HomeReactionLength(reaction);
    // Written as a negated comparison so that a NaN time is refused along with negative ones.
    if (!(a >= 0) || a >= length) return 0;
    // For Wave (2.2 s) the weight is full from 0.28 s to 1.7 s. Even the shortest reaction, 1.6 s,
    // starts fading out at 1.1 s, so the two fades never overlap.
    float amount = Ease(a, 0, 0.28f) * (1 - Ease(a, length - 0.5f, length));
    if (amount <= 0) return 0;
    CacheStrideRig();
    auto head = [&](float pitch, float yaw, float roll) {
        // Blends from the rotation the head has now to a fixed one, so a second call on the same
        // pose would pull it further.
        if (rigHead) rigHead->SetLocalRotation(Quaternion::Slerp(rigHead->localRotation(), Quaternion::Euler(pitch, yaw, roll), amount));
    };
    auto both = [&](Vector3 offset, Vector3 pole, HandSign sign, Vector3 fingers, Vector3 palm) {
        StageHand(true, offset, pole, amount, true);
        StageHand(false, offset, pole, amount, true);
        SignHand(true, sign, fingers, palm, amount);
        SignHand(false, sign, fingers, palm, amount);
    };
    switch (reaction) {
        case HomeReaction::Wave: {
            // One 2.4 Hz wave drives hand, fingers and head roll, which keeps them in time. At
            // full swing the hand's x runs from 0.165 to 0.255 and the roll from 7 to 11 degrees.
            float v = std::sin(2 * Pi * 2.4f * a) * Ease(a, 0.15f, 0.4f);
            StageHand(false, {0.21f + 0.045f * v, 0.3f, 0.1f}, {1, -0.7f, -0.25f}, amount, true);
            StageHand(true, {0.05f, -0.33f, 0.09f}, {1, -0.2f, -0.45f}, amount, true);
            SignHand(false, HandSign::Relaxed, {0.12f * v, 1, 0.1f}, {0, 0, 1}, amount);
            SignHand(true, HandSign::Relaxed, Vector3::zero, Vector3::zero, amount);
            head(-2, 0, 9 + 2 * v);
            FaceJoy = amount;
            break;
        }
        case HomeReaction::Peace: {
            float k = Ease(a, 0.1f, 0.35f);
            StageHand(false, {0.1f, 0.21f + 0.02f * (1 - k), 0.17f}, {0.9f, -0.8f, 0.1f}, amount, true);
            StageHand(true, {0.06f, -0.32f, 0.09f}, {1, -0.2f, -0.45f}, amount, true);
            SignHand(false, HandSign::Peace, {-0.1f, 1, 0.15f}, {-0.15f, 0, 1}, amount);
            SignHand(true, HandSign::Relaxed, Vector3::zero, Vector3::zero, amount);
            head(-1, 3, 12);
            FaceJoy = amount;
            // The eyes are closed to 0.85 between 0.5 s and 1.1 s and open again by 1.3 s, before
            // the fade-out starts at 1.5 s.
            FaceEyesShut = 0.85f * amount * Ease(a, 0.35f, 0.5f) * (1 - Ease(a, 1.1f, 1.3f));
            break;
        }
        case HomeReaction::BigHeart: {
            float y = 0.26f + 0.06f * Ease(a, 0, 0.45f);
            both({-0.1f, y, 0.02f}, {1, 0.15f, -0.15f}, HandSign::Cupped, {-0.6f, -0.8f, 0.05f}, {-0.2f, -0.3f, 1});
            head(-3, 0, 7 * std::sin(3.2f * a));
            FaceJoy = amount;
            break;
        }
        case HomeReaction::Shy:
            both({-0.085f, 0.03f, 0.13f}, {0.6f, -1, -0.05f}, HandSign::Cupped, {-0.1f, 1, 0.15f}, {-1, 0, -0.2f});
            head(5, 4 * std::sin(5.5f * a) * Ease(a, 0.3f, 0.6f), 12);
            FaceJoy = amount;
            FaceEyesShut = amount * Ease(a, 0.2f, 0.4f);
            break;
        case HomeReaction::Surprise: {
            // The startle is full from 0.12 s to 0.35 s and gone at 0.9 s; the smile below rises
            // from 0.4 s to 0.8 s, while the startle drains away.
            float c = Ease(a, 0, 0.12f) * (1 - Ease(a, 0.35f, 0.9f));
            both({-0.02f, -0.06f, 0.2f}, {0.9f, -1, -0.1f}, HandSign::Relaxed, {-0.2f, 1, 0.2f}, {0, 0, 1});
            head(-6 * c, 0, 4 * (1 - c));
            // Turn adds to the current rotation instead of blending towards a target, so the fade
            // weight has to be multiplied into the angle here.
            Turn(rigTorso, -5 * c * amount, 0, 0);
            FaceJoy = amount * Ease(a, 0.4f, 0.8f);
            break;
        }
        default: break;  // an unknown reaction still times like one, but poses nothing
    }
    return amount;
}

}  // namespace vestrel
