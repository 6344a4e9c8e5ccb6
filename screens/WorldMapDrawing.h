#pragma once
#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/Rect.h"

namespace vestrel::worldmap {

// The small helpers the hub's drawing files share.
inline Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// Whether the current GUI event's pointer lies in r (GUI units).
inline bool PointerIn(const Rect& r) {
    Event* e = Event::current;
    return e && r.Contains(e->mousePosition);
}

inline bool IsRepaint() {
    Event* e = Event::current;
    return e && e->type == EventType::Repaint;
}

}  // namespace vestrel::worldmap
