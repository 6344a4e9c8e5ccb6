#pragma once
#include <memory>
#include <string>

#include "engine/app/CommandLine.h"
#include "engine/core/Color.h"

namespace vestrel {

class Window;

// The running program: batch mode or a window, the frame loop and its pacing,
// the screenshot. Use: Start, then create the game's objects, then Run.
class App {
public:
    App();
    ~App();

    // Sets up the data folder and preferences, the asset roots, the screen and,
    // unless in batch mode, the window. False with `error` when it cannot.
    bool Start(const CommandLine& cl, std::string& error);
    // Runs frames until quit or the frame count; returns the exit code
    // (0, or 1 when the screenshot could not be written).
    int Run();

    // What a window frame shows where nothing draws over it (no camera yet).
    void SetClearColor(Color color) { clearColor_ = color; }
    bool windowed() const { return window_ != nullptr; }

private:
    void Render(bool lastFrame);
    void WaitForFrameTime(double frameStart);
    bool WriteScreenshot();

    CommandLine cl_;
    std::unique_ptr<Window> window_;
    Color clearColor_{0, 0, 0, 1};
    bool screenshotFailed_ = false;
    double nextDeadline_ = 0;
};

}  // namespace vestrel
