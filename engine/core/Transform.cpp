/*
 * Stores a local pose per transform and derives world matrices lazily. Local setters check their
 * input, write the fields and call MarkDirty, which flags the subtree; the next world read walks
 * up through dirty parents and refreshes the caches on the way. World-space setters convert into
 * the parent's space and go through the local ones. Sibling order lives in the parent's child
 * list, or in the scene's root list for a transform without a parent, and SetParent moves a
 * transform between these lists.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/ArgumentError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace vestrel {

namespace {
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(Quaternion q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

// A NaN or infinity would spread through every child's matrix and the
// renderer; it is refused once, loudly, and the old value kept.
bool Accept(bool finite, const Transform* t, const char* what) {
    if (!finite) Log::Warning(std::string("ignored a non-finite ") + what + " for \"" + t->name() + "\"");
    return finite;
}
}  // namespace

void Transform::MarkDirty() {
    // Set ahead of the early return, since a reader may have cleared the flag while the matrices
    // were still dirty.
    hasChanged_ = true;
    // A dirty transform's descendants are dirty already: computing any of them
    // would have computed this one first.
    if (worldDirty_) return;
    worldDirty_ = inverseDirty_ = true;
    for (Transform* child : children_) child->MarkDirty();
}

void Transform::SetLocalPosition(Vector3 p) {
    if (!Accept(Finite(p), this, "position")) return;
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(Quaternion r) {
    if (!Accept(Finite(r), this, "rotation")) return;
    localRotation_ = r.normalized();
    MarkDirty();
}

void Transform::SetLocalScale(Vector3 s) {
    if (!Accept(Finite(s), this, "scale")) return;
    localScale_ = s;
    MarkDirty();
}

void Transform::SetLocalPositionAndRotation(Vector3 p, Quaternion r) {
    if (!Accept(Finite(p) && Finite(r), this, "pose")) return;
    localPosition_ = p;
    localRotation_ = r.normalized();
    MarkDirty();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    if (worldDirty_) {
        Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        // Reading the parent first cleans the ancestors, which keeps the rule MarkDirty relies on:
        // a clean transform has no dirty ancestor.
        if (parent_) {
            localToWorld_ = parent_->localToWorldMatrix() * local;
            worldRotation_ = (parent_->rotation() * localRotation_).normalized();
        } else {
            localToWorld_ = local;
            worldRotation_ = localRotation_;
        }
        worldDirty_ = false;
    }
    return localToWorld_;
}

const Matrix4x4& Transform::worldToLocalMatrix() const {
    // A separate flag puts off the inversion until somebody asks for it; MarkDirty sets both
    // flags.
    if (inverseDirty_) {
        worldToLocal_ = localToWorldMatrix().inverse();
        inverseDirty_ = false;
    }
    return worldToLocal_;
}

Quaternion Transform::rotation() const {
    // Called for its side effect of refreshing worldRotation_.
    localToWorldMatrix();
    return worldRotation_;
}

Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(Vector3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

void Transform::SetRotation(Quaternion r) {
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * r : r);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion r) {
    SetPosition(p);
    SetRotation(r);
}

void Transform::Translate(Vector3 translation, Space relativeTo) {
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

void Transform::Rotate(Vector3 eulerDeg, Space relativeTo) {
    Quaternion q = Quaternion::Euler(eulerDeg);
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float angleDeg) {
    Quaternion q = Quaternion::AngleAxis(angleDeg, axis);
    // Both arguments are computed from the old pose before either setter runs.
    SetPositionAndRotation(point + q * (position() - point), q * rotation());
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
    Vector3 dir = worldTarget - position();
    // A target at the transform's own position gives no direction, so the rotation stays as it
    // was.
    if (dir.sqrMagnitude() > 0) SetRotation(Quaternion::LookRotation(dir, worldUp));
}

std::vector<Transform*>& Transform::Siblings() const {
    return parent_ ? parent_->children_ : Scene::MutableRoots();
}

void Transform::Detach() {
    // Siblings depends on parent_, so the list is fetched before parent_ is cleared. The transform
    // must be in that list, as erasing end() is undefined; afterwards it is in no list until
    // Attach.
    auto& siblings = Siblings();
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    parent_ = nullptr;
}

void Transform::Attach(Transform* parent) {
    // Set first, so that Siblings returns the new list.
    parent_ = parent;
    Siblings().push_back(this);
}

namespace {
// World scale 2 under a parent scale of 4 gives 0.5; under a parent scale of 0 the world value 2
// is kept.
float SafeRatio(float a, float b) { return b != 0 ? a / b : a; }
}  // namespace

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // IsChildOf is true for the transform itself, so this also catches self-parenting. A cycle
    // would make the upward walks, such as root, endless.
    if (parent && parent->IsChildOf(this)) {
        Log::Warning("\"" + name() + "\" cannot become a child of itself or of its own descendant \"" +
                     parent->name() + "\"");
        return;
    }
    // Taken before Detach, because the world pose depends on the old parent.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    Detach();
    Attach(parent);
    if (worldPositionStays) {
        if (parent) {
            Vector3 ps = parent->lossyScale();
            localPosition_ = parent->InverseTransformPoint(worldPos);
            localRotation_ = (Quaternion::Inverse(parent->rotation()) * worldRot).normalized();
            localScale_ = {SafeRatio(worldScale.x, ps.x), SafeRatio(worldScale.y, ps.y), SafeRatio(worldScale.z, ps.z)};
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    worldDirty_ = false;  // force the cascade: the whole subtree moved
    MarkDirty();
    gameObject()->UpdateActiveInHierarchy();
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount())
        throw ArgumentError("index", "child index " + std::to_string(index) + " is outside 0.." +
                                         std::to_string(childCount() - 1) + " of \"" + name() + "\"");
    return children_[static_cast<size_t>(index)];
}

// Matches one path part per level among direct children and takes the first with that name,
// without backtracking: if two children are called "Arm" and just the second has a "Hand",
// "Arm/Hand" gives null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (at && !path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (Transform* child : at->children_)
            if (child->name() == part) {
                next = child;
                break;
            }
        at = next;
    }
    // An empty path never leaves this transform and gives null.
    return at == this ? nullptr : const_cast<Transform*>(at);
}

int Transform::GetSiblingIndex() const {
    auto& siblings = Siblings();
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& siblings = Siblings();
    siblings.erase(siblings.begin() + GetSiblingIndex());
    // Clamped after the removal, so index is the final position: in A, B, C, moving A to 1 leaves
    // B, C and then gives B, A, C. The size of 2 at this point also turns the 1 << 30 of
    // SetAsLastSibling into the last place.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

}  // namespace vestrel
