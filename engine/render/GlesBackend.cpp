#include "engine/render/GlesBackend.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Resources.h"
#include "engine/render/Cubemap.h"
#include "engine/render/GlShaderCompiler.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/PropertySheet.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace vestrel {

// Set false when the backend goes, so GPU handles that outlive it do not call
// into a context that may be gone.
struct GlContextToken {
    bool alive = true;
};

namespace {
bool CanDelete(const std::shared_ptr<GlContextToken>& token) {
    return token && token->alive && SDL_GL_GetCurrentContext() != nullptr;
}
}  // namespace

namespace {

enum Attr { AttrPosition = 0, AttrNormal, AttrTangent, AttrUV0, AttrUV1, AttrColor, AttrBoneIndices, AttrBoneWeights };
constexpr size_t MaxGpuBones = 64;
constexpr int ShadowUnit = 0, ReflectionUnit = 1, FirstPropertyUnit = 2;
// Uploads bind here, so preparing a texture never disturbs a bound unit.
constexpr int ScratchUnit = 15;

struct GlMesh : GpuResource {
    std::shared_ptr<GlContextToken> token;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLenum indexType = GL_UNSIGNED_SHORT;
    std::vector<std::pair<size_t, int>> subMeshes;  // byte offset, index count
    ~GlMesh() override {
        if (!CanDelete(token)) return;
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
    }
};

struct GlTexture : GpuResource {
    std::shared_ptr<GlContextToken> token;
    GLuint id = 0;
    GLenum target = GL_TEXTURE_2D;
    int samplerVersion = -1;
    bool hasMips = false;
    // For render textures: their framebuffer and depth.
    GLuint fbo = 0, depthRb = 0;
    int width = 0, height = 0;
    bool half = false;
    ~GlTexture() override {
        if (!CanDelete(token)) return;
        glDeleteTextures(1, &id);
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (depthRb) glDeleteRenderbuffers(1, &depthRb);
    }
};

float ToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
Vector3 Linear(Color c) { return {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b)}; }

GLenum BlendEnum(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero: return GL_ZERO;
        case BlendFactor::One: return GL_ONE;
        case BlendFactor::DstColor: return GL_DST_COLOR;
        case BlendFactor::SrcColor: return GL_SRC_COLOR;
        case BlendFactor::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::DstAlpha: return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case BlendFactor::SrcAlphaSaturate: return GL_SRC_ALPHA_SATURATE;
        case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    }
    return GL_ONE;
}

// How the bound 2D texture of a target (shadow map, camera colour and depth,
// bloom) samples: without mip levels, clamped at the edges.
void SetTargetSampling(GLint filter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GLenum WrapEnum(TextureWrapMode m) {
    switch (m) {
        case TextureWrapMode::Clamp: return GL_CLAMP_TO_EDGE;
        case TextureWrapMode::Mirror: return GL_MIRRORED_REPEAT;
        default: return GL_REPEAT;
    }
}

}  // namespace

struct GlUniform {
    GLint location = -1;
    GLenum type = 0;
    int size = 1;
    int propertyId = 0;
    int unit = -1;
};

struct GlProgram {
    GLuint id = 0;
    std::vector<GlUniform> properties;
    std::map<std::string, GLint, std::less<>> builtins;
    int cameraSerial = -1;
    int nextUnit = FirstPropertyUnit;
    GLint Loc(std::string_view name) const {
        auto it = builtins.find(name);
        return it == builtins.end() ? -1 : it->second;
    }
};

// Colour and depth a camera draws into before the post pass.
struct GlTarget {
    int width = 0, height = 0, samples = 1;
    bool hdr = false;
    GLuint fbo = 0, color = 0, depth = 0;
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    void Release() {
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &color);
        glDeleteTextures(1, &depth);
        if (msaaFbo) {
            glDeleteFramebuffers(1, &msaaFbo);
            glDeleteRenderbuffers(1, &msaaColor);
            glDeleteRenderbuffers(1, &msaaDepth);
        }
        *this = GlTarget{};
    }
};

struct ColorTarget {
    int width = 0, height = 0;
    bool hdr = false;
    GLuint fbo = 0, tex = 0;
};

struct GlesBackend::State {
    std::shared_ptr<GlContextToken> token = std::make_shared<GlContextToken>();
    std::string common, fullscreenVertex;
    std::map<std::string, std::unique_ptr<GlProgram>, std::less<>> programs;
    std::set<std::string, std::less<>> failedPrograms;
    std::set<int> lostMeshes;
    int errorsReported = 0;
    GlProgram* current = nullptr;
    GLuint emptyVao = 0;
    bool floatTargets = false;
    bool anisotropy = false;
    float maxAnisotropy = 1;
    int maxSamples = 1;

    // Shadows
    GLuint shadowTex = 0, shadowFbo = 0;
    int shadowSize = 0;
    int shadowCascades = 1;
    Matrix4x4 lightViewProjection;
    bool shadowsReady = false;

    // Camera
    int cameraSerial = 0;
    CameraItem camera;
    FrameLighting lighting;
    RenderQuality quality;
    GlTarget target;
    ColorTarget bloomA, bloomB;
    int outWidth = 0, outHeight = 0, outX = 0, outY = 0;
    GLuint outFbo = 0;

    // Cached fixed-function state
    RenderState state;
    bool stateKnown = false;
};

namespace {

std::unique_ptr<GlProgram> Link(const std::string& vs, const std::string& fs, const std::string& name) {
    GLuint p = GlShaderCompiler::Link(vs, fs, name);
    if (!p) return nullptr;
    auto prog = std::make_unique<GlProgram>();
    prog->id = p;
    GLint count = 0;
    glGetProgramiv(p, GL_ACTIVE_UNIFORMS, &count);
    glUseProgram(p);
    for (GLint i = 0; i < count; ++i) {
        char uname[256];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(p, static_cast<GLuint>(i), sizeof uname, nullptr, &size, &type, uname);
        std::string n(uname);
        if (auto br = n.find('['); br != std::string::npos) n = n.substr(0, br);
        GLint loc = glGetUniformLocation(p, n.c_str());
        bool sampler = type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE || type == GL_SAMPLER_2D_SHADOW;
        if (n.rfind("vestrel_", 0) == 0) {
            prog->builtins[n] = loc;
            if (n == "vestrel_ShadowMap") glUniform1i(loc, ShadowUnit);
            if (n == "vestrel_ReflectionCube") glUniform1i(loc, ReflectionUnit);
            continue;
        }
        GlUniform u;
        u.location = loc;
        u.type = type;
        u.size = size;
        u.propertyId = Shader::PropertyToID(n);
        if (sampler) {
            u.unit = prog->nextUnit++;
            glUniform1i(loc, u.unit);
        }
        prog->properties.push_back(u);
        prog->builtins[n] = loc;
    }
    return prog;
}

void SetMat4(GLint loc, const Matrix4x4& m) {
    if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, m.m);
}

}  // namespace

GlesBackend::GlesBackend() : s_(std::make_unique<State>()) {}

