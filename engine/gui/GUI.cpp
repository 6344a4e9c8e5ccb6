/*
 * Implements immediate-mode controls: the caller runs the same calls for each event, and each
 * control reacts to Event::current, drawing itself when that is a Repaint. Between passes
 * hotControl names the control that owns the pointer and keyboardControl the one that owns the
 * keys, while GuiContext holds the matrix, the open scroll views, the pending tooltip and the one
 * text editor. Values such as a toggle's state or a scroll position stay with the caller, who
 * passes them in and stores what comes back. Groups and scroll views nest on one stack in GuiDraw,
 * so each Begin needs its End in reverse order.
 */
#include "engine/gui/GUI.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Event.h"
#include "engine/gui/GuiAudit.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/GUIUtility.h"
#include "engine/gui/GuiDraw.h"
#include "engine/gui/TextEditor.h"
#include "engine/core/TextInput.h"
#include "engine/core/Utf8.h"
#include "engine/render/Texture2D.h"

namespace vestrel {

namespace {
GuiContext& C() { return GuiContext::Current(); }

// Keeps NaN and infinity out of the scroll arithmetic, where one bad value would spread to
// everything computed from it.
float Finite(float v, float fallback = 0) { return std::isfinite(v) ? v : fallback; }

bool Inside(const Rect& r, const Event& e) { return r.Contains(e.mousePosition); }

// The press-release logic shared by buttons and toggles: the control that
// takes the press owns the pointer until the release.
enum class Press { None, Clicked, Held };
// Clicked comes back in the one MouseUp pass that ends a press inside the control; Held comes back
// in Repaint passes. Enabled is tested on the press but not on the release, so a control disabled
// in between still lets go of the pointer.
Press DoPress(int id, const Rect& position) {
    Event* e = Event::current;
    if (!e) return Press::None;
    switch (e->type) {
        case EventType::MouseDown:
            if (GUI::enabled && e->button == 0 && GuiDraw::Usable(position) && Inside(position, *e)) {
                GUIUtility::hotControl = id;
                e->Use();
            }
            return Press::None;
        case EventType::MouseDrag:
            // The owner consumes drags even outside its rectangle, so controls under the pointer
            // don't react to them.
            if (GUIUtility::hotControl == id) e->Use();
            return Press::None;
        case EventType::MouseUp:
            if (GUIUtility::hotControl == id) {
                // Ownership ends wherever the button is released; sliding off before letting go
                // cancels the click.
                GUIUtility::hotControl = 0;
                e->Use();
                return Inside(position, *e) ? Press::Clicked : Press::None;
            }
            return Press::None;
        case EventType::Repaint:
            // DoPress runs before the control draws, so the command count marks where the
            // control's own drawing will begin.
            if (GuiAudit::enabled() && GUI::enabled && GuiDraw::recording() && GuiDraw::Usable(position))
                GuiAudit::NoteControl(C().ToScreen(position), GuiDraw::clip(),
                                      int(GuiDraw::target()->commands().size()));
            return GUIUtility::hotControl == id && Inside(position, *e) ? Press::Held : Press::None;
        default:
            return Press::None;
    }
}

// Draws a control in its current look, and does nothing outside Repaint. While one control holds
// the pointer no other shows hover, so dragging across a row of buttons doesn't light them up.
void DrawStyled(const Rect& position, const GUIContent& content, const GUIStyle& style, int id, bool on) {
    Event* e = Event::current;
    if (!e || e->type != EventType::Repaint) return;
    bool hover = GUI::enabled && Inside(position, *e) && (GUIUtility::hotControl == 0 || GUIUtility::hotControl == id);
    // Controls drawn later overwrite the tooltip, so where two overlap the one on top wins.
    if (hover && !content.tooltip.empty()) C().nextTooltip = content.tooltip;
    // An id of 0 is ruled out because hotControl and keyboardControl are 0 when nothing owns them,
    // which would look like a match.
    style.Draw(position, content, hover, id != 0 && GUIUtility::hotControl == id, on,
               id != 0 && GUIUtility::keyboardControl == id);
}

// Scale modes: where the image goes and which part of it shows.
void FitImage(const Rect& position, const Texture* image, ScaleMode mode, float aspect, Rect& rect, Rect& uv) {
    // Stretching is the starting point: the whole image over the whole rectangle. Each mode below
    // changes either rect or uv and leaves the other alone.
    rect = position;
    uv = Rect(0, 0, 1, 1);
    // An aspect that isn't a positive number means the image's own. If the image can't be drawn
    // either, the aspect becomes 0 and the next line falls back to stretching.
    if (!(std::isfinite(aspect) && aspect > 0)) aspect = GuiDraw::Drawable(image) ? float(image->width()) / float(image->height()) : 0;
    if (mode == ScaleMode::StretchToFill || !(aspect > 0)) return;
    float rectAspect = position.width / position.height;
    if (mode == ScaleMode::ScaleToFit) {
        // The rectangle is wider than the image, so the height is filled and the sides stay empty:
        // an aspect of 1 in 200 by 100 gives a width of 100, starting 50 in.
        if (rectAspect > aspect) {
            float w = position.height * aspect;
            rect = Rect(position.x + (position.width - w) * 0.5f, position.y, w, position.height);
        } else {
            // The width is filled instead: an aspect of 2 in 100 by 100 gives a height of 50,
            // starting 25 down.
            float h = position.width / aspect;
            rect = Rect(position.x, position.y + (position.height - h) * 0.5f, position.width, h);
        }
    } else {
        // Cropping fills the rectangle and trims the image evenly: an aspect of 1 in 200 by 100
        // shows half of its height, from 0.25 to 0.75.
        if (rectAspect > aspect) {
            float visible = aspect / rectAspect;
            uv = Rect(0, (1 - visible) * 0.5f, 1, visible);
        } else {
            // Here the sides are trimmed: an aspect of 2 in a square shows the middle half of the
            // width.
            float visible = rectAspect / aspect;
            uv = Rect((1 - visible) * 0.5f, 0, visible, 1);
        }
    }
}
}  // namespace

const Matrix4x4& GUI::matrix() { return C().matrix; }

// Changing the matrix has to go through here, so that the stored inverse and what GuiDraw derives
// stay in step with it.
void GUI::SetMatrix(const Matrix4x4& m) {
    C().matrix = m;
    C().inverse = m.inverse();
    GuiDraw::MeasureMatrix();
    // Comes last, once the matrix and its inverse are both in place.
    GuiDraw::RefreshEvent();
}

void GUI::ResetContext() {
    // The flag is lost when the context is replaced on the next line, so text input has to be
    // stopped first.
    if (C().textInputOn) TextInput::Stop();
    C() = GuiContext{};
}

// Built on first use and shared by every call that names no style. It is returned by reference, so
// a change to it shows in all later default-styled controls.
GUISkin& GUI::skin() {
    static GUISkin defaultSkin;
    return defaultSkin;
}

// Controls write nextTooltip while repainting and EndRepaint publishes it. Code reading tooltip in
// between sees the value of the previous repaint, and it becomes empty when nothing hovered set
// one.
void GUI::BeginRepaint() { C().nextTooltip.clear(); }
void GUI::EndRepaint() { tooltip = C().nextTooltip; }

void GUI::ResetState() {
    color = backgroundColor = contentColor = Color::white;
    enabled = true;
    changed = false;
    depth = 0;
    // Uses SetMatrix rather than a plain assignment, so the inverse is reset too.
    SetMatrix(Matrix4x4{});
}

// Undoes the matrix first and the group offset second. With a scale of 2 and an offset of (10,
// 10), screen (100, 60) becomes (50, 30) and then (40, 20).
Vector2 GUI::ScreenToGUIPoint(Vector2 screen) {
    // A matrix that can't be used has no meaningful answer; NaN compares false with everything, so
    // it doesn't pass for a real position.
    if (!GuiDraw::MatrixUsable()) return {NAN, NAN};
    Vector3 p = C().inverse.MultiplyPoint3x4({screen.x, screen.y, 0});
    return Vector2(p.x, p.y) - GuiDraw::offset();
}

// For distances such as a drag: neither the matrix's translation nor the group offset applies.
// With a scale of 2, (100, 60) becomes (50, 30).
Vector2 GUI::ScreenToGUIVector(Vector2 screen) {
    if (!GuiDraw::MatrixUsable()) return {NAN, NAN};
    Vector3 v = C().inverse.MultiplyVector({screen.x, screen.y, 0});
    return {v.x, v.y};
}

Vector2 GUI::GUIToScreenPoint(Vector2 gui) { return C().ToScreen(gui); }

Rect GUI::GUIToScreenRect(const Rect& gui) { return C().ToScreen(gui); }

void GUI::Label(const Rect& position, const GUIContent& content, const GUIStyle& style) {
    // A label is not a control: it always shows its normal state.
    Event* e = Event::current;
    if (!e || e->type != EventType::Repaint) return;
    // Unlike DrawStyled, this ignores enabled and hotControl, so a label's tooltip also shows in a
    // disabled GUI or during a drag.
    if (!content.tooltip.empty() && Inside(position, *e)) C().nextTooltip = content.tooltip;
    style.Draw(position, content, false, false, false, false);
}
void GUI::Label(const Rect& position, const GUIContent& content) { Label(position, content, skin().label); }

void GUI::Box(const Rect& position, const GUIContent& content, const GUIStyle& style) {
    // A box takes an id though it never handles a press; with it, DrawStyled gives the box the
    // same hover and tooltip treatment as a button.
    int id = GUIUtility::GetControlID(FocusType::Passive);
    DrawStyled(position, content, style, id, false);
}
void GUI::Box(const Rect& position, const GUIContent& content) { Box(position, content, skin().box); }

// True in the single pass where the click completes. The Held result of Repaint passes is ignored
// here and used by RepeatButton.
bool GUI::Button(const Rect& position, const GUIContent& content, const GUIStyle& style) {
    int id = GUIUtility::GetControlID(FocusType::Passive);
    Press press = DoPress(id, position);
    DrawStyled(position, content, style, id, false);
    return press == Press::Clicked;
}
bool GUI::Button(const Rect& position, const GUIContent& content) { return Button(position, content, skin().button); }

// True in each Repaint pass while the button is held with the pointer over it, so the caller's
// action repeats at the repaint rate. Sliding off pauses it, and sliding back resumes it because
// hotControl is kept until the release.
bool GUI::RepeatButton(const Rect& position, const GUIContent& content, const GUIStyle& style) {
    int id = GUIUtility::GetControlID(FocusType::Passive);
    Press press = DoPress(id, position);
    DrawStyled(position, content, style, id, false);
    return press == Press::Held;
}
bool GUI::RepeatButton(const Rect& position, const GUIContent& content) {
    return RepeatButton(position, content, skin().button);
}

// Returns the new value, which the caller must store and pass in again, or the toggle springs
// back.
bool GUI::Toggle(const Rect& position, bool value, const GUIContent& content, const GUIStyle& style) {
    int id = GUIUtility::GetControlID(FocusType::Passive);
    if (DoPress(id, position) == Press::Clicked) {
        value = !value;
        // Set on a change but not cleared by the controls; ResetState sets it back to false.
        changed = true;
    }
    DrawStyled(position, content, style, id, value);
    return value;
}
bool GUI::Toggle(const Rect& position, bool value, const GUIContent& content) {
    return Toggle(position, value, content, skin().toggle);
}

std::string GUI::TextField(const Rect& position, const std::string& text, int maxLength) {
    return TextField(position, text, maxLength, skin().textField);
}

// Edits text through the context's single TextEditor, which belongs to the field whose id is in
// controlId. The caller's text is returned unless a key changed it in this pass.
std::string GUI::TextField(const Rect& position, const std::string& text, int maxLength, const GUIStyle& style) {
    int id = GUIUtility::GetControlID(FocusType::Keyboard);
    Event* e = Event::current;
    if (!e) return text;
    TextEditor& editor = C().editor;
    bool focused = GUIUtility::keyboardControl == id;
    if (focused) {
        // The field may have gained focus without a press, or the editor may still hold another
        // field's text, so the edit starts afresh; otherwise the running edit is given the
        // caller's current text.
        if (editor.controlId != id) editor.Begin(id, text);
        else editor.Sync(text);
    }
    Rect inner = style.ContentRect(position);
    // The same settings lay out the text for pointer hits and for drawing, so the glyph widths
    // agree in both.
    TextSettings settings;
    settings.size = style.EffectiveFontSize();
    settings.bold = style.bold();
    settings.italic = style.italic();
    settings.language = style.EffectiveLanguage();
    // Turns the pointer's x into a distance along the text: inner.x 10, scroll 30 and a pointer at
    // 50 give 70. It captures focused by reference, so the press below that sets focused also
    // brings the scroll into play.
    auto textX = [&](const Event& ev) { return ev.mousePosition.x - inner.x + (focused ? editor.scroll : 0); };
    std::string result = text;

    switch (e->type) {
        case EventType::MouseDown:
            if (!GuiDraw::Usable(position)) break;
            if (enabled && e->button == 0 && Inside(position, *e)) {
                // Must come before the layout, which reads editor.text; until Begin runs that may
                // be another field's.
                if (!focused) editor.Begin(id, text);
                GUIUtility::keyboardControl = id;
                GUIUtility::hotControl = id;
                focused = true;
                const TextBlock& block = GuiDraw::Layout(editor.text, settings);
                std::size_t at = TextEditor::IndexAt(block, textX(*e), editor.text.size());
                editor.cursor = at;
                // Shift leaves the other end of the selection in place, so the press extends it;
                // without shift both ends meet at the pointer.
                if (!e->shift()) editor.select = at;
                // Runs after the cursor is placed, so a double click replaces that position with
                // the whole text.
                if (e->clickCount >= 2) editor.SelectAll();
                e->Use();
            } else if (focused) {
                // A press elsewhere ends the edit at the end of the pass, unless
                // another field takes the keyboard meanwhile.
                GUIUtility::ReleaseKeyboardAfterPass(id);
            }
            break;
        case EventType::MouseDrag:
            if (GUIUtility::hotControl == id) {
                const TextBlock& block = GuiDraw::Layout(editor.text, settings);
                // Only the cursor end moves; select stays where the press put it, so the selection
                // grows and shrinks with the pointer.
                editor.cursor = TextEditor::IndexAt(block, textX(*e), editor.text.size());
                e->Use();
            }
            break;
        case EventType::MouseUp:
            if (GUIUtility::hotControl == id) {
                GUIUtility::hotControl = 0;
                e->Use();
            }
            break;
        case EventType::KeyDown:
            if (focused && enabled) {
                // These keys end the edit. Each change was already returned to the caller as it
                // was typed, so Escape keeps the text just as Return does.
                if (e->keyCode == KeyCode::Escape || e->keyCode == KeyCode::Return ||
                    e->keyCode == KeyCode::KeypadEnter) {
                    GUIUtility::keyboardControl = 0;
                    // Text still being composed was never inserted in editor.text, so it is
                    // dropped here rather than shown in the next field to gain focus.
                    GUIUtility::compositionString.clear();
                    GUIUtility::RequestTextInput(false, {});
                    e->Use();
                    break;
                }
                // Left unused, so other code can still act on the Tab.
                if (e->keyCode == KeyCode::Tab) break;
                if (editor.HandleKey(*e, maxLength)) {
                    result = editor.text;
                    changed = true;
                }
                // Keys that changed nothing are consumed too, so typing in a field doesn't set off
                // shortcuts handled after it.
                e->Use();
            }
            break;
        case EventType::Repaint: {
            bool hover = enabled && Inside(position, *e) && (GUIUtility::hotControl == 0 || GUIUtility::hotControl == id);
            style.Draw(position, GUIContent::none, hover, GUIUtility::hotControl == id, false, focused);
            std::string shown = focused ? editor.text : text;
            std::size_t caret = focused ? editor.cursor : 0;
            // The composition is inserted in the drawn copy only; editor.text stays as it was.
            // With "abc", the cursor at 2 and "xy" being composed, the field shows "abxyc" and the
            // caret moves to 4.
            if (focused && !GUIUtility::compositionString.empty()) {
                shown.insert(std::min(caret, shown.size()), GUIUtility::compositionString);
                caret += GUIUtility::compositionString.size();
            }
            const TextBlock& block = GuiDraw::Layout(shown, settings);
            float scroll = 0;
            if (focused) {
                float caretX = TextEditor::XOf(block, caret);
                // Scrolls just far enough to keep the caret visible: with a width of 100 and no
                // scroll, a caret at 150 sets the scroll to 51 and lands at 99, leaving a pixel
                // for itself.
                if (caretX - editor.scroll > inner.width - 1) editor.scroll = caretX - inner.width + 1;
                // The caret went past the left edge, so it becomes the first thing shown.
                if (caretX - editor.scroll < 0) editor.scroll = caretX;
                editor.scroll = std::max(0.0f, editor.scroll);
                scroll = editor.scroll;
                Vector2 origin = GuiDraw::TextOrigin(inner, block, 0, style.alignment);
                float lineTop = origin.y;
                if (editor.hasSelection()) {
                    // The cursor can lie on either side of select, so the ends are put in order to
                    // get a positive width.
                    float a = TextEditor::XOf(block, std::min(editor.cursor, editor.select));
                    float b = TextEditor::XOf(block, std::max(editor.cursor, editor.select));
                    Rect sel(origin.x + a - scroll, lineTop, b - a, block.lineHeight);
                    // Drawn before the caret and the text, so the highlight lies behind the
                    // letters.
                    GuiDraw::Quad(sel, {}, Rect(0, 0, 1, 1), skin().selectionColor * color, {}, {});
                }
                Rect caretRect(origin.x + caretX - scroll, lineTop + 1, 1.5f, block.lineHeight - 2);
                GuiDraw::Quad(caretRect, {}, Rect(0, 0, 1, 1), skin().cursorColor * color, {}, {});
                // Sent on each repaint with the caret's place on screen, so the request follows
                // the caret as it moves or the field scrolls.
                GUIUtility::RequestTextInput(true, GUIToScreenRect(caretRect));
            }
            const GUIStyleState& state = style.StateFor(hover, GUIUtility::hotControl == id, false, focused);
            // Clipped to the inner rectangle, as scrolled text runs past its edges. An unfocused
            // field passes a scroll of 0 and shows the start of its text.
            GuiDraw::Text(inner, block, settings, style.alignment, state.textColor * contentColor * color, &inner, scroll);
            break;
        }
        default:
            break;
    }
    return result;
}

void GUI::DrawTexture(const Rect& position, const Texture* image, ScaleMode scaleMode, bool alphaBlend, float imageAspect) {
    DrawTexture(position, image, scaleMode, alphaBlend, imageAspect, Color::white, Vector4(), Vector4());
}

// Gives all four sides the same border width and all four corners the same radius.
void GUI::DrawTexture(const Rect& position, const Texture* image, ScaleMode scaleMode, bool alphaBlend, float imageAspect,
                      Color tint, float borderWidth, float borderRadius) {
    DrawTexture(position, image, scaleMode, alphaBlend, imageAspect, tint,
                Vector4(borderWidth, borderWidth, borderWidth, borderWidth),
                Vector4(borderRadius, borderRadius, borderRadius, borderRadius));
}

// The other overloads end up here. The tint is multiplied by GUI::color, so fading the whole GUI
// fades textures along with it.
void GUI::DrawTexture(const Rect& position, const Texture* image, ScaleMode scaleMode, bool alphaBlend, float imageAspect,
                      Color tint, Vector4 borderWidths, Vector4 borderRadiuses) {
    Event* e = Event::current;
    if (!e || e->type != EventType::Repaint || !GuiDraw::Usable(position)) return;
    Rect rect, uv;
    FitImage(position, image, scaleMode, imageAspect, rect, uv);
    GuiDraw::Quad(rect, image, uv, tint * color, borderWidths, borderRadiuses, alphaBlend);
}

// Takes the texture coordinates as given, with no scale mode, so the caller decides which part of
// the image shows.
void GUI::DrawTextureWithTexCoords(const Rect& position, const Texture* image, const Rect& texCoords, bool alphaBlend) {
    Event* e = Event::current;
    if (!e || e->type != EventType::Repaint) return;
    GuiDraw::Quad(position, image, texCoords, color, {}, {}, alphaBlend);
}

void GUI::BeginGroup(const Rect& position) { GuiDraw::PushGroup(position, {}); }

// Takes the innermost entry off the stack shared with scroll views, so a group opened inside a
// scroll view must end before EndScrollView.
void GUI::EndGroup() {
    if (!GuiDraw::PopGroup()) Log::Warning("GUI: EndGroup without a BeginGroup");
}

Vector2 GUI::BeginScrollView(const Rect& position, Vector2 scrollPosition, const Rect& viewRect,
                             bool alwaysShowHorizontal, bool alwaysShowVertical) {
    return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                           skin().horizontalScrollbarThumb, skin().verticalScrollbarThumb);
}

