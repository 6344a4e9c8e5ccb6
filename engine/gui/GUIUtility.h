#pragma once
#include <string>

#include "engine/core/Rect.h"
#include "engine/gui/GuiContext.h"

namespace vestrel {

enum class FocusType { Passive, Keyboard };

// Control ids and the controls that own the pointer and the keyboard.
class GUIUtility {
public:
    // The control that owns the pointer from a press to its release (0 none).
    static inline int& hotControl = GuiContext::Current().hotControl;
    // The control that receives key events (0 none).
    static inline int& keyboardControl = GuiContext::Current().keyboardControl;
    // Text being composed by an input method, shown at the caret of the
    // focused text field until the composition is committed.
    static inline std::string& compositionString = GuiContext::Current().compositionString;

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

    // Text input on or off through the engine's TextInput service, with the
    // caret rect in screen pixels so an input method can place its candidate
    // window. Only changes reach the service.
    static void RequestTextInput(bool active, const Rect& caretScreenRect);
    static bool textInputActive();
    // Moves the input method's latest composition into compositionString;
    // the GUI pass calls it before each layout.
    static void TakeComposition();
};

}  // namespace vestrel