GlesBackend::~GlesBackend() {
    s_->token->alive = false;
    if (!SDL_GL_GetCurrentContext()) return;
    for (auto& [k, p] : s_->programs)
        if (p) glDeleteProgram(p->id);
    s_->target.Release();
    for (auto* c : {&s_->bloomA, &s_->bloomB}) {
        glDeleteFramebuffers(1, &c->fbo);
        glDeleteTextures(1, &c->tex);
    }
    glDeleteTextures(1, &s_->shadowTex);
    glDeleteFramebuffers(1, &s_->shadowFbo);
    glDeleteVertexArrays(1, &s_->emptyVao);
}

std::unique_ptr<GlesBackend> GlesBackend::Create() {
    if (!SDL_GL_GetCurrentContext()) {
        Log::Warning("GLES 3 renderer: no current GL context");
        return nullptr;
    }
    if (epoxy_is_desktop_gl() || epoxy_gl_version() < 30) {
        Log::Warning("GLES 3 renderer: the current context is not OpenGL ES 3");
        return nullptr;
    }
    auto common = Resources::LoadText("Shaders/Internal/Common.glsl");
    auto fullscreen = Resources::LoadText("Shaders/Internal/Fullscreen.glsl");
    if (!common || !fullscreen) {
        Log::Warning("GLES 3 renderer: engine shaders not found under the asset roots (Shaders/Internal)");
        return nullptr;
    }
    auto b = std::unique_ptr<GlesBackend>(new GlesBackend());
    b->s_->common = *common;
    b->s_->fullscreenVertex = *fullscreen;
    b->s_->floatTargets = epoxy_has_gl_extension("GL_EXT_color_buffer_float") ||
                          epoxy_has_gl_extension("GL_EXT_color_buffer_half_float");
    b->s_->anisotropy = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic");
    if (b->s_->anisotropy) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &b->s_->maxAnisotropy);
    glGetIntegerv(GL_MAX_SAMPLES, &b->s_->maxSamples);
    glGenVertexArrays(1, &b->s_->emptyVao);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    b->rendererName_ = renderer ? renderer : "";
    return b;
}

// ---------------------------------------------------------------- resources

void GlesBackend::PrepareMesh(Mesh& mesh) {
    if (!mesh.gpu.StaleFor(this)) return;
    if (!mesh.isReadable()) {
        // Its data went to another backend and was dropped: nothing left to send.
        if (s_->lostMeshes.insert(mesh.id()).second)
            Log::Warning("Mesh '" + mesh.name + "' was uploaded to another renderer and dropped; not drawn");
        return;
    }
    auto gm = std::make_unique<GlMesh>();
    gm->token = s_->token;
    gm->owner = this;
    gm->version = mesh.gpu.version;
    if (auto* old = dynamic_cast<GlMesh*>(mesh.gpu.handle.get()); old && old->owner == this) {
        std::swap(gm->vao, old->vao);
        std::swap(gm->vbo, old->vbo);
        std::swap(gm->ibo, old->ibo);
    } else {
        glGenVertexArrays(1, &gm->vao);
        glGenBuffers(1, &gm->vbo);
        glGenBuffers(1, &gm->ibo);
    }
    const size_t n = static_cast<size_t>(mesh.vertexCount());
    // Interleaved: position, then whichever attributes the mesh has.
    bool hasN = !mesh.normals().empty(), hasT = !mesh.tangents().empty(), hasU0 = !mesh.uv().empty(),
         hasU1 = !mesh.uv2().empty(), hasC = !mesh.colors().empty(), hasB = !mesh.boneWeights().empty();
    int floats = 3 + (hasN ? 3 : 0) + (hasT ? 4 : 0) + (hasU0 ? 2 : 0) + (hasU1 ? 2 : 0) + (hasC ? 4 : 0) + (hasB ? 8 : 0);
    std::vector<float> data(n * static_cast<size_t>(floats));
    for (size_t i = 0; i < n; ++i) {
        float* d = &data[i * static_cast<size_t>(floats)];
        Vector3 p = mesh.vertices()[i];
        *d++ = p.x; *d++ = p.y; *d++ = p.z;
        if (hasN) { Vector3 v = mesh.normals()[i]; *d++ = v.x; *d++ = v.y; *d++ = v.z; }
        if (hasT) { Vector4 v = mesh.tangents()[i]; *d++ = v.x; *d++ = v.y; *d++ = v.z; *d++ = v.w; }
        if (hasU0) { Vector2 v = mesh.uv()[i]; *d++ = v.x; *d++ = v.y; }
        if (hasU1) { Vector2 v = mesh.uv2()[i]; *d++ = v.x; *d++ = v.y; }
        if (hasC) { Color c = mesh.colors()[i]; *d++ = c.r; *d++ = c.g; *d++ = c.b; *d++ = c.a; }
        if (hasB) {
            const BoneWeight& w = mesh.boneWeights()[i];
            *d++ = static_cast<float>(w.boneIndex0); *d++ = static_cast<float>(w.boneIndex1);
            *d++ = static_cast<float>(w.boneIndex2); *d++ = static_cast<float>(w.boneIndex3);
            *d++ = w.weight0; *d++ = w.weight1; *d++ = w.weight2; *d++ = w.weight3;
        }
    }
    GLenum usage = mesh.isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    glBindVertexArray(gm->vao);
    glBindBuffer(GL_ARRAY_BUFFER, gm->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), usage);
    GLsizei stride = floats * static_cast<GLsizei>(sizeof(float));
    size_t offset = 0;
    auto attrib = [&](int index, int size, bool present, float dx, float dy, float dz, float dw) {
        if (present) {
            glEnableVertexAttribArray(static_cast<GLuint>(index));
            glVertexAttribPointer(static_cast<GLuint>(index), size, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offset));
            offset += static_cast<size_t>(size) * sizeof(float);
        } else {
            glDisableVertexAttribArray(static_cast<GLuint>(index));
            glVertexAttrib4f(static_cast<GLuint>(index), dx, dy, dz, dw);
        }
    };
    attrib(AttrPosition, 3, true, 0, 0, 0, 1);
    attrib(AttrNormal, 3, hasN, 0, 1, 0, 0);
    attrib(AttrTangent, 4, hasT, 1, 0, 0, 1);
    attrib(AttrUV0, 2, hasU0, 0, 0, 0, 0);
    attrib(AttrUV1, 2, hasU1, 0, 0, 0, 0);
    attrib(AttrColor, 4, hasC, 1, 1, 1, 1);
    attrib(AttrBoneIndices, 4, hasB, 0, 0, 0, 0);
    attrib(AttrBoneWeights, 4, hasB, 1, 0, 0, 0);

    bool wide = mesh.indexFormat() == IndexFormat::UInt32;
    gm->indexType = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    std::vector<std::uint8_t> indexBytes;
    for (int sm = 0; sm < mesh.subMeshCount(); ++sm) {
        const auto& idx = mesh.indices(sm);
        gm->subMeshes.push_back({indexBytes.size(), static_cast<int>(idx.size())});
        if (wide) {
            size_t at = indexBytes.size();
            indexBytes.resize(at + idx.size() * 4);
            std::memcpy(&indexBytes[at], idx.data(), idx.size() * 4);
        } else {
            for (auto i : idx) {
                auto s = static_cast<std::uint16_t>(i);
                indexBytes.push_back(static_cast<std::uint8_t>(s & 0xFF));
                indexBytes.push_back(static_cast<std::uint8_t>(s >> 8));
            }
        }
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes.size()), indexBytes.data(), usage);
    glBindVertexArray(0);
    mesh.gpu.handle = std::move(gm);
    if (mesh.dropAfterUpload()) mesh.DropCpuCopy();
}

