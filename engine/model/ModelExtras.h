#pragma once
#include "engine/core/Component.h"
#include "engine/core/Json.h"

namespace vestrel {

// The game data a model file carries: a node's "extras" on the object made
// from that node, and the file's own (the asset's) on the model's root object.
class ModelExtras : public Component {
public:
    Json extras;
};

}  // namespace vestrel
