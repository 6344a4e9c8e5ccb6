#pragma once
#include <functional>
#include <string>

#include "engine/core/Rect.h"

namespace vestrel {

enum class FocusType { Passive, Keyboard };

// Control ids and the controls that own the pointer and the keyboard.
class GUIUtility {
public:
    // The control that owns the pointer from a press to its release (0 none).
    static inline int hotControl = 0;
    // The control that receives key events (0 none).
    static inline int keyboardControl = 0;
    // Text being composed by an input method, shown at the caret of the
    // focused text field until the composition is committed.
    static inline std::string compositionString;

    // Ids count up from 1 in each pass, so the same code gives the same ids in
    // every pass of a frame.
    static int GetControlID(FocusType focus = FocusType::Passive);
    static void ResetControlIDs();

    // Drops keyboard control (and the on-screen keyboard) when the current
    // pass ends, if control is still with that id then.
    static void ReleaseKeyboardAfterPass(int id);
    static void EndPass();

    static std::string systemCopyBuffer();
    static void SetSystemCopyBuffer(const std::string& text);

    // Text input on or off, with the caret rect in screen pixels so an input
    // method can place its candidate window. The default turns SDL text input
    // on and off once the video subsystem runs.
    using TextInputHandler = std::function<void(bool active, const Rect& caretScreenRect)>;
    static void SetTextInputHandler(TextInputHandler handler);
    static void RequestTextInput(bool active, const Rect& caretScreenRect);
    static bool textInputActive();
    // Follows the input method's composition text from SDL's events into
    // compositionString (committed text arrives as typed characters).
    static void WatchComposition();
    // Moves what the watch saw into compositionString; the GUI pass calls it.
    static void TakeComposition();
};

}  // namespace vestrel
