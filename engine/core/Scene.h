#pragma once
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"

namespace vestrel {

class Behaviour;

// The one scene: owns every GameObject and runs the behaviour passes in the
// order the frame loop calls them. Within a pass behaviours are called in the
// order they were added, across all objects.
//
// Frame: RunUpdate (Start for behaviours not yet started, then Update),
// RunLateUpdate, RunGUI once per GUI event, then EndFrame, which carries out
// the destroys requested during the frame. Destroyed objects take no further
// part in the frame but stay in memory until EndFrame.
class Scene {
public:
    static void RunUpdate();
    static void RunLateUpdate();
    // One OnGUI call on every active, enabled and started behaviour; the
    // caller sets Event::current before.
    static void RunGUI();
    static void SendApplicationFocus(bool hasFocus);
    static void SendApplicationPause(bool paused);
    static void EndFrame();
    // Destroys every object at once (OnDisable, OnDestroy): tests and shutdown.
    static void Clear();

    static const std::vector<Transform*>& roots();
    static int objectCount();
    static int behaviourCount();

    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

    // Runs one step of a frame so that its failure cannot take the rest of the
    // frame with it: an exception is caught and logged with `step` in front,
    // once per step and message (a fault repeating every frame logs once).
    // False when the step threw.
    static bool Guarded(std::string_view step, const std::function<void()>& call);

private:
    friend class GameObject;
    friend class Transform;
    friend class Behaviour;
    static std::vector<Transform*>& MutableRoots();
    static void Adopt(std::unique_ptr<GameObject> object);
    static GameObject* Lookup(int id);
    static void AddBehaviour(Behaviour* b);
    static std::vector<GameObject*> MarkSubtreeDestroyPending(GameObject* object);
    static void QueueDestroy(GameObject* object);
    static void QueueDestroy(Component* component);
    static void DestroyNow(GameObject* object);
    static void DestroyNow(Component* component);
    // Lifecycle steps, each guarded so a throwing behaviour is logged and the
    // frame goes on.
    static void Wake(Behaviour* b);
    static void Enable(Behaviour* b);
    static void Disable(Behaviour* b);
    static void Retire(Behaviour* b);
    // `call` on every live behaviour not being destroyed; with `started`, only
    // those whose Start has run.
    template <class F>
    static void EachLive(bool started, const char* what, F&& call);
    template <class T>
    static void Collect(Transform* t, bool includeInactive, std::vector<T*>& out);
};

template <class T>
void Scene::Collect(Transform* t, bool includeInactive, std::vector<T*>& out) {
    GameObject* go = t->gameObject();
    if (go->IsDestroyPending() || (!includeInactive && !go->activeInHierarchy())) return;
    for (T* c : go->GetComponents<T>()) out.push_back(c);
    for (int i = 0; i < t->childCount(); ++i) Collect(t->GetChild(i), includeInactive, out);
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (Transform* root : roots()) Collect(root, includeInactive, out);
    return out;
}

}  // namespace vestrel
