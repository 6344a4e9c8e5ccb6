/*
 * Gives a component its owner during construction through one static slot, and answers name, tag
 * and transform queries from that owner.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"

namespace vestrel {

GameObject*& Component::PendingOwner() {
    static GameObject* owner = nullptr;
    return owner;
}

// Empties the slot as soon as it is read, so a later component cannot pick up this owner by
// mistake.
Component::Component() : gameObject_(PendingOwner()) { PendingOwner() = nullptr; }

Transform* Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
Component* Component::CloneTo(GameObject&) const { return nullptr; }
void Component::RemapReferences(const CloneMap&) {}
bool Component::CompareTag(const std::string& tag) const { return gameObject_->CompareTag(tag); }

}  // namespace vestrel
