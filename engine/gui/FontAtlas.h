#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/gui/Font.h"
#include "engine/render/GuiDrawList.h"

namespace vestrel {

// Where a rasterised glyph sits in the atlas, and how to place it on the pen.
struct AtlasGlyph {
    int page = -1;  // -1: nothing to draw (a space, or the atlas is full)
    int x = 0, y = 0, width = 0, height = 0;
    int left = 0, top = 0;
};

// Glyphs rendered on demand at the pixel size they are drawn at, packed on
// shelves into a few pages. When the last page fills up the atlas starts over
// at the next frame, so a long session cannot grow it without bound.
class FontAtlas {
public:
    static constexpr int PageSize = GuiAtlasPage::Size;
    static constexpr int MaxPages = 8;
    static constexpr int MaxPixelSize = 256;

    explicit FontAtlas(Font& font);
    static FontAtlas& Default();

    // Called between frames: clears the atlas when it filled up or the font changed.
    void BeginFrame();
    // Zero or negative pixel sizes give nothing; sizes above MaxPixelSize are clamped.
    AtlasGlyph Glyph(GlyphRef ref, int pixelSize, bool italic);
    // The hollow box drawn for a character no face has.
    AtlasGlyph MissingBox(int pixelSize);

    const std::vector<GuiAtlasPage>& pages() const { return pages_; }
    std::vector<GuiAtlasPage>& pages() { return pages_; }
    int generation() const { return generation_; }
    Font& font() { return font_; }
    void Clear();

private:
    AtlasGlyph Place(const GlyphBitmap& bitmap);
    bool Allocate(int width, int height, int& page, int& x, int& y);
    bool AllocateOnPage(GuiAtlasPage& page, int width, int height, int& x, int& y);

    Font& font_;
    int fontGeneration_ = -1;
    std::vector<GuiAtlasPage> pages_;
    std::unordered_map<std::uint64_t, AtlasGlyph> glyphs_;
    bool full_ = false;
    int generation_ = 0;
};

}  // namespace vestrel