namespace {

void ApplySampler(GLenum target, const Texture& t, bool hasMips, int mipLimit, bool aniso, float maxAniso,
                  int qualityAniso) {
    GLenum minF = GL_LINEAR, magF = GL_LINEAR;
    switch (t.filterMode()) {
        case FilterMode::Point: minF = hasMips ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST; magF = GL_NEAREST; break;
        case FilterMode::Bilinear: minF = hasMips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR; break;
        case FilterMode::Trilinear: minF = hasMips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR; break;
    }
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minF));
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magF));
    glTexParameteri(target, GL_TEXTURE_WRAP_S, static_cast<GLint>(WrapEnum(t.wrapModeU())));
    glTexParameteri(target, GL_TEXTURE_WRAP_T, static_cast<GLint>(WrapEnum(t.wrapModeV())));
    if (target == GL_TEXTURE_CUBE_MAP) glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    if (hasMips) glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, std::clamp(mipLimit, 0, t.mipmapCount() - 1));
    if (aniso) {
        float level = static_cast<float>(std::max(t.anisoLevel(), qualityAniso));
        glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::clamp(level, 1.0f, maxAniso));
    }
}

std::vector<std::uint8_t> Bytes(const std::vector<Color>& c) {
    std::vector<std::uint8_t> out(c.size() * 4);
    for (size_t i = 0; i < c.size(); ++i) {
        Color32 b = Color32::FromColor(c[i]);
        out[i * 4] = b.r; out[i * 4 + 1] = b.g; out[i * 4 + 2] = b.b; out[i * 4 + 3] = b.a;
    }
    return out;
}

}  // namespace

unsigned GlesBackend::TextureName(Texture& texture) {
    PrepareTexture(texture);
    auto* gt = dynamic_cast<GlTexture*>(texture.gpu.handle.get());
    return gt && gt->owner == this ? gt->id : 0;
}

void GlesBackend::PrepareTexture(Texture& texture) {
    auto* existing = dynamic_cast<GlTexture*>(texture.gpu.handle.get());
    bool ours = existing && existing->owner == this;
    if (!texture.gpu.StaleFor(this)) {
        if (existing->samplerVersion != texture.samplerVersion() && existing->target != 0) {
            glActiveTexture(GL_TEXTURE0 + ScratchUnit);
            glBindTexture(existing->target, existing->id);
            ApplySampler(existing->target, texture, existing->hasMips, s_->quality.textureMipLimit, s_->anisotropy,
                         s_->maxAnisotropy, s_->quality.anisotropicLevel);
            existing->samplerVersion = texture.samplerVersion();
        }
        return;
    }
    auto gt = std::make_unique<GlTexture>();
    gt->token = s_->token;
    gt->owner = this;
    gt->version = texture.gpu.version;
    if (ours) std::swap(gt->id, existing->id);
    if (!gt->id) glGenTextures(1, &gt->id);
    glActiveTexture(GL_TEXTURE0 + ScratchUnit);

    if (auto* rt = dynamic_cast<RenderTexture*>(&texture)) {
        if (ours) std::swap(gt->fbo, existing->fbo), std::swap(gt->depthRb, existing->depthRb);
        gt->target = GL_TEXTURE_2D;
        gt->width = rt->width();
        gt->height = rt->height();
        glBindTexture(GL_TEXTURE_2D, gt->id);
        // 8-bit targets store sRGB, as the screen does, so sampling one gives
        // linear light back; half-float ones store linear light as it is.
        bool half = rt->format() == RenderTextureFormat::ARGBHalf && s_->floatTargets;
        gt->half = half;
        glTexImage2D(GL_TEXTURE_2D, 0, half ? GL_RGBA16F : GL_SRGB8_ALPHA8, rt->width(), rt->height(), 0, GL_RGBA,
                     half ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, nullptr);
        ApplySampler(GL_TEXTURE_2D, texture, false, 0, false, 1, 0);
        if (!gt->fbo) glGenFramebuffers(1, &gt->fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, gt->fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gt->id, 0);
        if (rt->depth() > 0) {
            if (!gt->depthRb) glGenRenderbuffers(1, &gt->depthRb);
            glBindRenderbuffer(GL_RENDERBUFFER, gt->depthRb);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, rt->width(), rt->height());
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gt->depthRb);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Error("Render texture '" + texture.name + "': framebuffer incomplete");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else if (auto* t2 = dynamic_cast<Texture2D*>(&texture)) {
        gt->target = GL_TEXTURE_2D;
        glBindTexture(GL_TEXTURE_2D, gt->id);
        if (t2->IsFloatFormat()) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, t2->width(), t2->height(), 0, GL_RGBA, GL_FLOAT,
                         t2->floatPixels().empty() ? nullptr : t2->floatPixels().data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, t2->sRGB ? GL_SRGB8_ALPHA8 : GL_RGBA8, t2->width(), t2->height(), 0,
                         GL_RGBA, GL_UNSIGNED_BYTE, t2->bytePixels().empty() ? nullptr : t2->bytePixels().data());
        }
        gt->hasMips = t2->mipChain() && t2->mipmapCount() > 1;
        if (gt->hasMips) glGenerateMipmap(GL_TEXTURE_2D);
        ApplySampler(GL_TEXTURE_2D, texture, gt->hasMips, s_->quality.textureMipLimit, s_->anisotropy,
                     s_->maxAnisotropy, s_->quality.anisotropicLevel);
        if (t2->dropAfterUpload()) t2->DropCpuCopy();
    } else if (auto* cube = dynamic_cast<Cubemap*>(&texture)) {
        gt->target = GL_TEXTURE_CUBE_MAP;
        glBindTexture(GL_TEXTURE_CUBE_MAP, gt->id);
        bool half = cube->format() == TextureFormat::RGBAHalf || cube->format() == TextureFormat::RGBAFloat;
        for (int f = 0; f < 6; ++f) {
            const auto& px = cube->facePixels(f);
            GLenum face = static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f);
            if (half)
                glTexImage2D(face, 0, GL_RGBA16F, cube->width(), cube->width(), 0, GL_RGBA, GL_FLOAT,
                             px.empty() ? nullptr : px.data());
            else
                glTexImage2D(face, 0, GL_SRGB8_ALPHA8, cube->width(), cube->width(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             px.empty() ? nullptr : Bytes(px).data());
        }
        gt->hasMips = cube->mipChain() && cube->mipmapCount() > 1;
        if (gt->hasMips) glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
        ApplySampler(GL_TEXTURE_CUBE_MAP, texture, gt->hasMips, 0, false, 1, 0);
        if (cube->dropAfterUpload()) cube->DropCpuCopy();
    }
    gt->samplerVersion = texture.samplerVersion();
    texture.gpu.handle = std::move(gt);
}

// ---------------------------------------------------------------- programs

namespace {

std::string Preamble(const char* stage, const std::string& variant, bool skinned = false) {
    std::string s = "#version 300 es\n#define ";
    s += stage;
    s += " 1\n";
    if (skinned) s += "#define VESTREL_SKINNING 1\n";
    size_t start = 0;
    while (start < variant.size()) {
        size_t end = variant.find(' ', start);
        if (end == std::string::npos) end = variant.size();
        s += "#define " + variant.substr(start, end - start) + " 1\n";
        start = end + 1;
    }
    s += "precision highp float;\nprecision highp int;\n";
    return s;
}

}  // namespace

