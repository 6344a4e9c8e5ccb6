/*
 * Edits one line of UTF-8 text: caret, selection, typed and pasted input, and the mapping between
 * a pixel x and a byte index. cursor and select are byte offsets into text, and the selection is
 * whatever lies between them. HandleKey turns keys into moves, insertions and deletions, and
 * returns true after an insertion or deletion. Offsets taken before an edit may not hold after it,
 * since malformed bytes are replaced first.
 */
#include "engine/gui/TextEditor.h"

#include <algorithm>

#include "engine/gui/GUIUtility.h"
#include "engine/core/Utf8.h"

namespace vestrel {

void TextEditor::Begin(int id, const std::string& value) {
    controlId = id;
    text = value;
    cursor = select = text.size();
    scroll = 0;
}

void TextEditor::Sync(const std::string& value) {
    // Caret and selection survive as long as the caller passes back the same text.
    if (value == text) return;
    // The caller replaced the text: keep the caret where it was, on a character boundary.
    text = value;
    // Walks whole characters to the last boundary not past the old caret: caret 2 in a new text of
    // a one-byte and a two-byte character lands on 1.
    std::size_t want = std::min(cursor, text.size()), at = 0, boundary = 0;
    while (at < want) {
        boundary = at;
        Utf8::Next(text, at);
        if (at <= want) boundary = at;
    }
    cursor = select = boundary;
}

std::string TextEditor::SelectedText() const {
    std::size_t a = std::min(cursor, select), b = std::max(cursor, select);
    return text.substr(a, b - a);
}

void TextEditor::SelectAll() {
    select = 0;
    cursor = text.size();
}

// When extending, select stays put as the fixed end of the selection.
void TextEditor::Move(std::size_t to, bool extend) {
    cursor = std::min(to, text.size());
    if (!extend) select = cursor;
}

// A malformed byte shows as one box. Before an edit each becomes a real
// replacement character, so that deleting what stood between such bytes can
// never join them into a character nobody saw, with the caret inside it.
void TextEditor::ReplaceMalformedBytes() {
    static constexpr std::string_view Box = "\xEF\xBF\xBD";
    std::string clean;
    clean.reserve(text.size());
    std::size_t newCursor = std::string::npos, newSelect = std::string::npos;
    bool changed = false;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t start = pos;
        char32_t ch = Utf8::Next(text, pos);
        // The offset is taken before this character is copied, so it includes all growth to its
        // left: a caret after one stray byte goes from 1 to 3. A caret at the very end is never
        // below pos and is set after the loop.
        if (newCursor == std::string::npos && cursor < pos) newCursor = clean.size();
        if (newSelect == std::string::npos && select < pos) newSelect = clean.size();
        // A real replacement character decodes to the same value, so the bytes are compared to
        // tell them apart.
        bool malformed = ch == Utf8::Replacement && std::string_view(text).substr(start, pos - start) != Box;
        if (malformed) {
            clean += Box;
            changed = true;
        } else {
            clean.append(text, start, pos - start);
        }
    }
    if (!changed) return;
    text = std::move(clean);
    cursor = newCursor == std::string::npos ? text.size() : newCursor;
    select = newSelect == std::string::npos ? text.size() : newSelect;
}

bool TextEditor::DeleteSelection() {
    if (!hasSelection()) return false;
    ReplaceMalformedBytes();
    // Read after the replacement, which may have moved both ends.
    std::size_t a = std::min(cursor, select), b = std::max(cursor, select);
    text.erase(a, b - a);
    cursor = select = a;
    return true;
}

