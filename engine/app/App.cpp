/*
 * Runs the program from boot to exit: it brings the engine up phase by phase, steps frames until a
 * quit or the last frame, then tears it down. Start goes through core, display, render, GUI, audio
 * and physics, of which the first two can fail and end it; StartGame and then Run or Step follow.
 * `frame_` ties the rest together, as input scripts, screenshots and trace lines are timed by it,
 * while `lastFrame_`, settled during Start, ends the run. After the display phase a null `window_`
 * is what marks batch mode.
 */
#include "engine/app/App.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/app/DesktopInput.h"
#include "engine/app/FrameLoop.h"
#include "engine/app/SdlTextInput.h"
#include "engine/app/StartupHooks.h"
#include "engine/app/Window.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Event.h"
#include "engine/core/FileUtil.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/GuiEventQueue.h"
#include "engine/core/Input.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/SystemInfo.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiLayer.h"
#include "engine/physics/Physics.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Graphics.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"

namespace vestrel {
namespace {
// Linux exposes the running binary as the link /proc/self/exe, so the default asset folder is
// found wherever the program was started from. If the link cannot be read, the current folder
// stands in.
std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

// Fixed-step runs must repeat exactly, shared random draws included.
constexpr std::uint64_t RepeatableSeed = 0x5eed5eed5eedULL;
}  // namespace

const char* BootPhaseName(BootPhase phase) {
    switch (phase) {
        case BootPhase::Core: return "core";
        case BootPhase::Display: return "window or batch";
        case BootPhase::Render: return "render";
        case BootPhase::Gui: return "gui";
        case BootPhase::Audio: return "audio";
        case BootPhase::Physics: return "physics";
        case BootPhase::Game: return "game";
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // new phase is left out of the switch.
    return "?";
}

App::App() = default;

// Teardown runs the phases backwards: behaviours release their sounds and GPU
// objects in OnDestroy, so the scene goes first, the context last.
App::~App() {
    Scene::Clear();
    AudioSystem::Shutdown();
    Graphics::SetBackend(nullptr);
    window_.reset();
}

// Called at the end of a phase, so after a failed Start the list ends with the last phase that
// succeeded.
void App::Booted(BootPhase phase) {
    booted_.push_back(phase);
    Log::Diagnostic(std::string("Started: ") + BootPhaseName(phase));
}

bool App::Start(const CommandLine& cl, std::string& error, const BootOptions& options) {
    cl_ = cl;
    booted_.clear();
    frame_ = 0;
    // Cleared before StartCore, which adds the `--input` script through Play; clearing afterwards
    // would drop it.
    scripts_.clear();
    // Negative means no frame has started yet, so the first measured step is 0 instead of a
    // leftover time.
    lastFrameStart_ = -1;
    if (!StartCore(options, error)) return false;
    if (!StartDisplay(error)) return false;
    StartRender();
    StartGui();
    StartAudio(options);
    StartPhysics();
    return true;
}

// The scene goes first, so whatever its objects change in OnDestroy is wiped by the resets after
// it. Preferences end up in memory; StartCore decides later whether a file takes over.
void App::ResetCore() {
    Scene::Clear();
    Application::Reset();
    Clock::ResetUtcSource();
    Time::Reset();
    FrameLoop::Reset();
    Input::Reset();
    DesktopInput::Reset();
    GuiEventQueue::Clear();
    Event::current = nullptr;
    LayerMask::Reset();
    QualitySettings::Reset();
    Screen::Reset();
    Resources::SetRoots({});
    PlayerPrefs::UseMemory();
}

// Without its assets the game would open a black window and exit as if all
// were well; a folder that is missing, empty or a file is refused at once.
bool App::CheckAssetFolder(const std::filesystem::path& folder, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        error = "the asset folder \"" + folder.string() + "\" " +
                (std::filesystem::exists(folder, ec) ? "is not a folder" : "does not exist");
        return false;
    }
    // On an error is_empty returns false, so `ec` is tested as well and a folder that cannot be
    // listed is refused too.
    if (std::filesystem::is_empty(folder, ec) || ec) {
        error = "the asset folder \"" + folder.string() + "\" is empty";
        return false;
    }
    return true;
}

// A data folder that is a file is a mistake to report; one the game cannot
// write is played with a warning, in memory, rather than failing every save.
bool App::CheckDataFolder(const std::filesystem::path& folder, bool& canSave, std::string& error) {
    std::error_code ec;
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec)) {
        error = "the data folder \"" + folder.string() + "\" is a file, not a folder";
        return false;
    }
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path probe = folder / ".vestrel-write-probe.tmp";
    // Permission bits do not tell the whole story (a read-only mount, for one), so a real file is
    // opened. The temporary stream closes at the end of this statement, before the probe is
    // removed; that removal reuses `ec`, which is why `canSave` is settled first.
    canSave = !ec && std::ofstream(probe).good();
    std::filesystem::remove(probe, ec);
    if (!canSave)
        Log::Warning("The data folder \"" + folder.string() + "\" cannot be written: progress will not be saved");
    return true;
}

