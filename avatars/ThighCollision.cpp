/*
 * Works out how deep a point sinks into a thigh, modelled as a tapering round shape from hip to
 * knee that can be widened by a profile measured on the body mesh. CacheThighProfiles poses the
 * body renderers, sorts thigh vertices into stations along each leg and keeps one distance per
 * station. CacheSkirtRestFit then records how far each skirt bone's sample points already sink in
 * at the bind pose. It uses the cached profiles, so the profiles have to be measured first.
 */
#include "avatars/ThighCollision.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "avatars/SkinnedMeshCheck.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace vestrel {

namespace {

bool NameHasBody(const std::string& name) {
    std::string lower(name);
    // The character is taken as unsigned because tolower is undefined for negative values, which
    // non-ASCII bytes can give.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("body") != std::string::npos;
}

// Adds up the influence held by flagged bones: 0.4 on an upper leg and 0.2 on a flagged child give
// 0.6. An index outside the list adds nothing.
float BoneWeightOn(const BoneWeight& w, const std::vector<char>& thigh) {
    auto on = [&](int i, float v) {
        return i >= 0 && static_cast<std::size_t>(i) < thigh.size() && thigh[static_cast<std::size_t>(i)] ? v : 0.0f;
    };
    return on(w.boneIndex0, w.weight0) + on(w.boneIndex1, w.weight1) + on(w.boneIndex2, w.weight2) +
           on(w.boneIndex3, w.weight3);
}

}  // namespace

float ThighCollision::RootScale(const Transform* root) { return root ? root->lossyScale().y : 1.0f; }

ThighCollision::Side ThighCollision::MakeSide(Transform* upper, Transform* lower, Vector3 forward,
                                              const std::optional<Profile>& profile) {
    Side s;
    // The side keeps a pointer to the caller's optional, not a copy, so that optional has to
    // outlive it.
    s.profile = &profile;
    if (!upper || !lower) return s;
    s.usable = true;
    s.hip = upper->position();
    s.knee = lower->position();
    // Shows how far the thigh is raised: 0 when it hangs at right angles to forward or points
    // backwards, 1 when it points straight ahead.
    s.dot = Mathf::Clamp01(Vector3::Dot((s.knee - s.hip).normalized(), forward));
    return s;
}

// Returns u unclamped but measures the distance to the nearest point of the segment, so the caller
// can still see that a point lies past an end. With u at 1.2 the distance is taken to the knee. A
// near-zero axis gives u 0 and the distance to the hip.
float ThighCollision::AxisDistance(Vector3 p, Vector3 hip, Vector3 knee, float& u, Vector3& off) {
    const Vector3 axis = knee - hip;
    const float l2 = axis.sqrMagnitude();
    u = l2 > 1e-12f ? Vector3::Dot(p - hip, axis) / l2 : 0.0f;
    off = p - (hip + axis * Mathf::Clamp01(u));
    return off.magnitude();
}

void ThighCollision::AddThighSample(float u, float dist, Vector3 off, Vector3 forward, Buckets& buckets) {
    if (u < -0.05f || u > 0.9f || dist > 0.24f) return;
    // The back of the thigh rests on nothing the skirt meets, so it is not measured.
    if (Vector3::Dot(forward, off.normalized()) < -0.2f) return;
    // A sample counts for each station within 0.11 of it, so it can land in several buckets when
    // stations are close together.
    for (std::size_t i = 0; i < ThighProfileU.size(); ++i)
        if (std::fabs(u - ThighProfileU[i]) <= 0.11f) buckets[i].push_back(dist);
}

std::optional<ThighCollision::Profile> ThighCollision::ProfileFrom(Buckets& buckets) {
    // One thinly sampled station discards the whole profile, so a returned profile has measured
    // values throughout.
    for (const auto& b : buckets)
        if (static_cast<int>(b.size()) < MinSamplesPerStation) return std::nullopt;
    Profile p{};
    for (std::size_t i = 0; i < buckets.size(); ++i) {
        auto& b = buckets[i];
        std::sort(b.begin(), b.end());
        const std::size_t n = b.size();
        // Takes a high value but not the maximum, so a few stray vertices do not set the width:
        // with 30 sorted samples it picks index 25 and leaves four larger ones out.
        p[i] = b[std::min(n - 1, static_cast<std::size_t>(std::floor(0.85 * static_cast<double>(n))))];
    }
    return p;
}

std::string ThighCollision::Describe(const std::optional<Profile>& profile) {
    if (!profile) return "none";
    std::string s;
    for (std::size_t i = 0; i < profile->size(); ++i) {
        if (i) s += ",";
        s += std::to_string(static_cast<long>(std::lround((*profile)[i] * 1000.0f)));
    }
    return s;
}