namespace {

GlProgram* CachedProgram(GlesBackend::State& s, const std::string& key,
                         const std::function<std::unique_ptr<GlProgram>()>& build) {
    if (auto it = s.programs.find(key); it != s.programs.end()) return it->second.get();
    if (s.failedPrograms.count(key)) return nullptr;
    auto prog = build();
    if (!prog) {
        s.failedPrograms.insert(key);
        return nullptr;
    }
    GlProgram* raw = prog.get();
    s.programs.emplace(key, std::move(prog));
    s.current = nullptr;  // Link leaves its program bound
    return raw;
}

GlProgram* MaterialProgram(GlesBackend::State& s, const Material& m, bool skinned) {
    const Shader* sh = m.shader();
    std::string key = "m" + std::to_string(sh->id()) + "|" + m.variantKey() + (skinned ? "|skin" : "");
    return CachedProgram(s, key, [&] {
        std::string vs = Preamble("VERTEX", m.variantKey(), skinned) + s.common + sh->source();
        std::string fs = Preamble("FRAGMENT", m.variantKey(), skinned) + s.common + sh->source();
        return Link(vs, fs, "'" + sh->name() + "'");
    });
}

// Engine passes: a file of Shaders/Internal, drawn over the screen unless it
// has its own vertex stage.
GlProgram* InternalProgram(GlesBackend::State& s, const std::string& name, bool fullscreen) {
    return CachedProgram(s, "i" + name, [&]() -> std::unique_ptr<GlProgram> {
        auto text = Resources::LoadText("Shaders/Internal/" + name + ".glsl");
        if (!text) {
            Log::Error("Engine shader Internal/" + name + " not found");
            return nullptr;
        }
        std::string vsBody = fullscreen ? s.fullscreenVertex : *text;
        return Link(Preamble("VERTEX", "") + vsBody, Preamble("FRAGMENT", "") + *text, "Internal/" + name);
    });
}

// The shadow pass draws geometry, so it takes the common chunk (and skinning).
GlProgram* ShadowProgram(GlesBackend::State& s, bool skinned) {
    return CachedProgram(s, skinned ? "shadow|skin" : "shadow", [&]() -> std::unique_ptr<GlProgram> {
        auto text = Resources::LoadText("Shaders/Internal/ShadowCaster.glsl");
        if (!text) {
            Log::Error("Engine shader Internal/ShadowCaster not found");
            return nullptr;
        }
        return Link(Preamble("VERTEX", "", skinned) + s.common + *text, Preamble("FRAGMENT", "", skinned) + s.common + *text,
                    "Internal/ShadowCaster");
    });
}

void SetBones(GlProgram* p, const DrawItem& item) {
    if (!item.bones) return;
    if (GLint loc = p->Loc("vestrel_BonesPerVertex"); loc >= 0) glUniform1i(loc, std::clamp(item.bonesPerVertex, 1, 4));
    if (GLint loc = p->Loc("vestrel_BoneCount"); loc >= 0)
        glUniform1i(loc, static_cast<GLint>(std::min(item.bones->size() / 12, MaxGpuBones)));
    if (GLint loc = p->Loc("vestrel_Bones"); loc >= 0)
        glUniform4fv(loc, static_cast<GLsizei>(std::min(item.bones->size() / 4, MaxGpuBones * 3)), item.bones->data());
}

void Use(GlesBackend::State& s, GlProgram* p) {
    if (s.current == p) return;
    glUseProgram(p->id);
    s.current = p;
}

void ApplyState(GlesBackend::State& s, const RenderState& r) {
    if (s.stateKnown && s.state == r) return;
    if (r.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(BlendEnum(r.src), BlendEnum(r.dst));
    } else {
        glDisable(GL_BLEND);
    }
    glDepthMask(r.zWrite ? GL_TRUE : GL_FALSE);
    if (r.cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(r.cull == CullMode::Front ? GL_FRONT : GL_BACK);
    }
    s.state = r;
    s.stateKnown = true;
}

void SetCameraUniforms(GlesBackend::State& s, GlProgram& p) {
    if (p.cameraSerial == s.cameraSerial) return;
    p.cameraSerial = s.cameraSerial;
    const CameraItem& c = s.camera;
    const FrameLighting& l = s.lighting;
    SetMat4(p.Loc("vestrel_MatrixV"), c.worldToCamera);
    SetMat4(p.Loc("vestrel_MatrixP"), c.projection);
    SetMat4(p.Loc("vestrel_MatrixVP"), c.projection * c.worldToCamera);
    if (GLint loc = p.Loc("vestrel_CameraPos"); loc >= 0) glUniform3f(loc, c.position.x, c.position.y, c.position.z);
    Vector3 dir = l.hasMainLight ? l.mainLightDirection : Vector3(0, -1, 0);
    Vector3 col = l.hasMainLight ? Linear(l.mainLightColor) : Vector3();
    if (GLint loc = p.Loc("vestrel_MainLightDir"); loc >= 0) glUniform3f(loc, dir.x, dir.y, dir.z);
    if (GLint loc = p.Loc("vestrel_MainLightColor"); loc >= 0) glUniform3f(loc, col.x, col.y, col.z);
    bool shadows = l.shadowsOn && s.shadowsReady;
    if (GLint loc = p.Loc("vestrel_WorldToShadow"); loc >= 0) {
        float m[16 * FrameLighting::MaxCascades];
        for (int c = 0; c < FrameLighting::MaxCascades; ++c)
            std::memcpy(&m[c * 16], l.worldToShadow[static_cast<size_t>(c)].m, sizeof(float) * 16);
        glUniformMatrix4fv(loc, FrameLighting::MaxCascades, GL_FALSE, m);
    }
    if (GLint loc = p.Loc("vestrel_ShadowParams"); loc >= 0)
        glUniform4f(loc, l.shadowStrength, l.softShadows ? 1.0f : 0.0f, 1.0f / static_cast<float>(std::max(s.shadowSize, 1)),
                    shadows ? 1.0f : 0.0f);
    if (GLint loc = p.Loc("vestrel_CascadeCount"); loc >= 0) glUniform1i(loc, l.cascadeCount);
    if (GLint loc = p.Loc("vestrel_CascadeEnd"); loc >= 0) glUniform4fv(loc, 1, l.cascadeEnd.data());
    if (GLint loc = p.Loc("vestrel_CascadeDepthBias"); loc >= 0) glUniform4fv(loc, 1, l.cascadeDepthBias.data());
    if (GLint loc = p.Loc("vestrel_CascadeNormalBias"); loc >= 0) glUniform4fv(loc, 1, l.cascadeNormalBias.data());
    if (GLint loc = p.Loc("vestrel_ShadowDistance"); loc >= 0) glUniform1f(loc, l.shadowDistance);

    if (GLint loc = p.Loc("vestrel_LightCount"); loc >= 0) glUniform1i(loc, l.additionalLightCount);
    float pos[16] = {0}, colr[12] = {0}, spot[12] = {0}, att[12] = {0};
    for (int i = 0; i < l.additionalLightCount; ++i) {
        auto k = static_cast<size_t>(i);
        pos[i * 4] = l.lightPosition[k].x; pos[i * 4 + 1] = l.lightPosition[k].y; pos[i * 4 + 2] = l.lightPosition[k].z;
        pos[i * 4 + 3] = l.lightIsPositional[k];
        Vector3 lc = Linear(l.lightColor[k]);
        colr[i * 3] = lc.x; colr[i * 3 + 1] = lc.y; colr[i * 3 + 2] = lc.z;
        spot[i * 3] = l.lightSpotDirection[k].x; spot[i * 3 + 1] = l.lightSpotDirection[k].y; spot[i * 3 + 2] = l.lightSpotDirection[k].z;
        att[i * 3] = l.lightAttenuation[k].x; att[i * 3 + 1] = l.lightAttenuation[k].y; att[i * 3 + 2] = l.lightAttenuation[k].z;
    }
    if (GLint loc = p.Loc("vestrel_LightPos"); loc >= 0) glUniform4fv(loc, 4, pos);
    if (GLint loc = p.Loc("vestrel_LightColor"); loc >= 0) glUniform3fv(loc, 4, colr);
    if (GLint loc = p.Loc("vestrel_LightSpotDir"); loc >= 0) glUniform3fv(loc, 4, spot);
    if (GLint loc = p.Loc("vestrel_LightAtten"); loc >= 0) glUniform3fv(loc, 4, att);

    int mode = l.ambientMode == AmbientMode::Custom ? 2 : (l.ambientMode == AmbientMode::Flat ? 1 : 0);
    if (GLint loc = p.Loc("vestrel_AmbientMode"); loc >= 0) glUniform1i(loc, mode);
    auto set3 = [&](const char* name, Vector3 v) {
        if (GLint loc = p.Loc(name); loc >= 0) glUniform3f(loc, v.x, v.y, v.z);
    };
    set3("vestrel_AmbientSky", Linear(l.ambientSky));
    set3("vestrel_AmbientEquator", Linear(l.ambientEquator));
    set3("vestrel_AmbientGround", Linear(l.ambientGround));
    if (GLint loc = p.Loc("vestrel_SH"); loc >= 0) {
        float sh[27];
        for (int i = 0; i < 9; ++i)
            for (int ch = 0; ch < 3; ++ch) sh[i * 3 + ch] = l.ambientProbe[static_cast<size_t>(ch * 9 + i)];
        glUniform3fv(loc, 9, sh);
    }
    bool cube = l.reflection && l.reflection->gpu.handle;
    if (GLint loc = p.Loc("vestrel_ReflectionParams"); loc >= 0)
        glUniform3f(loc, l.reflectionIntensity, cube ? static_cast<float>(l.reflection->mipmapCount()) : 0.0f,
                    cube ? 1.0f : 0.0f);
    int fogMode = !l.fog.enabled ? 0 : (l.fog.mode == FogMode::Linear ? 1 : (l.fog.mode == FogMode::Exponential ? 2 : 3));
    set3("vestrel_FogColor", Linear(l.fog.color));
    if (GLint loc = p.Loc("vestrel_FogParams"); loc >= 0)
        glUniform4f(loc, static_cast<float>(fogMode), l.fog.density, l.fog.start, l.fog.end);
}

const char* DefaultTextureName(const Shader* sh, int propertyId) {
    if (const ShaderProperty* sp = sh->FindProperty(propertyId); sp && !sp->defaultTexture.empty())
        return sp->defaultTexture.c_str();
    return "white";
}

std::shared_ptr<Texture2D> DefaultTexture(const std::string& name) {
    if (name == "black") return Texture2D::BlackTexture();
    if (name == "grey" || name == "gray") return Texture2D::GrayTexture();
    if (name == "bump") return Texture2D::NormalTexture();
    return Texture2D::WhiteTexture();
}

std::shared_ptr<Cubemap> DefaultCube() {
    static auto cube = [] {
        auto c = std::make_shared<Cubemap>(1, TextureFormat::RGBA32, false);
        c->name = "grey cube";
        for (int f = 0; f < 6; ++f) c->SetPixels({Color(0.5f, 0.5f, 0.5f, 1)}, static_cast<CubemapFace>(f));
        return c;
    }();
    return cube;
}

}  // namespace