bool App::StartCore(const BootOptions& options, std::string& error) {
    // Must come before the settings below, since it resets the screen, the asset roots and the
    // preferences they fill in.
    ResetCore();
    Application::SetBatchMode(cl_.batch);
    Screen::SetSize(cl_.width, cl_.height);
    Screen::SetSafeAreaInsets(cl_.safeLeft, cl_.safeTop, cl_.safeRight, cl_.safeBottom);
    if (cl_.frameTime > 0) Random::Shared().Seed(RepeatableSeed);
    const std::filesystem::path assets = cl_.assets.empty() ? ExecutableFolder() / "assets" : cl_.assets;
    if (!CheckAssetFolder(assets, error)) return false;
    Resources::SetRoots({assets});
    Application::SetPersistentDataPath(cl_.data.empty() ? Application::DefaultPersistentDataPath() : cl_.data);
    bool canSave = true;
    // With in-memory preferences the check is skipped altogether, so the data folder is neither
    // created nor probed.
    if (!options.inMemoryPrefs && !CheckDataFolder(Application::persistentDataPath(), canSave, error)) return false;
    if (options.inMemoryPrefs || !canSave)
        PlayerPrefs::UseMemory();
    else
        PlayerPrefs::OpenFile(Application::persistentDataPath() / "prefs.json");
    if (!cl_.input.empty()) {
        std::optional<InputScript> script = InputScript::Load(cl_.input.string(), error);
        if (!script) return false;
        Play(std::move(*script));
    }
    trace_.reset();
    if (!cl_.trace.empty()) {
        trace_ = std::make_unique<std::ofstream>(cl_.trace, std::ios::trunc);
        if (!*trace_) {
            error = "could not write the trace file \"" + cl_.trace.string() + "\"";
            return false;
        }
    }
    // Comes after Play above, because in batch mode the script's length counts. Scripts played
    // later do not lengthen the run, as this is not worked out again.
    lastFrame_ = FramesToRun();
    Booted(BootPhase::Core);
    return true;
}

bool App::StartDisplay(std::string& error) {
    SdlTextInput::Install();
    if (cl_.batch) {
        SystemInfo::SetGraphicsDeviceName("Null Device");
        Booted(BootPhase::Display);
        return true;
    }
    // A failed open leaves `window_` null and ends Start before the render phase, so there a null
    // window can only mean batch mode.
    window_ = Window::Open("Vestrel", cl_.width, cl_.height, error);
    if (!window_) return false;
    SystemInfo::SetGraphicsDeviceName(window_->rendererName());
    Log::Info("Window " + std::to_string(Screen::width()) + "x" + std::to_string(Screen::height()) + " on " +
              window_->rendererName());
    Booted(BootPhase::Display);
    return true;
}

void App::StartRender() {
    RenderSettings::Reset();
    RenderSystem::Start(!window_);
    Booted(BootPhase::Render);
}

