/*
 * Simulates hanging chains as point tips swinging on spheres around their pivots, using the
 * difference between the last two tip positions as velocity. Initialize must run first, since it
 * records the rest rotation and length that every step reads. Update turns frame time into fixed
 * steps, and each step writes the pivots' world rotations.
 */
#include "engine/model/SpringBone.h"

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/PortableMath.h"
#include "engine/core/Transform.h"

namespace vestrel {

namespace {

Quaternion ParentRotation(const Transform& t) {
    return t.parent() ? t.parent()->rotation() : Quaternion::identity;
}

}  // namespace

void SpringManager::Initialize() {
    bank_ = 0;
    for (SpringBone& b : bones) InitializeBone(b);
}

void SpringManager::InitializeBone(SpringBone& b) {
    // A bone without a pivot keeps length 0 and is skipped by Reset and StepBone as well.
    if (!b.pivot) return;
    b.restLocal = b.pivot->localRotation();
    b.length = b.tipLocal.magnitude();
    // The tip lies on a sphere of `length` around the pivot, unscaled.
    b.tip = b.previousTip = b.pivot->position() + b.pivot->rotation() * b.tipLocal;
}

void SpringManager::Reset() {
    bank_ = 0;
    // Parents come first in the list, so each child's tip is computed from ancestors already back
    // at rest.
    for (SpringBone& b : bones) {
        if (!b.pivot) continue;
        b.pivot->SetLocalRotation(b.restLocal);
        b.tip = b.previousTip = b.pivot->position() + b.pivot->rotation() * b.tipLocal;
    }
}

int SpringManager::Update(float dt) {
    if (!(dt > 0) || !std::isfinite(dt) || !(rate > 0)) return 0;
    const float h = 1.0f / rate;
    bank_ += dt;
    int steps = 0;
    // At rate 60 a frame of 0.11 s holds 6.6 steps: 4 run, and fmod cuts the remaining 0.043 s to
    // 0.01 s.
    while (bank_ >= h && steps < MaxSteps) {
        for (SpringBone& b : bones) StepBone(b, h);
        bank_ -= h;
        ++steps;
    }
    // Time beyond the step budget is dropped rather than owed to later frames.
    if (bank_ >= h) bank_ = std::fmod(bank_, h);
    return steps;
}

void SpringManager::StepBone(SpringBone& b, float h) {
    if (!b.pivot || b.length <= 1e-6f) return;
    // Built from the stored rest rotation, not the current one, so swings don't accumulate from
    // step to step. The parent's rotation already includes its own swing of this step.
    const Quaternion restWorld = ParentRotation(*b.pivot) * b.restLocal;
    const Vector3 origin = b.pivot->position();
    const Vector3 restDirLocal = b.tipLocal / b.length;
    const Vector3 restTip = origin + restWorld * b.tipLocal;

    // Stiffness, drag and springForce act per step, so changing rate changes how the chains feel.
    const Vector3 inertia = (b.tip - b.previousTip) * (1 - Mathf::Clamp01(b.drag));
    Vector3 next = b.tip + inertia + (restTip - b.tip) * Mathf::Clamp01(b.stiffness) + b.springForce +
                   gravity * (dynamicRatio * h * h);
    Vector3 dir = next - origin;
    // A tip landing on the pivot has no direction, so the rest direction stands in.
    dir = dir.sqrMagnitude() > 1e-12f ? dir / dir.magnitude() : restWorld * restDirLocal;

    if (angleLimits && (b.limitY || b.limitZ)) {
        Vector3 local = Quaternion::Inverse(restWorld) * dir;
        if (b.limitY) local = LimitSwing(local, restDirLocal, Vector3::up, b.minY, b.maxY);
        if (b.limitZ) local = LimitSwing(local, restDirLocal, Vector3::forward, b.minZ, b.maxZ);
        dir = restWorld * local;
    }
    // The tip is stored after limiting and projection onto the sphere, so the next step's inertia
    // contains only motion that really happened.
    b.previousTip = b.tip;
    b.tip = origin + dir * b.length;
    const Quaternion swing = Quaternion::FromToRotation(restWorld * restDirLocal, dir);
    b.pivot->SetRotation(swing * restWorld);
}

Vector3 SpringManager::LimitSwing(Vector3 dir, Vector3 rest, Vector3 axis, float lo, float hi) {
    const Vector3 pd = dir - axis * Vector3::Dot(dir, axis);
    const Vector3 pr = rest - axis * Vector3::Dot(rest, axis);
    if (pd.sqrMagnitude() < 1e-8f || pr.sqrMagnitude() < 1e-8f) return dir;
    // The signed angle from rest to dir about the axis. With limits -30 to 30, a phi of 50 is
    // turned back by 20 degrees.
    const float phi =
        PortableMath::Atan2(Vector3::Dot(Vector3::Cross(pr, pd), axis), Vector3::Dot(pr, pd)) * Mathf::Rad2Deg;
    const float limited = Mathf::Clamp(phi, lo, hi);
    if (limited == phi) return dir;
    return Quaternion::AngleAxis(limited - phi, axis) * dir;
}

}  // namespace vestrel
