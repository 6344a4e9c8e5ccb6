/*
 * Opens an SDL window with an OpenGL ES 3 context, turns SDL's events into calls on the engine's
 * input, frame loop and application, and clears and presents frames. Open starts SDL and the
 * destructor shuts it down, so the window's lifetime is also SDL's. The drawable size is the state
 * most of it shares: UpdateDrawableSize refreshes it on opening and on size changes, and the
 * pointer scale, touch positions and viewport read it. BeginFrame belongs before a frame's drawing
 * and Swap after it.
 */
#include "engine/app/Window.h"

#include <algorithm>
#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/app/DesktopInput.h"
#include "engine/app/FrameLoop.h"
#include "engine/app/SdlKeys.h"
#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"

namespace vestrel {
namespace {
const char* const DriverHint =
    "the window needs an OpenGL ES 3 driver (on Debian: libegl1, libegl-mesa0, libgles2, libgl1-mesa-dri); "
    "without a screen run with SDL_VIDEODRIVER=offscreen, or use --batch";

// SDL applies these attributes to windows and contexts created afterwards, so Open calls this
// before SDL_CreateWindow.
void AskForGles3() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

// SDL numbers left, middle and right 1, 2 and 3, while the engine takes left as 0, right as 1 and
// middle as 2. Other buttons give -1, which Handle drops.
int MouseButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}
}  // namespace

std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height, std::string& error) {
    // Touches and the mouse are told apart by us; SDL must not fake one from the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SIGINT and SIGTERM are the application's (see Application::InstallQuitSignals):
    // SDL would only turn them into a quit event seen after a stalled frame.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The hints come before this call because SDL decides about its signal handlers while
    // starting. On failure no Window exists yet, so no SDL_Quit follows.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display: SDL could not start its video (") + SDL_GetError() +
                "); without a screen run with SDL_VIDEODRIVER=offscreen, or use --batch";
        return nullptr;
    }
    // From here on an early return destroys w, and ~Window releases whatever was made so far. The
    // error text is built before that, while SDL_GetError still holds the cause.
    std::unique_ptr<Window> w(new Window());
    AskForGles3();
    w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_) {
        error = std::string("no OpenGL ES 3 window: ") + SDL_GetError() + "; " + DriverHint;
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("no OpenGL ES 3 context: ") + SDL_GetError() + "; " + DriverHint;
        return nullptr;
    }
    // The version is ten times the major number plus the minor: GLES 2.0 gives 20, fails the check
    // and is printed as "GLES 2.0". Desktop GL is refused whatever its version. Both calls need a
    // current context, which SDL_GL_CreateContext has provided.
    if (epoxy_is_desktop_gl() || epoxy_gl_version() < 30) {
        error = "the context is not OpenGL ES 3 (got " + std::string(epoxy_is_desktop_gl() ? "desktop GL " : "GLES ") +
                std::to_string(epoxy_gl_version() / 10) + "." + std::to_string(epoxy_gl_version() % 10) + "); " +
                DriverHint;
        return nullptr;
    }
    // The window's size must also fit what this GPU can draw into.
    GLint viewport[2] = {0, 0}, renderbuffer = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    // The smallest limit serves both sides: a viewport of 16384 by 8192 and a renderbuffer of
    // 16384 give 8192, so a width of 10000 is refused. If a limit reads as 0 the check is skipped.
    const int gpuMax = std::min({viewport[0], viewport[1], static_cast<int>(renderbuffer)});
    if (gpuMax > 0 && (width > gpuMax || height > gpuMax)) {
        error = "--size " + std::to_string(width) + "x" + std::to_string(height) + " is beyond this GPU's largest " +
                std::to_string(gpuMax) + " pixels a side";
        return nullptr;
    }
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    w->renderer_ = renderer ? renderer : "Unknown GLES 3 device";
    w->SetSwapInterval(1);
    w->UpdateDrawableSize();
    float ddpi = 0;
    // When SDL cannot tell the display's density, Screen keeps the value it had.
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(w->window_), &ddpi, nullptr, nullptr) == 0) Screen::SetDpi(ddpi);
    return w;
}

