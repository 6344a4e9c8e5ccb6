/*
 * Packs glyph bitmaps into shared texture pages and remembers where each one went. A glyph request
 * that misses the cache goes through Slot, which finds its cell in a table per face, size and
 * slant, then FontFace::Rasterize, then Place, which copies the pixels onto a shelf and records
 * the result in placed_. Tables hold indexes into placed_, so the two are emptied together. When
 * the last page runs out, full_ stops further caching until BeginFrame clears everything; a
 * changed font generation also clears it.
 */
#include "engine/gui/FontAtlas.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace vestrel {

namespace {
constexpr int Padding = 1;  // keeps neighbours out of a glyph's bilinear samples
// Face number under which MissingBox files its box in the size tables, so the box shares the cache
// with real glyphs.
constexpr int MissingFace = 0xFFFF;

// Draws the hollow box in code, so it needs no font. At pixelSize 28 it is 14 wide and 19 high
// with a stroke of 2; the lower bounds keep a hole inside it at tiny sizes.
GlyphBitmap BoxBitmap(int pixelSize) {
    GlyphBitmap box;
    box.width = std::max(3, pixelSize / 2);
    box.height = std::max(4, pixelSize * 7 / 10);
    box.left = std::max(1, pixelSize / 20);
    // Top equals the height, so the box stands on the baseline.
    box.top = box.height;
    int stroke = std::max(1, pixelSize / 14);
    box.pixels.assign(std::size_t(box.width) * box.height, 0);
    for (int y = 0; y < box.height; ++y) {
        for (int x = 0; x < box.width; ++x) {
            bool edge = x < stroke || y < stroke || x >= box.width - stroke || y >= box.height - stroke;
            if (edge) box.pixels[std::size_t(y) * box.width + x] = 255;
        }
    }
    return box;
}
}  // namespace

FontAtlas::FontAtlas(Font& font) : font_(font) {}

FontAtlas& FontAtlas::Default() {
    static FontAtlas atlas(Font::Default());
    return atlas;
}

// Drops every page and placement at once. Any AtlasGlyph kept from before now points at nothing,
// and the raised generation_ lets its holder notice.
void FontAtlas::Clear() {
    pages_.clear();
    tables_.clear();
    // An index into the emptied tables_ would be out of range in Slot and Find.
    lastTable_ = -1;
    placed_.clear();
    full_ = false;
    ++generation_;
}

void FontAtlas::BeginFrame() {
    if (full_ || fontGeneration_ != font_.generation()) {
        // Static, so the warning appears once per process however often an atlas fills up.
        static bool told = false;
        if (full_ && !told) {
            told = true;
            Log::Warning("GUI font atlas full; its glyphs are rendered afresh");
        }
        Clear();
        fontGeneration_ = font_.generation();
    }
}

// First-fit search of the page's shelves, then a new shelf below the last one. Width and height
// include the padding; x and y are set only on success.
bool FontAtlas::AllocateOnPage(GuiAtlasPage& page, int width, int height, int& x, int& y) {
    for (auto& shelf : page.shelves) {
        // A glyph must fill at least three quarters of the shelf's height, so small glyphs don't
        // waste tall shelves: a shelf 20 high takes heights 15 to 20.
        if (height <= shelf.height && height * 4 >= shelf.height * 3 && shelf.x + width <= PageSize) {
            x = shelf.x;
            y = shelf.y;
            shelf.x += width;
            return true;
        }
    }
    if (page.nextShelfY + height > PageSize) return false;
    // The new shelf starts with its x already past this glyph, which sits at x 0.
    page.shelves.push_back({page.nextShelfY, height, width});
    x = 0;
    y = page.nextShelfY;
    page.nextShelfY += height;
    return true;
}

bool FontAtlas::Allocate(int width, int height, int& pageIndex, int& x, int& y) {
    // Too large for even an empty page, so it fails without marking the atlas full; clearing would
    // not help.
    if (width > PageSize || height > PageSize) return false;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (AllocateOnPage(pages_[i], width, height, x, y)) {
            pageIndex = int(i);
            return true;
        }
    }
    // Existing pages were all tried above, so this is the point where clearing becomes necessary.
    if (int(pages_.size()) >= MaxPages) {
        full_ = true;
        return false;
    }
    pages_.emplace_back();
    pages_.back().pixels.assign(std::size_t(PageSize) * PageSize, 0);
    pageIndex = int(pages_.size() - 1);
    return AllocateOnPage(pages_.back(), width, height, x, y);
}

