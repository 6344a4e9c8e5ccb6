// Snow's home greeting: the left hand raised in a V sign beside her face,
// index and middle spread, the thumb tucked onto the curled ring finger, the
// wrist swaying; the right hand relaxes into a soft curl. The finger poses are
// solved once at fitting from the joints' local positions (the rig's finger
// joints rest at identity, so every joint shares its wrist's axes); a frame
// only writes rotations.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/PortableMath.h"
#include "engine/core/Transform.h"
#include "performers/PerformerMath.h"
#include "performers/SnowStageStyle.h"

namespace vestrel {

using namespace performer_math;

namespace {

// Dividing by n·n lets n have any length. An n too short to define a plane leaves v as it was.
Vector3 OnPlane(Vector3 v, Vector3 n) {
    float nn = Vector3::Dot(n, n);
    if (nn < std::numeric_limits<float>::epsilon()) return v;
    return v - n * (Vector3::Dot(v, n) / nn);
}

// Degrees from a to b about axis, positive when cross(a, b) runs along it; 0
// when either is too short to measure.
float SignedTwist(Vector3 a, Vector3 b, Vector3 axis) {
    // Atan2 over sine and cosine covers the full -180 to 180 range. The angle is exact only when a
    // and b lie square to axis, which GreetingPose arranges by passing both through OnPlane.
    Vector3 na = Normal(a), nb = Normal(b), nw = Normal(axis);
    if (na == Vector3::zero || nb == Vector3::zero || nw == Vector3::zero) return 0;
    return PortableMath::Atan2(Vector3::Dot(Vector3::Cross(na, nb), nw), Vector3::Dot(na, nb)) * 180.0f / Pi;
}

bool IsFingerJoint(std::string_view n) {
    // The length test comes first so the fixed indices stay in range. FindFingers drops finger
    // digits outside its rows.
    return n.size() >= 12 && n.substr(0, 6) == "finger" && n[6] >= '0' && n[6] <= '9' && n[7] == '-' && n[8] >= '1' &&
           n[8] <= '3';
}

void WalkActive(Transform* t, const std::function<void(Transform*)>& visit) {
    // An inactive object hides its whole subtree. Where two joints claim one slot in FindFingers,
    // the later visit wins.
    if (!t || !t->gameObject()->activeInHierarchy()) return;
    visit(t);
    for (int i = 0; i < t->childCount(); ++i) WalkActive(t->GetChild(i), visit);
}

template <size_t Rows>
std::array<std::array<Vector3, 3>, Rows> LocalPositions(const SnowStageStyle::Grid<Rows>& joints) {
    std::array<std::array<Vector3, 3>, Rows> out{};
    for (size_t i = 0; i < Rows; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = joints[i][j]->localPosition();
    return out;
}

// Index, middle, ring and little curl in degrees per joint; ring and little
// fold into the palm, (0.86 + 0.065 (i - 1)) k 1.62 radians with k per joint.
float LeftCurl(int finger, int joint) {
    static const float open[2][3] = {{4, 9, 5}, {7, 13, 7}};
    static const float fold[3] = {0.64f, 0.82f, 0.43f};
    if (finger <= 2) return open[finger - 1][joint];
    // For the ring finger's first joint, (0.86 + 0.13) * 0.64 * 1.62 is 1.026 radians, about 58.8
    // degrees.
    return (0.86f + 0.065f * static_cast<float>(finger - 1)) * fold[joint] * 57.29578f * 1.62f;
}

}  // namespace

template <size_t Rows>
bool SnowStageStyle::FindFingers(Transform* hand, Grid<Rows>& joints, int firstFinger) {
    joints = {};
    if (!hand) return false;
    WalkActive(hand, [&](Transform* t) {
        const std::string& n = t->gameObject()->name();
        if (!IsFingerJoint(n)) return;
        // With firstFinger 2, finger 2 fills row 0 and the thumb drops out as row -1.
        int row = (n[6] - '0') - firstFinger;
        if (row < 0 || row >= static_cast<int>(Rows)) return;
        joints[row][n[8] - '1'] = t;
    });
    // One empty slot fails the whole hand and leaves the grid partly filled, so go by the returned
    // flag before touching a joint.
    for (const auto& row : joints)
        for (Transform* t : row)
            if (!t) return false;
    return true;
}

// The template body lives in this source file, so only these two row counts link from elsewhere.
template bool SnowStageStyle::FindFingers<5>(Transform*, Grid<5>&, int);
template bool SnowStageStyle::FindFingers<4>(Transform*, Grid<4>&, int);

Vector3 SnowStageStyle::ThumbBend(Vector3 u1, Vector3 u2, Vector3 D, Vector3 bend, float& dist) {
    float l1 = u1.magnitude(), l2 = u2.magnitude();
    // Bones of 0.04 and 0.03 can reach from 0.011 to 0.069, so a target 0.1 away is solved at
    // 0.069. The inner max keeps the clamp's bounds in order when the bones are tiny.
    float lo = std::fabs(l1 - l2) + 0.001f, hi = l1 + l2 - 0.001f;
    dist = std::clamp(D.magnitude(), lo, std::max(lo, hi));
    // The law of cosines gives how far along D the bend point lies; height is the remaining side
    // of that right triangle. The result is l1 long only if bend is a unit vector square to D.
    float along = (l1 * l1 - l2 * l2 + dist * dist) / (2 * dist);
    float height = std::sqrt(std::max(0.0f, l1 * l1 - along * along));
    return Normal(D) * along + bend * height;
}

SnowStageStyle::Turns<5> SnowStageStyle::GreetingPose(const std::array<std::array<Vector3, 3>, 5>& local,
                                                      float& thumbTwist) {
    Turns<5> pose{};
    const Vector3 p1 = local[1][0], p4 = local[4][0];
    const Vector3 n = Normal(Vector3::Cross(p1 - p4, (p1 + p4) * 0.5f));
    for (int i = 1; i <= 4; ++i)
        for (int j = 0; j < 3; ++j) {
            // A joint's bone is the next joint's offset. The last joint has no next one and
            // borrows its own offset as direction.
            Vector3 bone = local[i][std::min(j + 1, 2)];
            pose[i][j] = Quaternion::AngleAxis(LeftCurl(i, j), Normal(Vector3::Cross(bone, n)));
        }
    // The spread is multiplied on the left so it acts after the curl, in the wrist's axes, and
    // opens the two fingers by 19 degrees in all.
    pose[1][0] = Quaternion::AngleAxis(-10, n) * pose[1][0];
    pose[2][0] = Quaternion::AngleAxis(9, n) * pose[2][0];

    // The thumb tip comes to rest on the curled ring finger.
    const Vector3 f = Normal(p1 + p4), s = Normal(Vector3::Cross(f, n));
    const Vector3 w = Normal(f * 0.46f - s * 0.86f - n * 0.17f);
    // This follows the ring finger's chain through the curls set above, so the loop has to run
    // first. r1 is its second joint and b2 its second bone.
    Vector3 r1 = local[3][0] + pose[3][0] * local[3][1];
    Vector3 b2 = (pose[3][0] * pose[3][1]) * local[3][2];
    // The solve places the last thumb joint, not the tip, so the target steps back along w, the
    // direction the tip will point.
    Vector3 target = r1 + b2 * 0.56f + s * 0.004f + n * 0.009f - w * 0.019172795f;
    Vector3 D = target - local[0][0];
    Vector3 dir = Normal(D);
    // ThumbBend needs a bend direction square to the reach, hence the flattening against dir.
    Vector3 bend = Normal(OnPlane(n * 0.65f + s, dir));
    float dist = 0;
    Vector3 C = ThumbBend(local[0][1], local[0][2], D, bend, dist);
    // R0 lays the first bone on C, then Q1 swings the second bone onto what remains of the reach.
    // R1 is both turns together, still in wrist axes.
    Quaternion R0 = Quaternion::FromToRotation(local[0][1], C);
    Quaternion Q1 = Quaternion::FromToRotation(R0 * local[0][2], dir * dist - C);
    Quaternion R1 = Q1 * R0;
    Quaternion P = Quaternion::FromToRotation(R1 * Vector3(0.00542f, -0.01755f, 0.01928f), w) * R1;
    // Turning about w rolls the tip without changing where it points. A needed twist of 50 degrees
    // stops at 32.
    float twist = SignedTwist(OnPlane(P * (n * -1.0f), w), OnPlane(n + s * 0.26f, w), w);
    thumbTwist = std::clamp(twist, -32.0f, 32.0f);
    pose[0][0] = R0;
    // Joints store rotations relative to their parent, so each parent's accumulated turn is
    // divided out: R0 * Inverse(R0) * R1 gives R1 again.
    pose[0][1] = Quaternion::Inverse(R0) * R1;
    pose[0][2] = Quaternion::Inverse(R1) * (Quaternion::AngleAxis(thumbTwist, w) * P);
    return pose;
}

SnowStageStyle::Turns<4> SnowStageStyle::RightCurl(const std::array<std::array<Vector3, 3>, 4>& local) {
    Turns<4> curl{};
    const Vector3 p0 = local[0][0], p3 = local[3][0];
    // The mirror of the left palm's normal.
    const Vector3 n = Normal(Vector3::Cross((p0 + p3) * 0.5f, p0 - p3));
    static const float base[3] = {8, 12, 5}, step[3] = {4, 4, 2};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            Vector3 bone = local[i][std::min(j + 1, 2)];
            // The curl grows by row: the first joint gets 8 degrees in row 0 and 8 + 4 * 3 = 20 in
            // row 3.
            float angle = base[j] + step[j] * static_cast<float>(i);
            curl[i][j] = Quaternion::AngleAxis(angle, Normal(Vector3::Cross(bone, n)));
        }
    return curl;
}

void SnowStageStyle::PrepareGesture(Transform* hand) {
    canGreet = FindFingers(hand, fingers, 1);
    if (canGreet) fingerPose = GreetingPose(LocalPositions(fingers), thumbTwist);
}

void SnowStageStyle::PrepareRightCurl(Transform* rightHand) {
    canCurlRight = FindFingers(rightHand, rightFingers, 2);
    if (canCurlRight) rightFingerCurl = RightCurl(LocalPositions(rightFingers));
}

void SnowStageStyle::Greet(Transform* body, float time) {
    if (!canGreet || !wrist || !body) return;
    // Rest rotations are taken afresh on each call, so the rig must be back in its animated pose
    // by then. A second call straight after would store the greeting as rest and curl the right
    // hand twice.
    wristRest = wrist->localRotation();
    const Vector3 k1 = fingers[1][0]->position(), k4 = fingers[4][0]->position(), W = wrist->position();
    const Vector3 palm = Normal((k1 + k4) * 0.5f - W);
    const Vector3 side = Normal(Vector3::Cross(k1 - k4, palm));
    const float sway = 0.09f * std::sin(3.1f * time) - 0.24f;
    const Vector3 up = Normal(body->up() + body->right() * sway);
    // Flattening ahead against up keeps the two square, so the lean from the sway is kept exactly.
    const Vector3 ahead = Normal(OnPlane(Quaternion::AngleAxis(15, body->up()) * body->forward(), up));
    const Quaternion current = wrist->rotation();
    // The inverse takes the hand's present side and palm directions out of its rotation, and the
    // first factor puts them on ahead and up.
    const Quaternion target =
        Quaternion::LookRotation(ahead, up) * Quaternion::Inverse(Quaternion::LookRotation(side, palm)) * current;
    // The wrist turns at most 15 degrees per call, so a 40 degree gap still leaves 25. The
    // absolute value is needed because q and -q are the same rotation.
    wrist->SetRotation(std::fabs(Quaternion::Dot(current, target)) > 0.999999f
                           ? target
                           : Quaternion::RotateTowards(current, target, 15));
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j) {
            fingerRest[i][j] = fingers[i][j]->localRotation();
            fingers[i][j]->SetLocalRotation(fingerPose[i][j]);
        }
    PoseRightHand(1, false);
    greeting = true;
    Smile(24 + 4 * std::sin(1.3f * time));
}

