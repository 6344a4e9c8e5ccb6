#pragma once
#include <functional>
#include <vector>

#include "engine/gui/DrawList.h"
#include "engine/gui/Event.h"

namespace vestrel {

// Drives the GUI code of a frame: every behaviour's GUI code runs once per
// event: a layout pass, one pass per input event, then a repaint pass that
// records the draw list.
class GUIPass {
public:
    // Pixel size of the screen: the outermost clip of the draw list.
    static void SetScreenSize(int width, int height);
    static int screenWidth();
    static int screenHeight();

    // Around the behaviours of one event: Begin sets Event::current and starts
    // counting control ids (and recording, for a repaint); each behaviour's
    // GUI code starts from BeginBehaviour's fresh state.
    static void BeginEvent(Event& event);
    static void BeginBehaviour();
    static void EndEvent();

    // A whole frame: layout, every input event in order, repaint.
    static void RunFrame(std::vector<Event>& input, const std::function<void()>& onGUI);

    // What the last repaint recorded, sorted by depth.
    static DrawList& drawList();
};

}  // namespace vestrel
