#include "engine/gui/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <hb-ft.h>
#include <hb.h>

namespace vestrel {

namespace {
bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::unique_ptr<FontFace> FontFace::Open(FT_Library library, const std::string& path,
                                         const std::string& familySuffix) {
    FT_Face probe = nullptr;
    if (FT_New_Face(library, path.c_str(), -1, &probe) != 0) return nullptr;
    long count = probe->num_faces;
    FT_Done_Face(probe);

    FT_Face chosen = nullptr;
    long chosenIndex = 0;
    for (long i = 0; i < count && !chosen; ++i) {
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), i, &face) != 0) continue;
        std::string family = face->family_name ? face->family_name : "";
        if (familySuffix.empty() || EndsWith(family, familySuffix)) {
            chosen = face;
            chosenIndex = i;
        } else {
            FT_Done_Face(face);
        }
    }
    if (!chosen && FT_New_Face(library, path.c_str(), 0, &chosen) != 0) return nullptr;
    if (!FT_IS_SCALABLE(chosen)) {
        FT_Done_Face(chosen);
        return nullptr;
    }

    std::unique_ptr<FontFace> result(new FontFace());
    result->face_ = chosen;
    result->path_ = path;
    result->index_ = chosenIndex;
    result->unitsPerEm_ = float(chosen->units_per_EM);
    result->ascender_ = float(chosen->ascender);
    result->descender_ = float(-chosen->descender);
    result->lineHeight_ = float(chosen->height);
    // HarfBuzz reads the tables through FreeType's face but scales on its own,
    // in font units, whatever pixel size the rasteriser last set.
    hb_face_t* face = hb_ft_face_create_referenced(chosen);
    result->shaper_ = hb_font_create(face);
    hb_face_destroy(face);
    hb_font_set_scale(result->shaper_, chosen->units_per_EM, chosen->units_per_EM);
    result->buffer_ = hb_buffer_create();
    return result;
}

FontFace::~FontFace() {
    if (buffer_) hb_buffer_destroy(buffer_);
    if (shaper_) hb_font_destroy(shaper_);
    if (face_) FT_Done_Face(face_);
}

std::uint32_t FontFace::GlyphIndex(char32_t ch) const {
    return FT_Get_Char_Index(face_, FT_ULong(ch));
}

int FontFace::Advance(std::uint32_t glyph) {
    auto it = advances_.find(glyph);
    if (it != advances_.end()) return it->second;
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face_, glyph, FT_LOAD_NO_SCALE, &advance) != 0) advance = 0;
    int units = int(advance);
    advances_.emplace(glyph, units);
    return units;
}

void FontFace::Shape(std::u32string_view run, const char* language, std::vector<ShapedGlyph>& out) const {
    out.clear();
    if (run.empty()) return;
    hb_buffer_t* buffer = buffer_;
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(run.data()), int(run.size()), 0,
                        int(run.size()));
    hb_buffer_guess_segment_properties(buffer);
    // Right-to-left and vertical text are not laid out: runs go left to right.
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    if (language && *language) hb_buffer_set_language(buffer, hb_language_from_string(language, -1));
    hb_shape(shaper_, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    out.resize(count);
    for (unsigned i = 0; i < count; ++i)
        out[i] = {info[i].codepoint, int(info[i].cluster), pos[i].x_advance, pos[i].x_offset, pos[i].y_offset};
}

bool FontFace::Rasterize(std::uint32_t glyph, int pixelSize, bool italic, GlyphBitmap& out) {
    out = GlyphBitmap{};
    if (FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixelSize)) != 0) return false;
    if (italic) {
        // About 12 degrees of slant, the usual oblique.
        FT_Matrix shear{0x10000, 0x3800, 0, 0x10000};
        FT_Set_Transform(face_, &shear, nullptr);
    }
    FT_Error error = FT_Load_Glyph(face_, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    if (italic) FT_Set_Transform(face_, nullptr, nullptr);
    if (error != 0) return false;
    if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = face_->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
    out.width = int(bitmap.width);
    out.height = int(bitmap.rows);
    out.left = face_->glyph->bitmap_left;
    out.top = face_->glyph->bitmap_top;
    out.pixels.resize(std::size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
        std::copy(row, row + out.width, out.pixels.begin() + std::ptrdiff_t(y) * out.width);
    }
    return true;
}

}  // namespace vestrel
