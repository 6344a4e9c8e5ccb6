#pragma once
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace vestrel {

class CloneMap;
class GameObject;
class Transform;

// A part of one scene object. Components are made only by
// GameObject::AddComponent, which hands the owner to the constructor, so a
// component's constructor may already use gameObject() and transform().
class Component : public Object {
public:
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;
    // Destroyed this frame: it still exists until the end of the frame, but
    // nothing should treat it as live any more.
    bool IsDestroyPending() const { return destroyPending_; }

    // The same lookups as on GameObject, from this component's object.
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Copying a hierarchy (Instantiate): a copy of this component added to
    // `target`, or null for a kind that is not copied (the default). Once the
    // whole hierarchy is copied, each copy may point its references into the
    // original hierarchy at their counterparts.
    virtual Component* CloneTo(GameObject& target) const;
    virtual void RemapReferences(const CloneMap& map);

protected:
    Component();

private:
    friend class GameObject;
    friend class Scene;
    friend class Behaviour;
    static GameObject*& PendingOwner();

    GameObject* gameObject_;
    bool destroyPending_ = false;
};

}  // namespace vestrel

// GetComponent is defined in GameObject.h, once GameObject is complete.
#include "engine/core/GameObject.h"
