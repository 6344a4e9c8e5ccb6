#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"

namespace vestrel {

// The game data a model file carries: a node's "extras" on the object made
// from that node, and the file's own (the asset's) on the model's root object.
class ModelExtras : public Component {
public:
    Json extras;

    Component* CloneTo(GameObject& target) const override {
        auto* copy = target.AddComponent<ModelExtras>();
        copy->extras = extras;
        return copy;
    }
};

}  // namespace vestrel
