#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/gui/GposKerning.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace vestrel {

// A rendered glyph image: 8-bit coverage, rows top first.
struct GlyphBitmap {
    int width = 0, height = 0;
    int left = 0, top = 0;  // offset of the image from the pen, y up
    std::vector<std::uint8_t> pixels;
};

// One FreeType face with its cached advances and pair kerning.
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
    // 0 when the face has no glyph for the character.
    std::uint32_t GlyphIndex(char32_t ch) const;
    // In font units.
    int Advance(std::uint32_t glyph);
    int Kerning(std::uint32_t left, std::uint32_t right) const { return kerning_.Adjustment(left, right); }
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
    float unitsPerEm_ = 1000, ascender_ = 880, descender_ = 120, lineHeight_ = 1200;
    std::unordered_map<std::uint32_t, int> advances_;
    GposKerning kerning_;
};

}  // namespace vestrel
