/*
 * Opens a font file through FreeType and answers for one of its faces: character to glyph,
 * advance, shaped run and rendered image. FreeType supplies glyph numbers, advances and pixels,
 * while HarfBuzz shapes in font units from the same face. GlyphIndex, Advance and ShapedGlyphs
 * cache their answers in the object. Shape reuses one buffer and Rasterize changes the size set on
 * the shared FreeType face, so calls on one object must not overlap.
 */
#include "engine/gui/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>

namespace vestrel {

namespace {
// The size test comes first because the unsigned subtraction would wrap around for a string
// shorter than the suffix.
bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// HarfBuzz's default features for left-to-right horizontal text, with the
// Hangul shaper's jamo features; the fraction features apply only around
// a fraction slash, which is never unshaped.
constexpr hb_tag_t Features[] = {
    HB_TAG('a', 'b', 'v', 'm'), HB_TAG('b', 'l', 'w', 'm'), HB_TAG('c', 'c', 'm', 'p'), HB_TAG('l', 'o', 'c', 'l'),
    HB_TAG('m', 'a', 'r', 'k'), HB_TAG('m', 'k', 'm', 'k'), HB_TAG('r', 'l', 'i', 'g'), HB_TAG('c', 'a', 'l', 't'),
    HB_TAG('c', 'l', 'i', 'g'), HB_TAG('c', 'u', 'r', 's'), HB_TAG('d', 'i', 's', 't'), HB_TAG('k', 'e', 'r', 'n'),
    HB_TAG('l', 'i', 'g', 'a'), HB_TAG('r', 'c', 'l', 't'), HB_TAG('r', 'v', 'r', 'n'), HB_TAG('l', 't', 'r', 'a'),
    HB_TAG('l', 't', 'r', 'm'), HB_TAG('r', 'a', 'n', 'd'), HB_TAG('l', 'j', 'm', 'o'), HB_TAG('v', 'j', 'm', 'o'),
    HB_TAG('t', 'j', 'm', 'o')};

// The lookups of those features in one language system of a script, its
// required feature included.
void AddLookups(hb_face_t* face, hb_tag_t table, unsigned script, unsigned system, hb_set_t* lookups) {
    // This value stays in place when the language system has no required feature, and is tested
    // for below.
    unsigned required = HB_OT_LAYOUT_NO_FEATURE_INDEX;
    hb_tag_t requiredTag = 0;
    hb_ot_layout_language_get_required_feature(face, table, script, system, &required, &requiredTag);
    // With no output array the call just returns the total, which sizes the arrays; the extra
    // element leaves room for the required feature.
    unsigned count = hb_ot_layout_language_get_feature_indexes(face, table, script, system, 0, nullptr, nullptr);
    std::vector<unsigned> indexes(count + 1);
    std::vector<hb_tag_t> tags(count + 1);
    hb_ot_layout_language_get_feature_indexes(face, table, script, system, 0, &count, indexes.data());
    hb_ot_layout_language_get_feature_tags(face, table, script, system, 0, &count, tags.data());
    if (required != HB_OT_LAYOUT_NO_FEATURE_INDEX) {
        indexes[count] = required;
        // Borrowing a tag from the list lets the required feature through the filter below, even
        // if its real tag is not there. If it is also listed normally, the set absorbs the
        // duplicate lookups.
        tags[count++] = Features[0];  // always applied, whatever it is
    }
    for (unsigned i = 0; i < count; ++i) {
        // Features that must be asked for, such as small caps (smcp), are skipped: Shape passes no
        // features of its own, so they never run.
        if (std::find(std::begin(Features), std::end(Features), tags[i]) == std::end(Features)) continue;
        // Asks for the count first, then fetches that many lookup indexes.
        unsigned n = hb_ot_layout_feature_get_lookups(face, table, indexes[i], 0, nullptr, nullptr);
        std::vector<unsigned> found(n);
        hb_ot_layout_feature_get_lookups(face, table, indexes[i], 0, &n, found.data());
        for (unsigned lookup : found) hb_set_add(lookups, lookup);
    }
}

}  // namespace

// Returns an object owning the chosen FreeType face. The library stays the caller's and must
// outlive the object, whose destructor still uses the face.
std::unique_ptr<FontFace> FontFace::Open(FT_Library library, const std::string& path,
                                         const std::string& familySuffix) {
    FT_Face probe = nullptr;
    // Face index -1 makes FreeType check the format and report the number of faces without loading
    // one for use.
    if (FT_New_Face(library, path.c_str(), -1, &probe) != 0) return nullptr;
    long count = probe->num_faces;
    FT_Done_Face(probe);

    FT_Face chosen = nullptr;
    long chosenIndex = 0;
    for (long i = 0; i < count && !chosen; ++i) {
        FT_Face face = nullptr;
        // One unreadable face doesn't rule out the others in the collection.
        if (FT_New_Face(library, path.c_str(), i, &face) != 0) continue;
        std::string family = face->family_name ? face->family_name : "";
        if (familySuffix.empty() || EndsWith(family, familySuffix)) {
            chosen = face;
            chosenIndex = i;
        } else {
            FT_Done_Face(face);
        }
    }
    // No family matched, so face 0 is used and chosenIndex is still 0. FT_New_Face fails here if
    // that face cannot be read.
    if (!chosen && FT_New_Face(library, path.c_str(), 0, &chosen) != 0) return nullptr;
    // Rasterize loads outlines and refuses embedded bitmaps, so a bitmap-only face would draw
    // nothing.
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
    // FreeType counts the descender upwards, normally as a negative number; the sign is turned so
    // that -120 is stored as 120.
    result->descender_ = float(-chosen->descender);
    result->lineHeight_ = float(chosen->height);
    // HarfBuzz reads the tables through FreeType's face but scales on its own,
    // in font units, whatever pixel size the rasteriser last set.
    hb_face_t* face = hb_ft_face_create_referenced(chosen);
    result->shaper_ = hb_font_create(face);
    // The HarfBuzz font keeps its own reference to the face, so the local one is released here.
    hb_face_destroy(face);
    // A scale equal to the em size makes HarfBuzz report positions in font units, the same units
    // Advance returns.
    hb_font_set_scale(result->shaper_, chosen->units_per_EM, chosen->units_per_EM);
    result->buffer_ = hb_buffer_create();
    return result;
}

// The HarfBuzz objects go before the FreeType face they read from. The null tests cover an object
// that was not completely set up.
FontFace::~FontFace() {
    if (buffer_) hb_buffer_destroy(buffer_);
    if (shaper_) hb_font_destroy(shaper_);
    if (face_) FT_Done_Face(face_);
}

// Caches the answer for characters the face lacks too, so a glyph of 0 isn't looked up again.
std::uint32_t FontFace::GlyphIndex(char32_t ch) {
    if (const std::uint32_t* known = glyphs_.Find(ch)) return *known;
    std::uint32_t glyph = FT_Get_Char_Index(face_, FT_ULong(ch));
    glyphs_.Set(ch, glyph);
    return glyph;
}

// FT_LOAD_NO_SCALE gives font units, so the result doesn't depend on the size Rasterize last set.
// A failed lookup counts as 0, and negative advances are raised to 0.
int FontFace::Advance(std::uint32_t glyph) {
    if (const int* known = advances_.Find(glyph)) return *known;
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face_, glyph, FT_LOAD_NO_SCALE, &advance) != 0) advance = 0;
    int units = std::max(0, int(advance));
    advances_.Set(glyph, units);
    return units;
}

