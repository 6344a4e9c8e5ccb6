#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/render/GlesState.h"

namespace vestrel {

using namespace gles;

namespace {
// GuiVertex (GuiDrawList.h) as the program's attributes, by location.
struct Attribute {
    int size;
    GLenum type;
    GLboolean normalized;
    std::size_t offset;
};
const Attribute Attributes[] = {
    {2, GL_FLOAT, GL_FALSE, offsetof(GuiVertex, x)},               // aPosition
    {2, GL_FLOAT, GL_FALSE, offsetof(GuiVertex, u)},               // aUv
    {4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(GuiVertex, color)},    // aColor
    {2, GL_BYTE, GL_TRUE, offsetof(GuiVertex, cornerX)},           // aCorner
    {2, GL_FLOAT, GL_FALSE, offsetof(GuiVertex, halfWidth)},       // aHalf
    {4, GL_HALF_FLOAT, GL_FALSE, offsetof(GuiVertex, radii)},      // aRadii
    {4, GL_HALF_FLOAT, GL_FALSE, offsetof(GuiVertex, borders)},    // aBorders
    {4, GL_FLOAT, GL_FALSE, offsetof(GuiVertex, clipEdges)},       // aClipEdges
    {1, GL_UNSIGNED_BYTE, GL_FALSE, offsetof(GuiVertex, mode)},    // aMode
};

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
    for (int i = 0; i < int(std::size(Attributes)); ++i) {
        const Attribute& a = Attributes[i];
        glEnableVertexAttribArray(GLuint(i));
        glVertexAttribPointer(GLuint(i), a.size, a.type, a.normalized, sizeof(GuiVertex),
                              reinterpret_cast<const void*>(a.offset));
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
    BuildGuiVertices(list, g.vertices);
    int quads = g.vertices.quads();
    if (quads == 0) return 0;

    SetGuiState(s, width, height);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.vertices.vertices.size() * sizeof(GuiVertex)), g.vertices.vertices.data(),
                 GL_STREAM_DRAW);
    EnsureIndices(g, quads);

    int calls = 0;
    for (const GuiDrawList::Batch& batch : batches) {
        int first = g.vertices.quadStart[std::size_t(batch.firstCommand)];
        int count = g.vertices.quadStart[std::size_t(batch.firstCommand + batch.commandCount)] - first;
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
