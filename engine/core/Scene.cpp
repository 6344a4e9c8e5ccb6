/*
 * Owns the game objects and runs their behaviours' callbacks through each frame. One static state
 * holds the objects by instance id and a flat list of behaviours, whose order is the callback
 * order. Queued destruction flags its targets at once but frees them in EndFrame, so callbacks
 * still running do not lose them. Retired behaviours leave null slots that EndFrame later removes.
 * Exceptions thrown by callbacks are logged and go no further.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <exception>
#include <set>
#include <unordered_map>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace vestrel {
namespace {
struct SceneState {
    // The only owner of the objects; the other containers hold plain pointers or ids.
    std::unordered_map<int, std::unique_ptr<GameObject>> objects;
    std::vector<Transform*> roots;
    // Every behaviour in the order added; destroyed ones become null until EndFrame compacts.
    std::vector<Behaviour*> behaviours;
    bool behavioursHaveHoles = false;
    // Ids rather than pointers, so an object already destroyed by the time EndFrame runs is simply
    // not found.
    std::vector<int> pendingObjects;
    std::vector<Component*> pendingComponents;
    std::set<std::string> reportedFailures;  // step and message of each guarded failure logged
};

SceneState& State() {
    static SceneState s;
    return s;
}

// A throwing behaviour is logged and skipped; the frame goes on.
template <class F>
void GuardedCallback(Behaviour* b, const char* what, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Log::Error(std::string(what) + " of \"" + b->name() + "\" failed: " + e.what());
    } catch (...) {
        Log::Error(std::string(what) + " of \"" + b->name() + "\" failed");
    }
}

// Parents come before children in the output; DestroyNow walks it backwards to free children
// first.
void SubtreeOf(Transform* t, std::vector<GameObject*>& out) {
    out.push_back(t->gameObject());
    for (int i = 0; i < t->childCount(); ++i) SubtreeOf(t->GetChild(i), out);
}

}  // namespace

std::vector<Transform*>& Scene::MutableRoots() { return State().roots; }
const std::vector<Transform*>& Scene::roots() { return State().roots; }
int Scene::objectCount() { return static_cast<int>(State().objects.size()); }

int Scene::behaviourCount() {
    auto& list = State().behaviours;
    return static_cast<int>(std::count_if(list.begin(), list.end(), [](Behaviour* b) { return b; }));
}

void Scene::Adopt(std::unique_ptr<GameObject> object) {
    // Read before the move, since object is empty once it has been handed to the map.
    int id = object->GetInstanceID();
    State().objects.emplace(id, std::move(object));
}

GameObject* Scene::Lookup(int id) {
    auto& objects = State().objects;
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second.get();
}

void Scene::AddBehaviour(Behaviour* b) {
    // Remembers the slot so that Retire can clear it without a search; EndFrame renumbers it after
    // compaction.
    b->sceneIndex_ = State().behaviours.size();
    State().behaviours.push_back(b);
}

void Scene::Wake(Behaviour* b) {
    if (b->awake_) return;
    // Set before the call, so a callback that leads back here does not run Awake twice, and an
    // Awake that throws is not tried again. Enable and Disable set their flag first in the same
    // way.
    b->awake_ = true;
    GuardedCallback(b, "Awake", [b] { b->Awake(); });
}

void Scene::Enable(Behaviour* b) {
    if (b->live_) return;
    b->live_ = true;
    GuardedCallback(b, "OnEnable", [b] { b->OnEnable(); });
}

void Scene::Disable(Behaviour* b) {
    if (!b->live_) return;
    b->live_ = false;
    GuardedCallback(b, "OnDisable", [b] { b->OnDisable(); });
}

void Scene::Retire(Behaviour* b) {
    // OnDisable comes before OnDestroy, and a behaviour that never woke gets no OnDestroy.
    Disable(b);
    if (b->awake_) GuardedCallback(b, "OnDestroy", [b] { b->OnDestroy(); });
    auto& list = State().behaviours;
    // The slot is nulled, not erased, because EachLive may be partway through the list and erasing
    // would shift entries past its index.
    if (b->sceneIndex_ < list.size() && list[b->sceneIndex_] == b) list[b->sceneIndex_] = nullptr;
    State().behavioursHaveHoles = true;
}

// By index, re-reading the size: a callback may add behaviours, and the
// list's growth must not pull the loop's footing away.
template <class F>
void Scene::EachLive(bool started, const char* what, F&& call) {
    auto& list = State().behaviours;
    for (size_t i = 0; i < list.size(); ++i) {
        Behaviour* b = list[i];
        // Tested just before each call, so a behaviour disabled or queued for destruction by an
        // earlier callback is skipped in the same pass. With started set, those still waiting for
        // Start are skipped too.
        if (b && b->live_ && (!started || b->started_) && !b->destroyPending_) GuardedCallback(b, what, [&] { call(b); });
    }
}

bool Scene::Guarded(std::string_view step, const std::function<void()>& call) {
    std::string message;
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        message = std::string(step) + " failed: " + e.what();
    } catch (...) {
        message = std::string(step) + " failed";
    }
    // insert reports whether the message is new, so a step that fails the same way every frame is
    // logged once until Clear.
    if (State().reportedFailures.insert(message).second) Log::Error(message);
    return false;
}

void Scene::RunUpdate() {
    // All pending Starts run before any Update. A live behaviour added during this pass is reached
    // by it; one added during the Update pass waits for the next RunUpdate, and until then
    // LateUpdate and OnGUI skip it.
    EachLive(false, "Start", [](Behaviour* b) {
        if (b->started_) return;
        // Set before the call, so a Start that throws is not repeated and the behaviour still gets
        // its updates.
        b->started_ = true;
        b->Start();
    });
    EachLive(true, "Update", [](Behaviour* b) { b->Update(); });
}

void Scene::RunLateUpdate() {
    EachLive(true, "LateUpdate", [](Behaviour* b) { b->LateUpdate(); });
}

void Scene::RunGUI() {
    EachLive(true, "OnGUI", [](Behaviour* b) { b->OnGUI(); });
}

void Scene::SendApplicationFocus(bool hasFocus) {
    // Passing false lets focus and pause events reach live behaviours whose Start has not run yet.
    EachLive(false, "OnApplicationFocus", [hasFocus](Behaviour* b) { b->OnApplicationFocus(hasFocus); });
}

void Scene::SendApplicationPause(bool paused) {
    EachLive(false, "OnApplicationPause", [paused](Behaviour* b) { b->OnApplicationPause(paused); });
}

// The object and its descendants, parents first, each flagged with its
// components so that nothing in it takes part in the frame any more.
std::vector<GameObject*> Scene::MarkSubtreeDestroyPending(GameObject* object) {
    std::vector<GameObject*> subtree;
    SubtreeOf(object->transform(), subtree);
    for (GameObject* o : subtree) {
        o->destroyPending_ = true;
        for (const auto& c : o->components_) c->destroyPending_ = true;
    }
    return subtree;
}

void Scene::QueueDestroy(GameObject* object) {
    if (object->destroyPending_) return;
    MarkSubtreeDestroyPending(object);
    // Only the top object is queued; its descendants are flagged above and go with it in
    // DestroyNow.
    State().pendingObjects.push_back(object->GetInstanceID());
}

void Scene::QueueDestroy(Component* component) {
    // Refused because the scene reaches an object's place in the tree through its Transform.
    if (component == component->gameObject()->transform()) {
        Log::Warning("the Transform of \"" + component->name() + "\" cannot be destroyed; destroy the object instead");
        return;
    }
    if (component->destroyPending_) return;
    component->destroyPending_ = true;
    State().pendingComponents.push_back(component);
}

void Scene::DestroyNow(Component* component) {
    GameObject* go = component->gameObject();
    // Retire runs the last callbacks while the component still exists; the erase below then frees
    // it.
    if (auto* b = dynamic_cast<Behaviour*>(component)) Retire(b);
    auto& list = go->components_;
    list.erase(std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == component; }));
}

void Scene::DestroyNow(GameObject* object) {
    // Collected again here, as the tree may have changed since the object was queued, and direct
    // calls have flagged nothing yet.
    std::vector<GameObject*> subtree = MarkSubtreeDestroyPending(object);
    // Parents before children, each object's behaviours in the order added.
    for (GameObject* o : subtree)
        for (size_t i = 0; i < o->components_.size(); ++i)
            if (auto* b = dynamic_cast<Behaviour*>(o->components_[i].get())) Retire(b);
    object->transform()->Detach();
    auto& objects = State().objects;
    // Backwards, so each parent outlives its children.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) objects.erase((*it)->GetInstanceID());
}

void Scene::EndFrame() {
    SceneState& s = State();
    // OnDestroy may destroy more; a chain that never ends is cut off.
    for (int round = 0; round < 64 && (!s.pendingObjects.empty() || !s.pendingComponents.empty()); ++round) {
        // The list is moved out so that an OnDestroy can queue more without disturbing the loop
        // over it. New components wait for the next round.
        auto components = std::move(s.pendingComponents);
        s.pendingComponents.clear();
        // Components of an object that is itself pending are left to be retired with it, so they
        // are not destroyed twice.
        for (Component* c : components)
            if (!c->gameObject()->destroyPending_) DestroyNow(c);
        auto ids = std::move(s.pendingObjects);
        s.pendingObjects.clear();
        for (int id : ids)
            if (GameObject* go = Lookup(id)) DestroyNow(go);
    }
    if (s.behavioursHaveHoles) {
        // Compaction shifts entries, so each stored index must be renewed: in A, null, B the index
        // of B goes from 2 to 1. A stale index would keep Retire from clearing the right slot.
        std::erase(s.behaviours, nullptr);
        for (size_t i = 0; i < s.behaviours.size(); ++i) s.behaviours[i]->sceneIndex_ = i;
        s.behavioursHaveHoles = false;
    }
}

// Destroys roots from the back and looks at the list afresh each time, so roots created by an
// OnDestroy are removed as well.
void Scene::Clear() {
    SceneState& s = State();
    while (!s.roots.empty()) DestroyNow(s.roots.back()->gameObject());
    // Callbacks during the loop may have queued objects or components that are now gone; dropping
    // the queues keeps EndFrame from touching them.
    s.pendingObjects.clear();
    s.pendingComponents.clear();
    s.behaviours.clear();
    s.behavioursHaveHoles = false;
    // Lets a failure already reported be logged again after the scene is rebuilt.
    s.reportedFailures.clear();
}

}  // namespace vestrel
