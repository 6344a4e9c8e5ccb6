#include "engine/render/GlesState.h"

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

using namespace gles;

GlesBackend::GlesBackend() : s_(std::make_unique<State>()) {}

GlesBackend::~GlesBackend() {
    s_->token->alive = false;
    if (!SDL_GL_GetCurrentContext()) return;
    for (auto& [k, p] : s_->programs)
        if (p) glDeleteProgram(p->id);
    s_->target.Release();
    for (auto* c : {&s_->bloomA, &s_->bloomB, &s_->dofA, &s_->dofB}) {
        glDeleteFramebuffers(1, &c->fbo);
        glDeleteTextures(1, &c->tex);
    }
    glDeleteTextures(1, &s_->shadowTex);
    glDeleteFramebuffers(1, &s_->shadowFbo);
    glDeleteVertexArrays(1, &s_->emptyVao);
    glDeleteBuffers(1, &s_->bonesUbo);
    ReleaseGui(*s_);
}

// The software rasteriser filters anisotropically by visiting every texel in
// the pixel's footprint box, without bounding the box by the anisotropy
// limit. A footprint that narrows to a line (paving seen edge-on, a quad
// straddling a texture seam) spans tens of thousands of texels, and one such
// draw held a whole frame for a minute. Hardware filters within the limit.
namespace {
bool SoftwareAnisotropyUnbounded(const std::string& renderer) {
    return renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
}
}  // namespace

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
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    b->rendererName_ = renderer ? renderer : "";
    b->s_->anisotropy = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic");
    if (b->s_->anisotropy && SoftwareAnisotropyUnbounded(b->rendererName_)) {
        Log::Info("GLES 3 renderer: " + b->rendererName_ + " filters anisotropically at an unbounded cost; textures "
                  "filter trilinearly instead");
        b->s_->anisotropy = false;
    }
    if (b->s_->anisotropy) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &b->s_->maxAnisotropy);
    glGetIntegerv(GL_MAX_SAMPLES, &b->s_->maxSamples);
    glGenVertexArrays(1, &b->s_->emptyVao);
    glGenBuffers(1, &b->s_->bonesUbo);
    return b;
}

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
    if (!gt || gt->owner != serial() || gt->half) return false;
    glActiveTexture(GL_TEXTURE0 + ScratchUnit);
    glBindTexture(GL_TEXTURE_2D, gt->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, rt.width(), rt.height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return true;
}

}  // namespace vestrel
