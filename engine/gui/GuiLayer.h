#pragma once
#include <functional>
#include <vector>

#include "engine/core/Event.h"
#include "engine/render/GuiDrawList.h"

namespace vestrel {

// The GUI's part of the engine's GUI pass (engine/core GuiPass): before each
// event it starts counting control ids, resets the GUI state and, for a
// repaint, starts recording; after it, it closes what was left open, ends a
// press whose control went away, and sorts the recorded draw list. The
// render backend draws the list.
class GuiLayer {
public:
    // Hooks these into the engine's GUI pass, and the drawing of the list
    // into the frame's render step; call once at start-up, after the renderer
    // has added its own step, so the GUI draws over the scene.
    static void Install();
    // Hands the last recorded list to the current render backend, if any.
    static void Draw();

    // Pixel size of the screen: the outermost clip of the draw list. Install
    // makes the pass follow Screen's size.
    static void SetScreenSize(int width, int height);

    static void BeginEvent(Event& event);
    static void EndEvent(Event& event);

    // Drives GUI code without a scene, in the engine's order: for each input
    // event a layout pass then the event, and last a layout and a repaint.
    // For tests and tools.
    static void RunFrame(std::vector<Event>& input, const std::function<void()>& onGUI);
    static void RunEvent(Event& event, const std::function<void()>& onGUI);

    // What the last repaint recorded, sorted by depth.
    static GuiDrawList& drawList();
};

}  // namespace vestrel
