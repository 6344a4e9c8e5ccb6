/*
 * Keeps the surface's size, dpi and edge insets in one static struct and derives the safe area and
 * orientation from it at each read, so size and insets may be set in either order.
 */
#include "engine/core/Screen.h"

#include <algorithm>

namespace vestrel {
namespace {
struct ScreenState {
    int width = 1280, height = 720;
    float dpi = 96;
    int left = 0, top = 0, right = 0, bottom = 0;
};
ScreenState& State() {
    static ScreenState s;
    return s;
}
}  // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }
float Screen::dpi() { return State().dpi; }

Rect Screen::safeArea() {
    const ScreenState& s = State();
    // Insets are clamped here against the current size, not when they are set. At width 1280 with
    // left 100 and right 50 the area is 1130 wide; insets wider than the screen give width 0.
    int left = std::min(s.left, s.width), bottom = std::min(s.bottom, s.height);
    int w = std::max(0, s.width - left - s.right), h = std::max(0, s.height - bottom - s.top);
    return {static_cast<float>(left), static_cast<float>(bottom), static_cast<float>(w), static_cast<float>(h)};
}

ScreenOrientation Screen::orientation() {
    // A square surface counts as Landscape.
    return State().height > State().width ? ScreenOrientation::Portrait : ScreenOrientation::Landscape;
}

void Screen::SetSize(int width, int height) {
    State().width = std::max(0, width);
    State().height = std::max(0, height);
}

void Screen::SetDpi(float dpi) {
    if (dpi > 0) State().dpi = dpi;
}

void Screen::SetSafeAreaInsets(int left, int top, int right, int bottom) {
    ScreenState& s = State();
    s.left = std::max(0, left);
    s.top = std::max(0, top);
    s.right = std::max(0, right);
    s.bottom = std::max(0, bottom);
}

void Screen::Reset() { State() = ScreenState{}; }

}  // namespace vestrel
