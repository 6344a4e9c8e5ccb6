#pragma once
#include <string>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/Input.h"
#include "engine/core/Rect.h"
#include "engine/gui/GUI.h"
#include "screens/ItemsDrawing.h"

// The small drawing steps the settings sheet, the reset dialog and the
// download sheet share, beside those of the items overlay.
namespace vestrel::sheet_drawing {

using items_drawing::InvisibleButton;
using items_drawing::PointerIn;
using items_drawing::Text;

// The shared style stays as it is: a copy takes the other alignment.
inline void TextAligned(const Rect& r, std::string_view text, const GUIStyle& style, TextAnchor anchor, Color c) {
    GUIStyle copy = style;
    copy.alignment = anchor;
    copy.normal.textColor = c;
    GUI::Label(r, GUIContent(text), copy);
}

// A held Escape sends repeats; only the press itself closes a sheet.
inline bool FreshEscape(const Event* e) {
    return e && e->type == EventType::KeyDown && e->keyCode == KeyCode::Escape &&
           (!Input::GetKey(KeyCode::Escape) || Input::GetKeyDown(KeyCode::Escape));
}

}  // namespace vestrel::sheet_drawing
