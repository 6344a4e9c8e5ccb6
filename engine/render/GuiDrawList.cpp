#include "engine/render/GuiDrawList.h"

#include <algorithm>

namespace vestrel {

void GuiDrawList::Clear() {
    commands_.clear();
    glyphs_.clear();
}

void GuiDrawList::AddQuad(const GuiDrawCommand& quad) {
    commands_.push_back(quad);
    commands_.back().kind = GuiDrawCommand::Kind::Quad;
}

void GuiDrawList::BeginGlyphRun(int atlasPage, Color color, const GuiAffine& toScreen, const Rect& clip,
                                const GuiAffine& clipFromScreen, int depth) {
    if (!commands_.empty()) {
        GuiDrawCommand& last = commands_.back();
        // A run in the same page, colour, frame, clip and depth just continues.
        if (last.kind == GuiDrawCommand::Kind::Glyphs && last.atlasPage == atlasPage && last.color == color &&
            last.clip == clip && last.depth == depth && last.toScreen == toScreen &&
            last.clipFromScreen == clipFromScreen && last.firstGlyph + last.glyphCount == int(glyphs_.size())) {
            return;
        }
    }
    GuiDrawCommand run;
    run.kind = GuiDrawCommand::Kind::Glyphs;
    run.atlasPage = atlasPage;
    run.color = color;
    run.toScreen = toScreen;
    run.clip = clip;
    run.clipFromScreen = clipFromScreen;
    run.depth = depth;
    run.firstGlyph = int(glyphs_.size());
    commands_.push_back(run);
}

void GuiDrawList::AddGlyph(const GuiGlyphQuad& glyph) {
    if (commands_.empty() || commands_.back().kind != GuiDrawCommand::Kind::Glyphs) return;
    glyphs_.push_back(glyph);
    ++commands_.back().glyphCount;
}

void GuiDrawList::SortByDepth() {
    auto deeperFirst = [](const GuiDrawCommand& a, const GuiDrawCommand& b) { return a.depth > b.depth; };
    // Most frames draw at one depth: nothing to move then.
    if (std::is_sorted(commands_.begin(), commands_.end(), deeperFirst)) return;
    std::stable_sort(commands_.begin(), commands_.end(), deeperFirst);
}

int GuiDrawList::CountQuads() const {
    int quads = 0;
    for (const GuiDrawCommand& c : commands_) quads += c.kind == GuiDrawCommand::Kind::Quad ? 1 : 0;
    return quads;
}

std::vector<GuiDrawList::Batch> GuiDrawList::PlanBatches() const {
    std::vector<Batch> batches;
    for (int i = 0; i < int(commands_.size()); ++i) {
        const GuiDrawCommand& c = commands_[i];
        if (c.kind == GuiDrawCommand::Kind::Glyphs && c.glyphCount == 0) continue;
        bool needsPage = c.kind == GuiDrawCommand::Kind::Glyphs;
        bool needsTexture = c.kind == GuiDrawCommand::Kind::Quad && c.texture;
        Batch* open = batches.empty() ? nullptr : &batches.back();
        bool fits = open && (!needsPage || open->atlasPage < 0 || open->atlasPage == c.atlasPage) &&
                    (!needsTexture || !open->texture || open->texture == c.texture);
        if (!fits) {
            batches.push_back({i, 0, nullptr, -1});
            open = &batches.back();
        }
        if (needsPage) open->atlasPage = c.atlasPage;
        if (needsTexture) open->texture = c.texture;
        open->commandCount = i + 1 - open->firstCommand;
    }
    return batches;
}

}  // namespace vestrel
