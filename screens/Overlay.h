#pragma once

namespace vestrel {

struct Event;

// A sheet or overlay the director shows over the home stage or the result
// screen. The director owns each one and calls it in its fixed frame order;
// the open state lives in the context's OverlayRouter, so IsOpen reads it
// there. The GUI is immediate: Draw runs once per GUI pass and takes that
// pass's event itself; TakeEvent is for the events a sheet must see even on
// a pass it does not draw (a finger lifted after the window lost focus).
class Overlay {
public:
    virtual ~Overlay() = default;
    virtual bool IsOpen() const = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void Draw() = 0;
    virtual void TakeEvent(Event&) {}
};

}  // namespace vestrel
