#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector4.h"
#include "engine/render/PropertySheet.h"

namespace vestrel {

class Material;
class Texture;

// std::round (half away from zero) without the library call, which the
// GUI makes for every glyph. Exact for every float.
inline float GuiRound(float x) {
    if (!(x < 8388608.0f && x > -8388608.0f)) return x;  // already whole, or not a number
    float whole = float(static_cast<int>(x));
    float rest = x - whole;
    // Without branches: the halves of glyph positions and colours do not predict.
    whole += float(rest >= 0.5f) - float(rest <= -0.5f);
    return std::copysign(whole, x);
}

// A 2D affine map: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct GuiAffine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    bool operator==(const GuiAffine&) const = default;
};

// One glyph quad in its command's local pixels, with its atlas rectangle in atlas pixels.
struct GuiGlyphQuad {
    float x, y, width, height;
    int atlasX, atlasY, atlasWidth, atlasHeight;
};

// One coverage texture of the GUI's glyph atlas, 8 bits per pixel, rows top first.
struct GuiAtlasPage {
    static constexpr int Size = 1024;
    std::vector<std::uint8_t> pixels;
    // Rows changed since the backend last uploaded the page: [dirtyMin, dirtyMax).
    int dirtyMin = 0, dirtyMax = 0;
    int version = 0;  // bumped on every change, so a backend can tell pages apart
    struct Shelf { int y, height, x; };
    std::vector<Shelf> shelves;
    int nextShelfY = 0;
};

// What a GUI repaint records, for the render backend to draw in order. Rects
// and glyphs are in the command's local pixels; toScreen places them on the
// screen (y down), so a rotated GUI matrix rotates quads, rims and glyphs
// alike. Every rect is a signed-distance rounded rectangle: zero radii give a
// plain quad, zero border widths a filled one, and a rim otherwise; edges are
// anti-aliased over one pixel. The clip is a rect in its own frame
// (clipFromScreen maps screen pixels into it), so rotated groups clip along
// their own edges; clips are per command and do not split batches.
// A Material command draws its rect through a material of its own (a shader
// the GUI program does not know, such as a globe): it breaks the batch, and
// the backend binds the material with the uniforms recorded for that draw.
struct GuiDrawCommand {
    enum class Kind : std::uint8_t { Quad, Glyphs, Material };
    Kind kind = Kind::Quad;
    Rect rect;
    Rect uv{0, 0, 1, 1};  // texture coordinates of the rect's bottom-left corner and size (v up)
    Color color = Color::white;
    Vector4 radii;    // top-left, top-right, bottom-right, bottom-left, in pixels
    Vector4 borders;  // left, top, right, bottom, in pixels
    // Null draws plain white. The GUI holds no reference: the texture must
    // outlive the frame that drew it, as any texture a renderer draws.
    Texture* texture = nullptr;
    bool alphaBlend = true;  // false: the texture's own alpha is ignored
    int atlasPage = -1;      // glyph runs
    int firstGlyph = 0, glyphCount = 0;
    // Material commands: the material (which must outlive the frame, as a
    // texture does) and the list's copy of the values set for this draw.
    const Material* material = nullptr;
    int sheet = -1;
    GuiAffine toScreen;
    Rect clip;
    GuiAffine clipFromScreen;
    int depth = 0;
};

// The part of a material command's rect that shows through its clip: a
// convex polygon of up to eight corners in the rect's unit square (s across,
// t down, 0..1), in the winding of the whole rect, so a backend draws it
// through the same placement and texture coordinates the whole rect would
// have. The plain quads cut along the clip per pixel; a material's shader
// is not ours to cut in, so its geometry is cut instead. Empty (count 0)
// when nothing of it shows.
struct GuiClippedRect {
    Vector2 corners[8];
    int count = 0;
};
void ClipGuiMaterialRect(const GuiDrawCommand& c, GuiClippedRect& out);

class GuiDrawList {
public:
    void Clear();
    void AddQuad(const GuiDrawCommand& quad);
    // A new quad to fill in place, in its default state.
    GuiDrawCommand& AddQuad() { return commands_.emplace_back(Fresh()); }
    // A rect drawn through `material`, with `properties` (copied: the caller
    // may set other values for the next draw) over the material's own.
    GuiDrawCommand& AddMaterialQuad(const Material* material, const PropertySheet& properties);
    const PropertySheet* sheet(const GuiDrawCommand& c) const {
        return c.sheet >= 0 && c.sheet < sheetCount_ ? &sheets_[std::size_t(c.sheet)] : nullptr;
    }
    // Starts a glyph run; AddGlyph appends to the run opened last.
    void BeginGlyphRun(int atlasPage, Color color, const GuiAffine& toScreen, const Rect& clip,
                       const GuiAffine& clipFromScreen, int depth);
    void AddGlyph(const GuiGlyphQuad& glyph) { AddGlyphs(&glyph, 1); }
    void AddGlyphs(const GuiGlyphQuad* glyphs, int count) {
        if (count <= 0) return;
        std::copy(glyphs, glyphs + count, GlyphRoom(count));
        KeepGlyphs(count);
    }
    // Room for `count` glyphs after the last, to be written in place: it
    // lasts until the next call that adds glyphs (opening a run does not).
    GuiGlyphQuad* GlyphRoom(int count) {
        std::size_t need = glyphCount_ + std::size_t(std::max(count, 0));
        if (glyphStore_.size() < need) glyphStore_.resize(std::max(need, 2 * glyphStore_.size()));
        return glyphStore_.data() + glyphCount_;
    }
    // The first `count` glyphs of the room join the run opened last.
    void KeepGlyphs(int count) {
        if (count <= 0 || commands_.empty() || commands_.back().kind != GuiDrawCommand::Kind::Glyphs) return;
        glyphCount_ += std::size_t(count);
        commands_.back().glyphCount += count;
    }
    // Stable order from the highest depth to the lowest: lower depth draws on top.
    void SortByDepth();

