#pragma once
#include <string>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector4.h"
#include "engine/gui/DrawList.h"
#include "engine/gui/FontAtlas.h"
#include "engine/gui/GUIStyle.h"
#include "engine/gui/TextLayout.h"

namespace vestrel {

struct Event;

// The recording side of the GUI, shared by the controls and styles: turns
// GUI-unit rects into screen-pixel commands through the matrix and the open
// groups, and lays out text with a cache so the passes of one frame measure
// each string once.
class GuiDraw {
public:
    // The event of the running pass: its screen position and delta are kept
    // here and the event's own fields follow the matrix and the groups.
    static void SetEvent(Event* event);
    static void RefreshEvent();
    // Puts the screen values back when the pass ends.
    static void RestoreEvent();

    // Commands are recorded only while a target is set (the repaint pass).
    static void SetTarget(DrawList* list);
    static DrawList* target();
    static bool recording();
    static FontAtlas& atlas();
    static void SetAtlas(FontAtlas* atlas);  // null: the default atlas

    // Groups: the offset is in GUI units, the clip in screen pixels.
    static void ResetClips(const Rect& screen);
    static void PushGroup(const Rect& guiRect, Vector2 scroll);
    static bool PopGroup();
    static int groupDepth();
    static Vector2 offset();
    static Rect clip();

    static bool MatrixUsable();
    // Pixels per GUI unit (the geometric mean of the matrix's two scales).
    static float Scale();
    static bool Usable(const Rect& rect);

    static void Quad(const Rect& gui, TextureRef texture, const Rect& uv, Color color, Vector4 borders,
                     Vector4 radii, bool alphaBlend = true);
    static void NineSlice(const Rect& gui, TextureRef texture, const RectOffset& border, Color color);

    static const TextBlock& Layout(std::string_view text, const TextSettings& settings);
    // Draws laid-out text placed in rect by the anchor; clipped to clipRect
    // (GUI units) when given. xScroll moves the text left (text fields).
    static void Text(const Rect& rect, const TextBlock& block, const TextSettings& settings, TextAnchor anchor,
                     Color color, const Rect* clipRect, float xScroll = 0);
    // Where the block's first line starts in rect for the anchor.
    static Vector2 TextOrigin(const Rect& rect, const TextBlock& block, int line, TextAnchor anchor);

    static Color Sanitize(Color c);
};

}  // namespace vestrel
