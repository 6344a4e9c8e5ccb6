#include "engine/gui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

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

// Characters of no script of their own (spaces, digits' punctuation, marks)
// stay in the run around them.
bool JoinsAnyScript(std::uint32_t script) {
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

// The characters of a text up to a byte limit, carriage returns left out.
struct CharReader {
    std::string_view text;
    std::size_t pos = 0, end = 0;
    bool Next(char32_t& ch, int& offset) {
        while (pos < end) {
            offset = int(pos);
            unsigned char lead = static_cast<unsigned char>(text[pos]);
            if (lead < 0x80) ch = char32_t(text[pos++]);
            else if (!ThreeBytes(lead, ch)) ch = Utf8::Next(text, pos);
            if (ch != '\r') return true;
        }
        return false;
    }
    // A well-formed three-byte sequence (Hangul, kana, ideographs) decoded
    // here as Utf8::Next would; anything else is left to it.
    bool ThreeBytes(unsigned char lead, char32_t& ch) {
        if ((lead >> 4) != 0xE || pos + 3 > text.size()) return false;
        unsigned char b1 = static_cast<unsigned char>(text[pos + 1]), b2 = static_cast<unsigned char>(text[pos + 2]);
        if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return false;
        char32_t cp = (char32_t(lead & 0x0F) << 12) | (char32_t(b1 & 0x3F) << 6) | char32_t(b2 & 0x3F);
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        ch = cp;
        pos += 3;
        return true;
    }
};

// Glyphs written by index into a vector sized ahead, which a push per
// glyph would cost several times over. Shaping may give more glyphs than
// characters, so the room is checked.
struct GlyphWriter {
    std::vector<LaidGlyph>& out;
    std::size_t count = 0;
    std::size_t room = out.size();  // kept: a vector's size divides by the record's size
    // A glyph of a shaped run, at no pen position yet.
    void Add(GlyphRef ref, char32_t ch, int byteOffset, const ShapedGlyph& g, float scale) {
        if (count == room) {
            out.resize(2 * count + 16);
            room = out.size();
        }
        LaidGlyph& laid = out[count++];
        laid.ref = ref;
        laid.ch = ch;
        laid.byteOffset = byteOffset;
        laid.advance = float(g.advance) * scale;
        laid.xOffset = float(g.xOffset) * scale;
        laid.yOffset = -float(g.yOffset) * scale;
    }
    LaidGlyph& back() { return out[count - 1]; }
    // Room for `more` glyphs written by index.
    void Reserve(std::size_t more) {
        if (count + more <= room) return;
        out.resize(2 * (count + more) + 16);
        room = out.size();
    }
};

// Glyphs in text order, at no pen position yet, of text[begin, end). Runs
// end where the face or the script changes, and after each space, so that
// words shape once and their shaping is cached however the text around them
// changes. Each run is first set as its nominal glyphs; one with a character
// that shaping may change (see CharGlyph::plain) is then shaped instead.
void ShapeSpan(Font& font, std::string_view text, std::size_t begin, std::size_t end, const TextSettings& settings,
               float size, std::vector<LaidGlyph>& out, GlyphWriter& writer) {
    static thread_local std::u32string run;
    static thread_local std::vector<std::pair<char32_t, int>> sources;
    const GlyphTable<CharGlyph>& table = font.Glyphs(settings.bold, settings.language);
    auto lookUp = [&](char32_t c) -> const CharGlyph& {
        if (const CharGlyph* known = table.Find(c)) return *known;
        return font.Glyph(c, settings.bold, settings.language);
    };
    // No more nominal glyphs than characters, nor characters than bytes:
    // the room is made once and the nominal glyphs written without a check.
    writer.Reserve(end - begin);
    CharReader reader{text, begin, end};
    char32_t ch = 0;
    int offset = 0;
    bool more = reader.Next(ch, offset);
    while (more) {
        if (ch == '\n' || ch == '\t') {
            float advance = ch == '\t' ? TabWidth(font, size, settings.bold) : 0;
            writer.Add(GlyphRef{}, ch, offset, ShapedGlyph{}, 0);
            writer.back().advance = advance;
            writer.back().yOffset = 0;
            more = reader.Next(ch, offset);
            continue;
        }
        CharGlyph glyph = lookUp(ch);
        if (glyph.ref.missing()) {
            writer.Add(glyph.ref, ch, offset, ShapedGlyph{}, 0);
            writer.back().advance = font.Advance(glyph.ref, size);
            writer.back().yOffset = 0;
            more = reader.Next(ch, offset);
            continue;
        }
        int face = glyph.ref.face;
        float scale = size / font.face(face)->unitsPerEm();
        // A nominal glyph's offsets, as a shaped glyph of offset 0 gives them.
        const float xOffset = 0.0f * scale, yOffset = -0.0f * scale;
        std::size_t runStart = writer.count;
        LaidGlyph* laid = out.data() + writer.count;
        std::uint32_t script = glyph.script;
        bool plain = true;
        // The glyph's fields in scalars: a copy of the whole record kept on
        // the stack would be stored in halves and read back whole, which the
        // processor cannot forward, once per glyph.
        std::uint32_t id = glyph.ref.glyph;
        int advance = glyph.advance;
        bool glyphPlain = glyph.plain;
        for (;;) {
            laid->ref.face = face;
            laid->ref.glyph = id;
            laid->ch = ch;
            laid->byteOffset = offset;
            laid->advance = float(advance) * scale;
            laid->xOffset = xOffset;
            laid->yOffset = yOffset;
            ++laid;
            plain = plain && glyphPlain;
            bool space = IsSpace(ch);
            more = reader.Next(ch, offset);
            if (space || !more || ch == '\n' || ch == '\t') break;
            const CharGlyph& next = lookUp(ch);
            if (next.ref.face != face) break;
            if (!JoinsAnyScript(next.script)) {
                if (JoinsAnyScript(script)) script = next.script;
                else if (next.script != script) break;
            }
            id = next.ref.glyph;
            advance = next.advance;
            glyphPlain = next.plain;
        }
        writer.count = std::size_t(laid - out.data());
        if (plain) continue;
        run.clear();
        sources.clear();
        for (std::size_t k = runStart; k < writer.count; ++k) {
            run.push_back(out[k].ch);
            sources.emplace_back(out[k].ch, out[k].byteOffset);
        }
        writer.count = runStart;
        for (const ShapedGlyph& g : font.ShapeWithShaper(face, run, settings.language)) {
            const auto& source = sources[std::size_t(std::clamp(g.cluster, 0, int(run.size()) - 1))];
            writer.Add(GlyphRef{face, g.glyph}, source.first, source.second, g, scale);
        }
        // Shaping may have given more glyphs than characters: room again for
        // the characters left, the one read ahead among them.
        writer.Reserve(end - reader.pos + 1);
    }
}

// Where the piece of text that starts at `pos` ends: after a space, before a
// line break or tab (a piece of its own), or at the end. No run of ShapeSpan
// crosses such an end, so pieces shape alone as they do within the text.
std::size_t PieceEnd(std::string_view text, std::size_t pos, std::size_t end) {
    if (text[pos] == '\n' || text[pos] == '\t') return pos + 1;
    for (std::size_t i = pos; i < end; ++i) {
        char c = text[i];
        if (c == '\n' || c == '\t') return i;
        if (c == ' ') return i + 1;
        // U+3000, the ideographic space
        if (c == '\xE3' && i + 2 < end && text[i + 1] == '\x80' && text[i + 2] == '\x80') return i + 3;
    }
    return end;
}

// Shaped pieces (a word and its space) by their bytes, face weight, language
// and size: text that changes every frame mostly changes in a number beside
// words that stay, and those words come out of here. Direct-mapped and
// bounded; a piece is kept from the second time it is seen, so counters do
// not push the words out, and entries keep their buffers when replaced.
struct PieceCache {
    static constexpr std::size_t Slots = 2048;  // a power of two
    static constexpr std::size_t MaxBytes = 48;
    struct Entry {
        float size = 0;
        bool bold = false;
        TextLanguage language = TextLanguage::Korean;
        std::string bytes;
        std::vector<LaidGlyph> glyphs;  // byte offsets from the piece's start
    };
    // The hashes of a slot's kept piece and of the piece seen there once,
    // side by side and apart from the entries: changing text mostly misses,
    // and a miss then reads one small line instead of a whole entry.
    struct Key {
        std::uint64_t kept = 0, seen = 0;  // 0: none
    };
    std::vector<Entry> entries = std::vector<Entry>(Slots);
    std::vector<Key> keys = std::vector<Key>(Slots);
    const Font* font = nullptr;
    int generation = -1;

    void For(const Font& f) {
        if (font == &f && generation == f.generation()) return;
        font = &f;
        generation = f.generation();
        std::fill(keys.begin(), keys.end(), Key{});
    }
    static std::uint64_t Hash(std::string_view piece, float size, bool bold, TextLanguage language) {
        std::uint32_t sizeBits;
        std::memcpy(&sizeBits, &size, sizeof sizeBits);
        std::uint64_t h = 0xcbf29ce484222325ull ^ sizeBits ^ (std::uint64_t(bold) << 40) ^
                          (std::uint64_t(language) << 48) ^ (std::uint64_t(piece.size()) << 56);
        // Eight bytes a step, and the last few as two overlapping loads (the
        // length is in the seed): a byte at a time, the multiplications of a
        // short word chain into most of a look-up's cost.
        const char* p = piece.data();
        std::size_t n = piece.size();
        auto mix = [&h](std::uint64_t word) {
            h = (h ^ word) * 0x100000001b3ull;
            h ^= h >> 29;
        };
        for (; n >= 8; p += 8, n -= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            mix(word);
        }
        if (n >= 4) {
            std::uint32_t first, last;
            std::memcpy(&first, p, 4);
            std::memcpy(&last, p + n - 4, 4);
            mix(first | (std::uint64_t(last) << 32));
        } else if (n > 0) {
            auto byte = [p](std::size_t i) { return std::uint64_t(static_cast<unsigned char>(p[i])); };
            mix(byte(0) | (byte(n / 2) << 8) | (byte(n - 1) << 16));
        }
        return (h ^ (h >> 31)) | 1;  // 0 marks an empty slot
    }
    const Entry* Find(std::uint64_t hash, std::string_view piece, float size, bool bold, TextLanguage language) const {
        std::size_t slot = hash & (Slots - 1);
        if (keys[slot].kept != hash) return nullptr;
        const Entry& e = entries[slot];
        if (e.size == size && e.bold == bold && e.language == language && e.bytes == piece) return &e;
        return nullptr;
    }
    void Offer(std::uint64_t hash, std::string_view piece, float size, bool bold, TextLanguage language,
               const LaidGlyph* glyphs, std::size_t count, int byteStart) {
        Key& key = keys[hash & (Slots - 1)];
        if (key.seen != hash) {
            key.seen = hash;
            return;
        }
        Entry& e = entries[hash & (Slots - 1)];
        key.kept = hash;
        e.size = size;
        e.bold = bold;
        e.language = language;
        e.bytes.assign(piece);
        e.glyphs.assign(glyphs, glyphs + count);
        for (LaidGlyph& g : e.glyphs) g.byteOffset -= byteStart;
    }
};

// Pen positions and lines of text that does not wrap, set as the glyphs
// come in (lines end only at breaks), so laying out needs no second walk.
struct LinePen {
    TextBlock& block;
    float x = 0;
    int line = 0;
    int lineStart = 0;
    // The line's width is where the pen stands: the last glyph's x plus its
    // advance, and 0 for a line with only its break.
    void Close(int endGlyph) {
        block.width = std::max(block.width, x);
        block.lines.push_back(TextLine{lineStart, endGlyph - lineStart, x});
        ++line;
    }
    void Place(LaidGlyph* glyphs, int first, int end) {
        // In locals: the glyphs' stores could otherwise alias the pen.
        float penX = x;
        int penLine = line;
        for (int index = first; index < end; ++index) {
            LaidGlyph& laid = glyphs[index];
            laid.x = penX;
            laid.line = penLine;
            if (laid.ch == '\n') {
                x = penX;
                Close(index + 1);
                penLine = line;
                lineStart = index + 1;
                penX = 0;
                continue;
            }
            penX += laid.advance;
        }
        x = penX;
    }
};

// A piece of digits alone is a counter's, which changes from frame to frame:
// looking it up among kept pieces would only miss, and offering it would
// take the place of a word's.
bool Digits(std::string_view piece) {
    for (char c : piece) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// The glyphs of text[0, end), a piece at a time; with a pen, placed on their lines too.
void ShapeText(Font& font, std::string_view text, std::size_t end, const TextSettings& settings, float size,
               std::vector<LaidGlyph>& out, LinePen* pen) {
    static PieceCache pieces;
    pieces.For(font);
    if (out.size() < end) out.resize(end);
    GlyphWriter writer{out};
    for (std::size_t pos = 0; pos < end;) {
        std::size_t stop = PieceEnd(text, pos, end);
        std::string_view piece = text.substr(pos, stop - pos);
        std::size_t first = writer.count;
        if (piece.size() > PieceCache::MaxBytes || piece[0] == '\n' || piece[0] == '\t' || Digits(piece)) {
            ShapeSpan(font, text, pos, stop, settings, size, out, writer);
        } else {
            std::uint64_t hash = PieceCache::Hash(piece, size, settings.bold, settings.language);
            if (const PieceCache::Entry* known = pieces.Find(hash, piece, size, settings.bold, settings.language)) {
                writer.Reserve(known->glyphs.size());
                LaidGlyph* laid = out.data() + writer.count;
                writer.count += known->glyphs.size();
                // A kept piece holds no break: the pen only moves on.
                if (pen) {
                    float x = pen->x;
                    int line = pen->line;
                    for (const LaidGlyph& g : known->glyphs) {
                        // Read from the piece, not back from the copy just
                        // stored: the pen's sum would wait on that store.
                        const float advance = g.advance;
                        const int byteOffset = g.byteOffset + int(pos);
                        *laid = g;
                        laid->byteOffset = byteOffset;
                        laid->x = x;
                        laid->line = line;
                        x += advance;
                        ++laid;
                    }
                    pen->x = x;
                } else {
                    for (const LaidGlyph& g : known->glyphs) {
                        *laid = g;
                        laid->byteOffset += int(pos);
                        ++laid;
                    }
                }
                pos = stop;
                continue;
            }
            ShapeSpan(font, text, pos, stop, settings, size, out, writer);
            pieces.Offer(hash, piece, size, settings.bold, settings.language, out.data() + first, writer.count - first,
                         int(pos));
        }
        if (pen) pen->Place(out.data(), int(first), int(writer.count));
        pos = stop;
    }
    out.resize(writer.count);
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
    // The glyphs keep their old records, each overwritten whole as it is laid
    // out, so only room beyond the last text's is made anew.
    out.lines.clear();
    float size = std::isfinite(settings.size) ? std::clamp(settings.size, 1.0f, 1024.0f) : 14.0f;
    float wrap = std::isfinite(settings.wrapWidth) ? settings.wrapWidth : 0;
    out.lineHeight = font.LineHeight(size, settings.bold);
    out.ascent = font.Ascent(size, settings.bold);
    out.width = 0;

    // No more characters than bytes: a short text is laid out whole.
    std::size_t end = text.size() <= std::size_t(MaxCharacters) ? text.size() : Utf8::Prefix(text, MaxCharacters);
    out.byteLength = int(end);
    if (!(wrap > 0)) {
        // Most GUI text does not wrap: lines end only at breaks, and the
        // glyphs are placed as they are shaped.
        LinePen pen{out};
        ShapeText(font, text, end, settings, size, out.glyphs, &pen);
        pen.Close(int(out.glyphs.size()));
        return;
    }
    ShapeText(font, text, end, settings, size, out.glyphs, nullptr);

    int lineIndex = 0;       // the line being laid out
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
        ++lineIndex;
    };

    // Glyphs get their pen positions and lines in place: each one's index
    // is where it was shaped, and a wrap moves only glyphs before it.
    int count = int(out.glyphs.size());
    for (int index = 0; index < count; ++index) {
        char32_t ch = out.glyphs[index].ch;
        if (ch == '\n') {
            // The break keeps a zero-width glyph so a caret can sit on it.
            out.glyphs[index].x = x;
            out.glyphs[index].line = lineIndex;
            closeLine(index + 1, false);
            lineStart = index + 1;
            breakAt = -1;
            x = 0;
            previousCh = 0;
            continue;
        }
        float advance = out.glyphs[index].advance;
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
                out.glyphs[i].line = lineIndex;
            }
            x -= shift;
            if (start == index) x = 0;
            lineStart = start;
            breakAt = -1;
        }
        LaidGlyph& laid = out.glyphs[index];
        laid.x = x;
        laid.line = lineIndex;
        x += advance;
        previousCh = ch;
    }
    closeLine(int(out.glyphs.size()), false);
}

}  // namespace vestrel
