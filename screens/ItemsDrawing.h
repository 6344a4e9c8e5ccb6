#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/Rect.h"
#include "engine/gui/GUI.h"

// The small drawing steps the items overlay's two tabs share.
namespace vestrel::items_drawing {

inline bool InvisibleButton(const Rect& r) { return GUI::Button(r, GUIContent::none, GUIStyle::none()); }
inline bool PointerIn(const Rect& r) { return Event::current && r.Contains(Event::current->mousePosition); }

inline void Text(const Rect& r, std::string_view text, GUIStyle& style, Color c) {
    style.normal.textColor = c;
    GUI::Label(r, GUIContent(text), style);
}

// The colour lifted toward white by t, opaque.
inline Color Lift(Color c, float t) {
    return Color(c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, 1);
}

inline std::string Num(long long v) {
    char b[24];
    std::snprintf(b, sizeof b, "%lld", v);
    return b;
}

}  // namespace vestrel::items_drawing
