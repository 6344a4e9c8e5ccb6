/*
 * Builds, combines, blends and takes apart rotations held as quaternions. Angle-based construction
 * goes through AngleAxis, while LookRotation builds three perpendicular axes and converts them as
 * a matrix. A product a * b applies b first, then a. Rotating a vector assumes unit length, so the
 * blends and conversions normalize their results. Zero-length axes and directions give the
 * identity rather than a division by zero.
 */
#include "engine/core/Quaternion.h"

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/PortableMath.h"

namespace vestrel {

Quaternion Quaternion::AngleAxis(float deg, Vector3 axis) {
    Vector3 n = axis.normalized();
    if (n.sqrMagnitude() == 0.0f) return identity;
    // A quaternion stores half the angle: 90 degrees about y gives (0, 0.7071, 0, 0.7071).
    float half = deg * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // z first, then x, then y: q = qy * qx * qz.
    return AngleAxis(yDeg, Vector3::up) * AngleAxis(xDeg, Vector3::right) * AngleAxis(zDeg, Vector3::forward);
}

namespace {
Quaternion FromBasis(Vector3 xAxis, Vector3 yAxis, Vector3 zAxis) {
    // Columns of the rotation matrix are the basis vectors.
    float m00 = xAxis.x, m01 = yAxis.x, m02 = zAxis.x;
    float m10 = xAxis.y, m11 = yAxis.y, m12 = zAxis.y;
    float m20 = xAxis.z, m21 = yAxis.z, m22 = zAxis.z;
    // The trace equals 4w² - 1, so a positive one means w is large enough to divide by. Otherwise
    // the largest diagonal entry picks x, y or z as the divisor, which keeps s away from zero. A
    // half turn about x has diagonal (1, -1, -1) and trace -1; the second branch gets s = 4 and
    // the result (1, 0, 0, 0).
    float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Quaternion::Normalize(q);
}
}  // namespace

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 z = forward.normalized();
    if (z.sqrMagnitude() == 0.0f) return identity;
    // The order of the cross product sets the handedness: up (0, 1, 0) with z (0, 0, 1) gives x =
    // (1, 0, 0). A zero up also yields a zero x and takes the fallback.
    Vector3 x = Vector3::Cross(up, z).normalized();
    if (x.sqrMagnitude() == 0.0f) {
        // Up parallel to forward: any perpendicular serves; keep it stable.
        Vector3 fallback = std::fabs(z.y) < 0.999f ? Vector3::up : Vector3::forward;
        x = Vector3::Cross(fallback, z).normalized();
        if (x.sqrMagnitude() == 0.0f) x = Vector3::right;
    }
    // Already unit length, since z and x are unit and perpendicular.
    Vector3 y = Vector3::Cross(z, x);
    return FromBasis(x, y, z);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized(), b = to.normalized();
    if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity;
    float d = Vector3::Dot(a, b);
    if (d >= 1.0f - 1e-6f) return identity;
    // For opposite vectors the cross product and 1 + d both vanish, so the axis has to be chosen:
    // perpendicular to a and right, or to a and up when a lies along right.
    if (d <= -1.0f + 1e-6f) {
        Vector3 axis = Vector3::Cross(Vector3::right, a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up, a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // Half-angle form without trigonometry: (c, 1 + d) is the wanted quaternion times a scale that
    // Normalize removes. From +x to +y, c = (0, 0, 1) and d = 0, which gives (0, 0, 0.7071,
    // 0.7071).
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::Inverse(Quaternion q) {
    float n = Dot(q, q);
    if (n == 0.0f) return identity;
    // Dividing by the squared length makes this a true inverse for non-unit input too: w = 2 alone
    // gives n = 4 and w = 0.5.
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::Normalize(Quaternion q) {
    float m = std::sqrt(Dot(q, q));
    if (m < 1e-12f) return identity;
    return {q.x / m, q.y / m, q.z / m, q.w / m};
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float cosTheta = Dot(a, b);
    if (cosTheta < 0) {  // take the short way round
        // q and -q are the same rotation, so flipping b changes the path but not the end point.
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    float wa, wb;
    // Close to parallel, sinTheta nears zero and the division loses precision. Linear weights are
    // near enough there, and the Normalize below restores the length.
    if (cosTheta > 0.9995f) {
        wa = 1 - t;
        wb = t;
    } else {
        float theta = PortableMath::Acos(cosTheta);
        float sinTheta = std::sin(theta);
        wa = std::sin((1 - t) * theta) / sinTheta;
        wb = std::sin(t * theta) / sinTheta;
    }
    return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    // Same sign flip as in SlerpUnclamped. The straight-line blend is cheaper, but its turning
    // speed is not constant over t.
    if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // The absolute value treats q and -q as equal. The clamp below keeps rounding from passing a
    // value above 1 to Acos, which would give NaN.
    float d = std::fabs(Dot(Normalize(a), Normalize(b)));
    d = d > 1.0f ? 1.0f : d;
    // Angles under about 0.16 degrees come back as exactly 0, which RotateTowards relies on to
    // snap to its target and avoid dividing by zero.
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * PortableMath::Acos(d) * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // The cap prevents overshoot: 90 degrees apart with a limit of 30 gives t = 1/3. A negative
    // limit turns away from the target.
    return SlerpUnclamped(from, to, std::fmin(1.0f, maxDegrees / angle));
}

Quaternion Quaternion::operator*(Quaternion o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vector3 Quaternion::operator*(Vector3 v) const {
    // v' = v + 2w (q x v) + 2 q x (q x v)
    Vector3 q(x, y, z);
    // This short form holds only for a unit quaternion; other lengths distort the vector.
    Vector3 t = Vector3::Cross(q, v) * 2.0f;
    return v + t * w + Vector3::Cross(q, t);
}

namespace {
float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    // fmod keeps the sign, so -90 becomes 270. A tiny negative plus 360 can round to exactly 360,
    // which the next test brings back to 0.
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}
}  // namespace

Vector3 Quaternion::eulerAngles() const {
    Quaternion q = Normalize(*this);
    // Rotation matrix entries needed for R = Ry * Rx * Rz.
    float m02 = 2 * (q.x * q.z + q.w * q.y);
    float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    float m12 = 2 * (q.y * q.z - q.w * q.x);
    float m10 = 2 * (q.x * q.y + q.w * q.z);
    float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    float m20 = 2 * (q.x * q.z - q.w * q.y);
    // -m12 is the sine of the x angle; rounding may push it just past 1, where Asin gives NaN.
    float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
    float ex = PortableMath::Asin(sx);
    float ey, ez;
    // Near x = ±90 degrees the entries used here all shrink towards zero, so their ratios stop
    // being meaningful.
    if (std::fabs(sx) < 0.99999f) {
        ey = PortableMath::Atan2(m02, m22);
        ez = PortableMath::Atan2(m10, m11);
    } else {  // gimbal lock: put all of the yaw into y
        ey = PortableMath::Atan2(-m20, m00);
        ez = 0;
    }
    return {Wrap360(ex * Mathf::Rad2Deg), Wrap360(ey * Mathf::Rad2Deg), Wrap360(ez * Mathf::Rad2Deg)};
}

}  // namespace vestrel
