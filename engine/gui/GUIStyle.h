#pragma once
#include <optional>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/gui/GUIContent.h"
#include "engine/gui/TextLayout.h"

namespace vestrel {

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    constexpr RectOffset() = default;
    constexpr RectOffset(float l, float r, float t, float b) : left(l), right(r), top(t), bottom(b) {}
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
    Rect Add(const Rect& r) const { return {r.x - left, r.y - top, r.width + left + right, r.height + top + bottom}; }
    Rect Remove(const Rect& r) const { return {r.x + left, r.y + top, r.width - left - right, r.height - top - bottom}; }
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class TextClipping { Overflow, Clip };
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class ImagePosition { ImageLeft, ImageAbove, ImageOnly, TextOnly };

// One look of a style. Hover, active and focused looks apply only when they
// have a background; without one the normal look stands for them.
struct GUIStyleState {
    // Drawn nine-sliced by the style's border; null draws none. Not owned:
    // it must outlive the style's use, as the skin's own do.
    const Texture* background = nullptr;
    Color textColor = Color::black;
};

// How a control draws: text metrics, alignment, spacing and one look per
// state. A plain value: copy it and change the copy.
class GUIStyle {
public:
    std::string name;
    int fontSize = 0;  // 0: the skin's default size
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = false;
    TextClipping clipping = TextClipping::Overflow;
    ImagePosition imagePosition = ImagePosition::ImageLeft;
    RectOffset padding, margin, border, overflow;
    Vector2 contentOffset;
    float fixedWidth = 0, fixedHeight = 0;
    GUIStyleState normal, hover, active, focused;
    GUIStyleState onNormal, onHover, onActive, onFocused;
    // The text's language when it is not the GUI's (GUI::language).
    std::optional<TextLanguage> language;

    GUIStyle() = default;
    explicit GUIStyle(std::string name_) : name(std::move(name_)) {}

    // A style that draws nothing: invisible buttons and plain hit areas.
    static const GUIStyle& none();

    float EffectiveFontSize() const;
    TextLanguage EffectiveLanguage() const;
    bool bold() const { return fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic; }
    bool italic() const { return fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic; }
    float lineHeight() const;

    // Size of the content on one line (text not wrapped), padding included.
    Vector2 CalcSize(const GUIContent& content) const;
    // Height at the given width, wrapped when the style wraps.
    float CalcHeight(const GUIContent& content, float width) const;

    void Draw(const Rect& position, const GUIContent& content, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus) const;
    // State from the control id: hot is active, keyboard control is focused.
    void Draw(const Rect& position, const GUIContent& content, int controlId, bool on = false) const;

    const GUIStyleState& StateFor(bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const;
    // The rect the text and image are placed in.
    Rect ContentRect(const Rect& position) const;
};

}  // namespace vestrel
