/*
 * Opens a hidden SDL window with a GLES 3 context in the constructor and releases both in the
 * destructor. Video subsystem, window and context build on each other: the first step that fails
 * puts its message in error_ and ends construction, so the later handles stay null.
 */
#include "engine/render/HeadlessGlContext.h"

#include <SDL2/SDL.h>

#include <cstdlib>

namespace vestrel {

HeadlessGlContext::HeadlessGlContext(int width, int height) : width_(width), height_(height) {
    // Without a display the offscreen driver is the only one that can work.
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = std::string("SDL video: ") + SDL_GetError();
        return;
    }
    sdlStarted_ = true;
    // SDL uses these attributes when it creates the window and the context, so they have to be set
    // before either.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* w = SDL_CreateWindow("Vestrel headless", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w) {
        error_ = std::string("SDL window: ") + SDL_GetError();
        return;
    }
    window_ = w;
    SDL_GLContext c = SDL_GL_CreateContext(w);
    if (!c) {
        error_ = std::string("GLES 3 context: ") + SDL_GetError();
        return;
    }
    context_ = c;
    SDL_GL_MakeCurrent(w, c);
}

HeadlessGlContext::~HeadlessGlContext() {
    // Taken down in reverse order, each step only if the constructor reached it: after a failed
    // window just the video subsystem is left to quit.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace vestrel
