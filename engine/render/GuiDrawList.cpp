#include "engine/render/GuiDrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

namespace vestrel {

void GuiDrawList::Clear() {
    commands_.clear();
    glyphCount_ = 0;
    sheetCount_ = 0;
}

GuiDrawCommand& GuiDrawList::AddMaterialQuad(const Material* material, const PropertySheet& properties) {
    GuiDrawCommand& c = commands_.emplace_back(Fresh());
    c.kind = GuiDrawCommand::Kind::Material;
    c.material = material;
    c.sheet = sheetCount_++;
    if (c.sheet < int(sheets_.size())) sheets_[std::size_t(c.sheet)] = properties;
    else sheets_.push_back(properties);
    return c;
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
            last.clipFromScreen == clipFromScreen && last.firstGlyph + last.glyphCount == int(glyphCount_)) {
            return;
        }
    }
    GuiDrawCommand& run = commands_.emplace_back(Fresh());
    run.kind = GuiDrawCommand::Kind::Glyphs;
    run.atlasPage = atlasPage;
    run.color = color;
    run.toScreen = toScreen;
    run.clip = clip;
    run.clipFromScreen = clipFromScreen;
    run.depth = depth;
    run.firstGlyph = int(glyphCount_);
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

void ClipGuiMaterialRect(const GuiDrawCommand& c, GuiClippedRect& out) {
    out.count = 0;
    const Rect& r = c.rect;
    const Rect& clip = c.clip;
    if (!(r.width > 0 && r.height > 0 && clip.width > 0 && clip.height > 0)) return;
    // The unit square into the clip's frame: local pixels, the screen, the clip.
    const GuiAffine& f = c.clipFromScreen;
    const GuiAffine& t = c.toScreen;
    GuiAffine m;
    m.a = (f.a * t.a + f.c * t.b) * r.width;
    m.b = (f.b * t.a + f.d * t.b) * r.width;
    m.c = (f.a * t.c + f.c * t.d) * r.height;
    m.d = (f.b * t.c + f.d * t.d) * r.height;
    Vector2 origin = f.Apply(t.Apply({r.x, r.y}));
    m.tx = origin.x;
    m.ty = origin.y;

    // Each corner keeps its place in the square and in the clip's frame,
    // cut edge by edge; the map is affine, so both cut alike.
    struct Corner {
        Vector2 unit, inClip;
    };
    Corner a[8], b[8];
    const Vector2 square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) a[i] = {square[i], m.Apply(square[i])};
    int n = 4;
    const float bounds[4] = {clip.x, clip.y, clip.xMax(), clip.yMax()};
    for (int edge = 0; edge < 4 && n > 0; ++edge) {
        int axis = edge & 1;
        float sign = edge < 2 ? 1.0f : -1.0f;  // the inside is above the first two bounds, below the others
        auto inside = [&](const Corner& p) { return sign * ((axis ? p.inClip.y : p.inClip.x) - bounds[edge]); };
        int kept = 0;
        for (int i = 0; i < n; ++i) {
            const Corner& p = a[i];
            const Corner& q = a[(i + 1) % n];
            float dp = inside(p), dq = inside(q);
            if (dp >= 0) b[kept++] = p;
            if ((dp >= 0) != (dq >= 0)) {
                float k = dp / (dp - dq);
                b[kept++] = {p.unit + (q.unit - p.unit) * k, p.inClip + (q.inClip - p.inClip) * k};
            }
        }
        n = kept;
        std::copy(b, b + n, a);
    }
    // A sliver along a clip edge covers no pixel centre: nothing to draw.
    float area = 0;
    for (int i = 0; i < n; ++i) {
        const Vector2& p = a[i].inClip;
        const Vector2& q = a[(i + 1) % n].inClip;
        area += p.x * q.y - q.x * p.y;
    }
    if (n < 3 || !(std::fabs(area) > 1e-6f)) return;
    out.count = n;
    for (int i = 0; i < n; ++i)
        out.corners[i] = {std::clamp(a[i].unit.x, 0.0f, 1.0f), std::clamp(a[i].unit.y, 0.0f, 1.0f)};
}

