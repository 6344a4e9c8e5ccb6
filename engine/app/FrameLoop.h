#pragma once
#include <functional>

namespace vestrel {

// The order of one frame, shared by the window and batch modes (and tests):
//   the input of the frame has been fed (Input::BeginFrame, then events);
//   Time advances by the frame time (measured, or fixed with --frame-time);
//   every active behaviour's Update (new ones Start first), then LateUpdate;
//   the GUI pass: each queued GUI event, then a repaint (GuiPass);
//   the render step (the scene and overlay hooks, or what the caller passes);
//   the end-of-frame hooks;
//   destroys requested during the frame are carried out.
class FrameLoop {
public:
    static void RunFrame(double unscaledSeconds, const std::function<void()>& render);

    // Window events, delivered at once and only on a change: focus loss also
    // releases every key, button and finger so no gesture stays half done.
    static void SetFocus(bool focused);
    static void SetPaused(bool paused);
    static bool paused();
    static void Reset();
};

}  // namespace vestrel
