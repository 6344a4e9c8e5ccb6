#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/gui/Font.h"
#include "engine/gui/TextLanguage.h"

namespace vestrel {

struct LaidGlyph {
    GlyphRef ref;
    char32_t ch = 0;
    float x = 0;        // pen position on its line, GUI units
    float advance = 0;
    int line = 0;
    int byteOffset = 0;  // where the character starts in the source text
    // Where the shaper moved the glyph from the pen, GUI units, y down.
    float xOffset = 0, yOffset = 0;
};

struct TextLine {
    int firstGlyph = 0, glyphCount = 0;
    float width = 0;  // without the spaces that hang past a wrap, with any others
};

struct TextBlock {
    std::vector<LaidGlyph> glyphs;
    std::vector<TextLine> lines;
    float width = 0;
    float lineHeight = 0;
    float ascent = 0;
    int byteLength = 0;  // how much of the source was laid out
    float height() const { return lineHeight * float(lines.size()); }
};

struct TextSettings {
    float size = 14;
    TextLanguage language = TextLanguage::Korean;
    bool bold = false;
    bool italic = false;
    float wrapWidth = 0;  // 0 or less: no wrapping
};

// Lines of text in GUI units: runs of one face and script shaped by HarfBuzz
// (kerning and the font's other default features, the language's local
// forms), explicit line breaks,
// and word wrap that breaks Latin and Korean text at spaces, Chinese and
// Japanese text between characters (not before closing punctuation, not
// after opening brackets), and any word longer than the line where it must.
class TextLayout {
public:
    // Longer strings are laid out up to this many characters; the rest is left off.
    static constexpr int MaxCharacters = 20000;

    static void Layout(Font& font, std::string_view text, const TextSettings& settings, TextBlock& out);
    static bool IsCjk(char32_t ch);
    static bool CanBreakBetween(char32_t before, char32_t after);
};

}  // namespace vestrel
