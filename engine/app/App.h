#pragma once
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/CommandLine.h"
#include "engine/app/InputScript.h"
#include "engine/core/Color.h"

namespace vestrel {

class Window;

// The engine boots in this order; each phase may use those before it.
enum class BootPhase {
    Core,     // every engine static back to its start, then time, input, screen, prefs, asset roots
    Display,  // the window, or batch mode without one
    Render,   // the render backend: GLES 3 on the window, else the null backend
    Gui,      // the GUI pass and its drawing
    Audio,    // the sound output, or silence
    Physics,  // the collision world's settings
    Game,     // the game's own objects, from the factory it gives
};
const char* BootPhaseName(BootPhase phase);

// What differs between a test and the program beyond the command line.
struct BootOptions {
    bool inMemoryPrefs = false;  // nothing read from or written to the data folder
    bool silentAudio = false;    // no sound device, even outside batch mode
};

// The running program: boots the engine, runs the frame loop and its pacing,
// takes the screenshots. Use: Start, StartGame, then Run (or Step).
class App {
public:
    using GameFactory = std::function<void()>;

    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The engine's phases up to physics. False with `error` naming the phase
    // that failed (the data folder, the window, the input script).
    bool Start(const CommandLine& cl, std::string& error, const BootOptions& options = {});
    // The game phase: `createGame` makes the game's first objects. False with
    // `error` when it throws.
    bool StartGame(const GameFactory& createGame, std::string& error);
    // Runs frames until quit or the frame count; returns the exit code
    // (0, or 1 when a screenshot could not be written).
    int Run();
    // One frame of Run: input (window events, then the script), the frame
    // loop, drawing and the screenshots due. False, running nothing, once
    // the program was asked to quit.
    bool Step();

    // What the game adds to each `--trace` line, after the engine's numbers.
    void SetTraceFields(std::function<std::string()> fields) { traceFields_ = std::move(fields); }

    // Feeds `script` from the next frame on (its frame 1 is the next frame).
    void Play(InputScript script);

    // What a window frame shows where nothing draws over it (no camera yet).
    void SetClearColor(Color color) { clearColor_ = color; }
    bool windowed() const { return window_ != nullptr; }
    const std::vector<BootPhase>& bootedPhases() const { return booted_; }
    // Frames stepped since Start.
    int frame() const { return frame_; }

    // The scene emptied and the statics of engine/core (and the app's own
    // input and focus state) back as at process start.
    static void ResetCore();

private:
    bool StartCore(const BootOptions& options, std::string& error);
    bool StartDisplay(std::string& error);
    void StartRender();
    void StartGui();
    void StartAudio(const BootOptions& options);
    void StartPhysics();
    void Booted(BootPhase phase);

    void Render();
    static bool CheckAssetFolder(const std::filesystem::path& folder, std::string& error);
    static bool CheckDataFolder(const std::filesystem::path& folder, bool& canSave, std::string& error);
    bool WriteScreenshot(const std::filesystem::path& file);
    void WaitForFrameTime(double frameStart);
    void WriteTraceLine();
    int FramesToRun() const;

    CommandLine cl_;
    std::unique_ptr<Window> window_;
    std::vector<BootPhase> booted_;
    Color clearColor_{0, 0, 0, 1};
    bool screenshotFailed_ = false;
    double nextDeadline_ = 0;
    double lastFrameStart_ = -1;
    int frame_ = 0;
    int lastFrame_ = -1;  // the frame after which `--screenshot` is written; -1 none
    struct Playing {
        InputScript script;
        int startFrame;  // the app frame before the script's frame 1
    };
    std::vector<Playing> scripts_;
    std::unique_ptr<std::ofstream> trace_;
    std::function<std::string()> traceFields_;
};

}  // namespace vestrel
