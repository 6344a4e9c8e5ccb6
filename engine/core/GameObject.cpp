/*
 * Creates scene objects, keeps their active state in step with the hierarchy, and searches the
 * live tree. Create builds the object around its Transform and hands ownership to Scene. Register,
 * reached through AddComponent, and UpdateActiveInHierarchy turn activity changes into Scene's
 * Wake, Enable and Disable calls. The lookups by name and tag share one depth-first walk from
 * Scene::roots(), while destruction is passed straight on to Scene.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace vestrel {

GameObject::GameObject(Key, std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    auto owned = std::make_unique<GameObject>(Key{}, std::move(name));
    GameObject* go = owned.get();
    // Set before the Transform is constructed, as AddComponent does, because the constructor call
    // itself passes no owner.
    Component::PendingOwner() = go;
    go->components_.push_back(std::make_unique<Transform>());
    go->transform_ = static_cast<Transform*>(go->components_.back().get());
    go->transform_->Attach(parent);
    // Only the unique_ptr moves, not the object, so `go` stays usable below.
    Scene::Adopt(std::move(owned));
    // A new object's activeSelf_ is true, so its effective state is simply the parent's.
    go->activeInHierarchy_ = !parent || parent->gameObject()->activeInHierarchy();
    // A child made under an object already queued for destruction is doomed with it, so the
    // lookups skip it from the start.
    go->destroyPending_ = parent && parent->gameObject()->destroyPending_;
    return go;
}

int GameObject::ChildCount() const { return transform_->childCount(); }
GameObject* GameObject::Child(int i) const { return transform_->GetChild(i)->gameObject(); }
GameObject* GameObject::Parent() const {
    Transform* p = transform_->parent();
    return p ? p->gameObject() : nullptr;
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Warning("layer " + std::to_string(layer) + " of \"" + name_ + "\" is outside 0..31; kept " +
                     std::to_string(layer_));
        return;
    }
    layer_ = layer;
}

void GameObject::Register(Component* component) {
    // A component added to a doomed object is doomed too, so GetComponent passes over it.
    component->destroyPending_ = destroyPending_;
    auto* b = dynamic_cast<Behaviour*>(component);
    if (!b) return;
    Scene::AddBehaviour(b);
    // On an inactive object the wake-up is left to UpdateActiveInHierarchy, when the object first
    // becomes active.
    if (!activeInHierarchy_) return;
    Scene::Wake(b);
    // Awake may have switched the object or the behaviour off.
    if (activeInHierarchy_ && b->enabled_) Scene::Enable(b);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    UpdateActiveInHierarchy();
}

void GameObject::UpdateActiveInHierarchy() {
    Transform* parent = transform_->parent();
    bool now = activeSelf_ && (!parent || parent->gameObject()->activeInHierarchy_);
    // An unchanged result also ends the walk for the subtree: a child that is switched off itself
    // stays inactive when its parent is activated, and nothing below it can change.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // By index: a callback may add components.
    for (size_t i = 0; i < components_.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(components_[i].get());
        if (!b || b->destroyPending_) continue;
        if (now) {
            // Called on every activation, not just the first.
            Scene::Wake(b);
            if (activeInHierarchy_ && b->enabled_) Scene::Enable(b);
        } else {
            Scene::Disable(b);
        }
    }
    // Children come last because each reads its parent's cached activeInHierarchy_, which must
    // already be current.
    for (int i = 0; i < transform_->childCount(); ++i) transform_->GetChild(i)->gameObject()->UpdateActiveInHierarchy();
}

namespace {
// Does `go` end the path parts (last part is its name, earlier ones its ancestors)?
bool MatchesPath(const GameObject* go, const std::vector<std::string_view>& parts, bool anchored) {
    const Transform* t = go->transform();
    // Runs from the last part upward: for "A/B" the object must be named B and its parent A. `t`
    // ends one level above the first part, so it is null exactly when that part matched a root.
    for (size_t i = parts.size(); i-- > 0;) {
        if (!t || t->gameObject()->name() != parts[i]) return false;
        t = t->parent();
    }
    return !anchored || !t;
}

// Gives at least one part, even for an empty path, and keeps empty parts: "a//b" gives "a", "" and
// "b". The views point into the caller's text, which must outlive them.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    while (true) {
        size_t slash = path.find('/');
        parts.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return parts;
}

// Pre-order, so a parent is found before its children. An inactive or doomed object hides its
// whole subtree.
template <class F>
GameObject* FirstActive(Transform* t, const F& match) {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy() || go->IsDestroyPending()) return nullptr;
    if (match(go)) return go;
    for (int i = 0; i < t->childCount(); ++i)
        if (GameObject* found = FirstActive(t->GetChild(i), match)) return found;
    return nullptr;
}

template <class F>
GameObject* FirstActive(const F& match) {
    for (Transform* root : Scene::roots())
        if (GameObject* found = FirstActive(root, match)) return found;
    return nullptr;
}
}  // namespace

GameObject* GameObject::Find(std::string_view nameOrPath) {
    bool anchored = !nameOrPath.empty() && nameOrPath.front() == '/';
    if (anchored) nameOrPath.remove_prefix(1);
    // "/Arm" has no slash left once the prefix is gone, yet it must still take the path route to
    // be held to a root.
    if (nameOrPath.find('/') == std::string_view::npos && !anchored)
        return FirstActive([&](const GameObject* go) { return go->name() == nameOrPath; });
    auto parts = SplitPath(nameOrPath);
    return FirstActive([&](const GameObject* go) { return MatchesPath(go, parts, anchored); });
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    return FirstActive([&](const GameObject* go) { return go->tag() == tag; });
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    FirstActive([&](GameObject* go) {
        if (go->tag() == tag) out.push_back(go);
        // Never accepting a match keeps the walk going over the whole tree.
        return false;
    });
    return out;
}

GameObject* GameObject::FindByInstanceID(int id) {
    GameObject* go = Scene::Lookup(id);
    return go && !go->destroyPending_ ? go : nullptr;
}

void GameObject::Destroy(GameObject* object) {
    if (object) Scene::QueueDestroy(object);
}

void GameObject::Destroy(Component* component) {
    if (component) Scene::QueueDestroy(component);
}

void GameObject::DestroyImmediate(GameObject* object) {
    if (object) Scene::DestroyNow(object);
}

}  // namespace vestrel
