/*
 * Checks one drawn screen against the layout rules and returns what breaks them. Check first
 * reduces each recorded text to its ink, the glyph boxes that really show, and hands these to two
 * text passes; the control pass works from the recorded control rects. The passes append to one
 * list and leave the screen untouched. Order carries meaning throughout: a later draw command lies
 * on top of an earlier one, and a control recorded earlier gets the press first. Many tolerances
 * grow with the window's shorter side, so small and large screens are judged alike.
 */
#include "director/audit/LayoutAudit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace vestrel::audit {
namespace {

// Rects that only touch do not meet: x from 0 to 10 and from 10 to 20 gives the empty Rect(), so
// neighbours sharing an edge raise no breach.
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return x1 > x0 && y1 > y0 ? Rect::MinMaxRect(x0, y0, x1, y1) : Rect();
}

// Written as a negated "both positive" so that negative sizes, and NaN too, count as empty.
bool Empty(const Rect& r) { return !(r.width > 0 && r.height > 0); }

bool Inside(const Rect& inner, const Rect& outer, float tolerance) {
    return inner.x >= outer.x - tolerance && inner.y >= outer.y - tolerance &&
           inner.xMax() <= outer.xMax() + tolerance && inner.yMax() <= outer.yMax() + tolerance;
}

// An empty rect adds nothing. Without that, a union started from a default Rect would stretch to
// the screen's origin.
Rect Union(const Rect& a, const Rect& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    return Rect::MinMaxRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.xMax(), b.xMax()),
                            std::max(a.yMax(), b.yMax()));
}

// A command's rect on the screen (the game draws without rotation, so only the translation counts).
Rect OnScreen(const GuiDrawCommand& c, const Rect& local) {
    return Rect(local.x + c.toScreen.tx, local.y + c.toScreen.ty, local.width, local.height);
}

// A text as drawn: each glyph's whole box and the part of it that shows.
struct Ink {
    const GuiAuditText* text;
    std::vector<Rect> whole, shown;
    Rect bounds;
    bool windowClipOnly = true;  // no group or style clip narrower than the window cuts it
};

Ink InkOf(const GuiAuditText& t, const GuiDrawList& list, const Rect& window) {
    Ink ink{&t, {}, {}, {}, true};
    const auto& commands = list.commands();
    for (int i = t.firstCommand; i < t.endCommand && i < int(commands.size()); ++i) {
        const GuiDrawCommand& c = commands[std::size_t(i)];
        if (c.kind != GuiDrawCommand::Kind::Glyphs || c.color.a < 0.15f) continue;
        // A clip that covers the window to within half a pixel cuts nothing more than the window
        // does; a narrower one, such as a scrolling group's, lifts the window rule from this text.
        if (!Inside(window, c.clip, 0.5f)) ink.windowClipOnly = false;
        for (int g = c.firstGlyph; g < c.firstGlyph + c.glyphCount; ++g) {
            const GuiGlyphQuad& q = list.glyphs()[std::size_t(g)];
            Rect whole = OnScreen(c, Rect(q.x, q.y, q.width, q.height));
            Rect shown = Intersect(whole, c.clip);
            // A glyph with no visible part goes into neither list, which keeps whole and shown the
            // same length and in step.
            if (Empty(shown)) continue;
            ink.whole.push_back(whole);
            ink.shown.push_back(shown);
            ink.bounds = Union(ink.bounds, shown);
        }
    }
    return ink;
}

// Whether an opaque enough rect drawn between two commands hides `area`.
bool HiddenBetween(const GuiDrawList& list, int from, int to, const Rect& area) {
    const auto& commands = list.commands();
    for (int i = from; i < to && i < int(commands.size()); ++i) {
        const GuiDrawCommand& c = commands[std::size_t(i)];
        if (c.kind == GuiDrawCommand::Kind::Glyphs || c.color.a < 0.6f) continue;
        if (c.borders.x > 0 || c.borders.y > 0) continue;  // a rim hides only its edge
        // One rect must cover the area by itself; two that each cover half do not add up.
        if (Inside(area, Intersect(OnScreen(c, c.rect), c.clip), 0)) return true;
    }
    return false;
}

// The first place two texts' shown glyphs meet, if any.
std::optional<Rect> Meeting(const Ink& a, const Ink& b, float slack) {
    for (const Rect& ga : a.shown) {
        // A cheap test against the other text's bounds spares the inner loop for glyphs nowhere
        // near it.
        if (Empty(Intersect(ga, b.bounds))) continue;
        for (const Rect& gb : b.shown) {
            // Each box loses slack on every side, so an overlap must exceed twice the slack both
            // ways. With slack 0.5, x from 0 to 10 and from 9.2 to 19.2 become 0.5 to 9.5 and 9.7
            // to 18.7, which do not meet.
            Rect m = Intersect(Rect(ga.x + slack, ga.y + slack, ga.width - 2 * slack, ga.height - 2 * slack),
                               Rect(gb.x + slack, gb.y + slack, gb.width - 2 * slack, gb.height - 2 * slack));
            if (!Empty(m)) return m;
        }
    }
    return std::nullopt;
}