bool TextEditor::Insert(std::string_view utf8, int maxLength) {
    // One line: breaks and other control characters are dropped.
    std::string clean;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t ch = Utf8::Next(utf8, pos);
        if (ch >= 0x20 && ch != 0x7F) Utf8::Append(clean, ch);
    }
    if (clean.empty()) return false;
    ReplaceMalformedBytes();
    bool changed = DeleteSelection();
    if (maxLength >= 0) {
        // Room is counted in characters once the selection is gone: in a full field of 10, with 3
        // selected, 3 can go in. A negative maxLength means no limit.
        std::size_t room = std::size_t(maxLength) > Utf8::Count(text) ? maxLength - Utf8::Count(text) : 0;
        clean.resize(Utf8::Prefix(clean, room));
        if (clean.empty()) return changed;
    }
    text.insert(cursor, clean);
    cursor += clean.size();
    select = cursor;
    return true;
}

bool TextEditor::HandleKey(const Event& e, int maxLength) {
    bool extend = e.shift();
    switch (e.keyCode) {
        case KeyCode::LeftArrow:
            // Without shift, an arrow only collapses the selection to the end on its side.
            if (hasSelection() && !extend) Move(std::min(cursor, select), false);
            else Move(Utf8::Previous(text, cursor), extend);
            return false;
        case KeyCode::RightArrow:
            if (hasSelection() && !extend) Move(std::max(cursor, select), false);
            else if (cursor < text.size()) {
                std::size_t next = cursor;
                Utf8::Next(text, next);
                Move(next, extend);
            } else {
                Move(cursor, extend);
            }
            return false;
        case KeyCode::Home: case KeyCode::UpArrow: Move(0, extend); return false;
        case KeyCode::End: case KeyCode::DownArrow: Move(text.size(), extend); return false;
        case KeyCode::Backspace:
            if (DeleteSelection()) return true;
            if (cursor == 0) return false;
            // Selecting the character first lets DeleteSelection keep both ends right while it
            // replaces malformed bytes.
            select = Utf8::Previous(text, cursor);
            return DeleteSelection();
        case KeyCode::Delete:
            if (DeleteSelection()) return true;
            if (cursor >= text.size()) return false;
            select = cursor;
            Utf8::Next(text, select);
            return DeleteSelection();
        default: break;
    }
    // Every shortcut returns from here, so a character that comes with the key is not typed.
    if ((e.control() || e.command())) {
        switch (e.keyCode) {
            case KeyCode::A: SelectAll(); return false;
            case KeyCode::C: if (hasSelection()) GUIUtility::SetSystemCopyBuffer(SelectedText()); return false;
            case KeyCode::X:
                if (!hasSelection()) return false;
                GUIUtility::SetSystemCopyBuffer(SelectedText());
                return DeleteSelection();
            case KeyCode::V: return Insert(GUIUtility::systemCopyBuffer(), maxLength);
            default: return false;
        }
    }
    if (e.character != 0) {
        std::string one;
        Utf8::Append(one, e.character);
        return Insert(one, maxLength);
    }
    return false;
}

// Picks the first glyph whose middle lies right of x: one at 10 with advance 8 is chosen below 14.
// Only the first line counts; if the block has more, an x beyond it gives the offset of that
// line's last glyph.
std::size_t TextEditor::IndexAt(const TextBlock& block, float x, std::size_t textLength) {
    for (const LaidGlyph& g : block.glyphs) {
        if (g.line > 0) break;
        if (x < g.x + g.advance * 0.5f) return std::size_t(g.byteOffset);
    }
    return block.lines.size() > 1 && block.lines[0].glyphCount > 0
               ? std::size_t(block.glyphs[block.lines[0].glyphCount - 1].byteOffset)
               : textLength;
}

// Gives the left edge of the first glyph at or after index, the right edge of the last glyph
// beyond that, and 0 for an empty block.
float TextEditor::XOf(const TextBlock& block, std::size_t index) {
    for (const LaidGlyph& g : block.glyphs) {
        if (std::size_t(g.byteOffset) >= index) return g.x;
    }
    if (block.glyphs.empty()) return 0;
    const LaidGlyph& last = block.glyphs.back();
    return last.x + last.advance;
}

}  // namespace vestrel
