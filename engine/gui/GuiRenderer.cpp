/*
 * Turns a GUI draw list into GL triangles: each glyph and each rect becomes one quad of four
 * vertices, and a single shader draws text, images, rounded boxes and borders, choosing by a mode
 * carried in the vertex. Render builds and uploads the vertices, then draws one index range per
 * batch, with the image on texture unit 0 and the atlas page on unit 1. Uploads are kept between
 * frames and redone when a version differs. Render does nothing until Init has succeeded.
 */
#include "engine/gui/GuiRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <string>

#include "engine/render/GlShaderCompiler.h"

namespace vestrel {

namespace {
// Per vertex: position, uv, colour, position relative to the rect centre and
// the rect's half size (pixels), corner radii, border widths, clip rect, mode.
constexpr int FloatsPerVertex = 2 + 2 + 4 + 4 + 4 + 4 + 4 + 1;
// The fragment shader tests these numbers directly: 3 reads the atlas, 4 and up convert linear
// colour back to display values, 2 and 5 ignore the texture's alpha. Renumbering here means
// changing the shader too.
enum Mode : int { White = 0, Textured = 1, TexturedOpaque = 2, Glyph = 3, TexturedSrgb = 4, TexturedSrgbOpaque = 5 };

// Pixels with y down become clip space with y up: in a viewport 200 high, y = 0 gives 1 and y =
// 200 gives -1. The version directive has to stay the very first thing in the string. Values equal
// at all four corners are passed flat, while the local position must interpolate.
const char* VertexSource = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aLocalHalf;
layout(location = 4) in vec4 aRadii;
layout(location = 5) in vec4 aBorders;
layout(location = 6) in vec4 aClip;
layout(location = 7) in float aMode;
uniform vec2 uViewport;
out vec2 vPosition;
out vec2 vUv;
out vec4 vColor;
out vec4 vLocalHalf;
flat out vec4 vRadii;
flat out vec4 vBorders;
flat out vec4 vClip;
flat out float vMode;
void main() {
    vPosition = aPosition;
    vUv = aUv;
    vColor = aColor;
    vLocalHalf = aLocalHalf;
    vRadii = aRadii;
    vBorders = aBorders;
    vClip = aClip;
    vMode = aMode;
    gl_Position = vec4(aPosition.x / uViewport.x * 2.0 - 1.0, 1.0 - aPosition.y / uViewport.y * 2.0, 0.0, 1.0);
}
)";

// Coverage comes from a signed distance, negative inside the shape, which gives an edge one pixel
// wide: distance 0 covers 0.5, distance -0.5 covers 1. Borders run left, top, right, bottom, so a
// left border of 4 alone moves the inner box's centre right by 2. When the borders leave no inner
// box, the whole shape is filled. Glyphs skip all this, since their zero half size would give
// distance 0 and halve their alpha. The clip excludes its right and bottom edges, so neighbouring
// clips do not share pixels.
const char* FragmentSource = R"(#version 300 es
precision highp float;
uniform sampler2D uTexture;
uniform sampler2D uAtlas;
in vec2 vPosition;
in vec2 vUv;
in vec4 vColor;
in vec4 vLocalHalf;
flat in vec4 vRadii;
flat in vec4 vBorders;
flat in vec4 vClip;
flat in float vMode;
out vec4 fragColor;

// Signed distance to a rounded box centred at 0 (y down); radii top-left,
// top-right, bottom-right, bottom-left.
float RoundedBox(vec2 p, vec2 halfSize, vec4 r) {
    float radius = p.x < 0.0 ? (p.y < 0.0 ? r.x : r.w) : (p.y < 0.0 ? r.y : r.z);
    vec2 q = abs(p) - halfSize + radius;
    return min(max(q.x, q.y), 0.0) + length(max(q, 0.0)) - radius;
}

vec3 LinearToDisplay(vec3 c) {
    vec3 low = c * 12.92;
    vec3 high = 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055;
    return mix(high, low, vec3(lessThanEqual(c, vec3(0.0031308))));
}

void main() {
    if (vPosition.x < vClip.x || vPosition.y < vClip.y || vPosition.x >= vClip.z || vPosition.y >= vClip.w) discard;
    vec4 color = vColor;
    int mode = int(vMode + 0.5);
    if (mode == 3) {
        color.a *= texture(uAtlas, vUv).r;
    } else {
        if (mode != 0) {
            vec4 t = texture(uTexture, vUv);
            if (mode >= 4) t.rgb = LinearToDisplay(t.rgb);
            if (mode == 2 || mode == 5) t.a = 1.0;
            color *= t;
        }
        vec2 p = vLocalHalf.xy;
        vec2 halfSize = vLocalHalf.zw;
        float coverage = clamp(0.5 - RoundedBox(p, halfSize, vRadii), 0.0, 1.0);
        if (any(greaterThan(vBorders, vec4(0.0)))) {
            // The rim: the outer shape minus the inner one, inset by the borders.
            vec2 innerCentre = vec2(vBorders.x - vBorders.z, vBorders.y - vBorders.w) * 0.5;
            vec2 innerHalf = max(halfSize - vec2(vBorders.x + vBorders.z, vBorders.y + vBorders.w) * 0.5, vec2(0.0));
            vec4 innerRadii = max(vRadii - vec4(max(vBorders.x, vBorders.y), max(vBorders.z, vBorders.y),
                                                max(vBorders.z, vBorders.w), max(vBorders.x, vBorders.w)), vec4(0.0));
            float inner = RoundedBox(p - innerCentre, innerHalf, innerRadii);
            if (innerHalf.x > 0.0 && innerHalf.y > 0.0) coverage *= clamp(0.5 + inner, 0.0, 1.0);
        }
        color.a *= coverage;
    }
    if (color.a <= 0.0) discard;
    fragColor = color;
}
)";

