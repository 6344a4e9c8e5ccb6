#include "engine/render/GuiDrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// Half float of a value that is finite and not negative, rounded to nearest
// even, the largest half for anything above it.
std::uint16_t Half(float value) {
    if (!(value > 0)) return 0;
    if (value >= 65504.0f) return 0x7BFF;
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    int exponent = int((bits >> 23) & 0xFF) - 127 + 15;
    std::uint32_t mantissa = bits & 0x7FFFFF;
    if (exponent <= 0) {
        // Subnormal halves: shift the mantissa, implicit bit included.
        if (exponent < -10) return 0;
        mantissa |= 0x800000;
        int shift = 14 - exponent;
        std::uint32_t half = mantissa >> shift;
        std::uint32_t rest = mantissa & ((1u << shift) - 1), midway = 1u << (shift - 1);
        if (rest > midway || (rest == midway && (half & 1))) ++half;
        return std::uint16_t(half);
    }
    std::uint32_t half = (std::uint32_t(exponent) << 10) | (mantissa >> 13);
    std::uint32_t rest = mantissa & 0x1FFF;
    if (rest > 0x1000 || (rest == 0x1000 && (half & 1))) ++half;  // a carry into the exponent is right too
    return std::uint16_t(std::min<std::uint32_t>(half, 0x7BFF));
}

std::uint8_t Byte(float unit) { return std::uint8_t(std::lround(std::clamp(unit, 0.0f, 1.0f) * 255.0f)); }

// What the four vertices of a command share.
GuiVertex Shared(const GuiDrawCommand& c, GuiVertexMode mode) {
    GuiVertex v{};
    v.color[0] = Byte(c.color.r);
    v.color[1] = Byte(c.color.g);
    v.color[2] = Byte(c.color.b);
    v.color[3] = Byte(c.color.a);
    v.mode = mode;
    return v;
}

// corners: local position and uv, clockwise from the top left.
void PushQuad(GuiVertex* out, const GuiDrawCommand& c, GuiVertex shared, const float (&corners)[4][4]) {
    static constexpr std::int8_t Signs[4][2] = {{-127, -127}, {127, -127}, {127, 127}, {-127, 127}};
    const GuiAffine& f = c.clipFromScreen;
    const GuiAffine& t = c.toScreen;
    float clipRight = c.clip.xMax(), clipBottom = c.clip.yMax();
    for (int k = 0; k < 4; ++k) {
        GuiVertex& v = out[k];
        v = shared;
        Vector2 screen = t.Apply({corners[k][0], corners[k][1]});
        Vector2 clipPos = f.Apply(screen);
        v.x = screen.x;
        v.y = screen.y;
        v.u = corners[k][2];
        v.v = corners[k][3];
        v.clipEdges[0] = clipPos.x - c.clip.x;
        v.clipEdges[1] = clipPos.y - c.clip.y;
        v.clipEdges[2] = clipRight - clipPos.x;
        v.clipEdges[3] = clipBottom - clipPos.y;
        v.cornerX = Signs[k][0];
        v.cornerY = Signs[k][1];
    }
}

GuiVertex* AddGlyphs(GuiVertex* out, const GuiDrawList& list, const GuiDrawCommand& c) {
    constexpr float InvPage = 1.0f / float(GuiAtlasPage::Size);
    GuiVertex shared = Shared(c, Glyph);
    const GuiGlyphQuad* glyphs = list.glyphs().data() + c.firstGlyph;
    for (int i = 0; i < c.glyphCount; ++i, out += 4) {
        const GuiGlyphQuad& q = glyphs[i];
        float u0 = float(q.atlasX) * InvPage, v0 = float(q.atlasY) * InvPage;
        float u1 = float(q.atlasX + q.atlasWidth) * InvPage, v1 = float(q.atlasY + q.atlasHeight) * InvPage;
        float x1 = q.x + q.width, y1 = q.y + q.height;
        const float corners[4][4] = {{q.x, q.y, u0, v0}, {x1, q.y, u1, v0}, {x1, y1, u1, v1}, {q.x, y1, u0, v1}};
        PushQuad(out, c, shared, corners);
    }
    return out;
}

GuiVertex* AddRect(GuiVertex* out, const GuiDrawCommand& c) {
    const Rect& r = c.rect;
    float u0 = c.uv.x, u1 = c.uv.x + c.uv.width;
    float vTop = c.uv.y + c.uv.height, vBottom = c.uv.y;
    GuiVertex shared = Shared(c, TextureMode(c));
    shared.halfWidth = r.width * 0.5f;
    shared.halfHeight = r.height * 0.5f;
    for (int i = 0; i < 4; ++i) {
        shared.radii[i] = Half(c.radii[i]);
        shared.borders[i] = Half(c.borders[i]);
    }
    const float corners[4][4] = {{r.x, r.y, u0, vTop}, {r.xMax(), r.y, u1, vTop},
                                 {r.xMax(), r.yMax(), u1, vBottom}, {r.x, r.yMax(), u0, vBottom}};
    PushQuad(out, c, shared, corners);
    return out + 4;
}
}  // namespace

void BuildGuiVertices(const GuiDrawList& list, GuiVertexBuffer& g) {
    const auto& commands = list.commands();
    g.quadStart.resize(commands.size() + 1);
    int quads = 0;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        g.quadStart[i] = quads;
        quads += commands[i].kind == GuiDrawCommand::Kind::Glyphs ? commands[i].glyphCount : 1;
    }
    g.quadStart.back() = quads;
    g.vertices.resize(std::size_t(quads) * 4);
    GuiVertex* out = g.vertices.data();
    for (const GuiDrawCommand& c : commands)
        out = c.kind == GuiDrawCommand::Kind::Glyphs ? AddGlyphs(out, list, c) : AddRect(out, c);
}

}  // namespace vestrel
