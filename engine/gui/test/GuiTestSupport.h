#pragma once
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/gui/GUIPass.h"
#include "engine/gui/GUIUtility.h"

namespace vestrel::test {

inline Event Pointer(EventType type, float x, float y, int button = 0, int clicks = 1) {
    Event e;
    e.type = type;
    e.mousePosition = {x, y};
    e.button = button;
    e.clickCount = clicks;
    return e;
}

inline Event Key(KeyCode key, unsigned modifiers = EventModifiers::None) {
    Event e;
    e.type = EventType::KeyDown;
    e.keyCode = key;
    e.modifiers = modifiers;
    return e;
}

inline std::vector<Event> Typed(std::u32string_view text) {
    std::vector<Event> events;
    for (char32_t ch : text) {
        Event e;
        e.type = EventType::KeyDown;
        e.character = ch;
        events.push_back(e);
    }
    return events;
}

// Runs one frame of GUI code over the given events, the engine's way.
inline void Frame(std::vector<Event> events, const std::function<void()>& onGUI) {
    GUIPass::RunFrame(events, onGUI);
}

inline void ResetGui() {
    GUIUtility::hotControl = 0;
    GUIUtility::keyboardControl = 0;
    GUIUtility::compositionString.clear();
    GUIUtility::SetTextInputHandler([](bool, const Rect&) {});
    GUIPass::SetScreenSize(800, 600);
}

}  // namespace vestrel::test
