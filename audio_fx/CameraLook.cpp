#include "audio_fx/CameraLook.h"

#include <algorithm>
#include <cmath>

namespace vestrel {

void CameraLook::Drag(double horizontal, double vertical) {
    // fmod keeps the dividend's sign, so a second pass lifts negatives into range;
    // the final fmod folds a result of exactly 360 (from -0 and rounding) to 0.
    Yaw = std::fmod(std::fmod(Yaw + horizontal, 360.0) + 360.0, 360.0);
    Elevation = std::clamp(Elevation + vertical, MinElevation, MaxElevation);
}

void CameraLook::Front() {
    Yaw = FrontYaw;
    Elevation = FrontElevation;
}

void CameraLook::Overhead() {
    Yaw = OverheadYaw;
    Elevation = OverheadPitch;
}

}  // namespace vestrel
