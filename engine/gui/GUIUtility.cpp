#include "engine/gui/GUIUtility.h"

#include <SDL.h>

#include <mutex>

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
        if (!SDL_IsTextInputActive()) SDL_StartTextInput();
    } else if (SDL_HasScreenKeyboardSupport()) {
        // Desktops keep text input on for the whole program; phones put the
        // on-screen keyboard away when no field wants it.
        SDL_StopTextInput();
    }
}

GUIUtility::TextInputHandler& Handler() {
    static GUIUtility::TextInputHandler handler = SdlTextInput;
    return handler;
}
}  // namespace

int GUIUtility::GetControlID(FocusType) { return nextControlId++; }

namespace {
int keyboardRelease = 0;
}

void GUIUtility::ReleaseKeyboardAfterPass(int id) { keyboardRelease = id; }

void GUIUtility::EndPass() {
    if (keyboardRelease != 0 && keyboardControl == keyboardRelease) {
        keyboardControl = 0;
        compositionString.clear();
        RequestTextInput(false, {});
    }
    keyboardRelease = 0;
}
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
    static Rect lastCaret;
    // Called every repaint while a field has focus: only changes reach the platform.
    if (active == textInputOn && (!active || caret == lastCaret)) return;
    textInputOn = active;
    lastCaret = caret;
    Handler()(active, caret);
}

namespace {
// SDL may call event watches on the thread that posts the event (a phone's
// input thread), so the text waits here for the GUI pass on the main thread.
std::mutex compositionMutex;
std::string pendingComposition;
bool compositionChanged = false;
}  // namespace

void GUIUtility::WatchComposition() {
    static bool watching = false;
    if (watching) return;
    watching = true;
    SDL_AddEventWatch(
        [](void*, SDL_Event* event) -> int {
            if (event->type != SDL_TEXTEDITING && event->type != SDL_TEXTINPUT) return 0;
            std::lock_guard<std::mutex> lock(compositionMutex);
            pendingComposition = event->type == SDL_TEXTEDITING ? event->edit.text : "";
            compositionChanged = true;
            return 0;
        },
        nullptr);
}

void GUIUtility::TakeComposition() {
    std::lock_guard<std::mutex> lock(compositionMutex);
    if (!compositionChanged) return;
    compositionString = pendingComposition;
    compositionChanged = false;
}

bool GUIUtility::textInputActive() { return textInputOn; }

}  // namespace vestrel
