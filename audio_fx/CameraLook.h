#pragma once

namespace vestrel {

// The run camera's two orbit angles around the followed runner, in degrees.
// What the angles mean for the camera (where zero looks, how far it stands)
// is the director's business; this keeps them in range.
class CameraLook {
public:
    static constexpr double FrontYaw = 32;
    static constexpr double FrontElevation = 15;
    static constexpr double OverheadYaw = 62;
    static constexpr double OverheadPitch = 53;
    static constexpr double MinElevation = 6;
    static constexpr double MaxElevation = 82;

    double Yaw = FrontYaw;
    double Elevation = FrontElevation;

    // Adds degrees: yaw wraps into [0, 360), elevation stays in [6, 82].
    void Drag(double horizontal, double vertical);
    void Front();
    void Overhead();
};

}  // namespace vestrel
