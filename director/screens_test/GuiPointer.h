#pragma once
#include "screens/GuiKit.h"
#include "director/test/DirectorRig.h"
#include "engine/core/Input.h"
#include "engine/core/Rect.h"

namespace vestrel::test {

// A press and a release at the centre of a rect in GUI units, a frame each.
inline void TapGui(const Rect& r) {
    Vector2 at = r.center() * GuiKit::NativeUiScale();
    Input::FeedMouseButton(0, true, at);
    Frame();
    Input::FeedMouseButton(0, false, at);
    Frame();
}

// The screen in GUI units and its safe area, as the overlays lay themselves out.
struct GuiScreenSize {
    float width, height;
    Rect safe;
};
inline GuiScreenSize CurrentGuiScreen() {
    float s = GuiKit::NativeUiScale();
    return {Screen::width() / s, Screen::height() / s, GuiKit::NativeSafeRect(s)};
}

}  // namespace vestrel::test
