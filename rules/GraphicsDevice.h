#pragma once
#include <string>

namespace vestrel {

enum class DevicePlatform { Desktop, Android, Ios, OtherMobile };

// What the tier recommendation and the render-scale budget know of the device.
// The application fills it from the system at start-up; tests choose it.
struct GraphicsDevice {
    DevicePlatform platform = DevicePlatform::Desktop;
    std::string deviceModel;  // "iPhone15,3", "SM-S918N"
    std::string gpuName;
    int memoryMb = 0;
    int screenWidth = 0;  // pixels
    int screenHeight = 0;

    bool IsMobile() const { return platform != DevicePlatform::Desktop; }
};

}  // namespace vestrel
