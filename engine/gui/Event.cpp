/*
 * Builds input events and holds the pointer to the one being handled. Factories fill in raw screen
 * values, and position and drag delta are converted only when read, so the answer depends on the
 * GUI state at that moment.
 */
#include "engine/gui/Event.h"

#include "engine/gui/GUI.h"
#include "engine/gui/Utf8.h"

namespace vestrel {

namespace {
// Not owned: whoever sets it must keep the event alive until it is replaced.
Event* currentEvent = nullptr;
}

Event* Event::current() { return currentEvent; }
void Event::SetCurrent(Event* event) { currentEvent = event; }

Event Event::Of(EventType type) {
    Event e;
    e.type = e.rawType = type;
    return e;
}

Event Event::Mouse(EventType type, Vector2 screenPosition, int button, int clickCount) {
    Event e = Of(type);
    e.screenPosition = screenPosition;
    e.button = button;
    e.clickCount = clickCount;
    return e;
}

Event Event::Wheel(Vector2 screenPosition, Vector2 lines) {
    Event e = Of(EventType::ScrollWheel);
    e.screenPosition = screenPosition;
    e.screenDelta = lines;
    return e;
}

Event Event::Key(EventType type, KeyCode key, unsigned modifiers) {
    Event e = Of(type);
    e.keyCode = key;
    e.modifiers = modifiers;
    return e;
}

std::vector<Event> Event::Text(std::string_view utf8) {
    std::vector<Event> events;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        Event e = Of(EventType::KeyDown);
        // Next moves pos past the character it decodes, which is what ends the loop.
        e.character = Utf8::Next(utf8, pos);
        events.push_back(e);
    }
    return events;
}

void Event::Use() {
    // Drawing and layout passes must reach every control, so no control can consume them.
    if (type == EventType::Repaint || type == EventType::Layout) return;
    type = EventType::Used;
}

Vector2 Event::mousePosition() const { return GUI::ScreenToGUIPoint(screenPosition); }

Vector2 Event::delta() const {
    // Wheel deltas count lines, so the GUI matrix must not scale them. Testing rawType keeps this
    // true after Use().
    if (rawType == EventType::ScrollWheel) return screenDelta;
    return GUI::ScreenToGUIVector(screenDelta);
}

bool Event::isMouse() const {
    return type == EventType::MouseDown || type == EventType::MouseUp || type == EventType::MouseMove ||
           type == EventType::MouseDrag || type == EventType::ScrollWheel;
}

}  // namespace vestrel