// Interpolates linearly between stations and holds the end values outside them. The search relies
// on ThighProfileU rising.
float ThighCollision::SampleProfile(const Profile& profile, float u) {
    const auto& U = ThighProfileU;
    if (u <= U[0]) return profile[0];
    for (std::size_t i = 0; i + 1 < U.size(); ++i) {
        if (u <= U[i + 1]) {
            const float t = Mathf::Clamp01((u - U[i]) / (U[i + 1] - U[i]));
            return profile[i] + (profile[i + 1] - profile[i]) * t;
        }
    }
    return profile.back();
}

// The result is positive inside the thigh and negative outside. The radius is built up unscaled
// and multiplied by rootScale at the end, while the distance r is already in world units.
float ThighCollision::ThighPenetration(Vector3 pt, Vector3 hipPos, Vector3 kneePos, float forwardDot, float rootScale,
                                       const std::optional<Profile>& profile, Vector3 bodyForward) const {
    // Without a measured profile the hip joint sits high inside the pelvis; the
    // thigh is taken to begin a little below it.
    const Vector3 hip = hipPos + (kneePos - hipPos) * (profile ? 0.0f : 0.12f);
    const Vector3 axis = kneePos - hip;
    const float l2 = axis.sqrMagnitude();
    // Also keeps l2 away from zero for the divisions below.
    if (l2 < 1e-5f) return 0;
    const float t = Mathf::Clamp01(Vector3::Dot(pt - hip, axis) / l2);
    const Vector3 d = pt - (hip + axis * t);
    const float r = d.magnitude();
    // The base radius narrows from 0.095 at the hip end to 0.084 at the knee.
    const float R = 0.095f - 0.011f * t;
    // The raised-leg bulge starts at a forwardDot of 0.1 and is full at 0.55; the knee term starts
    // at 0.46 and is full at 0.8.
    const float lift = Mathf::Clamp01((forwardDot - 0.1f) / 0.45f);
    const float knee = Mathf::Clamp01((forwardDot - 0.46f) / 0.34f);
    float front = 0;
    if (profile && r > 1e-4f) {
        // The part of forward along the leg is removed, so the facing test below compares
        // directions around the thigh only.
        const Vector3 fwd = bodyForward - axis * (Vector3::Dot(bodyForward, axis) / l2);
        float f = 0;
        // Fades the front bulge by direction: nothing once the cosine to forward falls to about
        // 0.14, full from about 0.86.
        if (fwd.sqrMagnitude() > 1e-6f) f = Mathf::Clamp01(Vector3::Dot(d / r, fwd / fwd.magnitude()) * 1.4f - 0.2f);
        const float width = SampleProfile(*profile, t) / std::max(profileScale, 1e-4f);
        // The profile can only widen the thigh. At the hip end a width of 0.100 gives 0.100 +
        // 0.004 - 0.095 = 0.009 extra, and a width under 0.091 gives 0.
        const float excess = std::max(0.0f, width + 0.004f - R);
        front = f * (lift * FlexBulge * Mathf::Clamp01(1 - 2 * t) + excess);
    }
    return (R + lift * (0.018f - 0.004f * t) + knee * (0.008f - 0.002f * t) + front) * rootScale - r;
}