// Returns the scroll position limited to the content, which the caller must store and pass in next
// time. Content is then laid out in viewRect's coordinates until EndScrollView.
Vector2 GUI::BeginScrollView(const Rect& position, Vector2 scrollPosition, const Rect& viewRect,
                             bool alwaysShowHorizontal, bool alwaysShowVertical,
                             const GUIStyle& horizontalScrollbar, const GUIStyle& verticalScrollbar) {
    float viewX = Finite(viewRect.x), viewY = Finite(viewRect.y);
    // The furthest scroll is the content's size less the visible size: 500 in 200 gives 300.
    // Content that fits gives the start itself, so the upper bound never falls below the lower one
    // in the clamps.
    float maxX = std::max(viewX, viewX + Finite(viewRect.width) - Finite(position.width));
    float maxY = std::max(viewY, viewY + Finite(viewRect.height) - Finite(position.height));
    Vector2 scroll(std::clamp(Finite(scrollPosition.x, viewX), viewX, maxX),
                   std::clamp(Finite(scrollPosition.y, viewY), viewY, maxY));
    Event* e = Event::current;
    // A view whose content fits in both directions leaves the wheel event unused for others.
    if (e && e->type == EventType::ScrollWheel && GuiDraw::Usable(position) && Inside(position, *e) &&
        (maxX > viewX || maxY > viewY)) {
        constexpr float PixelsPerLine = 20;
        Vector2 d = e->delta;
        // The wheel moves the view vertically if it can, and sideways when there is only width to
        // scroll. A delta of 3 moves 60 pixels, stopping at the ends.
        if (maxY > viewY) scroll.y = std::clamp(scroll.y + Finite(d.y) * PixelsPerLine, viewY, maxY);
        else scroll.x = std::clamp(scroll.x + Finite(d.y) * PixelsPerLine, viewX, maxX);
        e->Use();
    }
    // Keeps the addresses of the two styles, so both must live until the matching EndScrollView.
    C().scrollViews.push_back({position, viewRect, scroll, alwaysShowHorizontal || maxX > viewX,
                             alwaysShowVertical || maxY > viewY, &horizontalScrollbar, &verticalScrollbar});
    GuiDraw::PushGroup(position, scroll);
    return scroll;
}

