// The eleven group finishing poses: a body stance that the ending adds at the
// hit, and the hands, head and face of each. Mirrored runners get the other
// hand and mirrored angles through the ending's hand operations.
#include <cmath>

#include "performers/PerformerMath.h"
#include "performers/PerformerMotion.h"

namespace vestrel {

using namespace performer_math;

namespace {
using Stance = PerformerMotion::EndingStance;

// Sets the torso angles alone and leaves the other fields at their defaults, so a shared base such
// as HeelPop can be varied by adding one turn.
Stance Torso(Vector3 t) {
    Stance s;
    s.torso = t;
    return s;
}
}  // namespace

// The values run hips, pelvis, torso, lead foot, back foot, then the two foot pitches. Here the
// lead foot rises 0.045 and pitches 32 degrees while the back foot adds nothing. Pelvis and torso
// are angles in degrees; hips and feet are offsets.
const Stance PerformerMotion::HeelPop{{-0.02f, 0, 0}, {0, 3, 3}, {0, 0, 0}, {-0.03f, 0.045f, -0.045f}, {0, 0, 0}, 32, 0};
const Stance PerformerMotion::HipPop{{-0.03f, 0, 0}, {0, 7, 6}, {-2, -8, -4}, {0.05f, 0.035f, 0.11f}, {0, 0, -0.02f}, 24, 0};

// Returns the unmirrored stance at full strength; ApplyEnding scales it by the hit amount and
// PlaceEndingBody mirrors it. Sums go field by field: HairSweep adds a torso of (-4, -3, -2) to
// HipPop's (-2, -8, -4) and gets (-6, -11, -6).
PerformerMotion::EndingStance PerformerMotion::StanceFor(EndingPose pose) {
    switch (pose) {
        case EndingPose::BigHeart: return {{0, 0.03f, 0}, {}, {-5, 0, 0}, {0.02f, 0.032f, 0}, {0.01f, 0.032f, 0}, 16, 16};
        case EndingPose::FlowerFrame: return HeelPop + Torso({6, 0, 4});
        case EndingPose::CheekPoke: return {{}, {}, {3, 0, 3}, {-0.03f, 0, 0.03f}, {-0.02f, 0, 0}, 0, 0};
        case EndingPose::BlowKiss: return HeelPop + Torso({5, -6, -2});
        case EndingPose::FingerHeart: return HipPop;
        case EndingPose::FingerGun: return {{0.03f, 0, 0.04f}, {0, 10, 0}, {-2, 10, -3}, {0.1f, 0, 0.16f}, {0, 0.02f, -0.06f}, 0, 15};
        case EndingPose::HairSweep: return HipPop + Stance{{-0.01f, 0, 0}, {0, 2, 2}, {-4, -3, -2}, {}, {}, 0, 0};
        case EndingPose::DoubleV: return {{}, {}, {-6, 0, 0}, {0.06f, 0, 0}, {0.06f, 0, 0}, 0, 0};
        case EndingPose::ChinV: return HeelPop + Torso({8, 0, 0});
        case EndingPose::EyePeace: return HeelPop + Torso({0, -6, 5});
        case EndingPose::Crown: return {{-0.01f, 0.02f, 0}, {0, -4, 3}, {-4, 0, 0}, {-0.09f, 0.03f, 0.07f}, {0, 0.02f, 0}, 18, 12};
    }
    // A value outside the list ends here with a default stance, so the function has a defined
    // result for any enum value.
    return {};
}

// Scaled by w, with 0.85 as the most it closes the eyes. The negated test also turns away a NaN
// period, not just zero or less. With start 0.3 and period 3.6, an age of 4.1 wraps to 0.2, which
// is in the shut span and gives 0.85 * w.
float PerformerMotion::Wink(float age, float w, float start, float period) {
    if (age < start || !(period > 0)) return 0;
    float t = Mod(age - start, period);
    // Closes over 0.12 s, stays shut until 0.5 s, reopens by 0.7 s, once a period.
    return 0.85f * w * Ease(t, 0, 0.12f) * (1 - Ease(t, 0.5f, 0.7f));
}

void PerformerMotion::ApplyEndingHands(EndingPose pose, float age, float w, const EndingHand& hand, const EndingBoth& both,
                                       const EndingHead& head) {
    // Plain assignment: this replaces the smile that PoseHome left earlier in the same sample.
    // Poses that want another face set it again in their case.
    FaceJoy = w;
    FaceEyesShut = 0;
    const Vector3 none = Vector3::zero;
    // The trailing hand of the one-handed poses, resting near the hip. It gets the same weight as
    // the lead hand, so both arrive together.
    auto hipRest = [&] { hand(false, {0.055f, -0.34f, 0.095f}, {1, -0.2f, -0.48f}, HandSign::Relaxed, w, none, none); };
    switch (pose) {
        case EndingPose::BigHeart:
            both({-0.1f, 0.32f, 0.02f}, {1, 0.15f, -0.15f}, HandSign::Cupped, w, {-0.6f, -0.8f, 0.05f}, {-0.2f, -0.3f, 1});
            // The sway starts at zero with the hit, so the head doesn't jump. It rocks 6 degrees
            // to each side, once in about 3.9 s.
            head(-3, 0, 6 * std::sin(1.6f * age), w);
            break;
        case EndingPose::FlowerFrame:
            both({-0.1f, -0.06f, 0.16f}, {0.7f, -1, -0.1f}, HandSign::Relaxed, w, {0.9f, 0.45f, 0.1f}, {0, 1, 0.1f});
            head(-2, 0, 10, w);
            FaceEyesShut = 0.3f * w;
            break;
        case EndingPose::CheekPoke:
            both({-0.05f, 0.03f, 0.11f}, {0.8f, -1, 0}, HandSign::FingerGun, w, {-0.45f, 0.9f, -0.1f}, {0, 0, 1});
            head(-1, 0, 8, w);
            FaceEyesShut = 0.35f * w;
            break;
        case EndingPose::BlowKiss: {
            // The hand travels out from the lips while the fingers open.
            float k = Clamp01(Ease(age, 0.1f, 0.5f));
            // Over k from 0 to 1 the hand goes from (-0.06, 0.16, 0.16) to (0.16, 0.14, 0.42), and
            // the fingers tip from (-0.2, 1, 0.2) to (0.1, 0.5, 1).
            hand(true, {-0.06f + 0.22f * k, 0.16f - 0.02f * k, 0.16f + 0.26f * k}, {1, -0.6f, -0.2f}, HandSign::Relaxed, w,
                 {0.3f * k - 0.2f, 1 - 0.5f * k, 0.2f + 0.8f * k}, {0, 0.6f, 0.8f});
            hipRest();
            head(-1, 3, 9, w);
            // The first wink begins at 0.45 s, as the hand is about to reach its far point at 0.5
            // s.
            FaceEyesShut = Wink(age, w, 0.45f, 3.4f);
            break;
        }
        case EndingPose::FingerHeart:
            hand(true, {0.07f, -0.01f, 0.38f}, {1, -0.6f, -0.2f}, HandSign::FingerHeart, w, {0, 1, 0.3f}, {-0.3f, 0, 1});
            hipRest();
            head(-1, 4, 9, w);
            break;
        case EndingPose::FingerGun:
            hand(true, {0.1f, 0.1f, 0.4f}, {1, -0.3f, -0.3f}, HandSign::FingerGun, w, {0, 0.05f, 1}, {-1, 0, 0});
            hipRest();
            head(-2, 6, -3, w);
            FaceEyesShut = Wink(age, w, 0.3f, 3.6f);
            break;
        case EndingPose::HairSweep:
            hand(true, {0.02f, 0.25f, -0.04f}, {1, 0.3f, -0.3f}, HandSign::Relaxed, w, {0, 1, -0.6f}, {-1, 0, 0});
            hipRest();
            head(-6, 10, -6, w);
            // Overrides the full smile set at the top.
            FaceJoy = 0.35f * w;
            break;
        case EndingPose::DoubleV: {
            // The absolute sine gives one bounce about every 1.05 s, at most 0.025 high. The fade
            // from 0.4 s holds it back until the hop in ApplyEnding, which lasts 0.34 s, has
            // landed.
            float bob = 0.025f * std::fabs(std::sin(3 * age)) * Ease(age, 0.4f, 0.7f);
            both({0.2f, 0.4f + bob, 0.06f}, {1, 0, -0.3f}, HandSign::Peace, w, {0, 1, 0.1f}, {0, 0, 1});
            head(-8, 0, 0, w);
            FaceEyesShut = 0.5f * w;
            break;
        }
        case EndingPose::ChinV:
            both({-0.07f, -0.03f, 0.17f}, {0.7f, -1, -0.1f}, HandSign::Peace, w, {1, 0.25f, 0.1f}, {0, 0, 1});
            head(-1, 0, 6, w);
            break;
        case EndingPose::EyePeace:
            hand(true, {0.08f, 0.12f, 0.14f}, {0.9f, -0.8f, 0.1f}, HandSign::Peace, w, {-0.1f, 1, 0.15f}, {-0.15f, 0, 1});
            hipRest();
            head(-1, 3, 12, w);
            FaceEyesShut = Wink(age, w, 1, 3.2f);
            break;
        case EndingPose::Crown:
            both({-0.04f, 0.3f, 0.04f}, {1, 0.2f, -0.2f}, HandSign::Relaxed, w, {0, 1, 0.1f}, {-1, 0, 0.1f});
            head(-3, 0, 3 * std::sin(1.6f * age), w);
            break;
    }
}

}  // namespace vestrel
