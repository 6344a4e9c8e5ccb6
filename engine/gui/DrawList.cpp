/*
 * Records the quads and glyph runs of a repaint and groups them into draw calls. Commands and
 * glyphs live in two arrays, and a glyph command owns a range of the second by index. Sorting
 * moves only commands, so those ranges stay right. Batches refer to commands by position, so they
 * must be planned after the sort and planned again after any change.
 */
#include "engine/gui/DrawList.h"

#include <algorithm>

namespace vestrel {

void DrawList::Clear() {
    commands_.clear();
    glyphs_.clear();
}

void DrawList::AddQuad(const DrawCommand& quad) {
    commands_.push_back(quad);
    commands_.back().kind = DrawCommand::Kind::Quad;
}

void DrawList::BeginGlyphRun(int atlasPage, Color color, const Rect& clip, int depth) {
    if (!commands_.empty()) {
        DrawCommand& last = commands_.back();
        // A run in the same page, colour, clip and depth just continues.
        if (last.kind == DrawCommand::Kind::Glyphs && last.atlasPage == atlasPage && last.color == color &&
            last.clip == clip && last.depth == depth &&
            last.firstGlyph + last.glyphCount == int(glyphs_.size())) {
            // The range check matters after a sort, when the last command may own glyphs that are
            // not at the end of the array.
            return;
        }
    }
    DrawCommand run;
    run.kind = DrawCommand::Kind::Glyphs;
    run.atlasPage = atlasPage;
    run.color = color;
    run.clip = clip;
    run.depth = depth;
    run.firstGlyph = int(glyphs_.size());
    commands_.push_back(run);
}

void DrawList::AddGlyph(const GlyphQuad& glyph) {
    // A glyph with no open run is dropped; a quad closes the run, so text after it needs a new
    // BeginGlyphRun.
    if (commands_.empty() || commands_.back().kind != DrawCommand::Kind::Glyphs) return;
    glyphs_.push_back(glyph);
    ++commands_.back().glyphCount;
}

void DrawList::SortByDepth() {
    auto deeperFirst = [](const DrawCommand& a, const DrawCommand& b) { return a.depth > b.depth; };
    // Most frames draw at one depth: nothing to move then.
    if (std::is_sorted(commands_.begin(), commands_.end(), deeperFirst)) return;
    std::stable_sort(commands_.begin(), commands_.end(), deeperFirst);
}

std::vector<DrawList::Batch> DrawList::PlanBatches() const {
    std::vector<Batch> batches;
    for (int i = 0; i < int(commands_.size()); ++i) {
        const DrawCommand& c = commands_[i];
        if (c.kind == DrawCommand::Kind::Glyphs && c.glyphCount == 0) continue;
        bool needsPage = c.kind == DrawCommand::Kind::Glyphs;
        bool needsTexture = c.kind == DrawCommand::Kind::Quad && c.texture.valid();
        Batch* open = batches.empty() ? nullptr : &batches.back();
        // A batch with no page or texture yet takes the first one it meets. Texture A, glyphs on
        // page 0, a white quad, then texture B gives batches of three commands and one.
        bool fits = open && (!needsPage || open->atlasPage < 0 || open->atlasPage == c.atlasPage) &&
                    (!needsTexture || open->texture.empty() || open->texture == c.texture);
        if (!fits) {
            batches.push_back({i, 0, {}, -1});
            open = &batches.back();
        }
        if (needsPage) open->atlasPage = c.atlasPage;
        if (needsTexture) open->texture = c.texture;
        // Counted as a span from the first command, so empty runs skipped in between are still
        // inside it.
        open->commandCount = i + 1 - open->firstCommand;
    }
    return batches;
}

}  // namespace vestrel
