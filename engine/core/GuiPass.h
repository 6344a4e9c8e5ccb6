#pragma once
#include <functional>

#include "engine/core/Event.h"

namespace vestrel {

// The GUI pass of a frame: every queued input event, then a repaint, each
// preceded by a layout event, so immediate-mode code can measure before it
// acts. For each event, every active behaviour's OnGUI runs once with
// Event::current pointing at it.
class GuiPass {
public:
    // The GUI layer's per-event set-up and finish (control ids, the draw list
    // of a repaint); either may be empty.
    using Hook = std::function<void(Event&)>;
    static void SetHooks(Hook beforeEvent, Hook afterEvent);

    // Takes the events of GuiEventQueue.
    static void Run();
    static void RunEvent(Event& e);
};

}  // namespace vestrel
