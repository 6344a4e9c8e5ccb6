/*
 * Stores keyframe curves and plays them onto an object hierarchy by writing local positions,
 * rotations, scales and blend shape weights. Curves are checked once as they are added, so
 * evaluation relies on sorted, finite keys without testing them again. Binding resolves each
 * curve's path to a transform, and sampling then evaluates each curve at one time and writes the
 * result to the target found for it. Curves and binding entries are matched by index, so add the
 * curves before binding.
 */
#include "engine/model/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ArgumentError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace vestrel {

namespace {
// The caller's count matters only for blend shapes; the other properties have a fixed width
// whatever is passed.
int Components(CurveProperty p, int given) {
    switch (p) {
        case CurveProperty::Position:
        case CurveProperty::Scale: return 3;
        case CurveProperty::Rotation: return 4;
        case CurveProperty::BlendShape: return given;
    }
    return given;
}

// A length near zero has no direction to keep, so it becomes the identity (0, 0, 0, 1) instead of
// dividing by zero. A spline halfway between q and -q with zero tangents gets here.
void Normalize4(float* q) {
    float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (len <= 1e-12f) {
        q[0] = q[1] = q[2] = 0;
        q[3] = 1;
        return;
    }
    for (int i = 0; i < 4; ++i) q[i] /= len;
}
}  // namespace

// Every check runs before the clip is touched, so a rejected curve leaves both the curve list and
// the length as they were.
void AnimationClip::AddCurve(std::string path, CurveProperty property, Interpolation interpolation,
                             std::vector<float> times, std::vector<float> values, int components, int firstShape) {
    int n = Components(property, components);
    if (n < 1) throw ArgumentError("components", "a curve needs at least one component");
    if (firstShape < 0) throw ArgumentError("firstShape", "a blend shape index is never negative");
    if (times.empty()) throw ArgumentError("times", "a curve needs at least one key");
    // Strictly increasing times rule out duplicates, which keeps the key gap that Evaluate divides
    // by above zero.
    for (size_t i = 0; i < times.size(); ++i)
        if (!std::isfinite(times[i]) || (i > 0 && times[i] <= times[i - 1]))
            throw ArgumentError("times", "key times must be finite and increasing");
    // A cubic key stores two tangents beside its value: a position curve with 2 keys needs 3 * 3 *
    // 2 = 18 floats, against 6 for the other modes.
    size_t perKey = static_cast<size_t>(n) * (interpolation == Interpolation::CubicSpline ? 3 : 1);
    if (values.size() != perKey * times.size())
        throw ArgumentError("values", "expected " + std::to_string(perKey * times.size()) + " values, got " +
                                          std::to_string(values.size()));
    for (float v : values)
        if (!std::isfinite(v)) throw ArgumentError("values", "values must be finite");
    ClipCurve c;
    c.path = std::move(path);
    c.property = property;
    c.interpolation = interpolation;
    c.components = n;
    c.firstShape = firstShape;
    c.times = std::move(times);
    c.values = std::move(values);
    // The clip lasts as long as its latest key on any curve.
    length_ = std::max(length_, c.times.back());
    curves_.push_back(std::move(c));
}

