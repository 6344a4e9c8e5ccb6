#pragma once
// Scene objects: the API in brief.
//
//   GameObject* go = GameObject::Create("Follow Camera");        // a root object
//   GameObject* arm = GameObject::Create("Arm", go->transform()); // a child
//   Camera* cam = go->AddComponent<Camera>(args...);   // any Component subclass
//   cam = go->GetComponent<Camera>();                  // first of that type, or null
//   go->SetActive(false); go->activeSelf(); go->activeInHierarchy();
//   go->SetTag("MainCamera"); go->SetLayer(8); go->GetInstanceID();
//   GameObject::Find("Arm") / Find("Follow Camera/Arm") / Find("/Root/Child");
//   GameObject::FindWithTag("MainCamera"); GameObject::FindByInstanceID(id);
//   GameObject::Destroy(go);        // at the end of the frame, with its children
//   GameObject::Destroy(component); // likewise, one component
//
// Ownership: the scene owns every object and every component; game code keeps
// plain pointers and never deletes them. A pointer is valid until the end of
// the frame in which the object is destroyed; to hold on to an object across
// frames when it may be destroyed elsewhere, keep its instance id and look it
// up with FindByInstanceID. Instance ids are unique for the process and never
// reused, so they serve as cache keys.
//
// Transform (transform()) holds the hierarchy; Behaviour is the scripted
// component the frame loop calls; Scene runs the passes.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace vestrel {

class Behaviour;
class Transform;

class GameObject : public Object {
    // Only Create makes objects, so the scene always owns them (explicit: no `{}` from outside).
    struct Key {
        explicit Key() = default;
    };

public:
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    GameObject(Key, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    // 0..31, the bit tested by camera culling masks and physics layer masks.
    int layer() const { return layer_; }
    void SetLayer(int layer);

    Transform* transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // This object first, then its descendants depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    // Every one under this object, in the same order; inactive objects (and
    // everything under them) only with `includeInactive`.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Active objects only. A name with '/' is a path ending at the object; a
    // leading '/' anchors the path at a root object.
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    // The live object with that id, or null once destroyed (or pending destroy).
    static GameObject* FindByInstanceID(int id);

    static void Destroy(GameObject* object);
    static void Destroy(Component* component);
    // At once, with OnDisable/OnDestroy; never from a callback of that object.
    static void DestroyImmediate(GameObject* object);

    bool IsDestroyPending() const { return destroyPending_; }

private:
    friend class Scene;
    friend class Transform;
    void Register(Component* component);
    // Hierarchy steps for the templates above, which cannot see Transform.
    int ChildCount() const;
    GameObject* Child(int i) const;
    GameObject* Parent() const;
    void UpdateActiveInHierarchy();

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    static_assert(!std::is_same_v<T, Transform>, "every object has its one Transform already");
    Component::PendingOwner() = this;
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* component = owned.get();
    components_.push_back(std::move(owned));
    Register(component);
    return component;
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) out.push_back(t);
    return out;
}

}  // namespace vestrel

namespace vestrel {

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}

template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (int i = 0, n = ChildCount(); i < n; ++i)
        if (T* t = Child(i)->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    auto collect = [&](const auto& self, const GameObject* go) -> void {
        if (go->destroyPending_ || (!includeInactive && !go->activeInHierarchy_)) return;
        for (T* c : go->GetComponents<T>()) out.push_back(c);
        for (int i = 0, n = go->ChildCount(); i < n; ++i) self(self, go->Child(i));
    };
    collect(collect, this);
    return out;
}

template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* go = this; go; go = go->Parent())
        if (T* c = go->GetComponent<T>()) return c;
    return nullptr;
}

}  // namespace vestrel

#include "engine/core/Transform.h"
