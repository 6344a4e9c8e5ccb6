#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/KeyCode.h"
#include "engine/core/Touch.h"
#include "engine/core/Vector2.h"

namespace vestrel {

// Polled input for the current frame. Pointer positions are pixels with the
// origin at the bottom left (as the screen's safe area); GUI events get the
// same positions flipped to the top-left origin.
//
// On a desktop the left mouse button is also touch 0, and the first finger of
// a touch screen also drives the mouse, so game code can use either.
class Input {
public:
    static int touchCount();
    // Throws ArgumentError for an index outside 0..touchCount-1.
    static Touch GetTouch(int index);
    static bool multiTouchEnabled();
    // With multi-touch off only the first finger is reported.
    static void SetMultiTouchEnabled(bool enabled);

    static Vector2 mousePosition();
    static Vector2 mouseScrollDelta();  // wheel steps this frame; y positive turned away from the user
    static bool mousePresent();
    // False from the pointer leaving the window until it moves, presses or touches again.
    static bool pointerInWindow();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();
    static const std::string& inputString();  // UTF-8 text typed this frame

    // --- Feeding, by the platform layer (and tests) ---------------------------
    // Positions given here are window pixels with the origin at the top left,
    // as platforms report them. Each feed also queues the GUI event.

    // Starts a frame: down/up edges and per-frame deltas of the last frame end,
    // lifted fingers go away, the rest become stationary.
    static void BeginFrame();
    static void FeedMouseButton(int button, bool down, Vector2 windowPos, int clicks = 1);
    static void FeedMouseMove(Vector2 windowPos);
    static void FeedScroll(Vector2 steps);  // y positive turned away from the user
    // The pointer left the window: hover ends (a MouseLeaveWindow GUI event).
    static void FeedPointerLeave();
    static void FeedKey(KeyCode key, bool down, bool repeat = false);
    static void FeedText(const std::string& utf8);
    // `deviceId` is the platform's id of the finger; phase Began, Moved, Ended or Canceled.
    static void FeedTouch(std::int64_t deviceId, TouchPhase phase, Vector2 windowPos);
    // Focus lost: every key and button goes up and every finger is cancelled,
    // so nothing stays held while the window cannot hear the release.
    static void ReleaseAll();
    static void Reset();

    static unsigned modifiers();
};

}  // namespace vestrel
