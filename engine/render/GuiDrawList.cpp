#include "engine/render/GuiDrawList.h"

#include <algorithm>

#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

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

namespace {
// Textures that decode to linear light when sampled are encoded back.
GuiVertexMode TextureMode(const GuiDrawCommand& c) {
    if (!c.texture) return White;
    bool linear = dynamic_cast<const RenderTexture*>(c.texture) != nullptr;
    if (auto* t2 = dynamic_cast<const Texture2D*>(c.texture)) linear = t2->sRGB || t2->IsFloatFormat();
    if (linear) return c.alphaBlend ? TexturedLinear : TexturedLinearOpaque;
    return c.alphaBlend ? Textured : TexturedOpaque;
}

struct Corner {
    Vector2 local, uv, centred;
};

void PushQuad(std::vector<float>& v, const GuiDrawCommand& c, const Corner (&corners)[4], Vector2 half, float mode,
              bool shaped) {
    const GuiAffine& f = c.clipFromScreen;
    const GuiAffine& t = c.toScreen;
    for (const Corner& k : corners) {
        Vector2 screen = t.Apply(k.local);
        Vector2 clipPos = f.Apply(screen);
        float vertex[] = {screen.x, screen.y, k.uv.x, k.uv.y, c.color.r, c.color.g, c.color.b, c.color.a,
                        shaped ? k.centred.x : 0, shaped ? k.centred.y : 0, shaped ? half.x : 0, shaped ? half.y : 0,
                        c.radii.x, c.radii.y, c.radii.z, c.radii.w,
                        c.borders.x, c.borders.y, c.borders.z, c.borders.w,
                        c.clip.x, c.clip.y, c.clip.xMax(), c.clip.yMax(), clipPos.x, clipPos.y, mode};
        v.insert(v.end(), std::begin(vertex), std::end(vertex));
    }
}

int AddGlyphs(std::vector<float>& v, const GuiDrawList& list, const GuiDrawCommand& c) {
    constexpr float InvPage = 1.0f / float(GuiAtlasPage::Size);
    for (int i = c.firstGlyph; i < c.firstGlyph + c.glyphCount; ++i) {
        const GuiGlyphQuad& q = list.glyphs()[std::size_t(i)];
        float u0 = float(q.atlasX) * InvPage, v0 = float(q.atlasY) * InvPage;
        float u1 = float(q.atlasX + q.atlasWidth) * InvPage, v1 = float(q.atlasY + q.atlasHeight) * InvPage;
        Corner corners[4] = {{{q.x, q.y}, {u0, v0}, {}},
                             {{q.x + q.width, q.y}, {u1, v0}, {}},
                             {{q.x + q.width, q.y + q.height}, {u1, v1}, {}},
                             {{q.x, q.y + q.height}, {u0, v1}, {}}};
        PushQuad(v, c, corners, {}, float(Glyph), false);
    }
    return c.glyphCount;
}

void AddRect(std::vector<float>& v, const GuiDrawCommand& c) {
    const Rect& r = c.rect;
    float hw = r.width * 0.5f, hh = r.height * 0.5f;
    float u0 = c.uv.x, u1 = c.uv.x + c.uv.width;
    float vTop = c.uv.y + c.uv.height, vBottom = c.uv.y;
    Corner corners[4] = {{{r.x, r.y}, {u0, vTop}, {-hw, -hh}},
                         {{r.xMax(), r.y}, {u1, vTop}, {hw, -hh}},
                         {{r.xMax(), r.yMax()}, {u1, vBottom}, {hw, hh}},
                         {{r.x, r.yMax()}, {u0, vBottom}, {-hw, hh}}};
    PushQuad(v, c, corners, {hw, hh}, float(TextureMode(c)), true);
}

}  // namespace

void BuildGuiVertices(const GuiDrawList& list, GuiVertexBuffer& g) {
    g.vertices.clear();
    g.quadStart.assign(list.commands().size() + 1, 0);
    int quads = 0;
    for (std::size_t i = 0; i < list.commands().size(); ++i) {
        const GuiDrawCommand& c = list.commands()[i];
        g.quadStart[i] = quads;
        if (c.kind == GuiDrawCommand::Kind::Glyphs) {
            quads += AddGlyphs(g.vertices, list, c);
        } else {
            AddRect(g.vertices, c);
            ++quads;
        }
    }
    g.quadStart.back() = quads;
}

}  // namespace vestrel