// A control's label: the text drawn most inside it.
std::string LabelOf(const Rect& control, const std::vector<GuiAuditText>& texts) {
    const GuiAuditText* best = nullptr;
    float bestArea = 0;
    for (const GuiAuditText& t : texts) {
        Rect m = Intersect(t.owner, control);
        float area = m.width * m.height;
        // The strict comparison keeps the earliest text when two cover the control equally.
        if (!Empty(m) && area > bestArea) {
            bestArea = area;
            best = &t;
        }
    }
    return best ? best->text : std::string("(no text)");
}

bool SameRect(const Rect& a, const Rect& b, float tolerance) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.width - b.width) <= tolerance && std::abs(a.height - b.height) <= tolerance;
}

void CheckTexts(const DrawnScreen& s, float scale, const std::vector<Ink>& inks, std::vector<Breach>& out) {
    Rect window(0, 0, float(s.width), float(s.height));
    float tolerance = 1.5f * scale;
    // A glyph's anti-aliased rim may touch its clip without the cut showing.
    float cutTolerance = 1.0f * scale;
    for (const Ink& ink : inks) {
        const GuiAuditText& t = *ink.text;
        if (ink.shown.empty()) continue;
        // The two rules exclude each other: a clipping text is judged by its recorded cut, any
        // other by where its ink falls. At scale 1 a cut of 1.2 is over the tolerance and is
        // reported as "by 2 px".
        if (t.clips && t.cut > cutTolerance) {
            out.push_back({Breach::Kind::CutGlyph, t.text, t.cut >= 1e9f ? "glyphs left out" : "by " + std::to_string(int(std::ceil(t.cut))) + " px", t.owner, ink.bounds});
        } else if (!t.clips && !Inside(ink.bounds, t.owner, tolerance)) {
            out.push_back({Breach::Kind::OutsideRect, t.text, {}, t.owner, ink.bounds});
        }
        // Measured on the whole boxes, because the shown ones have already been trimmed by the
        // clip. This is apart from the rule above, so one text can yield two breaches.
        if (ink.windowClipOnly) {
            Rect whole;
            for (const Rect& g : ink.whole) whole = Union(whole, g);
            if (!Inside(whole, window, 1)) out.push_back({Breach::Kind::OutsideWindow, t.text, {}, whole, window});
        }
    }
    for (std::size_t i = 0; i < inks.size(); ++i) {
        for (std::size_t j = i + 1; j < inks.size(); ++j) {
            const Ink &a = inks[i], &b = inks[j];
            if (a.shown.empty() || b.shown.empty() || Empty(Intersect(a.bounds, b.bounds))) continue;
            // A text drawn twice a little apart is its own shadow or outline.
            if (a.text->text == b.text->text && std::abs(a.bounds.x - b.bounds.x) <= 3 * scale &&
                std::abs(a.bounds.y - b.bounds.y) <= 3 * scale)
                continue;
            auto m = Meeting(a, b, 0.5f * scale);
            // A fill or picture drawn after the first text and before the second may hide the
            // first where they meet, as when a sheet opens over a label; then only the second is
            // seen there.
            if (!m || HiddenBetween(*s.list, a.text->endCommand, b.text->firstCommand, *m)) continue;
            out.push_back({Breach::Kind::TextOverlap, a.text->text, b.text->text, a.bounds, b.bounds});
        }
    }
}

// A picture or fill drawn over part of a text: a figure standing on a label
// hides some of its letters. Whatever covers the whole text (a sheet over
// the screen under it) hides it on purpose.
void CheckCoveredTexts(const DrawnScreen& s, const std::vector<Ink>& inks, std::vector<Breach>& out) {
    const auto& commands = s.list->commands();
    for (const Ink& ink : inks) {
        if (ink.shown.empty()) continue;
        // Starts after the text's last command, since whatever was drawn earlier lies under it.
        for (int k = ink.text->endCommand; k < int(commands.size()); ++k) {
            const GuiDrawCommand& d = commands[std::size_t(k)];
            if (d.kind == GuiDrawCommand::Kind::Glyphs || d.color.a < 0.6f) continue;
            if (d.borders.x > 0 || d.borders.y > 0) continue;
            Rect r = Intersect(OnScreen(d, d.rect), d.clip);
            if (Empty(Intersect(r, ink.bounds)) || Inside(ink.bounds, r, 0)) continue;
            bool hides = false;
            for (const Rect& g : ink.shown) {
                Rect m = Intersect(g, r);
                // One glyph losing 40% of its visible area is enough: for a 10 by 20 glyph, a
                // strip 4 wide over its full height. Lighter contact with the letters is let pass.
                if (m.width * m.height >= 0.4f * g.width * g.height) hides = true;
            }
            if (!hides) continue;
            out.push_back({Breach::Kind::TextCovered, ink.text->text, d.texture ? "picture" : "fill", ink.bounds, r});
            // One breach per text, naming the first thing that hides part of it.
            break;
        }
    }
}