void Push(std::vector<float>& v, std::initializer_list<float> values) { v.insert(v.end(), values); }
}  // namespace

GuiRenderer::~GuiRenderer() { Release(); }

void GuiRenderer::Release() {
    // The program name doubles as the initialised flag, so the destructor does nothing after an
    // explicit Release. Textures drawn through a ref's own glName are not in the cache and are not
    // deleted here.
    if (program_ == 0) return;
    glDeleteProgram(program_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteTextures(1, &white_);
    for (auto& [key, t] : textures_) glDeleteTextures(1, &t.name);
    if (!atlasPages_.empty()) glDeleteTextures(GLsizei(atlasPages_.size()), atlasPages_.data());
    textures_.clear();
    atlasPages_.clear();
    atlasVersions_.clear();
    program_ = vao_ = vbo_ = ibo_ = white_ = 0;
    // The index buffer is gone, so after another Init EnsureIndices has to fill the new one.
    indexedQuads_ = 0;
}

bool GuiRenderer::Init() {
    if (program_ != 0) return true;
    GLuint program = GlShaderCompiler::Link(VertexSource, FragmentSource, "GUI");
    if (!program) return false;
    program_ = program;
    glUseProgram(program_);
    // Sampler units are stored in the program, so setting them once is enough as long as Render
    // binds to the same two units.
    glUniform1i(glGetUniformLocation(program_, "uTexture"), 0);
    glUniform1i(glGetUniformLocation(program_, "uAtlas"), 1);
    viewportLocation_ = glGetUniformLocation(program_, "uViewport");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // The vertex array remembers the index buffer binding and each attribute's source buffer, so
    // binding it in Render brings the whole layout back.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    // In the order of the shader's attribute locations, and the sum must equal FloatsPerVertex: 25
    // floats, or 100 bytes a vertex. Location 3, for example, starts at float 8, byte 32.
    const int sizes[] = {2, 2, 4, 4, 4, 4, 4, 1};
    std::size_t offset = 0;
    for (int i = 0; i < 8; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, FloatsPerVertex * sizeof(float),
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += sizes[i];
    }
    glBindVertexArray(0);

    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const unsigned char white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL's default minifying filter expects mipmaps; without them or this setting the texture
    // would count as incomplete and not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

// Fills the index buffer bound through vao_, so that must be bound first. The contents depend only
// on the quad number, so the buffer serves every frame until more quads are needed. It then at
// least doubles: with 1024 indexed, a request for 1500 builds 2048.
void GuiRenderer::EnsureIndices(int quads) {
    if (quads <= indexedQuads_) return;
    int count = std::max(quads, std::max(1024, indexedQuads_ * 2));
    std::vector<std::uint32_t> indices(std::size_t(count) * 6);
    for (int q = 0; q < count; ++q) {
        std::uint32_t b = std::uint32_t(q) * 4;
        std::uint32_t* i = &indices[std::size_t(q) * 6];
        // Two triangles share the diagonal from corner 0 to corner 2; quad 2 gets 8, 9, 10, 8, 10,
        // 11.
        i[0] = b; i[1] = b + 1; i[2] = b + 2; i[3] = b; i[4] = b + 2; i[5] = b + 3;
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    indexedQuads_ = count;
}

// Picks the GL name for a batch: white for an empty ref, the ref's own name if it has one, else a
// cached upload of its pixels. Uploading binds on the active unit, which the caller must have
// chosen. The pixels are read here, during Render, so they must still be alive then.
unsigned GuiRenderer::TextureFor(const TextureRef& ref) {
    if (!ref.valid()) return white_;
    if (ref.glName != 0) return ref.glName;
    CachedTexture& t = textures_[ref.key];
    t.used = true;
    if (t.name == 0) glGenTextures(1, &t.name);
    glBindTexture(GL_TEXTURE_2D, t.name);
    if (t.version != ref.version) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ref.width, ref.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, ref.rgba);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        t.version = ref.version;
    }
    return t.name;
}

// A texture the frame did not draw may be gone with its key reused, and its
// upload would otherwise stay for the renderer's whole life.
void GuiRenderer::DropUnusedTextures() {
    // Clearing the mark while passing makes each texture earn its place again in the next frame.
    // Render returns before this when there is nothing to draw, so such a frame drops no uploads.
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.used) {
            it->second.used = false;
            ++it;
        } else {
            glDeleteTextures(1, &it->second.name);
            it = textures_.erase(it);
        }
    }
}