// ---------------------------------------------------------------- frame

void GlesBackend::BeginFrame() {
    RenderBackend::BeginFrame();
    s_->stateKnown = false;
    s_->current = nullptr;
    glFrontFace(GL_CW);  // the engine's front faces wind clockwise on screen
}

void GlesBackend::EndFrame() {
    RenderBackend::EndFrame();
    // A GL error means a bug here or a driver limit; say so a few times, not every frame.
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
        if (s_->errorsReported < 5) {
            s_->errorsReported++;
            char code[16];
            std::snprintf(code, sizeof code, "0x%04X", e);
            Log::Warning(std::string("GLES 3 renderer: GL error ") + code + " during the frame");
        }
}

void GlesBackend::BeginShadows(const FrameLighting& lighting) {
    auto& s = *s_;
    int size = lighting.shadowResolution;
    if (s.shadowSize != size) {
        if (!s.shadowTex) glGenTextures(1, &s.shadowTex);
        if (!s.shadowFbo) glGenFramebuffers(1, &s.shadowFbo);
        glActiveTexture(GL_TEXTURE0 + ScratchUnit);
        glBindTexture(GL_TEXTURE_2D, s.shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        SetTargetSampling(GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, s.shadowTex, 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("Shadow map incomplete");
        s.shadowSize = size;
    }
    s.shadowCascades = lighting.cascadeCount;
    glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
    glViewport(0, 0, size, size);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    // Both faces cast, so thin and open meshes leave no light leaks.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    s.stateKnown = false;
    s.shadowsReady = false;
}

void GlesBackend::BeginShadowCascade(int cascade, const Matrix4x4& lightViewProjection) {
    auto& s = *s_;
    if (s.shadowCascades > 1) {
        int tile = s.shadowSize / 2;
        glViewport((cascade % 2) * tile, (cascade / 2) * tile, tile, tile);
    }
    s.lightViewProjection = lightViewProjection;
}

namespace {

// The item's mesh as uploaded to this backend, or null when it has no copy
// here or no such submesh: both draw paths skip those alike.
const GlMesh* UploadedMesh(GlesBackend& backend, const DrawItem& item) {
    backend.PrepareMesh(*item.mesh);
    auto* gm = dynamic_cast<GlMesh*>(item.mesh->gpu.handle.get());
    if (!gm || gm->owner != &backend || item.submesh < 0 || item.submesh >= static_cast<int>(gm->subMeshes.size()))
        return nullptr;
    return gm;
}

void DrawSubmesh(const GlMesh& gm, int submesh) {
    glBindVertexArray(gm.vao);
    auto [offset, count] = gm.subMeshes[static_cast<size_t>(submesh)];
    glDrawElements(GL_TRIANGLES, count, gm.indexType, reinterpret_cast<const void*>(offset));
}

}  // namespace

void GlesBackend::DrawShadowCasterImpl(const DrawItem& item) {
    auto& s = *s_;
    bool skinned = item.bones && item.bones->size() / 12 <= MaxGpuBones;
    GlProgram* p = ShadowProgram(s, skinned);
    if (!p) return;
    const GlMesh* gm = UploadedMesh(*this, item);
    if (!gm) return;
    Use(s, p);
    SetMat4(p->Loc("vestrel_MatrixVP"), s.lightViewProjection);
    SetMat4(p->Loc("vestrel_ObjectToWorld"), item.objectToWorld);
    if (skinned) SetBones(p, item);
    DrawSubmesh(*gm, item.submesh);
}

void GlesBackend::EndShadows() {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    s_->shadowsReady = true;
}

namespace {

void EnsureTarget(GlesBackend::State& s, int w, int h, int samples, bool hdr) {
    GlTarget& t = s.target;
    if (t.fbo && t.width == w && t.height == h && t.samples == samples && t.hdr == hdr) return;
    t.Release();
    t.width = w;
    t.height = h;
    t.samples = samples;
    t.hdr = hdr;
    GLenum colorFormat = hdr ? GL_RGBA16F : GL_RGBA8;
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(colorFormat), w, h, 0, GL_RGBA,
                 hdr ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    SetTargetSampling(GL_LINEAR);
    glGenTextures(1, &t.depth);
    glBindTexture(GL_TEXTURE_2D, t.depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    SetTargetSampling(GL_NEAREST);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.depth, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("Camera target incomplete");
    if (samples > 1) {
        glGenRenderbuffers(1, &t.msaaColor);
        glBindRenderbuffer(GL_RENDERBUFFER, t.msaaColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, colorFormat, w, h);
        glGenRenderbuffers(1, &t.msaaDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.msaaDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        glGenFramebuffers(1, &t.msaaFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.msaaFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.msaaColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.msaaDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("MSAA target incomplete");
    }
}

void EnsureColorTarget(ColorTarget& c, int w, int h, bool hdr) {
    if (c.fbo && c.width == w && c.height == h && c.hdr == hdr) return;
    if (!c.tex) glGenTextures(1, &c.tex);
    if (!c.fbo) glGenFramebuffers(1, &c.fbo);
    c.width = w;
    c.height = h;
    c.hdr = hdr;
    glBindTexture(GL_TEXTURE_2D, c.tex);
    glTexImage2D(GL_TEXTURE_2D, 0, hdr ? GL_RGBA16F : GL_RGBA8, w, h, 0, GL_RGBA, hdr ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE,
                 nullptr);
    SetTargetSampling(GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, c.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, c.tex, 0);
}

}  // namespace

void GlesBackend::BeginCameraImpl(const CameraItem& camera, const FrameLighting& lighting,
                                  const RenderQuality& quality) {
    auto& s = *s_;
    s.camera = camera;
    s.lighting = lighting;
    s.quality = quality;
    s.cameraSerial++;
    if (!lighting.shadowsOn) s.shadowsReady = false;

    int fullW = screenWidth(), fullH = screenHeight();
    s.outFbo = 0;
    if (camera.target) {
        PrepareTexture(*camera.target);
        auto* gt = dynamic_cast<GlTexture*>(camera.target->gpu.handle.get());
        s.outFbo = gt ? gt->fbo : 0;
        fullW = camera.target->width();
        fullH = camera.target->height();
    }
    s.outX = static_cast<int>(std::lround(camera.viewport.x * static_cast<float>(fullW)));
    s.outY = static_cast<int>(std::lround(camera.viewport.y * static_cast<float>(fullH)));
    s.outWidth = std::max(1, static_cast<int>(std::lround(camera.viewport.width * static_cast<float>(fullW))));
    s.outHeight = std::max(1, static_cast<int>(std::lround(camera.viewport.height * static_cast<float>(fullH))));
    float scale = std::clamp(quality.renderScale, 0.1f, 2.0f);
    int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(s.outWidth) * scale)));
    int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(s.outHeight) * scale)));
    int samples = camera.allowMSAA ? std::clamp(quality.msaaSamples, 1, std::max(1, s.maxSamples)) : 1;
    bool hdr = quality.hdr && camera.allowHDR && s.floatTargets;
    EnsureTarget(s, w, h, samples, hdr);

    glBindFramebuffer(GL_FRAMEBUFFER, samples > 1 ? s.target.msaaFbo : s.target.fbo);
    glViewport(0, 0, w, h);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    s.stateKnown = false;
    GLbitfield clear = 0;
    if (camera.clearFlags == CameraClearFlags::Skybox || camera.clearFlags == CameraClearFlags::SolidColor) {
        Vector3 bg = Linear(camera.backgroundColor);
        glClearColor(bg.x, bg.y, bg.z, camera.backgroundColor.a);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    if (camera.clearFlags != CameraClearFlags::Nothing) clear |= GL_DEPTH_BUFFER_BIT;
    if (clear) glClear(clear);

    glActiveTexture(GL_TEXTURE0 + ShadowUnit);
    glBindTexture(GL_TEXTURE_2D, s.shadowsReady ? s.shadowTex : 0);
    std::shared_ptr<Cubemap> cube = lighting.reflection ? lighting.reflection : DefaultCube();
    PrepareTexture(*cube);
    glActiveTexture(GL_TEXTURE0 + ReflectionUnit);
    glBindTexture(GL_TEXTURE_CUBE_MAP, dynamic_cast<GlTexture*>(cube->gpu.handle.get())->id);
}