// Fills out with the glyphs HarfBuzz chose, whose number may differ from the number of characters.
// A ligature of characters 3 and 4 comes back as one glyph with cluster 3.
void FontFace::Shape(std::u32string_view run, const char* language, std::vector<ShapedGlyph>& out) const {
    out.clear();
    if (run.empty()) return;
    hb_buffer_t* buffer = buffer_;
    // Also resets the script, language and direction of the previous run, so they can't leak into
    // this one.
    hb_buffer_clear_contents(buffer);
    // HarfBuzz numbers clusters by position in this array, which makes each cluster an index into
    // run.
    hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(run.data()), int(run.size()), 0,
                        int(run.size()));
    // Picks the script from the characters; the direction and, if one is given, the language are
    // then set explicitly.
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

// Works out the answer once per language tag and keeps it, a null tag counting as the empty one.
// The returned pointer holds until a tag not seen before is added, as that may move the stored
// vectors.
const std::vector<bool>* FontFace::ShapedGlyphs(const char* language) {
    std::string tag = language ? language : "";
    for (const auto& known : shaped_) {
        if (known.first == tag) return known.second.empty() ? nullptr : &known.second;
    }
    // An empty vector is stored as well: it stands for a face where every glyph counts as shaped,
    // and callers see it as null.
    shaped_.emplace_back(tag, FindShapedGlyphs(tag.c_str()));
    return shaped_.back().second.empty() ? nullptr : &shaped_.back().second;
}

