#pragma once
#include "engine/core/KeyCode.h"
#include "engine/core/Vector2.h"

namespace vestrel {

// Between the desktop's pointer and keys and Input: what a mouse can do it
// passes on, and it stands in for the two-finger pinch a mouse cannot make,
// feeding two fingers through the same touch input a phone's screen would:
//
// - Ctrl + wheel: two fingers a little apart around the pointer (the middle
//   of the window before the pointer was seen); each wheel step away from the
//   user spreads them (zooms in), towards the user closes them. Releasing
//   Ctrl lifts them. The fingers land in one frame and move from the next, as
//   a real pinch does.
// - Ctrl + drag with the left button: one finger under the pointer and one
//   mirrored about the middle of the window; dragging away from the middle
//   spreads them. Releasing the button (or Ctrl) lifts them.
//
// Positions are window pixels from the top left, as platforms report them.
class DesktopInput {
public:
    static void MouseButton(int button, bool down, Vector2 windowPos, int clicks = 1);
    static void MouseMove(Vector2 windowPos);
    static void Wheel(Vector2 steps);  // y positive turned away from the user
    static void Key(KeyCode key, bool down, bool repeat = false);
    static void PointerLeave();

    // After Input::BeginFrame: a wheel pinch begun last frame takes its steps.
    static void BeginFrame();
    // Focus lost: Input has cancelled every finger, the stand-in ones too.
    static void Cancel();
    static void Reset();

    static bool pinching();

    static constexpr float PinchStartSpan = 200;   // pixels between the two wheel fingers
    static constexpr float PinchStepScale = 1.1f;  // span change per wheel step
};

}  // namespace vestrel
