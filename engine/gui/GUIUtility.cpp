/*
 * Numbers the controls of a pass and switches text input on and off, keeping its state in the
 * shared GuiContext. A release asked for during a pass waits there until EndPass.
 */
#include "engine/gui/GUIUtility.h"

#include "engine/core/TextInput.h"

namespace vestrel {

namespace {
GuiContext& C() { return GuiContext::Current(); }
}  // namespace

int GUIUtility::GetControlID(FocusType) { return C().nextControlId++; }

void GUIUtility::ReleaseKeyboardAfterPass(int id) { C().keyboardRelease = id; }

void GUIUtility::EndPass() {
    // If another control took the keyboard during the pass, the ids differ and it keeps focus and
    // composition.
    if (C().keyboardRelease != 0 && keyboardControl == C().keyboardRelease) {
        keyboardControl = 0;
        compositionString.clear();
        RequestTextInput(false, {});
    }
    C().keyboardRelease = 0;
}

void GUIUtility::ResetControlIDs() { C().nextControlId = 1; }

std::string GUIUtility::systemCopyBuffer() { return TextInput::GetClipboard(); }

void GUIUtility::SetSystemCopyBuffer(const std::string& text) { TextInput::SetClipboard(text); }

void GUIUtility::RequestTextInput(bool active, const Rect& caret) {
    // Called every repaint while a field has focus: only changes reach the platform.
    if (active == C().textInputOn && (!active || caret == C().lastCaret)) return;
    C().textInputOn = active;
    C().lastCaret = caret;
    if (active) TextInput::Start(caret);
    else TextInput::Stop();
}

void GUIUtility::TakeComposition() {
    if (auto text = TextInput::TakeComposition()) compositionString = std::move(*text);
}

bool GUIUtility::textInputActive() { return C().textInputOn; }

}  // namespace vestrel