void GuiDrawList::PlanBatches(std::vector<Batch>& batches) const {
    batches.clear();
    for (int i = 0; i < int(commands_.size()); ++i) {
        const GuiDrawCommand& c = commands_[i];
        if (c.kind == GuiDrawCommand::Kind::Glyphs && c.glyphCount == 0) continue;
        if (c.kind == GuiDrawCommand::Kind::Material) {
            if (!c.material) continue;
            GuiClippedRect shown;
            ClipGuiMaterialRect(c, shown);
            if (shown.count == 0) continue;
            batches.push_back({i, 1, nullptr, -1, c.material});
            continue;
        }
        bool needsPage = c.kind == GuiDrawCommand::Kind::Glyphs;
        bool needsTexture = c.kind == GuiDrawCommand::Kind::Quad && c.texture;
        Batch* open = batches.empty() ? nullptr : &batches.back();
        bool fits = open && !open->material && (!needsPage || open->atlasPage < 0 || open->atlasPage == c.atlasPage) &&
                    (!needsTexture || !open->texture || open->texture == c.texture);
        if (!fits) {
            batches.push_back({i, 0, nullptr, -1});
            open = &batches.back();
        }
        if (needsPage) open->atlasPage = c.atlasPage;
        if (needsTexture) open->texture = c.texture;
        open->commandCount = i + 1 - open->firstCommand;
    }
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

// GuiRound of the clamped value, which is never negative here, without
// the branches: colour channels alternate from quad to quad.
[[gnu::always_inline]] inline std::uint8_t Byte(float unit) {
    float x = std::min(std::max(unit, 0.0f), 1.0f) * 255.0f;
    int whole = int(x);
    return std::uint8_t(whole + int(x - float(whole) >= 0.5f));
}

// Fills all but the corners and texture coordinates.
void Shared(GuiVertexQuad& q, const GuiDrawCommand& c, GuiVertexMode mode) {
    q.clip[0] = c.clip.x;
    q.clip[1] = c.clip.y;
    q.clip[2] = c.clip.xMax();
    q.clip[3] = c.clip.yMax();
    q.clipFromScreen = c.clipFromScreen;
    q.color[0] = Byte(c.color.r);
    q.color[1] = Byte(c.color.g);
    q.color[2] = Byte(c.color.b);
    q.color[3] = Byte(c.color.a);
    q.mode = mode;
    q.unused[0] = q.unused[1] = q.unused[2] = 0;
}

// A local-pixel rect through the command's map to the screen.
[[gnu::always_inline]] inline void Place(GuiVertexQuad& q, const GuiAffine& t, float x, float y, float width,
                                         float height) {
    Vector2 origin = t.Apply({x, y});
    q.origin[0] = origin.x;
    q.origin[1] = origin.y;
    q.across[0] = t.a * width;
    q.across[1] = t.b * width;
    q.down[0] = t.c * height;
    q.down[1] = t.d * height;
}

// Place through the identity, as it comes out term for term (adding zero
// turns -0 into 0) without the multiplications: most text is unrotated.
[[gnu::always_inline]] inline void PlaceUnmapped(GuiVertexQuad& q, float x, float y, float width, float height) {
    q.origin[0] = x + 0.0f;
    q.origin[1] = y + 0.0f;
    q.across[0] = width;
    q.across[1] = 0.0f * width;
    q.down[0] = 0.0f * height;
    q.down[1] = height;
}

GuiVertexQuad* AddGlyphs(GuiVertexQuad* out, const GuiDrawList& list, const GuiDrawCommand& c) {
    constexpr float InvPage = 1.0f / float(GuiAtlasPage::Size);
    // Copied from a blank: a record this size cleared in place is cleared
    // with a string store, whose start-up costs more than the copy.
    static constexpr GuiVertexQuad Blank{};
    GuiVertexQuad shared = Blank;
    Shared(shared, c, Glyph);
    const GuiGlyphQuad* glyphs = list.glyphs().data() + c.firstGlyph;
    bool unrotated = c.toScreen.IsIdentity();
    for (int i = 0; i < c.glyphCount; ++i, ++out) {
        const GuiGlyphQuad& g = glyphs[i];
        *out = shared;
        if (unrotated) PlaceUnmapped(*out, g.x, g.y, g.width, g.height);
        else Place(*out, c.toScreen, g.x, g.y, g.width, g.height);
        out->uv0[0] = float(g.atlasX) * InvPage;
        out->uv0[1] = float(g.atlasY) * InvPage;
        out->uv1[0] = float(g.atlasX + g.atlasWidth) * InvPage;
        out->uv1[1] = float(g.atlasY + g.atlasHeight) * InvPage;
    }
    return out;
}

GuiVertexQuad* AddRect(GuiVertexQuad* out, const GuiDrawCommand& c) {
    const Rect& r = c.rect;
    // Every field is written below, so the record is not cleared first
    // (clearing it costs as much as a blank's copy, see AddGlyphs).
    GuiVertexQuad& q = *out;
    Shared(q, c, TextureMode(c));
    Place(q, c.toScreen, r.x, r.y, r.width, r.height);
    // uv has v up: the top of the rect is at v + height.
    q.uv0[0] = c.uv.x;
    q.uv0[1] = c.uv.y + c.uv.height;
    q.uv1[0] = c.uv.x + c.uv.width;
    q.uv1[1] = c.uv.y;
    q.half[0] = r.width * 0.5f;
    q.half[1] = r.height * 0.5f;
    // Corners and edges mostly share one value: converted once.
    for (int i = 0; i < 4; ++i) {
        q.radii[i] = i > 0 && c.radii[i] == c.radii[i - 1] ? q.radii[i - 1] : Half(c.radii[i]);
        q.borders[i] = i > 0 && c.borders[i] == c.borders[i - 1] ? q.borders[i - 1] : Half(c.borders[i]);
    }
    return out + 1;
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
    g.quads.resize(std::size_t(quads));
    GuiVertexQuad* out = g.quads.data();
    for (const GuiDrawCommand& c : commands)
        out = c.kind == GuiDrawCommand::Kind::Glyphs ? AddGlyphs(out, list, c) : AddRect(out, c);
}

}  // namespace vestrel