// Copies a bitmap into a page. An empty bitmap or a failed allocation returns page -1 with the
// offsets still set.
AtlasGlyph FontAtlas::Place(const GlyphBitmap& bitmap) {
    AtlasGlyph placed;
    placed.left = bitmap.left;
    placed.top = bitmap.top;
    if (bitmap.width <= 0 || bitmap.height <= 0) return placed;
    int page = -1, x = 0, y = 0;
    // The padding is a blank column on the right and a blank row below, left at the page's initial
    // zero.
    if (!Allocate(bitmap.width + Padding, bitmap.height + Padding, page, x, y)) return placed;
    GuiAtlasPage& target = pages_[page];
    for (int row = 0; row < bitmap.height; ++row) {
        std::copy_n(bitmap.pixels.begin() + std::ptrdiff_t(row) * bitmap.width, bitmap.width,
                    target.pixels.begin() + std::ptrdiff_t(y + row) * PageSize + x);
    }
    // Equal bounds mean no dirty rows yet. Otherwise the range grows to cover both: rows 10 to 20
    // and then 40 to 50 give 10 to 50.
    if (target.dirtyMin == target.dirtyMax) {
        target.dirtyMin = y;
        target.dirtyMax = y + bitmap.height;
    } else {
        target.dirtyMin = std::min(target.dirtyMin, y);
        target.dirtyMax = std::max(target.dirtyMax, y + bitmap.height);
    }
    ++target.version;
    placed.page = page;
    placed.x = x;
    placed.y = y;
    placed.width = bitmap.width;
    placed.height = bitmap.height;
    return placed;
}

// Returns the cell holding a glyph's index into placed_, creating its table and block as needed;
// -1 means not placed yet. The reference dies when a table is added or cleared.
int& FontAtlas::Slot(int face, std::uint32_t glyph, int pixelSize, bool italic) {
    // Text tends to repeat one face and size, so the last table is tried before the search.
    if (lastTable_ < 0 || tables_[std::size_t(lastTable_)].face != face ||
        tables_[std::size_t(lastTable_)].pixelSize != pixelSize || tables_[std::size_t(lastTable_)].italic != italic) {
        lastTable_ = -1;
        for (std::size_t i = 0; i < tables_.size(); ++i) {
            if (tables_[i].face == face && tables_[i].pixelSize == pixelSize && tables_[i].italic == italic)
                lastTable_ = int(i);
        }
        if (lastTable_ < 0) {
            tables_.push_back({face, pixelSize, italic, {}});
            lastTable_ = int(tables_.size() - 1);
        }
    }
    SizeTable& t = tables_[std::size_t(lastTable_)];
    // The high bits choose the block and the low 8 the cell: glyph 1000 is block 3, cell 232.
    std::size_t block = glyph >> BlockBits;
    if (block >= t.blocks.size()) t.blocks.resize(block + 1);
    if (t.blocks[block].empty()) t.blocks[block].assign(std::size_t(1) << BlockBits, -1);
    return t.blocks[block][glyph & ((1u << BlockBits) - 1)];
}

AtlasGlyph FontAtlas::PlaceGlyph(GlyphRef ref, int pixelSize, bool italic) {
    if (ref.missing()) return MissingBox(pixelSize);
    if (pixelSize <= 0) return {};
    pixelSize = std::min(pixelSize, MaxPixelSize);
    // Must run before Slot, since Clear would destroy the table the slot lives in.
    if (fontGeneration_ != font_.generation()) {
        Clear();
        fontGeneration_ = font_.generation();
    }
    int& slot = Slot(ref.face, ref.glyph, pixelSize, italic);
    if (slot >= 0) return placed_[std::size_t(slot)];
    GlyphBitmap bitmap;
    FontFace* face = font_.face(ref.face);
    AtlasGlyph placed;
    // A failed rasterisation leaves placed at page -1, which is cached below like any result, so
    // the glyph is not tried again until the next Clear.
    if (face && face->Rasterize(ref.glyph, pixelSize, italic, bitmap)) placed = Place(bitmap);
    if (!full_) {
        // Place may have added a page but never a table, so slot still stands.
        slot = int(placed_.size());
        placed_.push_back(placed);
    }
    return placed;
}

AtlasGlyph FontAtlas::MissingBox(int pixelSize) {
    if (pixelSize <= 0) return {};
    pixelSize = std::min(pixelSize, MaxPixelSize);
    int& slot = Slot(MissingFace, 0, pixelSize, false);
    if (slot >= 0) return placed_[std::size_t(slot)];
    AtlasGlyph placed = Place(BoxBitmap(pixelSize));
    // When the atlas is full the slot stays -1, so the box is tried again after the atlas is
    // cleared.
    if (!full_) {
        slot = int(placed_.size());
        placed_.push_back(placed);
    }
    return placed;
}

}  // namespace vestrel
