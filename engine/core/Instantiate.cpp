#include "engine/core/Instantiate.h"

#include <vector>

#include "engine/core/Transform.h"

namespace vestrel {

GameObject* CloneMap::Map(GameObject* original) const {
    auto it = map_.find(original);
    return it == map_.end() ? original : static_cast<GameObject*>(it->second);
}

Transform* CloneMap::Map(Transform* original) const {
    if (!original) return nullptr;
    auto it = map_.find(original->gameObject());
    return it == map_.end() ? original : static_cast<GameObject*>(it->second)->transform();
}

Component* CloneMap::Map(Component* original) const {
    if (!original) return nullptr;
    if (auto* t = dynamic_cast<Transform*>(original)) return Map(t);
    auto it = map_.find(original);
    if (it != map_.end()) return static_cast<Component*>(it->second);
    // Inside the copied hierarchy but of a kind not copied: there is no counterpart.
    return map_.count(original->gameObject()) ? nullptr : original;
}

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    CloneMap map;
    std::vector<std::pair<const Component*, Component*>> copies;
    // Depth first with an explicit stack, so a deep hierarchy cannot run the stack out.
    std::vector<std::pair<const GameObject*, Transform*>> todo{{&original, parent}};
    GameObject* top = nullptr;
    while (!todo.empty()) {
        auto [src, under] = todo.back();
        todo.pop_back();
        GameObject* go = GameObject::Create(src->name(), under);
        // The copy's top stays off until every reference is its own, so no
        // behaviour wakes into a half-made copy.
        if (!top) {
            top = go;
            go->SetActive(false);
        } else {
            go->SetActive(src->activeSelf());
        }
        go->SetTag(src->tag());
        go->SetLayer(src->layer());
        const Transform* st = src->transform();
        go->transform()->SetLocalPositionAndRotation(st->localPosition(), st->localRotation());
        go->transform()->SetLocalScale(st->localScale());
        map.map_[src] = go;
        for (const auto& c : src->components()) {
            if (c.get() == st || c->IsDestroyPending()) continue;
            if (Component* copy = c->CloneTo(*go)) {
                map.map_[c.get()] = copy;
                copies.emplace_back(c.get(), copy);
            }
        }
        for (int i = st->childCount(); i-- > 0;) {
            const GameObject* child = st->GetChild(i)->gameObject();
            if (!child->IsDestroyPending()) todo.emplace_back(child, go->transform());
        }
    }
    for (auto& [src, copy] : copies) copy->RemapReferences(map);
    top->SetActive(original.activeSelf());
    return top;
}

}  // namespace vestrel
