#pragma once
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/TextInput.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiLayer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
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
    GuiLayer::RunFrame(events, onGUI);
}

// A texture of one colour, its pixels kept (the null backend never uploads).
inline std::shared_ptr<Texture2D> SolidTexture(int width, int height, Color32 colour, bool sRGB = false) {
    auto t = std::make_shared<Texture2D>(width, height, TextureFormat::RGBA32, false);
    t->sRGB = sRGB;
    t->SetPixels32(std::vector<Color32>(std::size_t(width) * height, colour));
    t->Apply(false);
    return t;
}

// A material shader that paints its rect plain white, for material quads
// whose coverage is what a test looks at.
inline Shader* FlatWhiteShader() {
    if (Shader* known = Shader::Find("Test/GuiFlatWhite")) return known;
    return Shader::FromSource("Test/GuiFlatWhite", R"(
#ifdef VERTEX
void main() { gl_Position = vestrel_MatrixVP * (vestrel_ObjectToWorld * vec4(ObjectPosition(), 1.0)); }
#endif
#ifdef FRAGMENT
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
#endif
)");
}

inline void ResetGui() {
    TextInput::SetHandler(nullptr, nullptr);
    GUI::ResetContext();
    GuiLayer::SetScreenSize(800, 600);
}

}  // namespace vestrel::test
