#pragma once
#include "engine/core/Vector2.h"

namespace vestrel {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen, as Input reports it for the current frame.
struct Touch {
    int fingerId = 0;      // small, stable while the finger is down; the lowest free one is reused
    Vector2 position;      // pixels, origin bottom left
    Vector2 deltaPosition; // movement during this frame
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
};

}  // namespace vestrel