void ThighCollision::CacheThighProfiles(Transform* root, Transform* sRoot, const LegBones& legs, bool hasSkirt,
                                        bool batchMode) {
    // Cleared first, so an early return leaves no profile from an earlier model.
    profileL.reset();
    profileR.reset();
    if (!hasSkirt || !legs.All()) return;
    const Vector3 forward = sRoot ? sRoot->forward() : Vector3::forward;
    Buckets left, right;
    if (root) {
        const Vector3 hipL = legs.upperL->position(), kneeL = legs.lowerL->position();
        const Vector3 hipR = legs.upperR->position(), kneeR = legs.lowerR->position();
        Mesh baked;  // released with this scope, also when an error passes through
        for (SkinnedMeshRenderer* smr : root->gameObject()->GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
            if (!smr->gameObject()->activeInHierarchy() || !smr->enabled || !smr->sharedMesh) continue;
            if (!NameHasBody(smr->gameObject()->name())) continue;
            const Mesh& src = *smr->sharedMesh;
            // Baked vertices are matched to source weights by index, which needs exactly one
            // weight per vertex.
            if (smr->bones.empty() || static_cast<std::size_t>(src.vertexCount()) != src.boneWeights().size()) continue;
            if (!SkinnedMeshCheck::Sound(src, smr->bones.size())) continue;
            std::vector<char> thigh(smr->bones.size(), 0);
            for (std::size_t i = 0; i < smr->bones.size(); ++i) {
                Transform* b = smr->bones[i];
                if (!b || b == legs.lowerL || b == legs.lowerR) continue;
                const Transform* p = b->parent();
                // Bones hanging directly from an upper leg count as thigh too; the lower legs were
                // skipped above because they usually hang there as well.
                thigh[i] = b == legs.upperL || b == legs.upperR || p == legs.upperL || p == legs.upperR;
            }
            smr->BakeMesh(baked);
            const auto& verts = baked.vertices();
            const auto& weights = src.boneWeights();
            const Transform* at = smr->transform();
            const Vector3 pos = at->position();
            const Quaternion rot = at->rotation();
            const Vector3 scale = at->lossyScale();
            const std::size_t n = std::min(verts.size(), weights.size());
            for (std::size_t v = 0; v < n; ++v) {
                if (BoneWeightOn(weights[v], thigh) < 0.5f) continue;
                // Hip and knee are world positions, so the baked vertex is scaled, rotated and
                // moved into world space before it is compared with them.
                const Vector3 p = pos + rot * Vector3::Scale(verts[v], scale);
                float uL, uR;
                Vector3 offL, offR;
                const float dL = AxisDistance(p, hipL, kneeL, uL, offL);
                const float dR = AxisDistance(p, hipR, kneeR, uR, offR);
                // Each vertex goes to the nearer leg only, with ties to the left, so one thigh
                // does not widen the other's profile.
                if (dL <= dR)
                    AddThighSample(uL, dL, offL, forward, left);
                else
                    AddThighSample(uR, dR, offR, forward, right);
            }
        }
    }
    profileL = ProfileFrom(left);
    profileR = ProfileFrom(right);
    // The profiles hold world distances; dividing by this scale later brings them to the units of
    // the base radius.
    profileScale = RootScale(root);
    if (batchMode)
        Log::Info("WK_THIGH_PROFILE " + (root ? root->gameObject()->name() : std::string()) + " L=[" +
                  Describe(profileL) + "] R=[" + Describe(profileR) + "]");
}

void ThighCollision::CacheSkirtRestFit(std::vector<ClothSpringBone>& skirt, Transform* root, Transform* sRoot,
                                       const LegBones& legs) const {
    if (skirt.empty()) return;
    const Vector3 forward = sRoot ? sRoot->forward() : Vector3::forward;
    const float rootScale = RootScale(root);
    const Side sides[2] = {MakeSide(legs.upperL, legs.lowerL, forward, profileL),
                           MakeSide(legs.upperR, legs.lowerR, forward, profileR)};
    // The skirt is put back in its bind pose in a pass of its own, because a bone's world position
    // depends on its parents and would be off if measured before they were reset.
    for (ClothSpringBone& sb : skirt) {
        if (!sb.bone) continue;
        sb.bone->SetLocalRotation(sb.bindLocalRot);
        if (sb.depth <= 0.5f) sb.bone->SetLocalPosition(sb.bindLocalPos);
    }
    auto measure = [&](const auto& fracs, Vector3 origin, Vector3 hang, float segLen, const Side& side) {
        // The array takes its length from the fraction list, so the same lambda serves both
        // RotationSamples and NearPivotSamples. A fraction of 0.5 with a segLen of 0.1 probes the
        // origin plus 0.05 times hang. A point outside the thigh, or a side without leg bones,
        // records 0.
        std::array<float, std::tuple_size_v<std::decay_t<decltype(fracs)>>> out{};
        for (std::size_t i = 0; i < fracs.size(); ++i)
            out[i] = side.usable
                         ? std::max(0.0f, Penetration(origin + hang * (fracs[i] * segLen), side, rootScale, forward))
                         : 0.0f;
        return out;
    };
    for (ClothSpringBone& sb : skirt) {
        if (!sb.bone) continue;
        const Vector3 hang = sb.bone->rotation() * sb.hangDirLocal;
        const Vector3 origin = sb.bone->position();
        // Left and right are kept apart, so a bone near both thighs has its own rest depth for
        // each.
        sb.restRotL = measure(RotationSamples, origin, hang, sb.segLen, sides[0]);
        sb.restRotR = measure(RotationSamples, origin, hang, sb.segLen, sides[1]);
        sb.restNearL = measure(NearPivotSamples, origin, hang, sb.segLen, sides[0]);
        sb.restNearR = measure(NearPivotSamples, origin, hang, sb.segLen, sides[1]);
    }
}

}  // namespace vestrel
