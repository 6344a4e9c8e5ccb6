/*
 * Records the texts and controls of one repaint. SetOwner comes before the text is drawn and
 * NoteText after, joining that owner to its glyph runs.
 */
#include "engine/gui/GuiAudit.h"

namespace vestrel {

void GuiAudit::SetEnabled(bool on) {
    if (on && !enabled_) BeginRepaint();
    enabled_ = on;
}

void GuiAudit::BeginRepaint() {
    texts_.clear();
    controls_.clear();
    haveOwner_ = false;
}

void GuiAudit::SetOwner(const Rect& screenRect, std::string_view text, bool clips) {
    owner_.text.assign(text);
    owner_.owner = screenRect;
    owner_.clips = clips;
    haveOwner_ = true;
}

void GuiAudit::NoteText(const Rect& groupClip, int firstCommand, int endCommand, float cut) {
    bool owned = haveOwner_;
    // Cleared before the early return, so an owner whose text drew nothing is not passed on to the
    // next text.
    haveOwner_ = false;
    if (!owned || endCommand <= firstCommand) return;
    GuiAuditText& t = texts_.emplace_back(owner_);
    t.groupClip = groupClip;
    t.firstCommand = firstCommand;
    t.endCommand = endCommand;
    t.cut = cut;
}

void GuiAudit::NoteControl(const Rect& screenRect, const Rect& groupClip, int command) {
    controls_.push_back({screenRect, groupClip, command});
}

}  // namespace vestrel
