#pragma once

namespace vestrel {

// Whether a query reports trigger colliders. UseGlobal follows
// Physics::queriesHitTriggers.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

}  // namespace vestrel
