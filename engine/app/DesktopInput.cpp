/*
 * Turns mouse and keyboard events into Input calls, and swaps in two made-up touch fingers while a
 * pinch is on. One shared State records which kind of pinch is active, and the handlers consult it
 * to choose between passing an event on and moving the fingers. BeginFrame has to run each frame,
 * since it applies the wheel steps held back in the frame the fingers landed.
 */
#include "engine/app/DesktopInput.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "engine/core/Input.h"
#include "engine/core/Screen.h"

namespace vestrel {
namespace {
// Device ids no platform finger has: Input keeps the lowest one for the mouse.
constexpr std::int64_t FingerA = std::numeric_limits<std::int64_t>::min() + 1;
constexpr std::int64_t FingerB = std::numeric_limits<std::int64_t>::min() + 2;
// The lower bound keeps the fingers apart: Spread multiplies the present span, so a span of 0
// could not grow again.
constexpr float MinSpan = 8, MaxSpan = 16384;

enum class Pinch { None, Wheel, Drag };

struct State {
    Pinch pinch = Pinch::None;
    Vector2 centre;
    Vector2 a, b;  // the fingers, window pixels
    float pendingScale = 1;
    bool landedThisFrame = false;
    std::optional<Vector2> pointer;  // where the mouse was last seen
};

State& S() {
    static State s;
    return s;
}

bool ControlHeld() { return Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl); }

Vector2 Mirrored(Vector2 p) { return S().centre * 2.0f - p; }

Vector2 WindowMiddle() { return {static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f}; }

void Land(Pinch kind, Vector2 a, Vector2 b) {
    State& s = S();
    s.pinch = kind;
    s.a = a;
    s.b = b;
    s.pendingScale = 1;
    s.landedThisFrame = true;
    Input::FeedTouch(FingerA, TouchPhase::Began, a);
    Input::FeedTouch(FingerB, TouchPhase::Began, b);
}

void MoveFingers(Vector2 a, Vector2 b) {
    S().a = a;
    S().b = b;
    Input::FeedTouch(FingerA, TouchPhase::Moved, a);
    Input::FeedTouch(FingerB, TouchPhase::Moved, b);
}

// Ends both fingers where they last were; without a pinch it does nothing, so Key need not check
// for one.
void Lift() {
    State& s = S();
    if (s.pinch == Pinch::None) return;
    s.pinch = Pinch::None;
    Input::FeedTouch(FingerA, TouchPhase::Ended, s.a);
    Input::FeedTouch(FingerB, TouchPhase::Ended, s.b);
}

// Scales the present span about the centre: fingers 200 apart and a scale of 1.1 give a half of
// 110, so 220 apart.
void Spread(float scale) {
    State& s = S();
    float half = std::clamp((s.b.x - s.a.x) * 0.5f * scale, MinSpan * 0.5f, MaxSpan * 0.5f);
    MoveFingers({s.centre.x - half, s.centre.y}, {s.centre.x + half, s.centre.y});
}
}  // namespace

void DesktopInput::MouseButton(int button, bool down, Vector2 windowPos, int clicks) {
    State& s = S();
    s.pointer = windowPos;
    if (button == 0 && down && ControlHeld() && s.pinch == Pinch::None) {
        s.centre = WindowMiddle();
        Land(Pinch::Drag, windowPos, Mirrored(windowPos));
        return;
    }
    // The press went out as a finger, not a button, so its release ends the fingers and is not
    // passed on.
    if (button == 0 && !down && s.pinch == Pinch::Drag) {
        Lift();
        return;
    }
    Input::FeedMouseButton(button, down, windowPos, clicks);
}

void DesktopInput::MouseMove(Vector2 windowPos) {
    State& s = S();
    s.pointer = windowPos;
    if (s.pinch == Pinch::Drag)
        MoveFingers(windowPos, Mirrored(windowPos));
    else
        Input::FeedMouseMove(windowPos);
}

void DesktopInput::Wheel(Vector2 steps) {
    State& s = S();
    if (!ControlHeld() || steps.y == 0 || s.pinch == Pinch::Drag) {
        Input::FeedScroll(steps);
        return;
    }
    if (s.pinch == Pinch::None) {
        s.centre = s.pointer.value_or(WindowMiddle());
        float half = PinchStartSpan * 0.5f;
        Land(Pinch::Wheel, {s.centre.x - half, s.centre.y}, {s.centre.x + half, s.centre.y});
    }
    s.pendingScale *= std::pow(PinchStepScale, steps.y);
    if (!s.landedThisFrame) {
        Spread(s.pendingScale);
        s.pendingScale = 1;
    }
}

void DesktopInput::Key(KeyCode key, bool down, bool repeat) {
    Input::FeedKey(key, down, repeat);
    // The key is fed first so that ControlHeld sees the release; with the other Ctrl still down
    // the pinch goes on.
    if (!down && (key == KeyCode::LeftControl || key == KeyCode::RightControl) && !ControlHeld()) Lift();
}

void DesktopInput::PointerLeave() {
    if (S().pinch == Pinch::None) Input::FeedPointerLeave();
}

// Three steps away from the user in the landing frame wait as 1.1 cubed, 1.331, and are applied
// here in one move.
void DesktopInput::BeginFrame() {
    State& s = S();
    s.landedThisFrame = false;
    if (s.pinch == Pinch::Wheel && s.pendingScale != 1) {
        Spread(s.pendingScale);
        s.pendingScale = 1;
    }
}

// Feeds no Ended, as Input has dropped the fingers already; the pointer is kept so that the next
// wheel pinch can still centre on it.
void DesktopInput::Cancel() {
    std::optional<Vector2> pointer = S().pointer;
    S() = State{};
    S().pointer = pointer;
}

void DesktopInput::Reset() { S() = State{}; }

bool DesktopInput::pinching() { return S().pinch != Pinch::None; }

}  // namespace vestrel
