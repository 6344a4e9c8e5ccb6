/*
 * Resolves characters to glyphs through per-weight, per-language chains of faces, and shapes runs
 * of text that share a face. Load fills the chains with indexes into one shared face list, and
 * glyph and run caches hold the same indexes, so they are all dropped together when the faces are
 * replaced. A run first tries a shortcut that needs no shaper, then the run cache, and only then
 * HarfBuzz. Results come back as references into caches or scratch buffers, so callers must use
 * them before asking again.
 */
#include "engine/gui/Font.h"

#include <algorithm>
#include <atomic>
#include <filesystem>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace vestrel {

namespace {
// The collections hold the Japanese, Korean and Chinese forms of the same
// glyph set, one family each.
const char* FamilySuffix(TextLanguage language) {
    switch (language) {
        case TextLanguage::Japanese: return " JP";
        case TextLanguage::SimplifiedChinese: return " SC";
        default: return " KR";
    }
}
constexpr TextLanguage AllLanguages[] = {TextLanguage::Korean, TextLanguage::Japanese, TextLanguage::SimplifiedChinese};
// Shaped runs kept before the cache starts over, and the slots they are
// looked up in (a power of two, at most half full).
constexpr std::size_t ShapeCacheLimit = 16384;
// The power of two lets a mask wrap the index, and the spare half guarantees an empty slot, which
// is what ends a search for an unknown run.
constexpr std::size_t ShapeSlots = 2 * ShapeCacheLimit;

std::uint64_t RunHash(int face, TextLanguage language, std::u32string_view run) {
    std::uint64_t h = 0xcbf29ce484222325ull ^ (std::uint64_t(std::uint32_t(face)) << 8) ^ std::uint64_t(language);
    for (char32_t ch : run) h = (h ^ ch) * 0x100000001b3ull;
    // Multiplying carries bits only upwards, so high bits are folded back into the low ones that
    // choose the slot.
    return h ^ (h >> 29);
}
// A box is a little narrower than an ideograph, as a placeholder should be.
constexpr float MissingAdvanceEm = 0.6f;

// Characters HarfBuzz takes as they are, whatever the script's shaper: no
// decomposition, no mark, no default ignorable, no jamo for the Hangul shaper
// to compose, no fraction slash.
bool ShapesAsItIs(char32_t ch) {
    return (ch >= 0x20 && ch < 0x7F) || (ch >= 0xAC00 && ch <= 0xD7A3) || (ch >= 0x4E00 && ch <= 0x9FFF);
}

// Returns at most one path: the first asset that resolves, else the first system path that is a
// regular file. The error_code overload keeps an unreadable path from throwing.
std::vector<std::string> Existing(std::initializer_list<std::string_view> assetNames,
                                  std::initializer_list<const char*> systemPaths) {
    std::vector<std::string> found;
    for (std::string_view name : assetNames) {
        if (auto path = Resources::Resolve(name, {".ttc", ".otf", ".ttf"})) {
            found.push_back(path->string());
            break;
        }
    }
    if (found.empty()) {
        for (const char* path : systemPaths) {
            std::error_code ec;
            if (std::filesystem::is_regular_file(path, ec)) {
                found.push_back(path);
                break;
            }
        }
    }
    return found;
}
}  // namespace

