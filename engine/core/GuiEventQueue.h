#pragma once
#include <vector>

#include "engine/core/Event.h"

namespace vestrel {

// Input events waiting for this frame's GUI pass, in arrival order. The input
// layer pushes; GuiPass takes them.
class GuiEventQueue {
public:
    // Consecutive moves (or drags with the same button) merge into one event at
    // the latest position with the summed delta: the GUI needs where the
    // pointer went, not every step on the way.
    static void Push(const Event& e);
    static const std::vector<Event>& events();
    static std::vector<Event> Take();
    static void Clear();
};

}  // namespace vestrel
