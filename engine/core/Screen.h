#pragma once
#include "engine/core/Rect.h"

namespace vestrel {

enum class ScreenOrientation { Portrait, Landscape };

// The drawable surface as the game sees it, in pixels. The app layer sets the
// size from the window (or from --size in batch mode); tests set it directly.
class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    // Pixels, origin at the bottom left: the whole screen less the insets.
    static Rect safeArea();
    // Portrait when taller than wide.
    static ScreenOrientation orientation();

    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
    // Insets from the left, top, right and bottom edges, as a phone's notch
    // and home bar would take them; clamped so the area never goes negative.
    static void SetSafeAreaInsets(int left, int top, int right, int bottom);
    static void Reset();
};

}  // namespace vestrel
