#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Color.h"

struct SDL_Window;
union SDL_Event;

namespace vestrel {

// The game window: SDL2 with an OpenGL ES 3 context (functions through
// libepoxy). With SDL_VIDEODRIVER=offscreen the same code draws without a
// display, on Mesa's software renderer.
class Window {
public:
    // Null with `error` naming what is missing when no window or no GLES 3
    // context can be made.
    static std::unique_ptr<Window> Open(const std::string& title, int width, int height, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Feeds input through DesktopInput to Input and the GUI queue, focus and
    // pause to the frame loop, and a close request to Application::Quit.
    void PollEvents();
    void SetSwapInterval(int interval);
    // Viewport over the whole drawable, cleared to `color`.
    void BeginFrame(Color color);
    void Swap();

    int drawableWidth() const { return drawableWidth_; }
    int drawableHeight() const { return drawableHeight_; }
    bool minimized() const { return minimized_; }
    const std::string& rendererName() const { return renderer_; }

private:
    Window() = default;
    void Handle(const SDL_Event& e);
    void HandleWindowEvent(const SDL_Event& e);
    void UpdateDrawableSize();
    float PointScale() const;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int drawableWidth_ = 0, drawableHeight_ = 0;
    int swapInterval_ = -1;
    bool minimized_ = false;
    std::string renderer_;
};

}  // namespace vestrel
