#pragma once
#include <cstddef>

#include "engine/core/Component.h"

namespace vestrel {

// A scripted component: the frame loop calls these in a fixed order (see
// Scene.h). Override only what you need; every callback defaults to nothing.
//
// Awake      once, when the object is first active in the hierarchy (even if
//            the behaviour itself is disabled)
// OnEnable   each time the behaviour becomes enabled on an active object
// Start      once, before the behaviour's first Update
// Update, LateUpdate, OnGUI   each frame while active and enabled (OnGUI once
//            per GUI event, see Event.h)
// OnDisable  each time it stops being active and enabled, and before OnDestroy
// OnDestroy  once, when the behaviour or its object is destroyed (only if it was
//            ever awake)
// OnApplicationFocus / OnApplicationPause   to every active and enabled behaviour
class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, OnEnable delivered.
    bool isActiveAndEnabled() const { return live_; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}

private:
    friend class GameObject;
    friend class Scene;
    bool enabled_ = true;
    bool awake_ = false;
    bool started_ = false;
    bool live_ = false;
    size_t sceneIndex_ = 0;  // place in the scene's behaviour list
};

}  // namespace vestrel