void GlesBackend::DrawImpl(const DrawItem& item) {
    auto& s = *s_;
    const Material& m = *item.material;
    bool skinned = item.bones && item.bones->size() / 12 <= MaxGpuBones;
    GlProgram* p = MaterialProgram(s, m, skinned);
    if (!p) return;
    const GlMesh* gm = UploadedMesh(*this, item);
    if (!gm) return;
    Use(s, p);
    SetCameraUniforms(s, *p);
    ApplyState(s, m.renderState());

    SetMat4(p->Loc("vestrel_ObjectToWorld"), item.objectToWorld);
    if (GLint loc = p->Loc("vestrel_NormalMatrix"); loc >= 0) {
        Matrix4x4 n = item.objectToWorld.inverse().transpose();
        float m3[9] = {n.m[0], n.m[1], n.m[2], n.m[4], n.m[5], n.m[6], n.m[8], n.m[9], n.m[10]};
        glUniformMatrix3fv(loc, 1, GL_FALSE, m3);
    }
    if (GLint loc = p->Loc("vestrel_ReceiveShadows"); loc >= 0) glUniform1f(loc, item.receiveShadows ? 1.0f : 0.0f);
    if (skinned) SetBones(p, item);
    // Lights reach only the layers in their culling masks.
    if (GLint loc = p->Loc("vestrel_LightLayerOn"); loc >= 0) {
        const FrameLighting& l = s.lighting;
        auto on = [&](int mask) { return (mask & (1 << (item.layer & 31))) != 0 ? 1.0f : 0.0f; };
        glUniform4f(loc, on(l.lightCullingMask[0]), on(l.lightCullingMask[1]), on(l.lightCullingMask[2]),
                    on(l.lightCullingMask[3]));
    }
    if (GLint loc = p->Loc("vestrel_MainLightLayerOn"); loc >= 0)
        glUniform1f(loc, (s.lighting.mainLightCullingMask & (1 << (item.layer & 31))) != 0 ? 1.0f : 0.0f);

    const Shader* sh = m.shader();
    for (const GlUniform& u : p->properties) {
        const PropertyValue* v = item.block ? item.block->Find(u.propertyId) : nullptr;
        if (!v) v = m.sheet().Find(u.propertyId);
        if (u.unit >= 0) {
            std::shared_ptr<Texture> tex = v ? v->texture : nullptr;
            if (u.type == GL_SAMPLER_CUBE) {
                if (!tex || tex->dimension() != TextureDimension::Cube) tex = DefaultCube();
            } else if (!tex || tex->dimension() != TextureDimension::Tex2D) {
                tex = DefaultTexture(DefaultTextureName(sh, u.propertyId));
            }
            PrepareTexture(*tex);
            auto* gt = dynamic_cast<GlTexture*>(tex->gpu.handle.get());
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
            glBindTexture(u.type == GL_SAMPLER_CUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D,
                          gt && gt->owner == this ? gt->id : 0);
            continue;
        }
        if (v && v->kind == ShaderPropertyKind::VectorArray) {
            static_assert(sizeof(Vector4) == 4 * sizeof(float), "vector arrays upload as packed floats");
            int n = std::min(u.size, static_cast<int>(v->array.size()));
            if (u.type == GL_FLOAT_VEC4 && n > 0) glUniform4fv(u.location, n, &v->array[0].x);
            continue;
        }
        Vector4 value;
        ShaderPropertyKind kind = ShaderPropertyKind::Float;
        if (v) {
            value = v->value;
            kind = v->kind;
        } else if (const ShaderProperty* sp = sh->FindProperty(u.propertyId)) {
            value = sp->defaultValue;
            kind = sp->kind;
        }
        if (kind == ShaderPropertyKind::Color) value = {ToLinear(value.x), ToLinear(value.y), ToLinear(value.z), value.w};
        switch (u.type) {
            case GL_FLOAT: glUniform1f(u.location, value.x); break;
            case GL_INT: glUniform1i(u.location, static_cast<GLint>(std::lround(value.x))); break;
            case GL_FLOAT_VEC2: glUniform2f(u.location, value.x, value.y); break;
            case GL_FLOAT_VEC3: glUniform3f(u.location, value.x, value.y, value.z); break;
            case GL_FLOAT_VEC4: glUniform4f(u.location, value.x, value.y, value.z, value.w); break;
            default: break;
        }
    }
    DrawSubmesh(*gm, item.submesh);
}

