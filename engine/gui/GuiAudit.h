#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Rect.h"

namespace vestrel {

// What a repaint drew, told by owner, for a tool that checks a screen's
// layout: each text with the rect of the label or button it was drawn for,
// and each control that takes a press. Off unless a tool turns it on; then
// every repaint starts a fresh record. Rects are in screen pixels and
// assume a matrix without rotation (the game's screens use none).
struct GuiAuditText {
    std::string text;
    Rect owner;          // the label's or button's rect
    Rect groupClip;      // what the open groups and scroll views let show
    bool clips = false;  // the style cuts its text at its rect
    float cut = 0;       // how far a glyph reached past that rect, in pixels (1e9: one was left out)
    int firstCommand = 0, endCommand = 0;  // its glyph runs in the draw list
};

struct GuiAuditControl {
    Rect rect;
    Rect groupClip;
    int command = 0;  // the draw list's size when the control was called
};

class GuiAudit {
public:
    // Turning it off keeps the record of the last repaint for reading.
    static void SetEnabled(bool on);
    static bool enabled() { return enabled_; }
    static void BeginRepaint();
    static const std::vector<GuiAuditText>& texts() { return texts_; }
    static const std::vector<GuiAuditControl>& controls() { return controls_; }

    // Called by the GUI as it draws: the styled rect whose text comes next,
    // the text's glyph runs, and a control that would take a press there.
    static void SetOwner(const Rect& screenRect, std::string_view text, bool clips);
    static void NoteText(const Rect& groupClip, int firstCommand, int endCommand, float cut);
    static void NoteControl(const Rect& screenRect, const Rect& groupClip, int command);

private:
    static inline bool enabled_ = false;
    static inline std::vector<GuiAuditText> texts_;
    static inline std::vector<GuiAuditControl> controls_;
    static inline GuiAuditText owner_;
    static inline bool haveOwner_ = false;
};

}  // namespace vestrel
