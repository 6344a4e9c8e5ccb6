/*
 * Answers questions about the device from values cached in one static struct of optionals. A
 * getter fills its empty slot on first use, while a setter overwrites the slot directly, so a
 * value set before the first read keeps the system from being asked. Failed reads are cached too,
 * as "Unknown" or 0, and are not retried. The string getters return references into the cache, so
 * a later setter changes what an earlier reference shows.
 */
#include "engine/core/SystemInfo.h"

#include <optional>
#include <sstream>
#include <sys/utsname.h>

#include "engine/core/FileUtil.h"

namespace vestrel {
namespace {
std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s;
}

std::string ReadModel() {
    // Desktops name themselves through DMI; elsewhere the architecture will do.
    std::string vendor, product;
    if (auto t = FileUtil::ReadText("/sys/devices/virtual/dmi/id/sys_vendor")) vendor = Trimmed(*t);
    if (auto t = FileUtil::ReadText("/sys/devices/virtual/dmi/id/product_name")) product = Trimmed(*t);
    // A vendor without a product name is not enough: the result then comes from uname, for example
    // "x86_64 computer".
    if (!product.empty()) return vendor.empty() ? product : vendor + " " + product;
    utsname u{};
    if (uname(&u) == 0) return std::string(u.machine) + " computer";
    return "Unknown";
}

std::string ReadOs() {
    utsname u{};
    if (uname(&u) != 0) return "Unknown";
    return std::string(u.sysname) + " " + u.release;
}

struct Info {
    std::optional<std::string> model, gpu, os;
    std::optional<int> memory;
};
Info& State() {
    static Info s;
    return s;
}
}  // namespace

int SystemInfo::MemoryFromMeminfo(const std::string& meminfo) {
    std::istringstream in(meminfo);
    std::string key;
    long long kb = 0;
    while (in >> key) {
        // The figure is in kB and is cut down to whole MB: 16318480 / 1024 gives 15936. If no
        // number follows the key, the stream fails and the loop ends with 0.
        if (key == "MemTotal:" && in >> kb) return static_cast<int>(kb / 1024);
        in.ignore(1 << 20, '\n');
    }
    return 0;
}

const std::string& SystemInfo::deviceModel() {
    if (!State().model) State().model = ReadModel();
    return *State().model;
}

const std::string& SystemInfo::graphicsDeviceName() {
    if (!State().gpu) State().gpu = "Null Device";
    return *State().gpu;
}

const std::string& SystemInfo::operatingSystem() {
    if (!State().os) State().os = ReadOs();
    return *State().os;
}

int SystemInfo::systemMemorySize() {
    if (!State().memory) {
        auto text = FileUtil::ReadText("/proc/meminfo");
        State().memory = text ? MemoryFromMeminfo(*text) : 0;
    }
    return *State().memory;
}

void SystemInfo::SetDeviceModel(std::string model) { State().model = std::move(model); }
void SystemInfo::SetGraphicsDeviceName(std::string name) { State().gpu = std::move(name); }
void SystemInfo::SetOperatingSystem(std::string os) { State().os = std::move(os); }
void SystemInfo::SetSystemMemorySize(int megabytes) { State().memory = megabytes; }

}  // namespace vestrel
