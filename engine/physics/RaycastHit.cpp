/*
 * Looks up the hit collider's transform, null without a collider.
 */
#include "engine/physics/RaycastHit.h"

#include "engine/physics/Collider.h"

namespace vestrel {

Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

}  // namespace vestrel
