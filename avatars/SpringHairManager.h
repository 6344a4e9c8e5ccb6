#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/model/SpringBone.h"

namespace vestrel {

class Transform;

// The springs of a casting head's hair locks, on the performer they hang
// from: one engine spring chain stepped after the frame's poses are sampled,
// with the settings the engine's springs do not read kept beside each bone so
// a later wind or collision pass finds them.
class SpringHairManager : public Behaviour {
public:
    struct BoneSettings {
        Transform* pivotNode = nullptr;  // the object the lock swings about
        float windInfluence = 0;
        float radius = 0;                // of the lock's tip, for collisions
    };

    bool automaticUpdates = true;
    bool collision = false;
    bool groundCollision = false;
    SpringManager springs;
    std::vector<BoneSettings> settings;  // one per spring bone, in the same order

    void LateUpdate() override;
};

}  // namespace vestrel
