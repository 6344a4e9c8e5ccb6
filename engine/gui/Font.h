#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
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

    GlyphRef Resolve(char32_t ch, bool bold, TextLanguage language = TextLanguage::Korean);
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
    static const char* LanguageTag(TextLanguage language);
    float Ascent(float size, bool bold) const;
    float LineHeight(float size, bool bold) const;

    // Bumped on every Load so caches keyed by glyph refs can drop themselves.
    int generation() const { return generation_; }

private:
    static constexpr int Languages = 3;
    int AddFace(const std::string& path, TextLanguage language);
    const std::vector<int>& Chain(bool bold, TextLanguage language) const;
    static bool ShapeUnshaped(FontFace& face, std::u32string_view run, const char* language,
                              std::vector<ShapedGlyph>& out);
    const FontFace* Primary(bool bold) const;

    FT_Library library_ = nullptr;
    std::vector<std::unique_ptr<FontFace>> faces_;
    std::vector<int> chains_[2][Languages];
    // Not yet resolved: face -2.
    GlyphTable<GlyphRef> resolved_[2][Languages] = {
        {GlyphTable<GlyphRef>({-2, 0}), GlyphTable<GlyphRef>({-2, 0}), GlyphTable<GlyphRef>({-2, 0})},
        {GlyphTable<GlyphRef>({-2, 0}), GlyphTable<GlyphRef>({-2, 0}), GlyphTable<GlyphRef>({-2, 0})}};
    std::unordered_map<std::u32string, std::vector<ShapedGlyph>> shaped_;
    std::u32string shapeKey_;
    std::vector<ShapedGlyph> scratch_;
    // Hashes of runs shaped once, direct-mapped: a run whose hash is here
    // when it comes again goes into the cache.
    std::vector<std::size_t> seenOnce_ = std::vector<std::size_t>(4096, 0);
    int generation_ = 0;
};

}  // namespace vestrel