void App::StartGui() {
    GUI::ResetContext();
    GuiLayer::Install();
    Booted(BootPhase::Gui);
}

void App::StartAudio(const BootOptions& options) {
    // Start may be called again on a running engine, so the earlier sound output is closed before
    // a new one opens.
    AudioSystem::Shutdown();
    AudioListener::SetVolume(1);
    AudioListener::SetPause(false);
    if (options.silentAudio)
        AudioSystem::InitializeSilent();
    else
        AudioSystem::Initialize();
    Booted(BootPhase::Audio);
}

void App::StartPhysics() {
    Physics::SetQueriesHitTriggers(true);
    Physics::SetQueriesHitBackfaces(false);
    Physics::SetAutoSyncTransforms(false);
    Booted(BootPhase::Physics);
}

bool App::StartGame(const GameFactory& createGame, std::string& error) {
    // The game's start-up methods run once, before its first objects exist.
    StartupHooks::RunOnce();
    // An empty factory is allowed and counts as success: the game phase is then recorded with no
    // objects made here.
    if (createGame && !Scene::Guarded("Creating the game", createGame)) {
        error = "the game could not be created (see the log)";
        return false;
    }
    Booted(BootPhase::Game);
    return true;
}

// The current frame is stored as the one before the script's frame 1. Played before the first
// step, the start is 0 and app frame 1 feeds script frame 1; played during frame 10, app frame 11
// does.
void App::Play(InputScript script) { scripts_.push_back({std::move(script), frame_}); }

// Batch mode runs one frame unless told otherwise, or plays its input script
// to the end; a screenshot wants one frame at least, and scheduled ones run
// to the last of them.
int App::FramesToRun() const {
    if (cl_.frames >= 0) return cl_.frames;
    // -1 means no limit, which is what a plain windowed run gets, even with an input script. Shots
    // at 30 and 90 give 90; a batch run whose script ends at frame 40 gives 0 + 40 = 40.
    int last = -1;
    for (const CommandLine::Shot& shot : cl_.screenshotsAt) last = std::max(last, shot.frame);
    if (cl_.batch)
        for (const Playing& p : scripts_) last = std::max(last, p.startFrame + p.script.lastFrame());
    if (last < 1 && (cl_.batch || !cl_.screenshot.empty())) last = 1;
    return last;
}

int App::Run() {
    while ((lastFrame_ < 0 || frame_ < lastFrame_) && Step()) {
    }
    Log::Diagnostic("Ran " + std::to_string(Time::frameCount()) + " frames");
    Scene::Clear();
    // Follows the shell convention of 128 plus the signal number, so SIGINT (2) exits with 130. It
    // takes precedence over a failed screenshot.
    if (int signal = Application::QuitSignal()) {
        Log::Info("Stopped by signal " + std::to_string(signal));
        return 128 + signal;
    }
    return screenshotFailed_ ? 1 : 0;
}

bool App::Step() {
    if (Application::QuitRequested()) return false;
    Input::BeginFrame();
    DesktopInput::BeginFrame();
    if (window_) {
        window_->PollEvents();
        if (Application::QuitRequested()) return false;  // the window was closed: no further frame
        window_->SetSwapInterval(Application::vSyncCount());
    }
    // Counted only once the quit checks have passed, so `frame_` holds frames really run. The
    // scripts are fed after the window's events and before the frame's logic.
    ++frame_;
    for (const Playing& p : scripts_) p.script.Feed(frame_ - p.startFrame);
    double now = Clock::MonotonicSeconds();
    // Measured from start to start, so the sleep in WaitForFrameTime is part of the next frame's
    // step.
    double measured = lastFrameStart_ < 0 ? 0 : now - lastFrameStart_;
    lastFrameStart_ = now;
    FrameLoop::RunFrame(cl_.frameTime > 0 ? cl_.frameTime : measured, [this] { Render(); });
    if (trace_) WriteTraceLine();
    if (window_) WaitForFrameTime(now);
    return true;
}

