/*
 * Checks the math types against values worked out by hand, including the left-handed conventions
 * that rotations and matrices rely on. Vector results mostly go through ExpectNear, which compares
 * each component within a tolerance; exact comparison is kept for results that must come out
 * exactly, such as zero fallbacks and clamped values. The tests share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include "engine/core/Mathf.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Quaternion.h"

using namespace vestrel;

namespace {
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
}  // namespace

TEST(Vector3, LeftHandedCrossProduct) {
    // The three cases are cyclic permutations of the axes, so a flipped sign in any one component
    // of the product fails one of them.
    ExpectNear(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward);
    ExpectNear(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right);
    ExpectNear(Vector3::Cross(Vector3::forward, Vector3::right), Vector3::up);
}

TEST(Vector3, TinyVectorsNormaliseToZero) {
    // The limit itself counts as tiny, because normalized needs a length strictly above 1e-5.
    EXPECT_EQ(Vector3(1e-5f, 0, 0).normalized(), Vector3::zero);
    EXPECT_EQ(Vector3(0, 0, 0).normalized(), Vector3::zero);
    ExpectNear(Vector3(2e-5f, 0, 0).normalized(), Vector3::right);
    ExpectNear(Vector3(3, 0, 4).normalized(), Vector3(0.6f, 0, 0.8f));
}

TEST(Quaternion, EulerAppliesZThenXThenY) {
    // Yaw turns forward toward +x in the left-handed frame.
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward, Vector3::right);
    // Positive pitch tips forward downward.
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward, Vector3::down);
    // Roll turns right toward up.
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::right, Vector3::up);
    // z first, then x, then y: right rolls to up, pitch 90 sends up to forward, yaw 90 sends that to right.
    ExpectNear(Quaternion::Euler(90, 90, 90) * Vector3::right, Vector3::right);
    // Quaternion products apply the rightmost factor first, so this is z by 10, then x by 20, then
    // y by 30, while Euler takes its angles as x, y, z.
    Quaternion composed = Quaternion::AngleAxis(30, Vector3::up) * Quaternion::AngleAxis(20, Vector3::right) *
                          Quaternion::AngleAxis(10, Vector3::forward);
    Quaternion euler = Quaternion::Euler(20, 30, 10);
    // A quaternion and its negation are the same rotation, so a dot product of either 1 or -1
    // means a match.
    EXPECT_NEAR(std::fabs(Quaternion::Dot(composed, euler)), 1.0f, 1e-6f);
}

TEST(Quaternion, EulerAnglesRoundTrip) {
    // Angles come back in the range from 0 up to 360, so -10 is expected as 350.
    struct Case { Vector3 in, out; } cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{0, 270, 0}, {0, 270, 0}},
        {{45, 135, 60}, {45, 135, 60}},
        {{90, 30, 0}, {90, 30, 0}},  // gimbal lock keeps the yaw
    };
    for (const auto& c : cases) {
        ExpectNear(Quaternion::Euler(c.in).eulerAngles(), c.out, 2e-3f);
    }
}

TEST(Quaternion, LookRotation) {
    ExpectNear(Quaternion::LookRotation(Vector3::right) * Vector3::forward, Vector3::right);
    ExpectNear(Quaternion::LookRotation(Vector3::right) * Vector3::up, Vector3::up);
    ExpectNear(Quaternion::LookRotation(Vector3(0, 0, -1)) * Vector3::right, Vector3::left);
    Quaternion down = Quaternion::LookRotation(Vector3::down, Vector3::forward);
    ExpectNear(down * Vector3::forward, Vector3::down);
    ExpectNear(down * Vector3::up, Vector3::forward);
    // A zero direction has nothing to look along, so the result is the identity.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero), Quaternion::identity);
    // Up parallel to forward still gives a rotation that looks the right way.
    ExpectNear(Quaternion::LookRotation(Vector3::up) * Vector3::forward, Vector3::up);
    Vector3 dir = Vector3(1, 2, 3).normalized();
    ExpectNear(Quaternion::LookRotation(dir) * Vector3::forward, dir);
}

TEST(Quaternion, InverseSlerpAndAngles) {
    Quaternion q = Quaternion::Euler(12, 34, 56);
    // Rotating and then applying the inverse must return the starting vector.
    ExpectNear(Quaternion::Inverse(q) * (q * Vector3(1, 2, 3)), Vector3(1, 2, 3));
    Quaternion half = Quaternion::Slerp(Quaternion::identity, Quaternion::Euler(0, 90, 0), 0.5f);
    ExpectNear(half.eulerAngles(), Vector3(0, 45, 0), 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::Euler(0, 90, 0)), 90.0f, 1e-3f);
    ExpectNear(Quaternion::FromToRotation(Vector3::forward, Vector3::up) * Vector3::forward, Vector3::up);
    // Opposite vectors are the special case: their cross product is zero and gives no rotation
    // axis, yet the result must still be a half turn.
    ExpectNear(Quaternion::FromToRotation(Vector3::forward, Vector3::back) * Vector3::forward, Vector3::back);
}

TEST(Matrix4x4, TRSInverseAndPerspective) {
    Quaternion r = Quaternion::Euler(0, 90, 0);
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, r, {2, 2, 2});
    // Scale applies first, then rotation, then translation: (0, 0, 1) becomes (0, 0, 2), then (2,
    // 0, 0), then (3, 2, 3). MultiplyVector below leaves out the translation and stops at (2, 0,
    // 0).
    ExpectNear(m.MultiplyPoint3x4(Vector3::forward), Vector3(3, 2, 3));
    ExpectNear(m.MultiplyVector(Vector3::forward), Vector3(2, 0, 0));
    ExpectNear(m.inverse().MultiplyPoint3x4(Vector3(3, 2, 3)), Vector3::forward);
    Matrix4x4 id = m * m.inverse();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(id.m[i], Matrix4x4::identity.m[i], 1e-5f);
    // A zero scale flattens one axis and can't be undone, so the inverse is the zero matrix.
    EXPECT_EQ(Matrix4x4::Scale({0, 1, 1}).inverse(), Matrix4x4::Zero());

    Matrix4x4 p = Matrix4x4::Perspective(90, 1, 1, 100);
    // The view looks along -z, unlike world space where forward is +z. Depth runs from -1 at the
    // near plane to 1 at the far plane.
    ExpectNear(p.MultiplyPoint({0, 0, -1}), Vector3(0, 0, -1));
    ExpectNear(p.MultiplyPoint({0, 0, -100}), Vector3(0, 0, 1), 1e-3f);
    // With a 90 degree field of view the half height at distance 1 is 1, so this point lands on
    // the corner of the view.
    ExpectNear(p.MultiplyPoint({1, 1, -1}), Vector3(1, 1, -1));
}

// Every entry and the determinant fit a float exactly, but the cofactor
// products (about 1e8) do not: rounded to float they cancel to a determinant
// of 0 and an invertible matrix would come back as the zero matrix.
TEST(Matrix4x4, InverseOfAMatrixWhoseProductsCancel) {
    Matrix4x4 m;
    m(0, 0) = 10001;
    m(0, 1) = 10000;
    m(1, 0) = 10000;
    m(1, 1) = 9999;
    // 10001 * 9999 is 99999999 and 10000 * 10000 is 100000000, which leaves -1. The inverse is
    // then the swapped and negated 2x2 block divided by -1.
    EXPECT_EQ(m.determinant(), -1.0f);
    Matrix4x4 inv = m.inverse();
    EXPECT_EQ(inv(0, 0), -9999.0f);
    EXPECT_EQ(inv(0, 1), 10000.0f);
    EXPECT_EQ(inv(1, 0), 10000.0f);
    EXPECT_EQ(inv(1, 1), -10001.0f);
    EXPECT_EQ(inv(2, 2), 1.0f);
    EXPECT_EQ(inv(3, 3), 1.0f);
}

TEST(Mathf, Helpers) {
    EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(Mathf::Clamp01(-2.0f), 0.0f);
    // Lerp clamps its parameter, so 2 acts as 1.
    EXPECT_EQ(Mathf::Lerp(0, 10, 2), 10.0f);
    EXPECT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
    // An empty range would divide by zero, so it gives 0.
    EXPECT_EQ(Mathf::InverseLerp(2, 2, 3), 0.0f);
    // The curve is t * t * (3 - 2t): 0.0625 * 2.5 = 0.15625.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 1, 0.25f), 0.15625f);
    EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3.0f);
    EXPECT_EQ(Mathf::MoveTowards(9, 10, 3), 10.0f);
    // The shorter way round is taken: from 350 to 10 is 20 forward, not 340 back. An exact half
    // turn comes out as +180.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 180), 180.0f);
    // Negative input wraps up into the range, unlike std::fmod, which would give -1.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 360), 359.0f);
    EXPECT_FLOAT_EQ(Mathf::Repeat(725, 360), 5.0f);
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
}
