#include "engine/gui/GUIUtility.h"

#include <SDL.h>

namespace vestrel {

namespace {
int nextControlId = 1;
std::string localCopyBuffer;
bool textInputOn = false;

void SdlTextInput(bool active, const Rect& caret) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (active) {
        SDL_Rect r{int(caret.x), int(caret.y), int(caret.width) + 1, int(caret.height) + 1};
        SDL_SetTextInputRect(&r);
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

GUIUtility::TextInputHandler& Handler() {
    static GUIUtility::TextInputHandler handler = SdlTextInput;
    return handler;
}
}  // namespace

int GUIUtility::GetControlID(FocusType) { return nextControlId++; }
void GUIUtility::ResetControlIDs() { nextControlId = 1; }

std::string GUIUtility::systemCopyBuffer() {
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
        char* text = SDL_GetClipboardText();
        std::string result = text ? text : "";
        SDL_free(text);
        return result;
    }
    return localCopyBuffer;
}

void GUIUtility::SetSystemCopyBuffer(const std::string& text) {
    localCopyBuffer = text;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(text.c_str());
}

void GUIUtility::SetTextInputHandler(TextInputHandler handler) {
    Handler() = handler ? std::move(handler) : TextInputHandler(SdlTextInput);
}

void GUIUtility::RequestTextInput(bool active, const Rect& caret) {
    if (active == textInputOn && !active) return;
    textInputOn = active;
    Handler()(active, caret);
}

bool GUIUtility::textInputActive() { return textInputOn; }

}  // namespace vestrel