// Brings the GL copy of one atlas page up to date and returns its name, or white for a page the
// atlas does not have.
unsigned GuiRenderer::AtlasTexture(FontAtlas& atlas, int page) {
    if (atlas.generation() != atlasGeneration_) {
        // The atlas started over: every page is uploaded afresh.
        atlasGeneration_ = atlas.generation();
        std::fill(atlasVersions_.begin(), atlasVersions_.end(), -1);
    }
    auto& pages = atlas.pages();
    if (page < 0 || page >= int(pages.size())) return white_;
    // Creates the pages before the asked one as well, so that a page number is also its index in
    // both vectors: with one page made, asking for page 3 adds 1, 2 and 3.
    while (int(atlasPages_.size()) <= page) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::PageSize, FontAtlas::PageSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        atlasPages_.push_back(name);
        atlasVersions_.push_back(-1);
    }
    AtlasPage& p = pages[page];
    glBindTexture(GL_TEXTURE_2D, atlasPages_[page]);
    if (atlasVersions_[page] != p.version) {
        // Rows hold one byte per pixel with no padding, so the unpack alignment must be 1 for any
        // page width.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // A page never filled since its creation or an atlas restart goes up whole, as does one
        // with an empty dirty range. Otherwise only full rows in the range are sent: dirtyMin 40
        // and dirtyMax 56 upload 16 rows from row 40.
        bool whole = atlasVersions_[page] == -1 || p.dirtyMin >= p.dirtyMax;
        int y0 = whole ? 0 : p.dirtyMin, y1 = whole ? FontAtlas::PageSize : p.dirtyMax;
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, FontAtlas::PageSize, y1 - y0, GL_RED, GL_UNSIGNED_BYTE,
                        p.pixels.data() + std::size_t(y0) * FontAtlas::PageSize);
        p.dirtyMin = p.dirtyMax = 0;
        atlasVersions_[page] = p.version;
    }
    return atlasPages_[page];
}

