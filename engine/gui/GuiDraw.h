#pragma once
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector4.h"
#include "engine/render/GuiDrawList.h"
#include "engine/gui/FontAtlas.h"
#include "engine/gui/GuiContext.h"
#include "engine/gui/GUIStyle.h"
#include "engine/gui/TextLayout.h"

namespace vestrel {

struct Event;
class Material;
class Texture;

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
    static void SetTarget(GuiDrawList* list);
    static GuiDrawList* target();
    static bool recording();
    static FontAtlas& atlas();
    static void SetAtlas(FontAtlas* atlas);  // null: the default atlas

    // Groups: the offset is in GUI units; the clip follows the matrix the
    // group was opened under, rotation included.
    static void ResetClips(const Rect& screen);
    static void PushGroup(const Rect& guiRect, Vector2 scroll);
    static bool PopGroup();
    static int groupDepth();
    // The accessors below are inline: every control and line of text asks,
    // and a rect or map returned from a call goes through the stack in
    // pieces that the caller then reads whole, which stalls.
    static Vector2 offset() { return GuiContext::Current().groups.back().offset; }
    static Rect clip() { return GuiContext::Current().groups.back().clip; }  // in its own frame (clipFromScreen)
    static const GuiAffine& clipFromScreen() { return GuiContext::Current().groups.back().clipFromScreen; }

    static bool MatrixUsable() { return GuiContext::Current().matrixUsable; }
    // Works out what MatrixUsable, Scale and LocalToScreen tell of the matrix; GUI::SetMatrix calls it.
    static void MeasureMatrix();
    // Pixels per GUI unit (the geometric mean of the matrix's two scales).
    static float Scale() { return GuiContext::Current().matrixScale; }
    // Where a command's local pixels go on the screen under the matrix: none
    // for a matrix without rotation or shear (its commands are in screen
    // pixels), else the matrix's rotation and shear with its translation,
    // its scale having gone into the local pixels.
    static GuiAffine LocalToScreen() {
        if (!GuiContext::Current().matrixRotated) return {};
        return RotatedToScreen();
    }
    // A GUI-unit rect (the group offset applied) in local pixels.
    static Rect ToLocal(const Rect& gui) {
        const GuiContext& c = GuiContext::Current();
        if (!c.matrixRotated) return c.ToScreen(gui);
        float s = c.matrixScale;
        Vector2 o = c.groups.back().offset;
        return Rect((gui.x + o.x) * s, (gui.y + o.y) * s, gui.width * s, gui.height * s);
    }
    static bool Usable(const Rect& r) {
        return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) &&
               r.width > 0 && r.height > 0;
    }
    // A GUI-unit rect's local pixels, frame and clip; false when nothing of it can show.
    static bool Placed(const Rect& gui, Rect& local, GuiAffine& toScreen, Rect& clipRect);

    // Null, empty and Texture2D::WhiteTexture() draw plain white.
    static void Quad(const Rect& gui, const Texture* texture, const Rect& uv, Color color, Vector4 borders,
                     Vector4 radii, bool alphaBlend = true);
    // A rect drawn through a material of its own (its shader gets the rect's
    // uv in its UVs and the colour in its vertex colour); `properties` are
    // this draw's values over the material's. Recorded like Quad, and
    // skipped for a null material.
    static void MaterialQuad(const Rect& gui, const Material* material, const PropertySheet& properties,
                             const Rect& uv, Color color);
    static void NineSlice(const Rect& gui, const Texture* texture, const RectOffset& border, Color color);
    // A texture with pixels to show (any size above zero).
    static bool Drawable(const Texture* texture);

    // The block lasts until the next Layout call that lays out new text.
    static const TextBlock& Layout(std::string_view text, const TextSettings& settings);
    // Starts a frame for the text cache, which keeps what the last two frames asked for.
    static void BeginTextFrame();
    // Draws laid-out text placed in rect by the anchor; clipped to clipRect
    // (GUI units) when given. xScroll moves the text left (text fields).
    static void Text(const Rect& rect, const TextBlock& block, const TextSettings& settings, TextAnchor anchor,
                     Color color, const Rect* clipRect, float xScroll = 0);
    // Where the block's first line starts in rect for the anchor.
    static Vector2 TextOrigin(const Rect& rect, const TextBlock& block, int line, TextAnchor anchor);

    // Every channel finite and in 0..1 (not finite: 0). Inline: every quad and text asks.
    static Color Sanitize(Color c) {
        auto f = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
        return {f(c.r), f(c.g), f(c.b), f(c.a)};
    }

private:
    static GuiAffine RotatedToScreen();
};

}  // namespace vestrel