// The context goes before the window it draws to, and SDL itself last. The null checks cover an
// Open that gave up halfway.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

void Window::SetSwapInterval(int interval) {
    // swapInterval_ starts at -1, so Open's request for 1 gets through. The value is stored before
    // SDL is asked, so repeating an interval the driver refused does not warn again.
    if (interval == swapInterval_) return;
    swapInterval_ = interval;
    if (SDL_GL_SetSwapInterval(interval) != 0)
        Log::Warning(std::string("vertical sync could not be set to ") + std::to_string(interval) + ": " +
                     SDL_GetError());
}

void Window::UpdateDrawableSize() {
    SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
    Screen::SetSize(drawableWidth_, drawableHeight_);
}

// Pointer events come in window points; the screen is in drawable pixels.
float Window::PointScale() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // A window 1280 points wide with 2560 drawable pixels gives 2, so a click at 100,50 lands on
    // pixel 200,100. The horizontal ratio serves both axes, and a width of 0 falls back to 1.
    return w > 0 ? static_cast<float>(drawableWidth_) / static_cast<float>(w) : 1.0f;
}

void Window::PollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
}

void Window::HandleWindowEvent(const SDL_Event& e) {
    switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: FrameLoop::SetFocus(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: FrameLoop::SetFocus(false); break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            minimized_ = true;
            FrameLoop::SetPaused(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            minimized_ = false;
            FrameLoop::SetPaused(false);
            break;
        // SDL sends this event for resizes by the user and by the program alike.
        case SDL_WINDOWEVENT_SIZE_CHANGED: UpdateDrawableSize(); break;
        case SDL_WINDOWEVENT_LEAVE: DesktopInput::PointerLeave(); break;
        case SDL_WINDOWEVENT_CLOSE: Application::Quit(); break;
        default: break;
    }
}

void Window::Handle(const SDL_Event& e) {
    float s = PointScale();
    switch (e.type) {
        case SDL_QUIT: Application::Quit(); break;
        case SDL_APP_WILLENTERBACKGROUND: FrameLoop::SetPaused(true); break;
        case SDL_APP_DIDENTERFOREGROUND: FrameLoop::SetPaused(false); break;
        case SDL_WINDOWEVENT: HandleWindowEvent(e); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Mouse events that SDL made up from a finger are dropped, since the same finger also
            // arrives as a touch and would count twice.
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            if (int b = MouseButton(e.button.button); b >= 0)
                DesktopInput::MouseButton(b, e.type == SDL_MOUSEBUTTONDOWN,
                                          {static_cast<float>(e.button.x) * s, static_cast<float>(e.button.y) * s},
                                          e.button.clicks);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            DesktopInput::MouseMove({static_cast<float>(e.motion.x) * s, static_cast<float>(e.motion.y) * s});
            break;
        case SDL_MOUSEWHEEL: {
            // With natural scrolling SDL may report the wheel as flipped; negating both axes
            // restores the usual signs.
            float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            DesktopInput::Wheel({e.wheel.preciseX * flip, e.wheel.preciseY * flip});
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            DesktopInput::Key(KeyFromSdl(e.key.keysym.sym), e.type == SDL_KEYDOWN, e.key.repeat != 0);
            break;
        case SDL_TEXTINPUT: Input::FeedText(e.text.text); break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            TouchPhase phase = e.type == SDL_FINGERDOWN   ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
            // Finger positions run from 0 to 1 across the window, so they are multiplied by the
            // drawable size and not by the point scale: 0.5 of 2560 pixels is 1280.
            Input::FeedTouch(static_cast<std::int64_t>(e.tfinger.fingerId), phase,
                             {e.tfinger.x * static_cast<float>(drawableWidth_),
                              e.tfinger.y * static_cast<float>(drawableHeight_)});
            break;
        }
        default: break;
    }
}

void Window::BeginFrame(Color color) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableWidth_, drawableHeight_);
    // glClear obeys the scissor box and the colour and depth masks, so settings left by earlier
    // drawing would keep parts of the old picture.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Window::Swap() { SDL_GL_SwapWindow(window_); }

}  // namespace vestrel
