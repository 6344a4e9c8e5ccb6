/*
 * Steps the spring chain by the frame's delta time while automaticUpdates is on.
 */
#include "avatars/SpringHairManager.h"

#include "engine/core/Time.h"

namespace vestrel {

void SpringHairManager::LateUpdate() {
    if (automaticUpdates) springs.Update(Time::deltaTime());
}

}  // namespace vestrel
