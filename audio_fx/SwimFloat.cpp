#include "audio_fx/SwimFloat.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace vestrel {

void SwimFloat::Awake() {
    waterline = transform()->localPosition();
    bearing = transform()->localRotation();
    phase = 0.19f * waterline.z;
}

void SwimFloat::LateUpdate() {
    const float T = Time::time();
    const float a = std::sin(1.42f * T + phase), b = std::sin(0.81f * T + phase);
    // Two frequencies, so heave, pitch and roll never line up into a repeat.
    const float heave = 0.022f * a + 0.028f * b;
    transform()->SetLocalPositionAndRotation(
        waterline + Vector3::up * heave,
        bearing * Quaternion::AngleAxis(2.6f * b, Vector3::right) * Quaternion::AngleAxis(4.3f * a, Vector3::forward));
}

}  // namespace vestrel