// Builds a line such as "frame 3 draws 12 tris 900 shadows 4 gui 20q 85g | ...", the part after
// the bar coming from the game. It runs after RunFrame, so the backend's statistics are the latest
// ones. Without a backend only the frame number precedes the game's fields.
void App::WriteTraceLine() {
    std::string line = "frame " + std::to_string(frame_);
    if (RenderBackend* backend = Graphics::backend()) {
        const FrameStats& f = backend->lastFrameStats();
        const RenderBackend::GuiStats& g = backend->lastGuiStats();
        line += " draws " + std::to_string(f.drawCalls) + " tris " + std::to_string(f.triangles) + " shadows " +
                std::to_string(f.shadowCasterDraws) + " gui " + std::to_string(g.quads) + "q " +
                std::to_string(g.glyphs) + "g";
    }
    if (traceFields_) {
        std::string fields;
        // If the callback throws, `fields` stays empty and the line is written without the game's
        // part.
        Scene::Guarded("Tracing the frame", [&] { fields = traceFields_(); });
        if (!fields.empty()) line += " | " + fields;
    }
    *trace_ << line << '\n';
    // Flushed every frame so that a crash still leaves the lines of the frames before it.
    trace_->flush();
}

void App::Render() {
    std::vector<std::filesystem::path> shots;
    for (const CommandLine::Shot& shot : cl_.screenshotsAt)
        if (shot.frame == frame_) shots.push_back(shot.file);
    // Holds only on the very last frame, so a run that is quit sooner does not write the
    // `--screenshot` file. A `--screenshot-at` for the same frame is written as well.
    if (frame_ == lastFrame_ && !cl_.screenshot.empty()) shots.push_back(cl_.screenshot);
    if (!window_) {
        FrameHooks::RunRender();
        return;
    }
    // Nobody sees a minimised window; the frame's logic still ran.
    if (window_->minimized() && shots.empty()) return;
    window_->BeginFrame(clearColor_);
    FrameHooks::RunRender();
    // The pixels are read before Swap, because the back buffer's contents are undefined after it.
    // A failure is remembered for Run's exit code and does not stop the run.
    for (const auto& file : shots)
        if (!WriteScreenshot(file)) screenshotFailed_ = true;
    window_->Swap();
}

bool App::WriteScreenshot(const std::filesystem::path& file) {
    RenderBackend* backend = Graphics::backend();
    std::optional<Image> shot = backend ? backend->ReadScreenPixels() : std::nullopt;
    if (!shot) {
        Log::Error("Screenshot not written: the renderer could not read the screen's pixels");
        return false;
    }
    std::vector<std::uint8_t> png = ImageCodec::EncodePng(*shot);
    if (png.empty()) {
        Log::Error("Screenshot not written: the PNG encoder failed");
        return false;
    }
    if (!FileUtil::WriteAtomically(file, png)) {
        Log::Error("Screenshot not written: could not write \"" + file.string() + "\"");
        return false;
    }
    Log::Info("Screenshot " + std::to_string(shot->width) + "x" + std::to_string(shot->height) + " written to " +
              file.string());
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
        // Zero means no schedule, so when a target rate returns the first deadline is counted from
        // that frame's start.
        nextDeadline_ = 0;
        return;
    }
    double period = 1.0 / fps;
    // At 50 fps the period is 0.02: a frame starting at 1.000 waits until 1.020. Waking late at
    // 1.021 still makes the next deadline 1.040, not 1.041.
    nextDeadline_ = nextDeadline_ > 0 ? nextDeadline_ + period : frameStart + period;
    double now = Clock::MonotonicSeconds();
    // Only a lag of more than one period restarts the schedule. With a deadline of 1.040,
    // finishing at 1.050 keeps it and the next is 1.060; finishing at 1.065 moves it to 1.065 and
    // the next is 1.085. Neither case sleeps.
    if (nextDeadline_ < now - period) nextDeadline_ = now;
    if (nextDeadline_ > now) std::this_thread::sleep_for(std::chrono::duration<double>(nextDeadline_ - now));
}

}  // namespace vestrel
