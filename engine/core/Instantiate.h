#pragma once
#include <unordered_map>

#include "engine/core/GameObject.h"

namespace vestrel {

// From each object of a copied hierarchy to its copy. References to objects
// outside the copied hierarchy map to themselves, so a copy keeps them.
class CloneMap {
public:
    GameObject* Map(GameObject* original) const;
    Transform* Map(Transform* original) const;
    // A component of the original hierarchy to the copy's (null when that kind was not copied).
    Component* Map(Component* original) const;
    template <class T>
    T* MapAs(T* original) const {
        return static_cast<T*>(Map(static_cast<Component*>(original)));
    }

private:
    friend GameObject* Instantiate(const GameObject& original, Transform* parent);
    std::unordered_map<const Object*, Object*> map_;
};

// A copy of `original` and its descendants under `parent` (local placement):
// names, tags, layers, active flags, local poses, and every component whose
// kind copies itself (Component::CloneTo). The copy is independent: changing
// or destroying it leaves the original as it was.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);

}  // namespace vestrel
