#include "engine/gui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Utf8.h"

#include <hb.h>

namespace vestrel {

namespace {
bool IsSpace(char32_t ch) { return ch == ' ' || ch == '\t' || ch == 0x3000; }

// Characters a line may not start with (closing punctuation, small kana,
// the prolonged sound mark), after the usual CJK line-breaking rules.
bool NoBreakBefore(char32_t ch) {
    static constexpr char32_t List[] = {
        U'!', U')', U',', U'.', U':', U';', U'?', U']', U'}', U'%',
        U'、', U'。', U'，', U'．', U'：', U'；', U'！', U'？', U'）', U'］', U'｝', U'」', U'』', U'】', U'〉',
        U'》', U'〕', U'ー', U'ぁ', U'ぃ', U'ぅ', U'ぇ', U'ぉ', U'っ', U'ゃ', U'ゅ', U'ょ', U'ァ', U'ィ', U'ゥ',
        U'ェ', U'ォ', U'ッ', U'ャ', U'ュ', U'ョ', U'…', U'・', U'々', U'’', U'”', U'～'};
    return std::find(std::begin(List), std::end(List), ch) != std::end(List);
}

bool NoBreakAfter(char32_t ch) {
    static constexpr char32_t List[] = {U'(', U'[', U'{', U'（', U'［', U'｛', U'「', U'『', U'【',
                                        U'〈', U'《', U'〔', U'‘', U'“'};
    return std::find(std::begin(List), std::end(List), ch) != std::end(List);
}

float TabWidth(Font& font, float size, bool bold) { return 4 * font.Advance(font.Resolve(' ', bold), size); }

struct SourceChar {
    char32_t ch;
    int byteOffset;
};

// A glyph as shaped, before the lines are made.
struct Shaped {
    GlyphRef ref;
    char32_t ch;
    int byteOffset;
    float advance, xOffset, yOffset;
};

hb_script_t ScriptOf(hb_unicode_funcs_t* unicode, char32_t ch) {
    // Most GUI text is ASCII: no table look-up for it.
    if (ch < 0x80) {
        bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
        return letter ? HB_SCRIPT_LATIN : HB_SCRIPT_COMMON;
    }
    return hb_unicode_script(unicode, ch);
}

// Characters of no script of their own (spaces, digits' punctuation, marks)
// stay in the run around them.
bool JoinsAnyScript(hb_script_t script) {
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

// Runs end where the face or the script changes, and after each space, so
// that words shape once and their shaping is cached however the text around
// them changes.
void ShapeText(Font& font, const std::vector<SourceChar>& chars, const TextSettings& settings, float size,
               std::vector<Shaped>& out) {
    static thread_local std::u32string run;
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::size_t i = 0;
    while (i < chars.size()) {
        char32_t ch = chars[i].ch;
        if (ch == '\n' || ch == '\t') {
            float advance = ch == '\t' ? TabWidth(font, size, settings.bold) : 0;
            out.push_back({GlyphRef{}, ch, chars[i].byteOffset, advance, 0, 0});
            ++i;
            continue;
        }
        GlyphRef ref = font.Resolve(ch, settings.bold, settings.language);
        if (ref.missing()) {
            out.push_back({ref, ch, chars[i].byteOffset, font.Advance(ref, size), 0, 0});
            ++i;
            continue;
        }
        std::size_t start = i;
        hb_script_t script = ScriptOf(unicode, ch);
        run.clear();
        while (i < chars.size()) {
            char32_t c = chars[i].ch;
            if (c == '\n' || c == '\t') break;
            if (i > start) {
                if (font.Resolve(c, settings.bold, settings.language).face != ref.face) break;
                hb_script_t s = ScriptOf(unicode, c);
                if (!JoinsAnyScript(s)) {
                    if (JoinsAnyScript(script)) script = s;
                    else if (s != script) break;
                }
            }
            run.push_back(c);
            ++i;
            if (IsSpace(c)) break;
        }
        FontFace* face = font.face(ref.face);
        float scale = size / face->unitsPerEm();
        for (const ShapedGlyph& g : font.Shape(ref.face, run, settings.language)) {
            const SourceChar& source = chars[start + std::size_t(std::clamp(g.cluster, 0, int(run.size()) - 1))];
            // Filled in place: a temporary copied in whole stalls on its own piecewise stores.
            Shaped& shapedGlyph = out.emplace_back();
            shapedGlyph.ref = GlyphRef{ref.face, g.glyph};
            shapedGlyph.ch = source.ch;
            shapedGlyph.byteOffset = source.byteOffset;
            shapedGlyph.advance = float(g.advance) * scale;
            shapedGlyph.xOffset = float(g.xOffset) * scale;
            shapedGlyph.yOffset = -float(g.yOffset) * scale;
        }
    }
}
}  // namespace

bool TextLayout::IsCjk(char32_t ch) {
    return (ch >= 0x1100 && ch <= 0x11FF) ||    // Hangul jamo
           (ch >= 0x2E80 && ch <= 0x9FFF) ||    // radicals, punctuation, kana, ideographs
           (ch >= 0xAC00 && ch <= 0xD7AF) ||    // Hangul syllables
           (ch >= 0xF900 && ch <= 0xFAFF) ||    // compatibility ideographs
           (ch >= 0xFF00 && ch <= 0xFFEF) ||    // full-width forms
           (ch >= 0x20000 && ch <= 0x3FFFF);    // extension ideographs
}

namespace {
bool IsHangul(char32_t ch) {
    return (ch >= 0x1100 && ch <= 0x11FF) || (ch >= 0x3130 && ch <= 0x318F) || (ch >= 0xAC00 && ch <= 0xD7AF);
}
}  // namespace

bool TextLayout::CanBreakBetween(char32_t before, char32_t after) {
    if (IsSpace(after)) return false;  // spaces hang at the end of a line
    if (IsSpace(before)) return true;
    if (NoBreakBefore(after) || NoBreakAfter(before)) return false;
    // Korean sets words apart with spaces and keeps them whole, as Latin does;
    // a word too long for the line still breaks between syllables.
    if (IsHangul(before) && IsHangul(after)) return false;
    if (IsCjk(before) || IsCjk(after)) return true;
    return before == '-' && !IsSpace(after);
}

void TextLayout::Layout(Font& font, std::string_view text, const TextSettings& settings, TextBlock& out) {
    out.glyphs.clear();
    out.lines.clear();
    float size = std::isfinite(settings.size) ? std::clamp(settings.size, 1.0f, 1024.0f) : 14.0f;
    float wrap = std::isfinite(settings.wrapWidth) ? settings.wrapWidth : 0;
    out.lineHeight = font.LineHeight(size, settings.bold);
    out.ascent = font.Ascent(size, settings.bold);
    out.width = 0;

    std::size_t end = Utf8::Prefix(text, MaxCharacters);
    out.byteLength = int(end);
    static thread_local std::vector<SourceChar> chars;
    static thread_local std::vector<Shaped> shaped;
    chars.clear();
    shaped.clear();
    for (std::size_t pos = 0; pos < end;) {
        int offset = int(pos);
        char32_t ch = Utf8::Next(text, pos);
        if (ch != '\r') chars.push_back({ch, offset});
    }
    ShapeText(font, chars, settings, size, shaped);

    int lineStart = 0;       // first glyph of the current line
    int breakAt = -1;        // glyph that may start the next line
    float x = 0;
    char32_t previousCh = 0;

    // Spaces at a wrap hang past the width; elsewhere they take their room.
    auto closeLine = [&](int endGlyph, bool wrapped) {
        TextLine line{lineStart, endGlyph - lineStart, 0};
        for (int i = endGlyph - 1; i >= lineStart; --i) {
            const LaidGlyph& g = out.glyphs[i];
            if (g.ch == '\n') continue;
            if (!wrapped || !IsSpace(g.ch)) {
                line.width = g.x + g.advance;
                break;
            }
        }
        out.width = std::max(out.width, line.width);
        out.lines.push_back(line);
    };

    for (const Shaped& item : shaped) {
        char32_t ch = item.ch;
        if (ch == '\n') {
            // The break keeps a zero-width glyph so a caret can sit on it.
            out.glyphs.push_back({GlyphRef{}, ch, x, 0, int(out.lines.size()), item.byteOffset});
            closeLine(int(out.glyphs.size()), false);
            lineStart = int(out.glyphs.size());
            breakAt = -1;
            x = 0;
            previousCh = 0;
            continue;
        }
        float advance = item.advance;
        int index = int(out.glyphs.size());
        // Break opportunities matter only to wrapping; most GUI text does not wrap.
        if (wrap > 0 && previousCh != 0 && CanBreakBetween(previousCh, ch)) breakAt = index;

        // Again after a wrap: the word carried to the new line may itself leave
        // no room for this glyph, and then breaks before it.
        while (wrap > 0 && !IsSpace(ch) && x + advance > wrap && index > lineStart) {
            int start = breakAt > lineStart ? breakAt : index;
            closeLine(start, true);
            float shift = start < index ? out.glyphs[start].x : x;
            for (int i = start; i < index; ++i) {
                out.glyphs[i].x -= shift;
                out.glyphs[i].line = int(out.lines.size());
            }
            x -= shift;
            if (start == index) x = 0;
            lineStart = start;
            breakAt = -1;
        }
        LaidGlyph& laid = out.glyphs.emplace_back();
        laid.ref = item.ref;
        laid.ch = ch;
        laid.x = x;
        laid.advance = advance;
        laid.line = int(out.lines.size());
        laid.byteOffset = item.byteOffset;
        laid.xOffset = item.xOffset;
        laid.yOffset = item.yOffset;
        x += advance;
        previousCh = ch;
    }
    closeLine(int(out.glyphs.size()), false);
}

}  // namespace vestrel
