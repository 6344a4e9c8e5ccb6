#pragma once
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector4.h"
#include "engine/gui/GUIContent.h"
#include "engine/gui/GUIStyle.h"
#include "engine/gui/GuiContext.h"

namespace vestrel {

class GUISkin;
class Texture;

enum class ScaleMode { StretchToFill, ScaleAndCrop, ScaleToFit };

// The immediate-mode GUI: state that applies to everything drawn after it is
// set, and the controls. Call only inside a GUI pass (see GuiLayer).
class GUI {
public:
    // Transform from GUI units to screen pixels: scale, rotation, translation. A
    // singular or non-finite matrix draws nothing and hits nothing. Setting
    // it moves the current event's mouse position into the new coordinates.
    static const Matrix4x4& matrix();
    static void SetMatrix(const Matrix4x4& m);
    // These refer into the GUI context (GuiContext), so ResetContext resets them too.
    static inline Color& color = GuiContext::Current().color;                      // tints everything
    static inline Color& backgroundColor = GuiContext::Current().backgroundColor;  // tints style backgrounds
    static inline Color& contentColor = GuiContext::Current().contentColor;  // tints text and images of styled controls
    static inline bool& enabled = GuiContext::Current().enabled;  // disabled controls draw but ignore input
    static inline bool& changed = GuiContext::Current().changed;  // set when a control changed its value
    static inline int& depth = GuiContext::Current().depth;       // lower depth draws on top
    // The tooltip of the control under the pointer, as of the last repaint.
    static inline std::string& tooltip = GuiContext::Current().tooltip;
    // The language of the text drawn, for the glyph forms of the ideographs
    // that Korean, Japanese and Chinese share; a style may set its own. The
    // game sets it with its language.
    static inline TextLanguage& language = GuiContext::Current().language;
    static GUISkin& skin();

    static void Label(const Rect& position, const GUIContent& content, const GUIStyle& style);
    static void Label(const Rect& position, const GUIContent& content);
    static void Box(const Rect& position, const GUIContent& content, const GUIStyle& style);
    static void Box(const Rect& position, const GUIContent& content);
    // True on the release of a press that began inside, when released inside.
    static bool Button(const Rect& position, const GUIContent& content, const GUIStyle& style);
    static bool Button(const Rect& position, const GUIContent& content);
    // True on every repaint while held down inside.
    static bool RepeatButton(const Rect& position, const GUIContent& content, const GUIStyle& style);
    static bool RepeatButton(const Rect& position, const GUIContent& content);
    static bool Toggle(const Rect& position, bool value, const GUIContent& content, const GUIStyle& style);
    static bool Toggle(const Rect& position, bool value, const GUIContent& content);
    // One line of editable text; maxLength in characters, negative for none.
    static std::string TextField(const Rect& position, const std::string& text, int maxLength, const GUIStyle& style);
    static std::string TextField(const Rect& position, const std::string& text, int maxLength = -1);

    // Textures, tinted by color and GUI::color. Border widths (left, top,
    // right, bottom) above zero draw only a rim of that width; corner radii
    // (top-left, top-right, bottom-right, bottom-left) round the corners.
    // Any engine texture draws, render textures included; null and
    // Texture2D::WhiteTexture() draw plain white.
    static void DrawTexture(const Rect& position, const Texture* image, ScaleMode scaleMode = ScaleMode::StretchToFill,
                            bool alphaBlend = true, float imageAspect = 0);
    static void DrawTexture(const Rect& position, const Texture* image, ScaleMode scaleMode, bool alphaBlend,
                            float imageAspect, Color color, float borderWidth, float borderRadius);
    static void DrawTexture(const Rect& position, const Texture* image, ScaleMode scaleMode, bool alphaBlend,
                            float imageAspect, Color color, Vector4 borderWidths, Vector4 borderRadiuses);
    // texCoords in 0..1 with v up; a negative width mirrors.
    static void DrawTextureWithTexCoords(const Rect& position, const Texture* image, const Rect& texCoords,
                                         bool alphaBlend = true);

    // Groups translate and clip what is drawn inside them.
    static void BeginGroup(const Rect& position);
    static void EndGroup();
    // A clipped view of viewRect scrolled to scrollPosition; the wheel scrolls
    // it. Scroll bars draw as thumbs unless their style is GUIStyle::none().
    static Vector2 BeginScrollView(const Rect& position, Vector2 scrollPosition, const Rect& viewRect,
                                   bool alwaysShowHorizontal = false, bool alwaysShowVertical = false);
    static Vector2 BeginScrollView(const Rect& position, Vector2 scrollPosition, const Rect& viewRect,
                                   bool alwaysShowHorizontal, bool alwaysShowVertical,
                                   const GUIStyle& horizontalScrollbar, const GUIStyle& verticalScrollbar);
    static void EndScrollView();

    // Screen pixels to the coordinates of the current matrix and group, and back.
    static Vector2 ScreenToGUIPoint(Vector2 screen);
    static Vector2 ScreenToGUIVector(Vector2 screen);
    static Vector2 GUIToScreenPoint(Vector2 gui);
    static Rect GUIToScreenRect(const Rect& gui);

    // Back to the state a behaviour's GUI code starts with.
    static void ResetState();
    // Every piece of GUI state back to its start, as if the program had just
    // begun (the screen size set by GuiLayer::SetScreenSize included); for
    // test rigs. Input-method text input is turned off if it was on.
    static void ResetContext();
    // Around a repaint pass (GuiLayer calls these): the tooltip is collected.
    static void BeginRepaint();
    static void EndRepaint();
};

}  // namespace vestrel
