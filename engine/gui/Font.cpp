#include "engine/gui/Font.h"

#include <filesystem>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace vestrel {

namespace {
// The collections hold the Japanese, Korean and both Chinese forms of the same
// glyph set; the Korean form is the game's first language.
constexpr const char* PreferredFamily = " KR";
// A box is a little narrower than an ideograph, as a placeholder should be.
constexpr float MissingAdvanceEm = 0.6f;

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
    faces_.clear();
    if (library_) FT_Done_FreeType(library_);
}

int Font::AddFace(const std::string& path) {
    for (std::size_t i = 0; i < faces_.size(); ++i) {
        if (faces_[i]->path() == path) return int(i);
    }
    if (!library_) return -1;
    auto face = FontFace::Open(library_, path, PreferredFamily);
    if (!face) {
        Log::Warning("GUI font: cannot read " + path);
        return -1;
    }
    faces_.push_back(std::move(face));
    return int(faces_.size() - 1);
}

void Font::Load(const std::vector<std::string>& regular, const std::vector<std::string>& bold) {
    faces_.clear();
    regularChain_.clear();
    boldChain_.clear();
    regularCache_.clear();
    boldCache_.clear();
    ++generation_;
    for (const auto& path : regular) {
        int index = AddFace(path);
        if (index >= 0) regularChain_.push_back(index);
    }
    for (const auto& path : bold) {
        int index = AddFace(path);
        if (index >= 0) boldChain_.push_back(index);
    }
    // Without a bold face, bold text still draws, in the regular weight.
    if (boldChain_.empty()) boldChain_ = regularChain_;
}

GlyphRef Font::Resolve(char32_t ch, bool bold) {
    auto& cache = bold ? boldCache_ : regularCache_;
    auto it = cache.find(ch);
    if (it != cache.end()) return it->second;
    GlyphRef ref;
    for (int index : bold ? boldChain_ : regularChain_) {
        std::uint32_t glyph = faces_[index]->GlyphIndex(ch);
        if (glyph != 0) {
            ref = {index, glyph};
            break;
        }
    }
    cache.emplace(ch, ref);
    return ref;
}

float Font::Advance(GlyphRef glyph, float size) {
    FontFace* f = face(glyph.face);
    if (!f) return MissingAdvanceEm * size;
    return float(f->Advance(glyph.glyph)) * size / f->unitsPerEm();
}

float Font::Kerning(GlyphRef left, GlyphRef right, float size) {
    if (left.face < 0 || left.face != right.face) return 0;
    FontFace* f = face(left.face);
    return float(f->Kerning(left.glyph, right.glyph)) * size / f->unitsPerEm();
}

const FontFace* Font::Primary(bool bold) const {
    const auto& chain = bold ? boldChain_ : regularChain_;
    return chain.empty() ? nullptr : faces_[chain.front()].get();
}

float Font::Ascent(float size, bool bold) const {
    const FontFace* f = Primary(bold);
    return f ? f->ascender() * size / f->unitsPerEm() : 0.9f * size;
}

float Font::LineHeight(float size, bool bold) const {
    const FontFace* f = Primary(bold);
    return f ? f->lineHeight() * size / f->unitsPerEm() : 1.2f * size;
}

}  // namespace vestrel
