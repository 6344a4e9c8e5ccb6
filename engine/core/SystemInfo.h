#pragma once
#include <string>

namespace vestrel {

// What the device is, for choosing a graphics tier and for the boot log line.
// Read from the system on first use; the app layer sets the GPU name once a
// context exists, and tests may set any of them.
class SystemInfo {
public:
    static const std::string& deviceModel();
    static const std::string& graphicsDeviceName();  // "Null Device" without a GPU context
    static const std::string& operatingSystem();
    static int systemMemorySize();  // MB, 0 when unknown

    static void SetDeviceModel(std::string model);
    static void SetGraphicsDeviceName(std::string name);
    static void SetOperatingSystem(std::string os);
    static void SetSystemMemorySize(int megabytes);

    // "MemTotal:  16318480 kB" lines of /proc/meminfo; 0 when missing.
    static int MemoryFromMeminfo(const std::string& meminfo);
};

}  // namespace vestrel
