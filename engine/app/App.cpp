#include "engine/app/App.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/app/FrameLoop.h"
#include "engine/app/SdlTextInput.h"
#include "engine/app/Window.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/FileUtil.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/SystemInfo.h"
#include "engine/core/Time.h"

namespace vestrel {
namespace {
std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}
}  // namespace

App::App() = default;

App::~App() {
    // Behaviours release their GPU objects in OnDestroy, so the scene goes before the context.
    Scene::Clear();
    window_.reset();
}

bool App::Start(const CommandLine& cl, std::string& error) {
    cl_ = cl;
    Application::SetBatchMode(cl.batch);
    Application::ClearQuitRequest();
    Resources::SetRoots({cl.assets.empty() ? ExecutableFolder() / "assets" : cl.assets});
    Application::SetPersistentDataPath(cl.data.empty() ? Application::DefaultPersistentDataPath() : cl.data);
    PlayerPrefs::OpenFile(Application::persistentDataPath() / "prefs.json");
    Screen::SetSize(cl.width, cl.height);
    Screen::SetSafeAreaInsets(cl.safeLeft, cl.safeTop, cl.safeRight, cl.safeBottom);
    Time::Reset();
    FrameLoop::Reset();
    Input::Reset();
    SdlTextInput::Install();
    if (cl.batch) {
        SystemInfo::SetGraphicsDeviceName("Null Device");
        return true;
    }
    window_ = Window::Open("Vestrel", cl.width, cl.height, error);
    if (!window_) return false;
    SystemInfo::SetGraphicsDeviceName(window_->rendererName());
    Log::Info("Window " + std::to_string(Screen::width()) + "x" + std::to_string(Screen::height()) + " on " +
              window_->rendererName());
    return true;
}

int App::Run() {
    // Batch mode runs one frame unless told otherwise; a screenshot wants one frame at least.
    int frames = cl_.frames;
    if (frames < 0 && (cl_.batch || !cl_.screenshot.empty())) frames = 1;
    double last = Clock::MonotonicSeconds();
    for (int i = 0; (frames < 0 || i < frames) && !Application::QuitRequested(); ++i) {
        Input::BeginFrame();
        if (window_) {
            window_->PollEvents();
            if (Application::QuitRequested()) break;  // the window was closed: no further frame
            window_->SetSwapInterval(Application::vSyncCount());
        }
        double now = Clock::MonotonicSeconds();
        bool lastFrame = frames >= 0 && i + 1 == frames;
        FrameLoop::RunFrame(now - last, [&] { Render(lastFrame); });
        last = now;
        if (window_) WaitForFrameTime(now);
    }
    Log::Diagnostic("Ran " + std::to_string(Time::frameCount()) + " frames");
    Scene::Clear();
    return screenshotFailed_ ? 1 : 0;
}

void App::Render(bool lastFrame) {
    if (!window_) {
        FrameHooks::RunRender();
        return;
    }
    // Nobody sees a minimised window; the frame's logic still ran.
    if (window_->minimized() && !(lastFrame && !cl_.screenshot.empty())) return;
    window_->BeginFrame(clearColor_);
    FrameHooks::RunRender();
    if (lastFrame && !cl_.screenshot.empty() && !WriteScreenshot()) screenshotFailed_ = true;
    window_->Swap();
}

bool App::WriteScreenshot() {
    std::optional<Image> shot = window_->ReadPixels();
    if (!shot) {
        Log::Error("Screenshot not written: the pixels could not be read");
        return false;
    }
    std::vector<std::uint8_t> png = ImageCodec::EncodePng(*shot);
    if (png.empty()) {
        Log::Error("Screenshot not written: the PNG encoder failed");
        return false;
    }
    if (!FileUtil::WriteAtomically(cl_.screenshot, png)) {
        Log::Error("Screenshot not written: could not write \"" + cl_.screenshot.string() + "\"");
        return false;
    }
    Log::Info("Screenshot " + std::to_string(shot->width) + "x" + std::to_string(shot->height) + " written to " +
              cl_.screenshot.string());
    return true;
}

// The target frame rate holds in a window only; batch mode runs flat out. A
// minimised window without a target still sleeps, as vsync no longer paces it.
// Deadlines advance by whole frame times so oversleeping does not add up; a
// frame that ran long starts the schedule afresh instead of racing to catch up.
void App::WaitForFrameTime(double frameStart) {
    int fps = Application::targetFrameRate();
    if (fps <= 0 && window_->minimized()) fps = 30;
    if (fps <= 0) {
        nextDeadline_ = 0;
        return;
    }
    double period = 1.0 / fps;
    nextDeadline_ = nextDeadline_ > 0 ? nextDeadline_ + period : frameStart + period;
    double now = Clock::MonotonicSeconds();
    if (nextDeadline_ < now - period) nextDeadline_ = now;
    if (nextDeadline_ > now) std::this_thread::sleep_for(std::chrono::duration<double>(nextDeadline_ - now));
}

}  // namespace vestrel
