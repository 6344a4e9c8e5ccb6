#include <algorithm>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/render/GlesState.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

namespace vestrel {

using namespace gles;

namespace {
// Per vertex: screen position, uv, colour, position relative to the rect
// centre and the rect's half size (local pixels), corner radii, border
// widths, clip rect, position in the clip's frame, mode.
constexpr int AttributeSizes[] = {2, 2, 4, 4, 4, 4, 4, 2, 1};
constexpr int FloatsPerVertex = 2 + 2 + 4 + 4 + 4 + 4 + 4 + 2 + 1;
enum Mode : int { White = 0, Textured = 1, TexturedOpaque = 2, Glyph = 3, TexturedLinear = 4, TexturedLinearOpaque = 5 };

using Gui = GlesBackend::State::Gui;

bool MakeObjects(GlesBackend::State& s) {
    Gui& g = s.gui;
    if (g.program) return true;
    if (g.failed) return false;
    g.program = InternalProgram(s, "Gui", false);
    if (!g.program) {
        Log::Error("GUI: no GLES 3 program; the GUI is not drawn");
        g.failed = true;
        return false;
    }
    Use(s, g.program);
    glUniform1i(g.program->Loc("uTexture"), 0);
    glUniform1i(g.program->Loc("uAtlas"), 1);
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    std::size_t offset = 0;
    for (int i = 0; i < int(std::size(AttributeSizes)); ++i) {
        glEnableVertexAttribArray(GLuint(i));
        glVertexAttribPointer(GLuint(i), AttributeSizes[i], GL_FLOAT, GL_FALSE, FloatsPerVertex * sizeof(float),
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += std::size_t(AttributeSizes[i]);
    }
    glBindVertexArray(0);
    return true;
}

void EnsureIndices(Gui& g, int quads) {
    if (quads <= g.indexedQuads) return;
    int count = std::max(quads, std::max(1024, g.indexedQuads * 2));
    std::vector<std::uint32_t> indices(std::size_t(count) * 6);
    for (int q = 0; q < count; ++q) {
        std::uint32_t b = std::uint32_t(q) * 4;
        std::uint32_t* i = &indices[std::size_t(q) * 6];
        i[0] = b; i[1] = b + 1; i[2] = b + 2; i[3] = b; i[4] = b + 2; i[5] = b + 3;
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    g.indexedQuads = count;
}

GLuint AtlasTexture(Gui& g, GuiDrawList& list, int page) {
    std::vector<GuiAtlasPage>* pages = list.atlasPages();
    if (!pages || page < 0 || page >= int(pages->size())) return 0;
    if (list.atlasGeneration() != g.atlasGeneration) {
        // The atlas started over: every page is uploaded afresh.
        g.atlasGeneration = list.atlasGeneration();
        std::fill(g.atlasVersions.begin(), g.atlasVersions.end(), -1);
    }
    while (int(g.atlasPages.size()) <= page) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GuiAtlasPage::Size, GuiAtlasPage::Size, 0, GL_RED, GL_UNSIGNED_BYTE,
                     nullptr);
        SetTargetSampling(GL_LINEAR);
        g.atlasPages.push_back(name);
        g.atlasVersions.push_back(-1);
    }
    GuiAtlasPage& p = (*pages)[std::size_t(page)];
    glBindTexture(GL_TEXTURE_2D, g.atlasPages[std::size_t(page)]);
    if (g.atlasVersions[std::size_t(page)] != p.version && !p.pixels.empty()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        bool whole = g.atlasVersions[std::size_t(page)] == -1 || p.dirtyMin >= p.dirtyMax;
        int y0 = whole ? 0 : p.dirtyMin, y1 = whole ? GuiAtlasPage::Size : p.dirtyMax;
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, GuiAtlasPage::Size, y1 - y0, GL_RED, GL_UNSIGNED_BYTE,
                        p.pixels.data() + std::size_t(y0) * GuiAtlasPage::Size);
        p.dirtyMin = p.dirtyMax = 0;
        g.atlasVersions[std::size_t(page)] = p.version;
    }
    return g.atlasPages[std::size_t(page)];
}

// Textures that decode to linear light when sampled are encoded back.
Mode TextureMode(const GuiDrawCommand& c) {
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

// quadStart[i]: the first quad of command i; the last entry counts them all.
void BuildVertices(Gui& g, const GuiDrawList& list) {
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

void SetGuiState(GlesBackend::State& s, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    s.stateKnown = false;
    Use(s, s.gui.program);
    glUniform2f(s.gui.program->Loc("uViewport"), float(width), float(height));
}

GLuint GuiTexture(GlesBackend& backend, Texture* texture) {
    if (!texture) return 0;
    return backend.TextureName(*texture);
}
}  // namespace

namespace gles {
void ReleaseGui(GlesBackend::State& s) {
    Gui& g = s.gui;
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
    if (!g.atlasPages.empty()) glDeleteTextures(GLsizei(g.atlasPages.size()), g.atlasPages.data());
    g = Gui{};
}
}  // namespace gles

int GlesBackend::DrawGuiImpl(GuiDrawList& list, const std::vector<GuiDrawList::Batch>& batches) {
    auto& s = *s_;
    int width = screenWidth(), height = screenHeight();
    if (width <= 0 || height <= 0 || !MakeObjects(s)) return 0;
    Gui& g = s.gui;
    BuildVertices(g, list);
    int quads = g.quadStart.back();
    if (quads == 0) return 0;

    SetGuiState(s, width, height);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.vertices.size() * sizeof(float)), g.vertices.data(), GL_STREAM_DRAW);
    EnsureIndices(g, quads);

    int calls = 0;
    for (const GuiDrawList::Batch& batch : batches) {
        int first = g.quadStart[std::size_t(batch.firstCommand)];
        int count = g.quadStart[std::size_t(batch.firstCommand + batch.commandCount)] - first;
        if (count <= 0) continue;
        // Uploads bind on a scratch unit, so they go before the binds.
        GLuint texture = GuiTexture(*this, batch.texture);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, batch.atlasPage >= 0 ? AtlasTexture(g, list, batch.atlasPage) : 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(std::size_t(first) * 6 * sizeof(std::uint32_t)));
        ++calls;
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    return calls;
}

}  // namespace vestrel
