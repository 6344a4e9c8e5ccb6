#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace vestrel {

// Makes a swim-zone buoy bob and rock on the water. It takes the buoy's rest
// pose when it is added, so the buoy must already stand where it floats; the
// motion follows the scaled game time and slows with the burst slow motion.
class SwimFloat : public Behaviour {
public:
    Vector3 waterline;   // rest local position
    Quaternion bearing;  // rest local rotation
    float phase = 0;     // radians; buoys along the line drift out of step

    void Awake() override;
    void LateUpdate() override;
};

}  // namespace vestrel
