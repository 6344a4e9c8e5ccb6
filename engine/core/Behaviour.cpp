/*
 * Stores a behaviour's enabled flag and passes real changes on to the scene, unless the behaviour
 * is being destroyed or its object is inactive.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Scene.h"

namespace vestrel {

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (destroyPending_ || !gameObject()->activeInHierarchy()) return;
    if (enabled)
        Scene::Enable(this);
    else
        Scene::Disable(this);
}

}  // namespace vestrel
