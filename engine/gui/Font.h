#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/gui/FontFace.h"

namespace vestrel {

// A character resolved to a face and glyph; face -1 means no face has it and
// it is drawn as a box.
struct GlyphRef {
    int face = -1;
    std::uint32_t glyph = 0;
    bool missing() const { return face < 0; }
};

// The GUI's one font family: a regular and a bold chain of faces (the CJK
// faces first, any fallback after), searched in order for each character.
class Font {
public:
    // Noto Sans CJK (Korean forms) regular and bold from the asset folder
    // "Fonts/" or the system font folders, DejaVu Sans after it when present.
    static Font& Default();

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Replaces the chains. Unreadable files are skipped with a warning; with
    // nothing readable every character draws as a box.
    void Load(const std::vector<std::string>& regular, const std::vector<std::string>& bold);
    bool hasFaces() const { return !faces_.empty(); }

    GlyphRef Resolve(char32_t ch, bool bold);
    FontFace* face(int index) { return index >= 0 && index < int(faces_.size()) ? faces_[index].get() : nullptr; }

    // Metrics in GUI units for a font size.
    float Advance(GlyphRef glyph, float size);
    float Kerning(GlyphRef left, GlyphRef right, float size);
    float Ascent(float size, bool bold) const;
    float LineHeight(float size, bool bold) const;

    // Bumped on every Load so caches keyed by glyph refs can drop themselves.
    int generation() const { return generation_; }

private:
    int AddFace(const std::string& path);
    const FontFace* Primary(bool bold) const;

    FT_Library library_ = nullptr;
    std::vector<std::unique_ptr<FontFace>> faces_;
    std::vector<int> regularChain_, boldChain_;
    std::unordered_map<char32_t, GlyphRef> regularCache_, boldCache_;
    int generation_ = 0;
};

}  // namespace vestrel