// Writes c.components floats to out, which the caller must size. Times outside the keys hold the
// first or last value.
void AnimationClip::Evaluate(const ClipCurve& c, float time, float* out) {
    const size_t n = static_cast<size_t>(c.components);
    const bool cubic = c.interpolation == Interpolation::CubicSpline;
    const size_t stride = cubic ? 3 * n : n;
    // A cubic key is (in-tangent, value, out-tangent): its value starts n floats in.
    const size_t valueAt = cubic ? n : 0;
    auto key = [&](size_t k) { return c.values.data() + k * stride + valueAt; };
    const size_t last = c.times.size() - 1;
    if (time <= c.times.front() || last == 0) {
        std::copy_n(key(0), n, out);
        return;
    }
    if (time >= c.times[last]) {
        std::copy_n(key(last), n, out);
        return;
    }
    // Time is now strictly between the first and last key, so hi is at least 1 and at most last.
    // With keys 0, 1, 3 and time 1, hi is 2 and lo is 1: a time exactly on a key starts that key's
    // segment, so Step switches there.
    size_t hi = static_cast<size_t>(std::upper_bound(c.times.begin(), c.times.end(), time) - c.times.begin());
    size_t lo = hi - 1;
    float dt = c.times[hi] - c.times[lo];
    float s = (time - c.times[lo]) / dt;
    const float* a = key(lo);
    const float* b = key(hi);
    switch (c.interpolation) {
        case Interpolation::Step: std::copy_n(a, n, out); return;
        case Interpolation::Linear:
            if (c.property == CurveProperty::Rotation) {
                Quaternion q = Quaternion::SlerpUnclamped({a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]}, s);
                out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
            } else {
                for (size_t i = 0; i < n; ++i) out[i] = a[i] + (b[i] - a[i]) * s;
            }
            return;
        case Interpolation::CubicSpline: {
            // Hermite basis; the tangents are per second, so they scale by the key gap.
            const float* outTangent = a + n;
            // The segment uses the tangents facing it: the one after the value at lo and the one
            // before the value at hi.
            const float* inTangent = b - n;
            float s2 = s * s, s3 = s2 * s;
            // At s = 0.5 these are 0.5, 0.125, 0.5 and -0.125.
            float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
            for (size_t i = 0; i < n; ++i)
                out[i] = h00 * a[i] + h10 * dt * outTangent[i] + h01 * b[i] + h11 * dt * inTangent[i];
            // Blending the four components separately does not keep unit length.
            if (c.property == CurveProperty::Rotation) Normalize4(out);
            return;
        }
    }
}

// The result borrows raw pointers to this clip, the transforms and the renderers, so it must not
// be used after they are gone. A null root gives entries that are all null, which Sample skips.
AnimationClip::Binding AnimationClip::Bind(GameObject* root) const {
    Binding b;
    b.clip = this;
    b.targets.resize(curves_.size());
    b.renderers.resize(curves_.size());
    if (!root) return b;
    for (size_t i = 0; i < curves_.size(); ++i) {
        const ClipCurve& c = curves_[i];
        // An empty path animates the root itself.
        Transform* t = c.path.empty() ? root->transform() : root->transform()->Find(c.path);
        b.targets[i] = t;
        if (t && c.property == CurveProperty::BlendShape)
            b.renderers[i] = t->gameObject()->GetComponents<SkinnedMeshRenderer>();
    }
    return b;
}

// Ignores a binding made by another clip, whose entries would not line up with these curves, and a
// time that is not finite.
void AnimationClip::Sample(const Binding& binding, float time) const {
    if (binding.clip != this || !std::isfinite(time)) return;
    float v[64];
    std::vector<float> wide;
    for (size_t i = 0; i < curves_.size(); ++i) {
        Transform* t = binding.targets[i];
        if (!t) continue;
        const ClipCurve& c = curves_[i];
        float* out = v;
        // Only blend shape curves can be this wide; the rest stay in the stack buffer and allocate
        // nothing.
        if (c.components > 64) {
            wide.resize(static_cast<size_t>(c.components));
            out = wide.data();
        }
        Evaluate(c, time, out);
        switch (c.property) {
            case CurveProperty::Position: t->SetLocalPosition({out[0], out[1], out[2]}); break;
            case CurveProperty::Rotation: t->SetLocalRotation({out[0], out[1], out[2], out[3]}); break;
            case CurveProperty::Scale: t->SetLocalScale({out[0], out[1], out[2]}); break;
            case CurveProperty::BlendShape:
                // Every renderer on the target gets the same weights: firstShape 4 with 3
                // components sets shapes 4, 5 and 6.
                for (SkinnedMeshRenderer* r : binding.renderers[i])
                    for (int k = 0; k < c.components; ++k) r->SetBlendShapeWeight(c.firstShape + k, out[k]);
                break;
        }
    }
}

// Resolves every path again on each call; to sample repeatedly, keep a binding and call Sample.
void AnimationClip::SampleAnimation(GameObject* root, float time) const { Sample(Bind(root), time); }

}  // namespace vestrel