Font& Font::Default() {
    static Font font;
    static bool loaded = false;
    if (!loaded) {
        // Set before the search, so a machine without the fonts is searched and logged once, not
        // on every call.
        loaded = true;
        auto regular = Existing({"Fonts/NotoSansCJK-Regular"},
                                {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                                 "/usr/share/fonts/opentype/noto-cjk/NotoSansCJK-Regular.ttc"});
        auto bold = Existing({"Fonts/NotoSansCJK-Bold"},
                             {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
                              "/usr/share/fonts/opentype/noto-cjk/NotoSansCJK-Bold.ttc"});
        auto latinRegular = Existing({"Fonts/DejaVuSans"}, {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
        auto latinBold = Existing({"Fonts/DejaVuSans-Bold"}, {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"});
        if (regular.empty()) Log::Error("GUI font: Noto Sans CJK not found; text draws as boxes");
        // Appended last, so these faces serve only characters the CJK face lacks; if that face was
        // not found, they become the primary one.
        regular.insert(regular.end(), latinRegular.begin(), latinRegular.end());
        bold.insert(bold.end(), latinBold.begin(), latinBold.end());
        font.Load(regular, bold);
    }
    return font;
}

Font::Font() {
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        Log::Error("GUI font: FreeType did not start; text draws as boxes");
    }
}

Font::~Font() {
    // Members are destroyed after this body runs, so the faces are released here, while the
    // library they were opened from still exists.
    faces_.clear();
    if (library_) FT_Done_FreeType(library_);
}

const char* Font::LanguageTag(TextLanguage language) {
    switch (language) {
        case TextLanguage::Japanese: return "ja";
        case TextLanguage::SimplifiedChinese: return "zh-Hans";
        default: return "ko";
    }
}

// Returns the face's index in faces_, or -1 if the library or file is unusable.
int Font::AddFace(const std::string& path, TextLanguage language) {
    if (!library_) return -1;
    auto face = FontFace::Open(library_, path, FamilySuffix(language));
    if (!face) {
        Log::Warning("GUI font: cannot read " + path);
        return -1;
    }
    // A single face (no collection) serves every language: keep it once.
    for (std::size_t i = 0; i < faces_.size(); ++i) {
        // Which face of the file was picked is known only after opening it, so a duplicate is
        // opened and then discarded. One plain .ttf asked for by three languages ends up as one
        // entry.
        if (faces_[i]->path() == path && faces_[i]->index() == face->index()) return int(i);
    }
    faces_.push_back(std::move(face));
    return int(faces_.size() - 1);
}

void Font::Load(const std::vector<std::string>& regular, const std::vector<std::string>& bold) {
    // Old glyph refs and shaped runs name faces by index, and those indexes are about to mean
    // other faces.
    faces_.clear();
    ClearShapedRuns();
    std::fill(seenOnce_.begin(), seenOnce_.end(), 0);
    // Unique across fonts, so a cache keyed by font and generation cannot
    // take a font made where another was for the same one.
    static std::atomic<int> loads{0};
    // Counting starts at 1, so 0 means a font that was never loaded.
    generation_ = ++loads;
    for (int weight = 0; weight < 2; ++weight) {
        for (TextLanguage language : AllLanguages) {
            int l = int(language);
            chains_[weight][l].clear();
            glyphs_[weight][l].Clear();
            for (const auto& path : weight ? bold : regular) {
                int index = AddFace(path, language);
                if (index >= 0) chains_[weight][l].push_back(index);
            }
        }
    }
    // Without a bold face, bold text still draws, in the regular weight.
    for (int l = 0; l < Languages; ++l) {
        // Only indexes are copied; both weights then share the same open faces.
        if (chains_[1][l].empty()) chains_[1][l] = chains_[0][l];
    }
    // Must follow the fallback above, so that bold metrics come from the regular face when there
    // is no bold one.
    for (int weight = 0; weight < 2; ++weight) {
        const FontFace* f = Primary(weight == 1);
        primary_[weight] = f ? PrimaryMetrics{true, f->ascender(), f->lineHeight(), f->unitsPerEm()} : PrimaryMetrics{};
    }
}

const std::vector<int>& Font::Chain(bool bold, TextLanguage language) const {
    int l = std::clamp(int(language), 0, Languages - 1);
    return chains_[bold ? 1 : 0][l];
}

const CharGlyph& Font::AddGlyph(char32_t ch, bool bold, TextLanguage language) {
    CharGlyph info;
    // Face -1 replaces the initial -2, so a character no face has is recorded as looked up and
    // missing.
    info.ref = GlyphRef{};
    for (int index : Chain(bold, language)) {
        std::uint32_t glyph = faces_[index]->GlyphIndex(ch);
        // Glyph 0 is a font's "no such character" glyph, so the search moves on to the next face.
        if (glyph != 0) {
            info.ref = {index, glyph};
            break;
        }
    }
    // Most GUI text is ASCII: no table look-up for it.
    if (ch < 0x80) {
        bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
        info.script = letter ? HB_SCRIPT_LATIN : HB_SCRIPT_COMMON;
    } else {
        info.script = hb_unicode_script(hb_unicode_funcs_get_default(), ch);
    }
    if (FontFace* f = face(info.ref.face)) {
        info.advance = f->Advance(info.ref.glyph);
        const std::vector<bool>* shaped = ShapesAsItIs(ch) ? f->ShapedGlyphs(LanguageTag(language)) : nullptr;
        // Without a table from the face, or with a glyph outside it, the character counts as not
        // plain and takes the slower, exact path.
        info.plain = shaped && info.ref.glyph < shaped->size() && !(*shaped)[info.ref.glyph];
    }
    GlyphTable<CharGlyph>& table = glyphs_[bold ? 1 : 0][LanguageIndex(language)];
    table.Set(ch, info);
    if (const CharGlyph* stored = table.Find(ch)) return *stored;
    // Past the table's keys: worked out each time.
    scratchGlyph_ = info;
    // The next character that does not fit the table overwrites this one.
    return scratchGlyph_;
}

const std::vector<ShapedGlyph>& Font::Shape(int faceIndex, std::u32string_view run, TextLanguage language) {
    FontFace* f = face(faceIndex);
    if (!f) {
        scratch_.clear();
        return scratch_;
    }
    if (ShapeUnshaped(*f, run, LanguageTag(language), scratch_)) return scratch_;
    return ShapeWithShaper(faceIndex, run, language);
}

const std::vector<ShapedGlyph>& Font::ShapeWithShaper(int faceIndex, std::u32string_view run, TextLanguage language) {
    FontFace* f = face(faceIndex);
    if (!f) {
        scratch_.clear();
        return scratch_;
    }
    if (runSlots_.empty()) runSlots_.assign(ShapeSlots, 0);
    std::uint64_t hash = RunHash(faceIndex, language, run);
    std::size_t slot = std::size_t(hash) & (ShapeSlots - 1);
    // Linear probing, wrapping at the end. The hash is compared first because it is cheap, then
    // the full key, since different runs can share a hash. If nothing matches, slot is left at the
    // empty place where a new entry can go.
    for (; runSlots_[slot] != 0; slot = (slot + 1) & (ShapeSlots - 1)) {
        const ShapedRun& known = runs_[runSlots_[slot] - 1];
        if (known.hash == hash && known.face == faceIndex && known.language == language && known.chars == run)
            return known.glyphs;
    }
    // Indexed by the upper half of the hash. A run's first sighting only leaves its hash here and
    // is shaped into scratch; the second stores it in the cache. Another run landing on the same
    // entry overwrites it, and the first then has to be seen twice again.
    std::size_t& seen = seenOnce_[std::size_t(hash >> 32) % seenOnce_.size()];
    if (seen != std::size_t(hash)) {
        seen = std::size_t(hash);
        f->Shape(run, LanguageTag(language), scratch_);
        return scratch_;
    }
    if (runCount_ >= ShapeCacheLimit) {
        ClearShapedRuns();
        // The table is now empty, so the slot found by probing is stale and the run goes to its
        // home slot.
        slot = std::size_t(hash) & (ShapeSlots - 1);
    }
    // Entries past runCount_ are left from before a restart and are reused. Growing the vector may
    // move it, so references to earlier results can go stale here.
    if (runCount_ == runs_.size()) runs_.emplace_back();
    ShapedRun& added = runs_[runCount_];
    // Stores the index plus one, because 0 marks a free slot.
    runSlots_[slot] = std::uint32_t(++runCount_);
    added.hash = hash;
    added.face = faceIndex;
    added.language = language;
    added.chars.assign(run);
    f->Shape(run, LanguageTag(language), added.glyphs);
    return added.glyphs;
}

void Font::ClearShapedRuns() {
    std::fill(runSlots_.begin(), runSlots_.end(), 0);
    runCount_ = 0;
}

// Returns true only if the whole run can be built from nominal glyphs. On false, out may hold part
// of the run and must not be used.
bool Font::ShapeUnshaped(FontFace& face, std::u32string_view run, const char* language,
                         std::vector<ShapedGlyph>& out) {
    for (char32_t ch : run) {
        if (!ShapesAsItIs(ch)) return false;
    }
    const std::vector<bool>* shaped = face.ShapedGlyphs(language);
    if (!shaped) return false;
    out.clear();
    for (std::size_t i = 0; i < run.size(); ++i) {
        std::uint32_t glyph = face.GlyphIndex(run[i]);
        // One missing, unknown or flagged glyph sends the whole run to the shaper, since a lookup
        // may involve its neighbours too.
        if (glyph == 0 || glyph >= shaped->size() || (*shaped)[glyph]) return false;
        out.push_back({glyph, int(i), face.Advance(glyph), 0, 0});
    }
    return true;
}

float Font::Advance(GlyphRef glyph, float size) {
    FontFace* f = face(glyph.face);
    if (!f) return MissingAdvanceEm * size;
    // Font units to GUI units: an advance of 500 in a face of 1000 units per em at size 20 gives
    // 10. A missing glyph at that size takes 0.6 * 20 = 12.
    return float(f->Advance(glyph.glyph)) * size / f->unitsPerEm();
}

const FontFace* Font::Primary(bool bold) const {
    // Line metrics come from the Korean chain for every language, so line height does not change
    // with the language. The result is null when that chain is empty.
    const auto& chain = Chain(bold, TextLanguage::Korean);
    return chain.empty() ? nullptr : faces_[chain.front()].get();
}

}  // namespace vestrel
