#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/gui/TextEditor.h"
#include "engine/gui/TextLayout.h"
#include "engine/render/GuiDrawList.h"

namespace vestrel {

struct Event;
class FontAtlas;
class GUIStyle;

// Every piece of GUI state that lives from one call to the next, in one
// place, so that starting over is one assignment (GUI::ResetContext). The
// public statics of GUI and GUIUtility are references into it. Caches that
// only save work (fonts, the glyph atlas, laid-out text) and the default skin
// stay outside: dropping them would change nothing but the time.
struct GuiContext {
    struct Group {
        Vector2 offset;  // GUI units
        Rect clip;       // in the frame clipFromScreen maps screen pixels into
        GuiAffine clipFromScreen;
    };
    struct ScrollView {
        Rect position;
        Rect viewRect;
        Vector2 scroll;
        bool showHorizontal, showVertical;
        const GUIStyle* horizontalThumb;
        const GUIStyle* verticalThumb;
    };

    // What GUI code sets.
    Color color = Color::white;
    Color backgroundColor = Color::white;
    Color contentColor = Color::white;
    bool enabled = true;
    bool changed = false;
    int depth = 0;
    std::string tooltip, nextTooltip;
    Matrix4x4 matrix, inverse;
    // Of the matrix, worked out when it is set (GuiDraw asks on every control and glyph).
    bool matrixUsable = true;   // finite and not singular
    bool matrixRotated = false;  // rotation or shear
    float matrixScale = 1;       // pixels per GUI unit
    TextLanguage language = TextLanguage::Korean;

    // Controls.
    int hotControl = 0;
    int keyboardControl = 0;
    int nextControlId = 1;
    int keyboardRelease = 0;
    std::string compositionString;
    bool textInputOn = false;
    Rect lastCaret;
    TextEditor editor;
    std::vector<ScrollView> scrollViews;

    // The running pass.
    Event* event = nullptr;
    Vector2 eventScreen, eventScreenDelta;
    GuiDrawList* target = nullptr;
    FontAtlas* atlas = nullptr;  // null: the default atlas
    std::vector<Group> groups{Group{{}, Rect(-1e7f, -1e7f, 2e7f, 2e7f), {}}};

    // The layer between frames.
    int screenWidth = 0, screenHeight = 0;
    bool followScreen = false;
    // Repaints built without a position (tests) hover where the pointer was last.
    Vector2 lastPointer{-1e7f, -1e7f};
    GuiDrawList drawList;

    // A GUI point or rect through the open group and the matrix, as
    // Matrix4x4::MultiplyPoint3x4 at z = 0 gives it term for term; inline,
    // as every control and line of text comes here.
    Vector2 ToScreen(Vector2 gui) const {
        Vector2 p = gui + groups.back().offset;
        const Matrix4x4& m = matrix;
        return {m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * 0.0f + m(0, 3),
                m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * 0.0f + m(1, 3)};
    }
    Rect ToScreen(const Rect& gui) const {
        Vector2 a = ToScreen(Vector2(gui.x, gui.y));
        Vector2 b = ToScreen(Vector2(gui.xMax(), gui.yMax()));
        return Rect::MinMaxRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    }

    static GuiContext& Current();
};

// A plain global rather than a function's static: the GUI asks for it on
// every control and glyph, and binding the public references to it needs
// only its address.
extern GuiContext currentGuiContext;
inline GuiContext& GuiContext::Current() { return currentGuiContext; }

}  // namespace vestrel
