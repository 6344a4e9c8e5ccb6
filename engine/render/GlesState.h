#pragma once
// The GLES 3 backend's own types, shared by its files only.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/render/GlesBackend.h"
#include "engine/render/GpuResource.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace vestrel {

class Cubemap;
class Shader;
class Texture2D;

// Set false when the backend goes, so GPU handles that outlive it do not call
// into a context that may be gone.
struct GlContextToken {
    bool alive = true;
};

namespace gles {
inline bool CanDelete(const std::shared_ptr<GlContextToken>& token) {
    return token && token->alive && SDL_GL_GetCurrentContext() != nullptr;
}
}  // namespace

namespace gles {

enum Attr { AttrPosition = 0, AttrNormal, AttrTangent, AttrUV0, AttrUV1, AttrColor, AttrBoneIndices, AttrBoneWeights };
// Idols carry 100 to 150 bones; three vec4 rows each is 12 KiB of uniform
// block, under the 16 KiB every GLES 3 device must accept.
constexpr size_t MaxGpuBones = 256;
constexpr GLuint BonesBlockBinding = 0;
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

inline float ToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
inline Vector3 Linear(Color c) { return {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b)}; }

inline GLenum BlendEnum(BlendFactor f) {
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
inline void SetTargetSampling(GLint filter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

inline GLenum WrapEnum(TextureWrapMode m) {
    switch (m) {
        case TextureWrapMode::Clamp: return GL_CLAMP_TO_EDGE;
        case TextureWrapMode::Mirror: return GL_MIRRORED_REPEAT;
        default: return GL_REPEAT;
    }
}

}  // namespace

using namespace gles;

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
    GLuint bonesUbo = 0;  // the bone palette of the current skinned draw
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
    ColorTarget dofA, dofB;  // the depth of field's working pictures
    int outWidth = 0, outHeight = 0, outX = 0, outY = 0;
    GLuint outFbo = 0;

    // The GUI's program, buffers and glyph atlas pages (GlesGui.cpp).
    struct Gui {
        GlProgram* program = nullptr;
        bool failed = false;
        GLuint vao = 0, vbo = 0;
        GuiVertexBuffer vertices;
        std::vector<GLuint> atlasPages;
        std::vector<int> atlasVersions;
        int atlasGeneration = -1;
    } gui;

    // Cached fixed-function state
    RenderState state;
    bool stateKnown = false;
};

namespace gles {
// Programs and draw state (GlesPrograms.cpp).
std::unique_ptr<GlProgram> Link(const std::string& vs, const std::string& fs, const std::string& name);
void SetMat4(GLint loc, const Matrix4x4& m);
GlProgram* CachedProgram(GlesBackend::State& s, const std::string& key,
                         const std::function<std::unique_ptr<GlProgram>()>& build);
GlProgram* MaterialProgram(GlesBackend::State& s, const Material& m, bool skinned);
GlProgram* InternalProgram(GlesBackend::State& s, const std::string& name, bool fullscreen);
// `cutOut`: the variant that discards where a cut-out material is cut away.
GlProgram* ShadowProgram(GlesBackend::State& s, bool skinned, bool cutOut = false);
void SetBones(GlesBackend::State& s, GlProgram* p, const DrawItem& item);
void Use(GlesBackend::State& s, GlProgram* p);
void ApplyState(GlesBackend::State& s, const RenderState& r);
void SetCameraUniforms(GlesBackend::State& s, GlProgram& p);
const char* DefaultTextureName(const Shader* sh, int propertyId);
std::shared_ptr<Texture2D> DefaultTexture(const std::string& name);
std::shared_ptr<Cubemap> DefaultCube();
// Targets (GlesPasses.cpp).
void EnsureColorTarget(ColorTarget& c, int w, int h, bool hdr);
// GUI drawing objects (GlesGui.cpp).
void ReleaseGui(GlesBackend::State& s);
}  // namespace gles

}  // namespace vestrel