void CheckControls(const DrawnScreen& s, float scale, std::vector<Breach>& out) {
    Rect window(0, 0, float(s.width), float(s.height));
    const auto& commands = s.list->commands();
    for (std::size_t i = 0; i < s.controls.size(); ++i) {
        const GuiAuditControl& c = s.controls[i];
        // The part left by the group's clip is what gets tested, so a control scrolled out of view
        // is skipped and a half-scrolled one is probed at the centre of what shows.
        Rect shown = Intersect(c.rect, c.groupClip);
        if (Empty(shown)) continue;
        Vector2 p = shown.center();
        std::string label = LabelOf(c.rect, s.texts);
        // A backdrop that closes the sheet on a press outside it covers the window by design.
        bool backdrop = c.rect.width * c.rect.height >= 0.8f * window.width * window.height;
        // The safe rect has to be filled in by the caller; left empty, it gives ordinary controls
        // nothing to lie inside.
        if (!backdrop && !Inside(shown, Intersect(s.safe, window), 1))
            out.push_back({Breach::Kind::OutsideSafeArea, label, {}, c.rect, s.safe});
        for (std::size_t j = 0; j < i; ++j) {
            const GuiAuditControl& before = s.controls[j];
            // A control recorded again at the same place, within a pixel, is not taken for a
            // rival.
            if (!before.rect.Contains(p) || SameRect(before.rect, c.rect, 1)) continue;
            out.push_back({Breach::Kind::PressTaken, label, LabelOf(before.rect, s.texts), c.rect, before.rect});
            break;
        }
        // The sheet is drawn over its backdrop on purpose, so a backdrop is held to the press rule
        // above but not to the covering rule below.
        if (backdrop) continue;
        // Drawing that stays within the control's rect plus a small margin, 6 pixels at scale 3,
        // counts as its own face or icon and not as a cover.
        Rect own(c.rect.x - 2 * scale, c.rect.y - 2 * scale, c.rect.width + 4 * scale, c.rect.height + 4 * scale);
        for (int k = c.command; k < int(commands.size()); ++k) {
            const GuiDrawCommand& d = commands[std::size_t(k)];
            if (d.kind == GuiDrawCommand::Kind::Glyphs || d.color.a < 0.5f) continue;
            if (d.borders.x > 0 || d.borders.y > 0) continue;
            Rect r = OnScreen(d, d.rect);
            if (!Intersect(r, d.clip).Contains(p) || Inside(r, own, 0)) continue;
            out.push_back({Breach::Kind::ControlCovered, label, {}, c.rect, r});
            break;
        }
    }
}

}  // namespace

const char* KindName(Breach::Kind kind) {
    // With no default case, a compiler that warns about unhandled enum values can point out a new
    // kind that lacks a name; the "?" is left for values outside the enum.
    switch (kind) {
        case Breach::Kind::OutsideRect: return "glyphs outside their rect";
        case Breach::Kind::CutGlyph: return "text cut at its rect";
        case Breach::Kind::OutsideWindow: return "text outside the window";
        case Breach::Kind::TextOverlap: return "texts overlap";
        case Breach::Kind::PressTaken: return "press taken by an earlier control";
        case Breach::Kind::ControlCovered: return "control covered";
        case Breach::Kind::OutsideSafeArea: return "control outside the safe area";
        case Breach::Kind::TextCovered: return "text partly covered";
    }
    return "?";
}

std::string Describe(const Breach& b) {
    // Only the numbers go through the fixed buffer, where snprintf cuts an overlong result. The
    // texts are joined as strings, so their length does not matter. A rect reads as "[10,20
    // 100x30]": position, then size.
    char rects[160];
    std::snprintf(rects, sizeof rects, "[%.0f,%.0f %.0fx%.0f] [%.0f,%.0f %.0fx%.0f]", b.rect.x, b.rect.y, b.rect.width,
                  b.rect.height, b.otherRect.x, b.otherRect.y, b.otherRect.width, b.otherRect.height);
    std::string s = std::string(KindName(b.kind)) + ": \"" + b.text + "\"";
    if (!b.other.empty()) s += " / \"" + b.other + "\"";
    return s + " " + rects;
}

std::vector<Breach> Check(const DrawnScreen& s) {
    std::vector<Breach> out;
    // Without a draw list the result is empty, the same as for a screen that keeps the rules.
    if (!s.list) return out;
    // The unit is a 390 pixel wide phone, and it never shrinks below 1: 1170x2532 gives 3, while
    // 360x640 stays at 1.
    float scale = std::max(1.0f, float(std::min(s.width, s.height)) / 390.0f);
    Rect window(0, 0, float(s.width), float(s.height));
    std::vector<Ink> inks;
    inks.reserve(s.texts.size());
    // Each Ink points into s.texts, so the texts must stay in place until the passes are done.
    for (const GuiAuditText& t : s.texts) inks.push_back(InkOf(t, *s.list, window));
    CheckTexts(s, scale, inks, out);
    CheckCoveredTexts(s, inks, out);
    CheckControls(s, scale, out);
    return out;
}

}  // namespace vestrel::audit
