#include "engine/gui/GUIStyle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Event.h"
#include "engine/core/Utf8.h"
#include "engine/gui/GuiAudit.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/GUIUtility.h"
#include "engine/gui/GuiDraw.h"
#include "engine/render/Texture.h"

namespace vestrel {

namespace {
// A single line too wide for a style that clips ends in an ellipsis where
// it still fits, rather than being cut through a letter. The returned view
// is the text itself, or the last shortened string (valid until the next call).
std::string_view Shortened(std::string_view text, const TextSettings& settings, float width) {
    auto wide = [&](std::string_view t) {
        const TextBlock& b = GuiDraw::Layout(t, settings);
        return b.lines.size() == 1 && b.lines[0].width > width + 0.5f;
    };
    if (text.find('\n') != std::string_view::npos || !wide(text)) return text;
    static std::string shortened;
    // The longest prefix that fits with the ellipsis after it.
    std::size_t lo = 0, hi = Utf8::Count(text);
    while (lo < hi) {
        std::size_t mid = (lo + hi + 1) / 2;
        shortened.assign(text.substr(0, Utf8::Prefix(text, mid)));
        while (!shortened.empty() && shortened.back() == ' ') shortened.pop_back();
        shortened += "\u2026";
        if (wide(shortened)) hi = mid - 1;
        else lo = mid;
    }
    shortened.assign(text.substr(0, Utf8::Prefix(text, lo)));
    while (!shortened.empty() && shortened.back() == ' ') shortened.pop_back();
    shortened += "\u2026";
    return shortened;
}

TextSettings Settings(const GUIStyle& style, float wrapWidth) {
    TextSettings s;
    s.size = style.EffectiveFontSize();
    s.bold = style.bold();
    s.italic = style.italic();
    s.language = style.EffectiveLanguage();
    s.wrapWidth = wrapWidth;
    return s;
}

float Positive(float v) { return std::isfinite(v) && v > 0 ? v : 0; }

Vector2 ImageSize(const Texture* image) {
    return GuiDraw::Drawable(image) ? Vector2(float(image->width()), float(image->height())) : Vector2();
}

bool ShowsText(const GUIStyle& s, const GUIContent& c) { return s.imagePosition != ImagePosition::ImageOnly && !c.text.empty(); }
bool ShowsImage(const GUIStyle& s, const GUIContent& c) { return s.imagePosition != ImagePosition::TextOnly && GuiDraw::Drawable(c.image); }
}  // namespace

const GUIStyle& GUIStyle::none() {
    static const GUIStyle style("none");
    return style;
}

float GUIStyle::EffectiveFontSize() const {
    return fontSize > 0 ? float(std::min(fontSize, 1024)) : float(GUISkin::DefaultFontSize);
}

TextLanguage GUIStyle::EffectiveLanguage() const { return language ? *language : GUI::language; }

float GUIStyle::lineHeight() const {
    return GuiDraw::atlas().font().LineHeight(EffectiveFontSize(), bold());
}

Vector2 GUIStyle::CalcSize(const GUIContent& content) const {
    Vector2 size;
    Vector2 image = ShowsImage(*this, content) ? ImageSize(content.image) : Vector2();
    Vector2 text;
    if (ShowsText(*this, content)) {
        const TextBlock& block = GuiDraw::Layout(content.text, Settings(*this, 0));
        text = {block.width, block.height()};
    }
    if (imagePosition == ImagePosition::ImageAbove) size = {std::max(image.x, text.x), image.y + text.y};
    else size = {image.x + text.x, std::max(image.y, text.y)};
    size.x = std::ceil(size.x + padding.horizontal());
    size.y = std::ceil(size.y + padding.vertical());
    if (fixedWidth > 0) size.x = fixedWidth;
    if (fixedHeight > 0) size.y = fixedHeight;
    return size;
}

float GUIStyle::CalcHeight(const GUIContent& content, float width) const {
    if (fixedHeight > 0) return fixedHeight;
    float textHeight = 0;
    Vector2 image = ShowsImage(*this, content) ? ImageSize(content.image) : Vector2();
    if (ShowsText(*this, content)) {
        float inner = Positive(width - padding.horizontal());
        if (imagePosition == ImagePosition::ImageLeft) inner = Positive(inner - image.x);
        // A wrapping style needs some width; a non-wrapping one keeps one line per break.
        float wrap = wordWrap ? std::max(inner, 1.0f) : 0;
        textHeight = GuiDraw::Layout(content.text, Settings(*this, wrap)).height();
    }
    float h = imagePosition == ImagePosition::ImageAbove ? image.y + textHeight : std::max(image.y, textHeight);
    return std::ceil(h + padding.vertical());
}

Rect GUIStyle::ContentRect(const Rect& position) const {
    Rect r = padding.Remove(position);
    r.x += contentOffset.x;
    r.y += contentOffset.y;
    return r;
}

const GUIStyleState& GUIStyle::StateFor(bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const {
    // A state takes over only when it has a background of its own; otherwise
    // the normal state (text colour included) shows. Styles made for text
    // alone therefore look the same however the pointer stands.
    const GUIStyleState& base = on ? onNormal : normal;
    const GUIStyleState& hoverState = on ? onHover : hover;
    const GUIStyleState& activeState = on ? onActive : active;
    const GUIStyleState& focusState = on ? onFocused : focused;
    if (isActive && isHover && GuiDraw::Drawable(activeState.background)) return activeState;
    if (hasKeyboardFocus && GuiDraw::Drawable(focusState.background)) return focusState;
    if (isHover && GuiDraw::Drawable(hoverState.background)) return hoverState;
    return base;
}

void GUIStyle::Draw(const Rect& position, const GUIContent& content, int controlId, bool on) const {
    Event* e = Event::current;
    bool hover = e && position.Contains(e->mousePosition) &&
                 (GUIUtility::hotControl == 0 || GUIUtility::hotControl == controlId);
    Draw(position, content, hover, controlId != 0 && GUIUtility::hotControl == controlId, on,
         controlId != 0 && GUIUtility::keyboardControl == controlId);
}

void GUIStyle::Draw(const Rect& position, const GUIContent& content, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus) const {
    if (!GuiDraw::recording() || !GuiDraw::Usable(position)) return;
    const GUIStyleState& state = StateFor(isHover, isActive, on, hasKeyboardFocus);
    if (GuiDraw::Drawable(state.background)) {
        GuiDraw::NineSlice(overflow.Add(position), state.background, border, GUI::backgroundColor * GUI::color);
    }
    Rect inner = ContentRect(position);
    Color tint = GUI::contentColor * GUI::color;
    float imageWidth = 0, imageHeight = 0;
    if (ShowsImage(*this, content)) {
        Vector2 size = ImageSize(content.image);
        // Images shrink to fit the content rect, keeping their aspect.
        float fit = std::min({1.0f, inner.width > 0 ? inner.width / size.x : 0.0f,
                              inner.height > 0 ? inner.height / size.y : 0.0f});
        imageWidth = size.x * fit;
        imageHeight = size.y * fit;
        Rect imageRect;
        if (imagePosition == ImagePosition::ImageAbove || !ShowsText(*this, content)) {
            imageRect = Rect(inner.x + (inner.width - imageWidth) * 0.5f, inner.y, imageWidth, imageHeight);
            if (!ShowsText(*this, content)) imageRect.y = inner.y + (inner.height - imageHeight) * 0.5f;
        } else {
            imageRect = Rect(inner.x, inner.y + (inner.height - imageHeight) * 0.5f, imageWidth, imageHeight);
        }
        GuiDraw::Quad(imageRect, content.image, Rect(0, 0, 1, 1), tint, {}, {});
    }
    if (ShowsText(*this, content)) {
        Rect textRect = inner;
        if (imageWidth > 0 && imagePosition == ImagePosition::ImageLeft) {
            textRect.x += imageWidth;
            textRect.width -= imageWidth;
        } else if (imageHeight > 0 && imagePosition == ImagePosition::ImageAbove) {
            textRect.y += imageHeight;
            textRect.height -= imageHeight;
        }
        TextSettings settings = Settings(*this, wordWrap ? std::max(textRect.width, 1.0f) : 0);
        std::string_view text = content.text;
        if (clipping == TextClipping::Clip && !wordWrap) text = Shortened(text, settings, textRect.width);
        const TextBlock& block = GuiDraw::Layout(text, settings);
        // One line is cut at its sides where the padding ends, but top and
        // bottom only at the control's own edge: the padding places the line,
        // and cutting there would take the tops of capitals and brackets off
        // a label sized to its font.
        Rect clip = wordWrap ? inner : Rect(inner.x, position.y, inner.width, position.height);
        const Rect* clipRect = clipping == TextClipping::Clip ? &clip : nullptr;
        if (GuiAudit::enabled())
            GuiAudit::SetOwner(GuiContext::Current().ToScreen(position), content.text, clipRect != nullptr);
        GuiDraw::Text(textRect, block, settings, alignment, state.textColor * tint, clipRect);
    }
}

}  // namespace vestrel