namespace {

void DrawFullscreen(GlesBackend::State& s) {
    glBindVertexArray(s.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void BindTex(int unit, GLuint tex) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, tex);
}

void Uniform(GlProgram* p, const char* name, float x) {
    if (GLint l = p->Loc(name); l >= 0) glUniform1f(l, x);
}
void Uniform(GlProgram* p, const char* name, float x, float y) {
    if (GLint l = p->Loc(name); l >= 0) glUniform2f(l, x, y);
}
void Uniform(GlProgram* p, const char* name, float x, float y, float z) {
    if (GLint l = p->Loc(name); l >= 0) glUniform3f(l, x, y, z);
}
void Uniform(GlProgram* p, const char* name, float x, float y, float z, float w) {
    if (GLint l = p->Loc(name); l >= 0) glUniform4f(l, x, y, z, w);
}
void SamplerUnit(GlProgram* p, const char* name, int unit) {
    if (GLint l = p->Loc(name); l >= 0) glUniform1i(l, unit);
}

// White balance as gains in LMS cone space, from a shift of the white point.
Vector3 WhiteBalanceGains(float temperature, float tint) {
    float t1 = temperature / 65.0f, t2 = tint / 65.0f;
    float x = 0.31271f - t1 * (t1 < 0 ? 0.1f : 0.05f);
    float y = 2.87f * x - 3.0f * x * x - 0.27509507f + t2 * 0.05f;
    float X = x / y, Z = (1 - x - y) / y;
    Vector3 lms(0.7328f * X + 0.4296f - 0.1624f * Z, -0.7036f * X + 1.6975f + 0.0061f * Z,
                0.0030f * X + 0.0136f + 0.9834f * Z);
    const Vector3 ref(0.949237f, 1.03542f, 1.08728f);  // D65 in the same space
    return {ref.x / lms.x, ref.y / lms.y, ref.z / lms.z};
}

}  // namespace

