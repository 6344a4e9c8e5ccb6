#pragma once
#include <string>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/gui/GuiAudit.h"
#include "engine/render/GuiDrawList.h"

namespace vestrel::audit {

// One broken layout rule on one drawn screen; rects in screen pixels.
struct Breach {
    enum class Kind {
        OutsideRect,
        CutGlyph,
        OutsideWindow,
        TextOverlap,
        PressTaken,
        ControlCovered,
        OutsideSafeArea,
        TextCovered
    };
    Kind kind;
    std::string text;   // the text, or the control's nearest label
    std::string other;  // the other text or control, where two meet
    Rect rect, otherRect;
};

const char* KindName(Breach::Kind kind);
std::string Describe(const Breach& b);

// What one repaint of a screen drew: the draw list and the GUI's record of
// who drew which text and which controls take a press.
struct DrawnScreen {
    const GuiDrawList* list = nullptr;
    std::vector<GuiAuditText> texts;
    std::vector<GuiAuditControl> controls;
    int width = 0, height = 0;
    Rect safe;  // screen pixels, y down
};

// The rules every screen keeps:
// - a text's glyphs stay inside the rect of the label or button it belongs
//   to, and one whose style clips is shortened or fitted, never cut through
//   a glyph, and no glyph leaves the window;
// - no two texts overlap where both show, and nothing drawn after a text
//   (the map's squad token, a badge) covers part of it;
// - a control that takes a press is the topmost thing drawn at its centre,
//   and no control called before it takes that press;
// - every control lies inside the safe area.
std::vector<Breach> Check(const DrawnScreen& screen);

}  // namespace vestrel::audit