    const std::vector<GuiDrawCommand>& commands() const { return commands_; }
    std::span<const GuiGlyphQuad> glyphs() const { return {glyphStore_.data(), glyphCount_}; }
    bool empty() const { return commands_.empty(); }

    // The glyph atlas the runs refer to by page; the backend uploads the
    // changed rows and marks them clean. generation changes when the atlas
    // starts over, so every page is uploaded afresh.
    void SetAtlas(std::vector<GuiAtlasPage>* pages, int generation) {
        atlasPages_ = pages;
        atlasGeneration_ = generation;
    }
    std::vector<GuiAtlasPage>* atlasPages() const { return atlasPages_; }
    int atlasGeneration() const { return atlasGeneration_; }

    // Runs of commands a backend draws with one call: it binds one texture
    // and one atlas page at a time, and white quads need neither. A material
    // command is a batch of its own, and none when nothing of it is inside
    // its clip.
    struct Batch {
        int firstCommand = 0, commandCount = 0;
        Texture* texture = nullptr;
        int atlasPage = -1;
        const Material* material = nullptr;
    };
    // Into `out`, which keeps its room: a backend plans every frame.
    void PlanBatches(std::vector<Batch>& out) const;
    std::vector<Batch> PlanBatches() const {
        std::vector<Batch> batches;
        PlanBatches(batches);
        return batches;
    }
    int CountBatches() const { return int(PlanBatches().size()); }
    int CountQuads() const;

private:
    // Commands start as a copy of this: building one from its member
    // defaults clears its ~190 bytes with a string store, whose start-up
    // costs more than the copy, once per command.
    static const GuiDrawCommand& Fresh() {
        static const GuiDrawCommand fresh{};
        return fresh;
    }
    std::vector<GuiDrawCommand> commands_;
    // Grown and kept across frames; the first glyphCount_ are this frame's.
    std::vector<GuiGlyphQuad> glyphStore_;
    std::size_t glyphCount_ = 0;
    // Kept across frames, so a screen that draws the same materials each
    // frame copies its values into the same storage.
    std::vector<PropertySheet> sheets_;
    int sheetCount_ = 0;
    std::vector<GuiAtlasPage>* atlasPages_ = nullptr;
    int atlasGeneration_ = 0;
};

// The vertices a GPU backend draws a list with, one record per quad (a rect
// or a glyph) in command order, which the backend expands into the quad's
// four corners: 112 bytes a quad, 28 a vertex. Screen pixels, y down. The
// rect's shape goes in half floats (radii and border widths only shade its
// edge) and the colour in 8 bits, as the screen holds it. Built on the CPU
// so that any backend, and the GUI benchmark, can make them without a GPU.
enum GuiVertexMode : std::uint8_t {
    White = 0, Textured = 1, TexturedOpaque = 2, Glyph = 3, TexturedLinear = 4, TexturedLinearOpaque = 5
};
struct GuiVertexQuad {
    // The corner at (s, t) in 0..1 lies at origin + s * across + t * down:
    // a rotated matrix turns the quad, so its edges are vectors.
    float origin[2];  // the top-left corner
    float across[2];  // to the top-right corner
    float down[2];    // to the bottom-left corner
    float uv0[2];     // at the top-left corner
    float uv1[2];     // at the bottom-right corner
    float clip[4];    // x min, y min, x max, y max in the clip's frame
    GuiAffine clipFromScreen;
    float half[2];              // a rect's half size in local pixels; 0 for glyphs
    std::uint8_t color[4];      // r, g, b, a
    std::uint8_t mode;          // GuiVertexMode
    std::uint8_t unused[3];
    std::uint16_t radii[4];    // half floats, pixels: top-left, top-right, bottom-right, bottom-left
    std::uint16_t borders[4];  // half floats, pixels: left, top, right, bottom
};
static_assert(sizeof(GuiVertexQuad) == 112);

struct GuiVertexBuffer {
    std::vector<GuiVertexQuad> quads;
    // quadStart[i]: the first quad of command i; the last entry counts them all.
    std::vector<int> quadStart;
    int quadCount() const { return quadStart.empty() ? 0 : quadStart.back(); }
};
void BuildGuiVertices(const GuiDrawList& list, GuiVertexBuffer& out);

}  // namespace vestrel
