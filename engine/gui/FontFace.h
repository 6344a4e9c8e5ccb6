#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gui/GlyphTable.h"


typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct hb_font_t hb_font_t;
typedef struct hb_buffer_t hb_buffer_t;

namespace vestrel {

// A rendered glyph image: 8-bit coverage, rows top first.
struct GlyphBitmap {
    int width = 0, height = 0;
    int left = 0, top = 0;  // offset of the image from the pen, y up
    std::vector<std::uint8_t> pixels;
};

// One glyph of a shaped run, in font units; cluster is the index of the
// run character it came from.
struct ShapedGlyph {
    std::uint32_t glyph = 0;
    int cluster = 0;
    int advance = 0;
    int xOffset = 0, yOffset = 0;  // y up, as fonts count
};

// One FreeType face with its cached advances, shaped by HarfBuzz.
class FontFace {
public:
    // Opens the face of a collection whose family name ends with
    // familySuffix (the first face when none does); null when unreadable.
    static std::unique_ptr<FontFace> Open(FT_Library library, const std::string& path,
                                          const std::string& familySuffix);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& path() const { return path_; }
    long index() const { return index_; }  // in its collection
    // 0 when the face has no glyph for the character.
    std::uint32_t GlyphIndex(char32_t ch);
    // In font units.
    int Advance(std::uint32_t glyph);
    // HarfBuzz with the face's default features (kerning, contextual forms,
    // the language's local forms); language is a BCP 47 tag or empty.
    void Shape(std::u32string_view run, const char* language, std::vector<ShapedGlyph>& out) const;
    // For a language tag, which glyphs some lookup of the features HarfBuzz
    // applies by default to horizontal text takes as input, in any script.
    // A run of glyphs none of which is marked (of characters that need no
    // normalising, see Font::Shape) shapes to its nominal glyphs at their
    // advances. Null when the face has tables that shape outside those
    // lookups, so every glyph counts as shaped.
    const std::vector<bool>* ShapedGlyphs(const char* language);
    float unitsPerEm() const { return unitsPerEm_; }
    float ascender() const { return ascender_; }
    float descender() const { return descender_; }
    float lineHeight() const { return lineHeight_; }
    // italic slants the outline, as the faces have no italic of their own.
    bool Rasterize(std::uint32_t glyph, int pixelSize, bool italic, GlyphBitmap& out);

private:
    FontFace() = default;
    FT_Face face_ = nullptr;
    std::string path_;
    long index_ = 0;
    float unitsPerEm_ = 1000, ascender_ = 880, descender_ = 120, lineHeight_ = 1200;
    std::vector<bool> FindShapedGlyphs(const char* language) const;
    GlyphTable<int> advances_{-1};
    GlyphTable<std::uint32_t> glyphs_{0xFFFFFFFF};  // by character
    std::vector<std::pair<std::string, std::vector<bool>>> shaped_;  // by language tag
    hb_font_t* shaper_ = nullptr;
    hb_buffer_t* buffer_ = nullptr;  // reused by every Shape
};

}  // namespace vestrel
