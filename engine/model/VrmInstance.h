#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/model/VrmRuntime.h"

namespace vestrel {

class Animator;

// On the root of a loaded VRM avatar: its humanoid description and its
// runtime (expressions, spring bones). The springs step in late update.
class VrmInstance : public Behaviour {
public:
    GameObject* Root() const { return gameObject(); }
    Animator* humanoid = nullptr;
    VrmRuntime runtime;
    int sourceMajorVersion = 1;  // 0 for a 0.x file
    std::string title;           // the file's own name for the avatar

    void LateUpdate() override;
};

}  // namespace vestrel
