/*
 * Moves the avatar's spring bones on once per late update, by the frame's time.
 */
#include "engine/model/VrmInstance.h"

#include "engine/core/Time.h"

namespace vestrel {

void VrmInstance::LateUpdate() { runtime.springBones.Update(Time::deltaTime()); }

}  // namespace vestrel
