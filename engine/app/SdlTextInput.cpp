#include "engine/app/SdlTextInput.h"

#include <SDL.h>

#include "engine/core/TextInput.h"

namespace vestrel {

namespace {
void Start(const Rect& caret) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Rect r{int(caret.x), int(caret.y), int(caret.width) + 1, int(caret.height) + 1};
    SDL_SetTextInputRect(&r);
    if (!SDL_IsTextInputActive()) SDL_StartTextInput();
}

void Stop() {
    // Desktops keep text input on for the whole program; phones put the
    // on-screen keyboard away when no field wants it.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasScreenKeyboardSupport()) SDL_StopTextInput();
}

std::optional<std::string> GetClipboard() {
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

void SetClipboard(const std::string& text) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(text.c_str());
}

// SDL may call event watches on the thread that posts the event (a phone's
// input thread); TextInput hands the text to the main thread.
int WatchComposition(void*, SDL_Event* event) {
    if (event->type == SDL_TEXTEDITING) TextInput::PostComposition(event->edit.text);
    else if (event->type == SDL_TEXTINPUT) TextInput::PostComposition({});  // committed: arrives as typed characters
    return 0;
}
}  // namespace

void SdlTextInput::Install() {
    TextInput::SetHandler(Start, Stop);
    TextInput::SetClipboardHandler(GetClipboard, SetClipboard);
    static bool watching = false;
    if (watching) return;
    watching = true;
    SDL_AddEventWatch(WatchComposition, nullptr);
}

}  // namespace vestrel