// Fills vertices_ and notes the quad at which each command starts, with one extra entry for the
// end. A rect, a run of five glyphs and a rect give 0, 1, 6, 7, so the glyphs own quads 1 to 5.
void GuiRenderer::BuildVertices(const DrawList& list, std::vector<int>& quadStart) {
    vertices_.clear();
    quadStart.assign(list.commands().size() + 1, 0);
    int quads = 0;
    constexpr float InvPage = 1.0f / float(FontAtlas::PageSize);
    for (std::size_t i = 0; i < list.commands().size(); ++i) {
        const DrawCommand& c = list.commands()[i];
        quadStart[i] = quads;
        // The shader compares positions with edges, so the clip is passed as minimum and maximum
        // rather than as a size.
        float cx0 = c.clip.x, cy0 = c.clip.y, cx1 = c.clip.xMax(), cy1 = c.clip.yMax();
        Color col = c.color;
        if (c.kind == DrawCommand::Kind::Glyphs) {
            for (int g = c.firstGlyph; g < c.firstGlyph + c.glyphCount; ++g) {
                const GlyphQuad& q = list.glyphs()[g];
                // Glyph boxes are in atlas pixels and are scaled to 0..1; v is not flipped, as row
                // 0 of a page is uploaded at v = 0.
                float u0 = q.atlasX * InvPage, v0 = q.atlasY * InvPage;
                float u1 = (q.atlasX + q.atlasWidth) * InvPage, v1 = (q.atlasY + q.atlasHeight) * InvPage;
                float xs[4] = {q.x, q.x + q.width, q.x + q.width, q.x};
                float ys[4] = {q.y, q.y, q.y + q.height, q.y + q.height};
                float us[4] = {u0, u1, u1, u0};
                float vs[4] = {v0, v0, v1, v1};
                for (int k = 0; k < 4; ++k) {
                    // The zeros fill local position, half size, radii and borders, which the glyph
                    // mode does not read; the vertex must still be full length.
                    Push(vertices_, {xs[k], ys[k], us[k], vs[k], col.r, col.g, col.b, col.a, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0, 0, 0, 0, cx0, cy0, cx1, cy1, float(Glyph)});
                }
                ++quads;
            }
            continue;
        }
        const Rect& r = c.rect;
        float hw = r.width * 0.5f, hh = r.height * 0.5f;
        int textured = c.texture.srgbSampled ? (c.alphaBlend ? TexturedSrgb : TexturedSrgbOpaque)
                                             : (c.alphaBlend ? Textured : TexturedOpaque);
        float mode = float(c.texture.valid() ? textured : White);
        float u0 = c.uv.x, u1 = c.uv.x + c.uv.width;
        // uv.y is the bottom edge, unlike in the atlas: a full uv rect gives v = 1 at the top of
        // the quad and 0 at the bottom, so the first uploaded row is drawn lowest.
        float vTop = c.uv.y + c.uv.height, vBottom = c.uv.y;
        float xs[4] = {r.x, r.xMax(), r.xMax(), r.x};
        float ys[4] = {r.y, r.y, r.yMax(), r.yMax()};
        float us[4] = {u0, u1, u1, u0};
        float vs[4] = {vTop, vTop, vBottom, vBottom};
        float lx[4] = {-hw, hw, hw, -hw};
        float ly[4] = {-hh, -hh, hh, hh};
        for (int k = 0; k < 4; ++k) {
            Push(vertices_, {xs[k], ys[k], us[k], vs[k], col.r, col.g, col.b, col.a, lx[k], ly[k], hw, hh,
                             c.radii.x, c.radii.y, c.radii.z, c.radii.w, c.borders.x, c.borders.y, c.borders.z,
                             c.borders.w, cx0, cy0, cx1, cy1, mode});
        }
        ++quads;
    }
    quadStart[list.commands().size()] = quads;
}

// Leaves depth test, culling and scissor off, and blending and the program set; only depth writes,
// the active unit and the vertex array are put back. Later passes must set the rest themselves.
void GuiRenderer::Render(const DrawList& list, FontAtlas& atlas, int viewportWidth, int viewportHeight) {
    lastDrawCalls_ = 0;
    if (program_ == 0 || list.empty() || viewportWidth <= 0 || viewportHeight <= 0) return;
    std::vector<int> quadStart;
    BuildVertices(list, quadStart);
    int quads = quadStart.back();
    if (quads == 0) return;

    glViewport(0, 0, viewportWidth, viewportHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: 0.5 drawn over 1 gives 0.5
    // + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(viewportLocation_, float(viewportWidth), float(viewportHeight));
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(float)), vertices_.data(), GL_STREAM_DRAW);
    EnsureIndices(quads);

    for (const DrawList::Batch& batch : list.PlanBatches()) {
        // Uploads bind on the unit their texture is drawn from.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, TextureFor(batch.texture));
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, batch.atlasPage >= 0 ? AtlasTexture(atlas, batch.atlasPage) : white_);
        // A batch is a run of neighbouring commands, so its quads are contiguous too. The draw
        // offset is in bytes: quad 6 begins at index 36, byte 144.
        int first = quadStart[batch.firstCommand];
        int count = quadStart[batch.firstCommand + batch.commandCount] - first;
        if (count <= 0) continue;
        glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(std::size_t(first) * 6 * sizeof(std::uint32_t)));
        ++lastDrawCalls_;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    // Has to follow the last batch, because TextureFor sets the marks it goes by.
    DropUnusedTextures();
}

}  // namespace vestrel
