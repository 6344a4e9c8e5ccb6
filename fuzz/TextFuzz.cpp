// Text as a player, a save file or a downloaded listing may give it: layout
// in every language, with and without wrapping, keeps each line within its
// width, and editing by keys keeps the caret on the characters shown.
#include <algorithm>
#include <cmath>

#include "engine/core/Utf8.h"
#include "engine/gui/Font.h"
#include "engine/gui/TextEditor.h"
#include "engine/gui/TextLayout.h"
#include "fuzz/FuzzSupport.h"

using namespace vestrel;

namespace {

Event KeyEvent(std::uint8_t b) {
    static const KeyCode keys[] = {KeyCode::Backspace, KeyCode::Delete,    KeyCode::LeftArrow,
                                   KeyCode::RightArrow, KeyCode::Home,     KeyCode::End};
    Event e;
    e.type = EventType::KeyDown;
    if (b < 96) {
        e.keyCode = keys[b % std::size(keys)];
        if (b & 0x10) e.modifiers = EventModifiers::Shift;
    } else {
        e.character = b < 200 ? char32_t(b) : char32_t(0xAC00 + b);
    }
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    if (size < 2) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), std::min<std::size_t>(size - 2, 600));
    TextSettings settings;
    settings.size = 6 + data[0] % 40;
    settings.wrapWidth = data[1] < 40 ? 0 : data[1];
    settings.language = static_cast<TextLanguage>(data[0] % 3);
    settings.bold = data[0] & 0x80;
    TextBlock block;
    TextLayout::Layout(Font::Default(), text, settings, block);
    for (const TextLine& line : block.lines) {
        fuzz::Check(std::isfinite(line.width), "a line width is not finite");
        // Spaces may hang past the width; the ink of a line of two glyphs or
        // more may not.
        float ink = 0;
        int inked = 0;
        for (int i = line.firstGlyph; i < line.firstGlyph + line.glyphCount; ++i) {
            const LaidGlyph& g = block.glyphs[i];
            if (g.ch == ' ' || g.ch == '\t' || g.ch == 0x3000 || g.ch == '\n') continue;
            ink = std::max(ink, g.x + g.advance);
            ++inked;
        }
        if (settings.wrapWidth > 0 && inked > 1)
            fuzz::Check(ink <= settings.wrapWidth + 0.01f, "a wrapped line runs past the width");
    }

    TextEditor editor;
    editor.Begin(1, std::string(text.substr(0, text.size() / 2)));
    for (std::uint8_t b : text.substr(text.size() / 2, 64)) {
        editor.HandleKey(KeyEvent(b), 200);
        fuzz::Check(editor.cursor <= editor.text.size() && editor.select <= editor.text.size(), "caret past the text");
        // The caret stands between the characters the decoder shows.
        std::size_t at = 0;
        while (at < editor.cursor) Utf8::Next(editor.text, at);
        fuzz::Check(at == editor.cursor, "the caret is inside a character");
    }
    return 0;
}
