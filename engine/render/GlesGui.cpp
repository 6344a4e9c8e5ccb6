#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/render/GlesState.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderFrame.h"

namespace vestrel {

using namespace gles;

namespace {
// GuiVertexQuad (GuiDrawList.h) as the program's attributes, by location,
// one record per instance: the vertex shader makes the four corners.
struct Attribute {
    int size;
    GLenum type;
    GLboolean normalized;
    std::size_t offset;
};
const Attribute Attributes[] = {
    {2, GL_FLOAT, GL_FALSE, offsetof(GuiVertexQuad, origin)},          // aOrigin
    {4, GL_FLOAT, GL_FALSE, offsetof(GuiVertexQuad, across)},          // aEdges: across, then down
    {4, GL_FLOAT, GL_FALSE, offsetof(GuiVertexQuad, uv0)},             // aUvs: uv0, then uv1
    {4, GL_FLOAT, GL_FALSE, offsetof(GuiVertexQuad, clip)},            // aClip
    {4, GL_FLOAT, GL_FALSE, offsetof(GuiVertexQuad, clipFromScreen)},  // aClipLinear: a, b, c, d
    {4, GL_FLOAT, GL_FALSE, offsetof(GuiVertexQuad, clipFromScreen.tx)},  // aClipShiftHalf: tx, ty, then half
    {4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(GuiVertexQuad, color)},    // aColor
    {1, GL_UNSIGNED_BYTE, GL_FALSE, offsetof(GuiVertexQuad, mode)},    // aMode
    {4, GL_HALF_FLOAT, GL_FALSE, offsetof(GuiVertexQuad, radii)},      // aRadii
    {4, GL_HALF_FLOAT, GL_FALSE, offsetof(GuiVertexQuad, borders)},    // aBorders
};
static_assert(offsetof(GuiVertexQuad, down) == offsetof(GuiVertexQuad, across) + 2 * sizeof(float));
static_assert(offsetof(GuiVertexQuad, uv1) == offsetof(GuiVertexQuad, uv0) + 2 * sizeof(float));
static_assert(offsetof(GuiVertexQuad, half) == offsetof(GuiVertexQuad, clipFromScreen.tx) + 2 * sizeof(float));

// Points the attributes at the quads from first on: GLES 3 has no base instance.
void PointAttributes(int first) {
    std::size_t base = std::size_t(first) * sizeof(GuiVertexQuad);
    for (int i = 0; i < int(std::size(Attributes)); ++i) {
        const Attribute& a = Attributes[i];
        glVertexAttribPointer(GLuint(i), a.size, a.type, a.normalized, sizeof(GuiVertexQuad),
                              reinterpret_cast<const void*>(base + a.offset));
    }
}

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
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    for (int i = 0; i < int(std::size(Attributes)); ++i) {
        glEnableVertexAttribArray(GLuint(i));
        glVertexAttribDivisor(GLuint(i), 1);
    }
    glBindVertexArray(0);
    return true;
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

// The corners a material command draws: the part of its rect inside its
// clip, in unit positions that the object matrix places on the screen, with
// the uvs and colour the whole rect has there.
Mesh& MaterialQuadMesh(const GuiDrawCommand& c, const GuiClippedRect& shown) {
    static Mesh& mesh = *[] {
        auto* m = new Mesh();  // lives as long as the process, as the GPU copy may
        m->MarkDynamic();
        return m;
    }();
    // uv has v up: the top of the rect is at v + height.
    float u0 = c.uv.x, du = c.uv.width, vTop = c.uv.y + c.uv.height, dv = -c.uv.height;
    std::vector<Vector3> positions(std::size_t(shown.count));
    std::vector<Vector2> uvs(positions.size());
    for (int i = 0; i < shown.count; ++i) {
        Vector2 p = shown.corners[i];
        positions[std::size_t(i)] = {p.x, p.y, 0};
        uvs[std::size_t(i)] = {u0 + p.x * du, vTop + p.y * dv};
    }
    // A fan, wound as the whole rect's two triangles are.
    std::vector<int> triangles;
    for (int i = 1; i + 1 < shown.count; ++i) triangles.insert(triangles.end(), {0, i + 1, i});
    mesh.SetTriangles({});
    mesh.SetVertices(std::move(positions));
    mesh.SetUVs(0, std::move(uvs));
    mesh.SetColors(std::vector<Color>(std::size_t(shown.count), c.color));
    mesh.SetTriangles(triangles);
    return mesh;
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
    int quads = g.vertices.quadCount();
    if (quads == 0) return 0;

    SetGuiState(s, width, height);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.vertices.quads.size() * sizeof(GuiVertexQuad)), g.vertices.quads.data(),
                 GL_STREAM_DRAW);

    int calls = 0;
    for (const GuiDrawList::Batch& batch : batches) {
        if (batch.material) {
            if (DrawGuiMaterial(list, list.commands()[std::size_t(batch.firstCommand)])) ++calls;
            SetGuiState(s, width, height);
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            continue;
        }
        int first = g.vertices.quadStart[std::size_t(batch.firstCommand)];
        int count = g.vertices.quadStart[std::size_t(batch.firstCommand + batch.commandCount)] - first;
        if (count <= 0) continue;
        // Uploads bind on a scratch unit, so they go before the binds.
        GLuint texture = GuiTexture(*this, batch.texture);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, batch.atlasPage >= 0 ? AtlasTexture(g, list, batch.atlasPage) : 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        PointAttributes(first);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
        ++calls;
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    return calls;
}

bool GlesBackend::DrawGuiMaterial(GuiDrawList& list, const GuiDrawCommand& c) {
    auto& s = *s_;
    if (!c.material || !c.material->shader()) return false;
    GuiClippedRect shown;
    ClipGuiMaterialRect(c, shown);
    if (shown.count == 0) return false;
    Mesh& mesh = MaterialQuadMesh(c, shown);
    PrepareMesh(mesh);
    glBindVertexArray(0);
    // The material's shader sees screen pixels (y down) as its world, the
    // way the GUI's own program does, through the camera it is given here.
    CameraItem saved = s.camera;
    float w = float(screenWidth()), h = float(screenHeight());
    s.camera = CameraItem{};
    s.camera.worldToCamera = Matrix4x4::identity;
    s.camera.projection = Matrix4x4::Translate({-1, 1, 0}) * Matrix4x4::Scale({2 / w, -2 / h, 1});
    s.camera.position = {0.5f * w, 0.5f * h, -1};
    ++s.cameraSerial;
    Vector2 origin = c.toScreen.Apply({c.rect.x, c.rect.y});
    Vector2 right = c.toScreen.Apply({c.rect.xMax(), c.rect.y});
    Vector2 below = c.toScreen.Apply({c.rect.x, c.rect.yMax()});
    DrawItem item;
    item.mesh = &mesh;
    item.material = c.material;
    item.block = list.sheet(c);
    item.objectToWorld = Matrix4x4::identity;
    item.objectToWorld(0, 0) = right.x - origin.x;
    item.objectToWorld(1, 0) = right.y - origin.y;
    item.objectToWorld(0, 1) = below.x - origin.x;
    item.objectToWorld(1, 1) = below.y - origin.y;
    item.objectToWorld(0, 3) = origin.x;
    item.objectToWorld(1, 3) = origin.y;
    item.receiveShadows = false;
    s.stateKnown = false;
    DrawImpl(item);
    // Whatever the material asked of depth and culling, the GUI is drawn flat.
    s.camera = saved;
    ++s.cameraSerial;
    s.stateKnown = false;
    return true;
}

}  // namespace vestrel