std::vector<bool> FontFace::FindShapedGlyphs(const char* language) const {
    hb_face_t* face = hb_font_get_face(shaper_);
    // Legacy kerning and AAT tables shape outside the OpenType lookups, and a
    // variable face may swap a feature's lookups.
    if (hb_ot_var_has_data(face)) return {};
    for (const char* tag : {"kern", "morx", "mort", "kerx", "trak"}) {
        hb_blob_t* blob = hb_face_reference_table(face, hb_tag_from_string(tag, 4));
        // HarfBuzz returns an empty blob for a table the face doesn't have, so the length tells
        // whether it is present.
        bool present = hb_blob_get_length(blob) > 0;
        hb_blob_destroy(blob);
        if (present) return {};
    }
    hb_tag_t languageTags[8];
    // languageCount is the array's capacity on the way in and the number of tags found on the way
    // out; a script count of 0 asks for no script tags.
    unsigned languageCount = 8, scriptCount = 0;
    hb_ot_tags_from_script_and_language(HB_SCRIPT_COMMON, hb_language_from_string(language, -1), &scriptCount,
                                        nullptr, &languageCount, languageTags);
    std::vector<bool> shaped(std::size_t(face_->num_glyphs), false);
    hb_set_t* lookups = hb_set_create();
    hb_set_t* glyphs = hb_set_create();
    for (hb_tag_t table : {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS}) {
        // Lookup indexes are numbered separately in GSUB and GPOS, so one table's set must not
        // carry over. The glyph set does carry over, as either table can mark a glyph.
        hb_set_clear(lookups);
        // Whatever script HarfBuzz settles on, it takes the language's own
        // system of that script or else the script's default, as
        // hb_ot_layout_script_select_language picks.
        unsigned scripts = hb_ot_layout_table_get_script_tags(face, table, 0, nullptr, nullptr);
        for (unsigned script = 0; script < scripts; ++script) {
            // Stays the default system if the script has none for these language tags.
            unsigned system = HB_OT_LAYOUT_DEFAULT_LANGUAGE_INDEX;
            hb_ot_layout_script_select_language(face, table, script, languageCount, languageTags, &system);
            AddLookups(face, table, script, system, lookups);
        }
        // A lookup acts only where its input matches, and every input glyph,
        // the pairs' second glyphs included, is in its input set: glyphs that
        // appear only as context (before, after) or as output change nothing
        // in a run where no glyph is input.
        hb_codepoint_t lookup = HB_SET_VALUE_INVALID;
        while (hb_set_next(lookups, &lookup))
            hb_ot_layout_lookup_collect_glyphs(face, table, lookup, nullptr, glyphs, nullptr, nullptr);
    }
    hb_codepoint_t glyph = HB_SET_VALUE_INVALID;
    while (hb_set_next(glyphs, &glyph)) {
        // A font's tables may name glyphs beyond its glyph count; those are dropped rather than
        // written outside the vector.
        if (glyph < shaped.size()) shaped[glyph] = true;
    }
    hb_set_destroy(glyphs);
    hb_set_destroy(lookups);
    return shaped;
}

// Renders a glyph as 8-bit coverage. On false, out is left empty; a glyph without ink, such as a
// space, can succeed with zero width and height.
bool FontFace::Rasterize(std::uint32_t glyph, int pixelSize, bool italic, GlyphBitmap& out) {
    out = GlyphBitmap{};
    // A width of 0 means the same as the height. The size stays set on the face after the call.
    if (FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixelSize)) != 0) return false;
    if (italic) {
        // About 12 degrees of slant, the usual oblique.
        FT_Matrix shear{0x10000, 0x3800, 0, 0x10000};
        FT_Set_Transform(face_, &shear, nullptr);
    }
    FT_Error error = FT_Load_Glyph(face_, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    // The transform belongs to the face and would slant later upright glyphs, so it is removed
    // before the error is looked at.
    if (italic) FT_Set_Transform(face_, nullptr, nullptr);
    if (error != 0) return false;
    if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = face_->glyph->bitmap;
    // The copy below takes one byte per pixel, which holds for the grey format.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
    out.width = int(bitmap.width);
    out.height = int(bitmap.rows);
    out.left = face_->glyph->bitmap_left;
    out.top = face_->glyph->bitmap_top;
    out.pixels.resize(std::size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        // Rows in FreeType's buffer are pitch bytes apart, which can differ from the width;
        // copying row by row packs them tightly.
        const unsigned char* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
        std::copy(row, row + out.width, out.pixels.begin() + std::ptrdiff_t(y) * out.width);
    }
    return true;
}

}  // namespace vestrel
