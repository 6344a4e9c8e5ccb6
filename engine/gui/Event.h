#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector2.h"

namespace vestrel {

enum class EventType {
    MouseDown,
    MouseUp,
    MouseMove,
    MouseDrag,
    KeyDown,
    KeyUp,
    ScrollWheel,
    Repaint,
    Layout,
    Ignore,  // an event a disabled control or pass must not act on
    Used,    // consumed by a control; later controls see nothing
};

enum EventModifiers : unsigned {
    ModifierNone = 0,
    ModifierShift = 1,
    ModifierControl = 2,
    ModifierAlt = 4,
    ModifierCommand = 8,
};

enum class KeyCode {
    None,
    Backspace,
    Delete,
    Tab,
    Return,
    KeypadEnter,
    Escape,
    Space,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    Home,
    End,
    PageUp,
    PageDown,
    A,
    C,
    V,
    X,
    Z,
    Other,
};

// One GUI event, and the event of the pass now running (Event::current).
// Mouse positions are stored in screen pixels and read through the GUI
// matrix and the open groups, so a control compares them with its own rects.
class Event {
public:
    EventType type = EventType::Ignore;
    // The type before Use() or before a disabled control saw it as Ignore:
    // lets a scroll view see a release that a button consumed.
    EventType rawType = EventType::Ignore;
    Vector2 screenPosition;  // pixels, y down
    Vector2 screenDelta;     // pixels for drags; lines for the wheel (y > 0 scrolls down)
    int button = 0;          // 0 left, 1 right, 2 middle
    int clickCount = 0;
    KeyCode keyCode = KeyCode::None;
    char32_t character = 0;  // typed text arrives one character per key-down event
    unsigned modifiers = ModifierNone;

    static Event* current();
    // Sets the event the next pass runs with (the GUI pass does this).
    static void SetCurrent(Event* event);

    static Event Mouse(EventType type, Vector2 screenPosition, int button = 0, int clickCount = 1);
    static Event Wheel(Vector2 screenPosition, Vector2 lines);
    static Event Key(EventType type, KeyCode key, unsigned modifiers = ModifierNone);
    // One key-down event per character of typed (or IME-composed) UTF-8 text.
    static std::vector<Event> Text(std::string_view utf8);
    static Event Of(EventType type);

    void Use();
    // Position and delta in the coordinates of the current GUI matrix and group.
    Vector2 mousePosition() const;
    Vector2 delta() const;
    bool isMouse() const;
    bool isKey() const { return type == EventType::KeyDown || type == EventType::KeyUp; }
    bool shift() const { return modifiers & ModifierShift; }
    bool control() const { return modifiers & ModifierControl; }
    bool alt() const { return modifiers & ModifierAlt; }
    bool command() const { return modifiers & ModifierCommand; }
    // Control on desktops, Command where the platform uses it for shortcuts.
    bool actionKey() const { return modifiers & (ModifierControl | ModifierCommand); }
};

}  // namespace vestrel