void SnowStageStyle::EaseOpeningGreeting(float weight) {
    if (!canGreet) return;
    // The wrist is saved but not turned here, because ReleaseGreeting writes wristRest back
    // whichever path raised the greeting.
    if (wrist) wristRest = wrist->localRotation();
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j) {
            Quaternion local = fingers[i][j]->localRotation();
            fingerRest[i][j] = local;
            fingers[i][j]->SetLocalRotation(Quaternion::Slerp(local, fingerPose[i][j], weight));
        }
    PoseRightHand(weight, true);
    greeting = true;
}

void SnowStageStyle::PoseRightHand(float weight, bool opening) {
    if (!canCurlRight) return;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            Transform* joint = rightFingers[i][j];
            Quaternion local = joint->localRotation();
            rightFingerRest[i][j] = local;
            if (opening) {
                joint->SetLocalRotation(Quaternion::Slerp(local, rightGreetingPose[i][j], weight));
            } else {
                // The curl goes on top of the animated rotation, and the result is kept as the
                // pose the opening branch blends toward. Greet therefore has to run before an
                // opening ease.
                rightGreetingPose[i][j] = local * rightFingerCurl[i][j];
                joint->SetLocalRotation(rightGreetingPose[i][j]);
            }
        }
}

void SnowStageStyle::ReleaseGreeting() {
    // Without this guard a second release would write stale rests over newer animation.
    if (!greeting) return;
    if (wrist) wrist->SetLocalRotation(wristRest);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j) fingers[i][j]->SetLocalRotation(fingerRest[i][j]);
    if (canCurlRight)
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j) rightFingers[i][j]->SetLocalRotation(rightFingerRest[i][j]);
    greeting = false;
}

}  // namespace vestrel
