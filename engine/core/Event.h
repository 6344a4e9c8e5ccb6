#pragma once
#include "engine/core/KeyCode.h"
#include "engine/core/Vector2.h"

namespace vestrel {

enum class EventType {
    MouseDown,
    MouseUp,
    MouseMove,    // pointer moved with no button held
    MouseDrag,    // pointer moved with a button held
    ScrollWheel,
    KeyDown,      // a key, or one typed character (keyCode None, character set)
    KeyUp,
    Layout,
    Repaint,
    Used,         // consumed by a control; the rest of the pass ignores it
    Ignore,
    MouseLeaveWindow,  // the pointer went outside the window
};

enum class PointerType { Mouse, Touch };

namespace EventModifiers {
inline constexpr unsigned None = 0, Shift = 1, Control = 2, Alt = 4, Command = 8;
}

// One GUI event. Positions are in screen pixels with the origin at the top
// left and y growing downward (GUI space); the GUI layer applies its own
// transform on top.
struct Event {
    EventType type = EventType::Ignore;
    // The type as the pass began, kept by Use(): lets a control see a release
    // that another control consumed. Set by the GUI layer when the pass starts.
    EventType rawType = EventType::Ignore;
    Vector2 mousePosition;
    // Pointer movement since the last pointer event; for ScrollWheel the wheel
    // steps, y positive when turned towards the user (content moves up).
    Vector2 delta;
    int button = 0;  // 0 left (and touches), 1 right, 2 middle
    int clickCount = 0;
    KeyCode keyCode = KeyCode::None;
    char32_t character = 0;
    unsigned modifiers = EventModifiers::None;
    PointerType pointerType = PointerType::Mouse;

    // The event of the GUI pass in progress, null outside it.
    static inline Event* current = nullptr;

    void Use() { type = EventType::Used; }
    bool isMouse() const {
        return type == EventType::MouseDown || type == EventType::MouseUp || type == EventType::MouseMove ||
               type == EventType::MouseDrag;
    }
    bool isKey() const { return type == EventType::KeyDown || type == EventType::KeyUp; }
    bool isScrollWheel() const { return type == EventType::ScrollWheel; }
    bool shift() const { return modifiers & EventModifiers::Shift; }
    bool control() const { return modifiers & EventModifiers::Control; }
    bool alt() const { return modifiers & EventModifiers::Alt; }
    bool command() const { return modifiers & EventModifiers::Command; }
};

}  // namespace vestrel
