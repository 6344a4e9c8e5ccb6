#pragma once
#include <cstdint>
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
    static constexpr int BlockBits = 8;

public:
    static constexpr int PageSize = GuiAtlasPage::Size;
    static constexpr int MaxPages = 8;
    static constexpr int MaxPixelSize = 256;

    explicit FontAtlas(Font& font);
    static FontAtlas& Default();

    // Called between frames: clears the atlas when it filled up or the font changed.
    void BeginFrame();
    // Zero or negative pixel sizes give nothing; sizes above MaxPixelSize are
    // clamped. A glyph already placed is an array index away (Find).
    AtlasGlyph Glyph(GlyphRef ref, int pixelSize, bool italic) {
        if (const AtlasGlyph* known = Find(ref.face, ref.glyph, pixelSize, italic)) return *known;
        return PlaceGlyph(ref, pixelSize, italic);
    }
    // Placed glyphs of one face at one raster size, indexed by glyph in
    // blocks of 256 so a CJK face's 65,536 glyphs cost only the blocks in use.
    struct SizeTable {
        int face = 0, pixelSize = 0;
        bool italic = false;
        std::vector<std::vector<int>> blocks;  // index into placed_, -1 for none yet
    };
    // The table of a face at a raster size, or null before its first glyph:
    // a text looks its glyphs up in it without searching for it each time.
    // It lasts until the next Glyph call that places a glyph.
    const SizeTable* Table(int face, int pixelSize, bool italic) const {
        if (fontGeneration_ != font_.generation()) return nullptr;
        for (const SizeTable& t : tables_) {
            if (t.face == face && t.pixelSize == pixelSize && t.italic == italic) return &t;
        }
        return nullptr;
    }
    // The slots (index into the placed glyphs, -1 for none) of the table's
    // block that holds glyph, or null: a text's glyphs mostly share a block,
    // so it looks the block up once and then indexes it.
    static const int* Block(const SizeTable& t, std::uint32_t glyph) {
        std::size_t block = glyph >> BlockBits;
        return block < t.blocks.size() && !t.blocks[block].empty() ? t.blocks[block].data() : nullptr;
    }
    static std::uint32_t BlockOf(std::uint32_t glyph) { return glyph >> BlockBits; }
    static std::uint32_t InBlock(std::uint32_t glyph) { return glyph & ((1u << BlockBits) - 1); }
    // Valid until the next glyph is placed.
    const AtlasGlyph* placed() const { return placed_.data(); }
    const AtlasGlyph* Find(const SizeTable& t, std::uint32_t glyph) const {
        const int* slots = Block(t, glyph);
        int index = slots ? slots[InBlock(glyph)] : -1;
        return index >= 0 ? &placed_[std::size_t(index)] : nullptr;
    }
    // The hollow box drawn for a character no face has.
    AtlasGlyph MissingBox(int pixelSize);

    const std::vector<GuiAtlasPage>& pages() const { return pages_; }
    std::vector<GuiAtlasPage>& pages() { return pages_; }
    int generation() const { return generation_; }
    Font& font() { return font_; }
    void Clear();

private:
    const AtlasGlyph* Find(int face, std::uint32_t glyph, int pixelSize, bool italic) const {
        if (lastTable_ < 0) return nullptr;
        const SizeTable& t = tables_[std::size_t(lastTable_)];
        if (t.face != face || t.pixelSize != pixelSize || t.italic != italic || fontGeneration_ != font_.generation())
            return nullptr;
        return Find(t, glyph);
    }
    AtlasGlyph PlaceGlyph(GlyphRef ref, int pixelSize, bool italic);
    int& Slot(int face, std::uint32_t glyph, int pixelSize, bool italic);
    AtlasGlyph Place(const GlyphBitmap& bitmap);
    bool Allocate(int width, int height, int& page, int& x, int& y);
    bool AllocateOnPage(GuiAtlasPage& page, int width, int height, int& x, int& y);

    Font& font_;
    int fontGeneration_ = -1;
    std::vector<GuiAtlasPage> pages_;
    std::vector<SizeTable> tables_;
    int lastTable_ = -1;
    std::vector<AtlasGlyph> placed_;
    bool full_ = false;
    int generation_ = 0;
};

}  // namespace vestrel
