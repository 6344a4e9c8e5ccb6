#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/gui/FontFace.h"
#include "engine/gui/GlyphTable.h"
#include "engine/gui/TextLanguage.h"

namespace vestrel {

// A character resolved to a face and glyph; face -1 means no face has it and
// it is drawn as a box.
struct GlyphRef {
    int face = -1;
    std::uint32_t glyph = 0;
    bool missing() const { return face < 0; }
    bool operator==(const GlyphRef&) const = default;
};

// What laying out text needs of a character, worked out once per weight and
// language: its glyph, the glyph's advance in font units, its script (a
// HarfBuzz script tag) and whether shaping leaves it alone, so that a run of
// such characters is its nominal glyphs at their advances (see
// FontFace::ShapedGlyphs).
struct CharGlyph {
    GlyphRef ref{-2, 0};  // face -2: not yet worked out
    int advance = 0;
    std::uint32_t script = 0;
    bool plain = false;
    bool operator==(const CharGlyph&) const = default;
};

// The GUI's one font family: a regular and a bold chain of faces for each
// language (the CJK collection's face of that language first, any fallback
// after), searched in order for each character.
class Font {
public:
    // Noto Sans CJK regular and bold from the asset folder
    // "Fonts/" or the system font folders, DejaVu Sans after it when present.
    static Font& Default();

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Replaces the chains. From a collection each language takes the face of
    // its own region (the Korean, Japanese and Simplified Chinese families),
    // else the first face. Unreadable files are skipped with a warning; with
    // nothing readable every character draws as a box.
    void Load(const std::vector<std::string>& regular, const std::vector<std::string>& bold);
    bool hasFaces() const { return !faces_.empty(); }

    GlyphRef Resolve(char32_t ch, bool bold, TextLanguage language = TextLanguage::Korean) {
        return Glyph(ch, bold, language).ref;
    }
    // An array index once the character has been seen in that weight and language.
    const CharGlyph& Glyph(char32_t ch, bool bold, TextLanguage language) {
        if (const CharGlyph* known = Glyphs(bold, language).Find(ch)) return *known;
        return AddGlyph(ch, bold, language);
    }
    // The characters seen in a weight and language, for a caller that looks
    // up many (Glyph when a character is not found): the table stays in place.
    const GlyphTable<CharGlyph>& Glyphs(bool bold, TextLanguage language) const {
        return glyphs_[bold ? 1 : 0][LanguageIndex(language)];
    }
    FontFace* face(int index) { return index >= 0 && index < int(faces_.size()) ? faces_[index].get() : nullptr; }

    // Metrics in GUI units for a font size.
    float Advance(GlyphRef glyph, float size);
    // A run of characters that all resolved to one face, shaped. Runs seen
    // more than once are cached, so repeated text is not shaped again while
    // text that changes every frame (counters) costs no cache churn. Runs
    // that no lookup of the face would change (see FontFace::ShapedGlyphs) skip
    // HarfBuzz and come out as it would give them. The result lasts until
    // the next call.
    const std::vector<ShapedGlyph>& Shape(int face, std::u32string_view run, TextLanguage language);
    // Shape without the shortcut, for a run known to need HarfBuzz; cached as Shape is.
    const std::vector<ShapedGlyph>& ShapeWithShaper(int face, std::u32string_view run, TextLanguage language);
    static const char* LanguageTag(TextLanguage language);
    // Inline, from the primary face's metrics kept at Load: every text and
    // every styled control asks.
    float Ascent(float size, bool bold) const {
        const PrimaryMetrics& m = primary_[bold ? 1 : 0];
        return m.present ? m.ascender * size / m.unitsPerEm : 0.9f * size;
    }
    float LineHeight(float size, bool bold) const {
        const PrimaryMetrics& m = primary_[bold ? 1 : 0];
        return m.present ? m.lineHeight * size / m.unitsPerEm : 1.2f * size;
    }

    // New on every Load (and never shared with another font's), so caches
    // keyed by glyph refs can drop themselves.
    int generation() const { return generation_; }

private:
    static constexpr int Languages = 3;
    static int LanguageIndex(TextLanguage language) {
        int l = int(language);
        return l < 0 ? 0 : l >= Languages ? Languages - 1 : l;
    }
    const CharGlyph& AddGlyph(char32_t ch, bool bold, TextLanguage language);
    int AddFace(const std::string& path, TextLanguage language);
    const std::vector<int>& Chain(bool bold, TextLanguage language) const;
    static bool ShapeUnshaped(FontFace& face, std::u32string_view run, const char* language,
                              std::vector<ShapedGlyph>& out);
    const FontFace* Primary(bool bold) const;

    FT_Library library_ = nullptr;
    std::vector<std::unique_ptr<FontFace>> faces_;
    std::vector<int> chains_[2][Languages];
    GlyphTable<CharGlyph> glyphs_[2][Languages] = {
        {GlyphTable<CharGlyph>({}), GlyphTable<CharGlyph>({}), GlyphTable<CharGlyph>({})},
        {GlyphTable<CharGlyph>({}), GlyphTable<CharGlyph>({}), GlyphTable<CharGlyph>({})}};
    // Shaped runs, open addressing: slots hold an index into runs_ plus one,
    // 0 for none; runs_ keeps its buffers when the cache starts over.
    struct ShapedRun {
        std::uint64_t hash = 0;
        int face = 0;
        TextLanguage language = TextLanguage::Korean;
        std::u32string chars;
        std::vector<ShapedGlyph> glyphs;
    };
    std::vector<ShapedRun> runs_;
    std::size_t runCount_ = 0;
    std::vector<std::uint32_t> runSlots_;
    void ClearShapedRuns();
    std::vector<ShapedGlyph> scratch_;
    CharGlyph scratchGlyph_;
    // Hashes of runs shaped once, direct-mapped: a run whose hash is here
    // when it comes again goes into the cache.
    std::vector<std::size_t> seenOnce_ = std::vector<std::size_t>(4096, 0);
    int generation_ = 0;
    struct PrimaryMetrics {
        bool present = false;
        float ascender = 0, lineHeight = 0, unitsPerEm = 1;
    };
    PrimaryMetrics primary_[2];  // regular, bold
};

}  // namespace vestrel
