#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/app/CommandLine.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"

using namespace vestrel;

namespace {
std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}
}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto cl = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!cl) {
        std::fprintf(stderr, "vestrel: %s\n%s", error.c_str(), CommandLine::Usage().c_str());
        return 2;
    }
    if (cl->help) {
        std::fputs(CommandLine::Usage().c_str(), stdout);
        return 0;
    }

    Application::SetBatchMode(cl->batch);
    Resources::SetRoots({cl->assets.empty() ? ExecutableFolder() / "assets" : cl->assets});
    Application::SetPersistentDataPath(cl->data.empty() ? Application::DefaultPersistentDataPath() : cl->data);
    PlayerPrefs::OpenFile(Application::persistentDataPath() / "prefs.json");

    if (!cl->batch) Log::Info("No window yet: running in batch mode");
    int frames = cl->frames >= 0 ? cl->frames : 1;
    double last = Clock::MonotonicSeconds();
    for (int i = 0; i < frames && !Application::QuitRequested(); ++i) {
        double now = Clock::MonotonicSeconds();
        Time::BeginFrame(now - last);
        last = now;
    }
    Log::Diagnostic("Ran " + std::to_string(Time::frameCount()) + " frames");
    return 0;
}