void GlesBackend::EndCameraImpl(const PostProcessSettings* post) {
    auto& s = *s_;
    GlTarget& t = s.target;
    glDepthMask(GL_TRUE);
    s.stateKnown = false;
    if (t.samples > 1) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, t.msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.fbo);
        glBlitFramebuffer(0, 0, t.width, t.height, 0, 0, t.width, t.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBlitFramebuffer(0, 0, t.width, t.height, 0, 0, t.width, t.height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);

    // Bloom: bright parts at half size, blurred both ways.
    bool bloom = post && post->bloom.active && post->bloom.intensity > 0;
    if (bloom) {
        GlProgram* pre = InternalProgram(s, "BloomPrefilter", true);
        GlProgram* blur = InternalProgram(s, "Blur", true);
        if (pre && blur) {
            int bw = std::max(1, t.width / 2), bh = std::max(1, t.height / 2);
            EnsureColorTarget(s.bloomA, bw, bh, t.hdr);
            EnsureColorTarget(s.bloomB, bw, bh, t.hdr);
            glBindFramebuffer(GL_FRAMEBUFFER, s.bloomA.fbo);
            glViewport(0, 0, bw, bh);
            Use(s, pre);
            SamplerUnit(pre, "_MainTex", 2);
            BindTex(2, t.color);
            Uniform(pre, "_TexelSize", 1.0f / static_cast<float>(t.width), 1.0f / static_cast<float>(t.height));
            Uniform(pre, "_Threshold", std::max(post->bloom.threshold, 0.0f));
            DrawFullscreen(s);
            float spread = 0.5f + 2.5f * Mathf::Clamp01(post->bloom.scatter);
            Use(s, blur);
            SamplerUnit(blur, "_MainTex", 2);
            for (int pass = 0; pass < 2; ++pass) {
                glBindFramebuffer(GL_FRAMEBUFFER, s.bloomB.fbo);
                BindTex(2, s.bloomA.tex);
                Uniform(blur, "_Direction", spread / static_cast<float>(bw), 0);
                DrawFullscreen(s);
                glBindFramebuffer(GL_FRAMEBUFFER, s.bloomA.fbo);
                BindTex(2, s.bloomB.tex);
                Uniform(blur, "_Direction", 0, spread / static_cast<float>(bh));
                DrawFullscreen(s);
                spread *= 2.0f;
            }
        } else {
            bloom = false;
        }
    }

    GlProgram* p = InternalProgram(s, "Post", true);
    glBindFramebuffer(GL_FRAMEBUFFER, s.outFbo);
    glViewport(s.outX, s.outY, s.outWidth, s.outHeight);
    if (!p) return;
    Use(s, p);
    SamplerUnit(p, "_MainTex", 2);
    SamplerUnit(p, "_BloomTex", 3);
    SamplerUnit(p, "_DepthTex", 4);
    BindTex(2, t.color);
    GLuint bloomTex = s.bloomA.tex;
    if (!bloom) {
        auto black = Texture2D::BlackTexture();
        PrepareTexture(*black);
        bloomTex = dynamic_cast<GlTexture*>(black->gpu.handle.get())->id;
    }
    BindTex(3, bloomTex);
    BindTex(4, t.depth);
    Uniform(p, "_TexelSize", 1.0f / static_cast<float>(t.width), 1.0f / static_cast<float>(t.height));
    Uniform(p, "_ClipPlanes", s.camera.nearClip, s.camera.farClip);
    Uniform(p, "_Aspect", static_cast<float>(s.outWidth) / static_cast<float>(s.outHeight));
    PostProcessSettings neutral;
    const PostProcessSettings& pp = post ? *post : neutral;

    const auto& ca = pp.colorAdjustments;
    float exposure = ca.active ? std::exp2(ca.postExposure) : 1.0f;
    float contrast = ca.active ? 1.0f + Mathf::Clamp(ca.contrast, -100.0f, 100.0f) / 100.0f : 1.0f;
    float saturation = ca.active ? 1.0f + Mathf::Clamp(ca.saturation, -100.0f, 100.0f) / 100.0f : 1.0f;
    float hue = ca.active ? ca.hueShift / 360.0f : 0.0f;
    Uniform(p, "_Grade", exposure, std::max(contrast, 0.0f), saturation, hue);
    Vector3 filter = ca.active ? Linear(ca.colorFilter) : Vector3(1, 1, 1);
    Uniform(p, "_ColorFilter", filter.x, filter.y, filter.z);
    Vector3 wb = pp.whiteBalance.active ? WhiteBalanceGains(pp.whiteBalance.temperature, pp.whiteBalance.tint)
                                         : Vector3(1, 1, 1);
    Uniform(p, "_WhiteBalance", wb.x, wb.y, wb.z);
    const auto& st = pp.splitToning;
    Uniform(p, "_SplitShadows", st.shadows.r, st.shadows.g, st.shadows.b, st.active ? 1.0f : 0.0f);
    Uniform(p, "_SplitHighlights", st.highlights.r, st.highlights.g, st.highlights.b, st.balance / 100.0f);
    const auto& smh = pp.shadowsMidtonesHighlights;
    Uniform(p, "_SmhShadows", smh.shadows.x, smh.shadows.y, smh.shadows.z, smh.shadows.w);
    Uniform(p, "_SmhMidtones", smh.midtones.x, smh.midtones.y, smh.midtones.z, smh.midtones.w);
    Uniform(p, "_SmhHighlights", smh.highlights.x, smh.highlights.y, smh.highlights.z, smh.highlights.w);
    Uniform(p, "_SmhRanges", smh.shadowsStart, smh.shadowsEnd, smh.highlightsStart, smh.highlightsEnd);
    Uniform(p, "_SmhOn", smh.active ? 1.0f : 0.0f);
    Vector3 tint = Linear(pp.bloom.tint);
    Uniform(p, "_Bloom", tint.x, tint.y, tint.z, bloom ? pp.bloom.intensity : 0.0f);
    const auto& vg = pp.vignette;
    Vector3 vc = Linear(vg.color);
    Uniform(p, "_VignetteColor", vc.x, vc.y, vc.z, Mathf::Clamp01(vg.intensity));
    Uniform(p, "_VignetteParams", vg.center.x, vg.center.y, Mathf::Clamp(vg.smoothness, 0.01f, 1.0f),
            vg.active && vg.intensity > 0 ? 1.0f : 0.0f);
    const auto& fg = pp.filmGrain;
    float grainSize = 1.0f + static_cast<float>(static_cast<int>(fg.type)) * 0.5f;
    Uniform(p, "_Grain", fg.active ? Mathf::Clamp01(fg.intensity) * 0.25f : 0.0f, Mathf::Clamp01(fg.response),
            static_cast<float>(frameStats().cameras * 7 + (s.cameraSerial % 97)), grainSize);
    const auto& dof = pp.depthOfField;
    float mode = 0, a = 0, maxRadius = 0, focusA = 0, focusB = 0;
    float pixels = static_cast<float>(t.height);
    if (dof.active && dof.mode == DepthOfFieldMode::Gaussian) {
        mode = 1;
        focusA = dof.gaussianStart;
        focusB = std::max(dof.gaussianEnd, dof.gaussianStart + 0.01f);
        maxRadius = Mathf::Clamp(dof.gaussianMaxRadius, 0.0f, 1.5f) * pixels / 90.0f;
    } else if (dof.active && dof.mode == DepthOfFieldMode::Bokeh) {
        mode = 2;
        float f = std::max(dof.focalLength, 1.0f) / 1000.0f;
        float focus = std::max(dof.focusDistance, f + 0.01f);
        float aperture = std::max(dof.aperture, 0.5f);
        // Blur disc on a 24 mm sensor, in pixels of this target.
        a = (f * f) / (aperture * (focus - f)) / 0.024f * pixels;
        focusA = focus;
        maxRadius = pixels / 28.0f;
    }
    Uniform(p, "_Dof", mode, a, 0, maxRadius);
    Uniform(p, "_DofFocus", focusA, focusB);
    Uniform(p, "_Dither", s.camera.dithering ? 1.0f : 0.0f);
    Uniform(p, "_Fxaa", s.camera.antialiasing > 0 ? 1.0f : 0.0f);
    // The screen wants sRGB from the shader; render textures encode (or keep linear) themselves.
    Uniform(p, "_EncodeSrgb", s.outFbo == 0 ? 1.0f : 0.0f);
    DrawFullscreen(s);
    glBindVertexArray(0);
    glEnable(GL_DEPTH_TEST);
}

std::optional<Image> GlesBackend::ReadScreenPixels() {
    Image img{screenWidth(), screenHeight(), {}};
    img.pixels.resize(static_cast<size_t>(img.width) * img.height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    return img;
}

std::optional<Image> GlesBackend::ReadRenderTexture(RenderTexture& rt) {
    PrepareTexture(rt);
    auto* gt = dynamic_cast<GlTexture*>(rt.gpu.handle.get());
    if (!gt || !gt->fbo) return std::nullopt;
    Image img{rt.width(), rt.height(), {}};
    size_t n = static_cast<size_t>(img.width) * img.height;
    img.pixels.resize(n);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gt->fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (gt->half) {
        // Float targets read back as floats only; encode them as the screen would show them.
        std::vector<float> f(n * 4);
        glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_FLOAT, f.data());
        auto enc = [](float c) {
            c = Mathf::Clamp01(c);
            return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
        };
        for (size_t i = 0; i < n; ++i)
            img.pixels[i] = Color32::FromColor(Color(enc(f[i * 4]), enc(f[i * 4 + 1]), enc(f[i * 4 + 2]), f[i * 4 + 3]));
    } else {
        glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return img;
}

bool GlesBackend::WriteRenderTexture(RenderTexture& rt, std::span<const Color32> pixels) {
    if (pixels.size() != static_cast<size_t>(rt.width()) * rt.height()) return false;
    PrepareTexture(rt);
    auto* gt = dynamic_cast<GlTexture*>(rt.gpu.handle.get());
    // Half-float targets take no bytes; nothing writes CPU pictures into them.
    if (!gt || gt->owner != this || gt->half) return false;
    glActiveTexture(GL_TEXTURE0 + ScratchUnit);
    glBindTexture(GL_TEXTURE_2D, gt->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, rt.width(), rt.height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return true;
}

}  // namespace vestrel
