#pragma once
#include "screens/GuiKit.h"
#include "director/test/DirectorRig.h"
#include "engine/core/Input.h"
#include "engine/core/Rect.h"

namespace vestrel::test {

// A press and a release at a point in GUI units, a frame of `seconds` each.
inline void TapGui(Vector2 gui, double seconds = 1.0 / 60.0) {
    Vector2 at = gui * GuiKit::NativeUiScale();
    Input::FeedMouseButton(0, true, at);
    Frame(seconds);
    Input::FeedMouseButton(0, false, at);
    Frame(seconds);
}
// The same at the centre of a rect.
inline void TapGui(const Rect& r) { TapGui(r.center()); }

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