void GUI::EndScrollView() {
    if (C().scrollViews.empty()) {
        Log::Warning("GUI: EndScrollView without a BeginScrollView");
        return;
    }
    // Copied because the next line destroys the stored entry. The view and its group are popped in
    // every kind of pass, before the early return, or the stacks would drift apart.
    GuiContext::ScrollView view = C().scrollViews.back();
    C().scrollViews.pop_back();
    // Done before drawing the thumbs, so they use the same coordinates as position and don't
    // scroll with the content.
    GuiDraw::PopGroup();
    Event* e = Event::current;
    if (!e || e->type != EventType::Repaint || !GuiDraw::Usable(view.position)) return;
    const Rect& p = view.position;
    if (view.showVertical && view.viewRect.height > 0 && GuiDraw::Drawable(view.verticalThumb->normal.background)) {
        // Leaves 4 pixels free at each end of the track.
        float track = p.height - 8;
        // The thumb takes the share of the track that is visible: 200 of 500 on a track of 192
        // gives 76.8. It is at least 22 long, or the whole track when that is shorter, and never
        // longer than the track.
        float length = std::clamp(track * p.height / view.viewRect.height, std::min(22.0f, track), std::max(track, 0.0f));
        // At least 1, since a bar that is always shown may belong to content that fits, which
        // would otherwise divide by zero.
        float range = std::max(view.viewRect.height - p.height, 1.0f);
        float t = std::clamp((view.scroll.y - view.viewRect.y) / range, 0.0f, 1.0f);
        // Continuing the example, scrolled 150 of 300 puts t at 0.5 and the thumb 61.6 below the
        // top. It is 4 wide and ends 2 pixels from the right edge.
        Rect thumb(p.xMax() - 6, p.y + 4 + (track - length) * t, 4, length);
        GuiDraw::NineSlice(thumb, view.verticalThumb->normal.background, {2, 2, 2, 2}, color);
    }
    if (view.showHorizontal && view.viewRect.width > 0 && GuiDraw::Drawable(view.horizontalThumb->normal.background)) {
        // The same sums along x: 308 wide with content 600 wide has a track of 300 and a thumb of
        // 154. Fully scrolled, it runs from 150 to 304 and leaves the 4 pixel margin.
        float track = p.width - 8;
        float length = std::clamp(track * p.width / view.viewRect.width, std::min(22.0f, track), std::max(track, 0.0f));
        float range = std::max(view.viewRect.width - p.width, 1.0f);
        float t = std::clamp((view.scroll.x - view.viewRect.x) / range, 0.0f, 1.0f);
        Rect thumb(p.x + 4 + (track - length) * t, p.yMax() - 6, length, 4);
        GuiDraw::NineSlice(thumb, view.horizontalThumb->normal.background, {2, 2, 2, 2}, color);
    }
}

}  // namespace vestrel
