#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Rect.h"

namespace vestrel {

// The platform's text input as the GUI asks for it: an input method (and on
// a phone the on-screen keyboard) on while a text field has focus, its
// composition text, and the clipboard. The application installs the
// platform's side; without one, starting and stopping only change IsActive,
// and the clipboard is the process's own.
class TextInput {
public:
    using StartHandler = std::function<void(const Rect& caretPixels)>;
    using StopHandler = std::function<void()>;
    static void SetHandler(StartHandler start, StopHandler stop);

    // caretPixels: the caret in screen pixels, where an input method puts its
    // candidate window. Start again while active to move it.
    static void Start(const Rect& caretPixels);
    static void Stop();
    static bool IsActive();

    // The text being composed (empty when the composition ends). The platform
    // may post from another thread; the GUI takes it on the main thread.
    static void PostComposition(std::string text);
    static std::optional<std::string> TakeComposition();

    using ClipboardGet = std::function<std::optional<std::string>()>;
    using ClipboardSet = std::function<void(const std::string&)>;
    static void SetClipboardHandler(ClipboardGet get, ClipboardSet set);
    static std::string GetClipboard();
    static void SetClipboard(const std::string& text);
};

}  // namespace vestrel
