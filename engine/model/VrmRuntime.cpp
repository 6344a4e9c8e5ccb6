/*
 * Runs what an avatar adds to its skeleton: named expressions that drive blend shapes, and bone
 * chains that swing and collide with spheres. Build fills each class from a document and the
 * objects made from its nodes, and keeps raw pointers to their components, so those objects have
 * to outlive the bindings. Expression weights reach the renderers only in Apply. Spring Update
 * reads the current pose and overwrites bone rotations, so the frame's animation has to be in
 * place first.
 */
#include "engine/model/VrmRuntime.h"

#include <algorithm>
#include <cmath>

#include "engine/model/VrmDocument.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace vestrel {

// ---- expressions ----

void VrmExpressions::Build(const VrmDocument& doc, const std::vector<GameObject*>& nodeObjects) {
    entries_.clear();
    for (const auto& e : doc.expressions) {
        Entry entry;
        entry.name = e.name;
        entry.isBinary = e.isBinary;
        for (const auto& b : e.binds) {
            // nodeObjects needs an entry for each node a bind names, null where there is no
            // object. A bind that finds no skinned renderer is dropped.
            GameObject* go = nodeObjects[static_cast<size_t>(b.node)];
            auto* r = go ? go->GetComponent<SkinnedMeshRenderer>() : nullptr;
            if (r) entry.targets.push_back({r, b.shape, b.weight});
        }
        entries_.push_back(std::move(entry));
    }
}

void VrmExpressions::SetWeight(std::string_view name, float weight) {
    // NaN would pass through std::clamp, so anything not finite becomes 0, infinity included. The
    // loop runs on after a match, so expressions that share a name move together.
    for (Entry& e : entries_)
        if (e.name == name) e.weight = std::clamp(std::isfinite(weight) ? weight : 0.0f, 0.0f, 1.0f);
}

float VrmExpressions::GetWeight(std::string_view name) const {
    for (const Entry& e : entries_)
        if (e.name == name) return e.weight;
    return 0;
}

bool VrmExpressions::Has(std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
}

std::vector<std::string> VrmExpressions::Names() const {
    std::vector<std::string> out;
    for (const Entry& e : entries_) out.push_back(e.name);
    return out;
}

void VrmExpressions::Apply() {
    // Zeroing every bound shape first lets the second pass add up. Two expressions at 0.6 and 0.7
    // on one shape, with bind weights of 1, reach 60, then 130, held at 100.
    for (const Entry& e : entries_)
        for (const Target& t : e.targets) t.renderer->SetBlendShapeWeight(t.shape, 0);
    for (const Entry& e : entries_) {
        // A binary expression is still off at exactly 0.5.
        float w = e.isBinary ? (e.weight > 0.5f ? 1.0f : 0.0f) : e.weight;
        if (w == 0) continue;
        for (const Target& t : e.targets) {
            float now = t.renderer->GetBlendShapeWeight(t.shape) + w * t.weight * 100;
            t.renderer->SetBlendShapeWeight(t.shape, std::clamp(now, 0.0f, 100.0f));
        }
    }
}

// ---- springs ----

void VrmSpringBones::Build(const VrmDocument& doc, const std::vector<GameObject*>& nodeObjects) {
    chains_.clear();
    colliders_.clear();
    auto at = [&](int node) -> Transform* {
        GameObject* go = node >= 0 && static_cast<size_t>(node) < nodeObjects.size() ? nodeObjects[static_cast<size_t>(node)] : nullptr;
        return go ? go->transform() : nullptr;
    };
    // A collider without an object keeps its slot, because springs refer to colliders by index.
    for (const auto& c : doc.colliders) colliders_.push_back({at(c.node), c.offset, c.radius});
    for (const auto& s : doc.springs) {
        Chain chain;
        chain.colliders = s.colliders;
        // Neighbouring joints pair up: A, B, C give A-B and B-C. Writing i + 1 on the left keeps
        // an empty spring from wrapping the unsigned size.
        for (size_t i = 0; i + 1 < s.joints.size(); ++i) {
            const auto& d = s.joints[i];
            Joint j;
            j.bone = at(d.node);
            j.tail = at(s.joints[i + 1].node);
            // Only a tail below its bone swings it; anything else is not a chain.
            if (!j.bone || !j.tail || j.tail->parent() != j.bone) continue;
            j.stiffness = d.stiffness;
            j.gravityPower = d.gravityPower;
            j.dragForce = std::clamp(d.dragForce, 0.0f, 1.0f);
            j.hitRadius = d.hitRadius;
            j.gravityDir = d.gravityDir.normalized();
            // The pose at Build becomes the rest pose. The axis is local to the bone, while the
            // length is a world distance.
            j.restLocal = j.bone->localRotation();
            j.axis = j.tail->localPosition().normalized();
            j.length = (j.tail->position() - j.bone->position()).magnitude();
            chain.joints.push_back(j);
        }
        if (!chain.joints.empty()) chains_.push_back(std::move(chain));
    }
    Reset();
}

size_t VrmSpringBones::jointCount() const {
    size_t n = 0;
    for (const Chain& c : chains_) n += c.joints.size();
    return n;
}

void VrmSpringBones::Reset() {
    for (Chain& c : chains_)
        for (Joint& j : c.joints) {
            // Root first, so each tail is read after the bones above it in the chain are back at
            // rest.
            j.bone->SetLocalRotation(j.restLocal);
            j.currentTail = j.previousTail = j.tail->position();
        }
}

void VrmSpringBones::Update(float deltaTime) {
    float dt = std::clamp(deltaTime, 0.0f, 1.0f / 20);
    if (dt <= 0) return;
    for (Chain& c : chains_)
        for (Joint& j : c.joints) {
            // Joints run root first, so this position already includes the swing given to the
            // bones above in this step.
            Vector3 origin = j.bone->position();
            Quaternion parent = j.bone->parent() ? j.bone->parent()->rotation() : Quaternion::identity;
            Quaternion rest = parent * j.restLocal;
            Vector3 restDir = rest * j.axis;
            // The last step's movement serves as velocity: with drag 0.5, a move of 0.02 carries
            // on by 0.01. Stiffness 1 at a dt of 0.05 then adds 0.05 toward rest.
            Vector3 next = j.currentTail + (j.currentTail - j.previousTail) * (1 - j.dragForce) +
                           restDir * (j.stiffness * dt) + j.gravityDir * (j.gravityPower * dt);
            // A point on top of the bone gives no direction to scale, so the rest direction is
            // used.
            auto keepLength = [&](Vector3 p) {
                Vector3 d = p - origin;
                return d.sqrMagnitude() > 1e-12f ? origin + d.normalized() * j.length : origin + restDir * j.length;
            };
            next = keepLength(next);
            for (int k : c.colliders) {
                const Collider& col = colliders_[static_cast<size_t>(k)];
                if (!col.node) continue;
                Vector3 centre = col.node->TransformPoint(col.offset);
                float reach = col.radius + j.hitRadius;
                Vector3 away = next - centre;
                // The length is restored after the push, so the bone does not stretch even if that
                // brings the tail back within reach.
                if (away.sqrMagnitude() < reach * reach && away.sqrMagnitude() > 1e-12f)
                    next = keepLength(centre + away.normalized() * reach);
            }
            j.previousTail = j.currentTail;
            j.currentTail = next;
            // Turning from the rest rotation, not the current one, keeps twist and rounding from
            // building up over frames.
            j.bone->SetRotation(Quaternion::FromToRotation(restDir, next - origin) * rest);
        }
}

}  // namespace vestrel
