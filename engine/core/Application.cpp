#include "engine/core/Application.h"

#include <cstdlib>

#include "engine/core/Log.h"

namespace vestrel {
namespace {
struct AppState {
    bool batch = false;
    std::filesystem::path dataPath;
    int targetFrameRate = -1;
    bool quit = false;
};
AppState& State() {
    static AppState s;
    return s;
}
}  // namespace

bool Application::isBatchMode() { return State().batch; }
void Application::SetBatchMode(bool batch) {
    State().batch = batch;
    Log::SetDiagnosticsEnabled(batch);
}

const std::filesystem::path& Application::persistentDataPath() { return State().dataPath; }
void Application::SetPersistentDataPath(std::filesystem::path path) { State().dataPath = std::move(path); }

std::filesystem::path Application::DefaultPersistentDataPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "vestrel";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "vestrel";
    return std::filesystem::path("vestrel-data");
}

int Application::targetFrameRate() { return State().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { State().targetFrameRate = fps; }

void Application::Quit() { State().quit = true; }
bool Application::QuitRequested() { return State().quit; }
void Application::ClearQuitRequest() { State().quit = false; }

}  // namespace vestrel
