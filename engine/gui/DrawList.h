#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector4.h"
#include "engine/gui/TextureRef.h"

namespace vestrel {

// One glyph quad in screen pixels with its atlas rectangle in atlas pixels.
struct GlyphQuad {
    float x, y, width, height;
    int atlasX, atlasY, atlasWidth, atlasHeight;
};

// What a repaint pass records, in screen pixels (y down), for the renderer to
// draw in order. Every rect is a signed-distance rounded rectangle: zero radii
// give a plain quad, zero border widths a filled one, and a rim otherwise;
// edges are anti-aliased over one pixel. Clip rects are per command, so they
// do not split batches.
struct DrawCommand {
    enum class Kind : std::uint8_t { Quad, Glyphs };
    Kind kind = Kind::Quad;
    Rect rect;
    Rect uv{0, 0, 1, 1};  // texture coordinates of the rect's bottom-left corner and size (v up)
    Color color = Color::white;
    Vector4 radii;    // top-left, top-right, bottom-right, bottom-left, in pixels
    Vector4 borders;  // left, top, right, bottom, in pixels
    TextureRef texture;
    bool alphaBlend = true;  // false: the texture's own alpha is ignored
    int atlasPage = -1;      // glyph runs
    int firstGlyph = 0, glyphCount = 0;
    Rect clip;
    int depth = 0;
};

class DrawList {
public:
    void Clear();
    void AddQuad(const DrawCommand& quad);
    // Starts a glyph run; AddGlyph appends to the run opened last.
    void BeginGlyphRun(int atlasPage, Color color, const Rect& clip, int depth);
    void AddGlyph(const GlyphQuad& glyph);
    // Stable order from the highest depth to the lowest: lower depth draws on top.
    void SortByDepth();

    const std::vector<DrawCommand>& commands() const { return commands_; }
    const std::vector<GlyphQuad>& glyphs() const { return glyphs_; }
    bool empty() const { return commands_.empty(); }

    // Runs of commands a renderer draws with one call: it binds one user
    // texture and one atlas page at a time, and white quads need neither.
    struct Batch {
        int firstCommand = 0, commandCount = 0;
        TextureRef texture;
        int atlasPage = -1;
    };
    std::vector<Batch> PlanBatches() const;
    int CountBatches() const { return int(PlanBatches().size()); }

private:
    std::vector<DrawCommand> commands_;
    std::vector<GlyphQuad> glyphs_;
};

}  // namespace vestrel
