/*
 * Renders shadow casters into a depth texture, and scene meshes into an off-screen target that
 * each camera sizes for itself. The shadow pass runs from BeginShadows through
 * BeginShadowCascadeImpl and DrawShadowCasterImpl to EndShadows, whose ready flag lets
 * BeginCameraImpl bind the map. BeginCameraImpl copies camera, lighting and quality into the
 * shared state, and DrawImpl reads them from there, so it has to come first. That state also
 * remembers the current program and render state; a pass that sets GL directly clears stateKnown
 * so that ApplyState issues everything again. Both draw paths get geometry from UploadedMesh and
 * material values from SetMaterialUniforms.
 */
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

// Storage is respecified only when the resolution changes, under the same texture and framebuffer
// names. The rest runs on each call and leaves GL set for depth-only drawing. shadowsReady stays
// false until EndShadows, so a half-drawn map is not bound for a camera.
void GlesBackend::BeginShadows(const FrameLighting& lighting) {
    auto& s = *s_;
    int size = lighting.shadowResolution;
    if (s.shadowSize != size) {
        if (!s.shadowTex) glGenTextures(1, &s.shadowTex);
        if (!s.shadowFbo) glGenFramebuffers(1, &s.shadowFbo);
        // The texture is bound on the scratch unit, which leaves the bindings of the other units
        // as they were.
        glActiveTexture(GL_TEXTURE0 + ScratchUnit);
        glBindTexture(GL_TEXTURE_2D, s.shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        SetTargetSampling(GL_LINEAR);
        // With comparison on, a shadow sampler returns the result of the test instead of the
        // depth: a reference of 0.4 against a stored 0.5 passes GL_LEQUAL and gives 1, which means
        // lit.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, s.shadowTex, 0);
        // The framebuffer has a depth attachment and no colour, so colour output and reads are
        // switched off.
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("Shadow map incomplete");
        s.shadowSize = size;
    }
    s.shadowCascades = lighting.cascadeCount;
    glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
    glViewport(0, 0, size, size);
    // glClear obeys the depth mask, and an earlier material without depth writes may have left it
    // off; the old depths would then survive the clear.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    // Both faces cast, so thin and open meshes leave no light leaks.
    glDisable(GL_CULL_FACE);
    // Stored depths are pushed away from the light, partly by slope (1.5) and partly by a constant
    // (2 units), so a lit surface does not shadow itself through rounding.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    s.stateKnown = false;
    s.shadowsReady = false;
}

void GlesBackend::BeginShadowCascadeImpl(int cascade, const Matrix4x4& lightViewProjection) {
    auto& s = *s_;
    // Several cascades share the map as a two by two grid, so at most four fit. With a size of
    // 2048 the tile is 1024, and cascade 2 lands at (0, 1024), cascade 3 at (1024, 1024). A single
    // cascade keeps the full viewport set by BeginShadows.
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
    // GL names belong to the backend that made them, so a copy owned by another one is rejected
    // here. The submesh index is range checked, which lets DrawSubmesh index without a check of
    // its own.
    if (!gm || gm->owner != backend.serial() || item.submesh < 0 || item.submesh >= static_cast<int>(gm->subMeshes.size()))
        return nullptr;
    return gm;
}

// `span` submeshes from `submesh` on: their indices lie one after another.
void DrawSubmesh(const GlMesh& gm, int submesh, int span = 1) {
    glBindVertexArray(gm.vao);
    auto [offset, count] = gm.subMeshes[static_cast<size_t>(submesh)];
    // The first submesh gives the offset and the following ones just add their counts: with counts
    // 30, 12 and 6, submesh 1 and span 2 draw 18 indices. A span that runs past the last submesh
    // is cut short. The count is a local copy, so the mesh itself is unchanged.
    for (int k = 1; k < span && static_cast<size_t>(submesh + k) < gm.subMeshes.size(); ++k)
        count += gm.subMeshes[static_cast<size_t>(submesh + k)].second;
    // With an index buffer bound in the vertex array, the pointer argument is read as a byte
    // offset into that buffer.
    glDrawElements(GL_TRIANGLES, count, gm.indexType, reinterpret_cast<const void*>(offset));
}

}  // namespace

void GlesBackend::DrawShadowCasterImpl(const DrawItem& item) {
    auto& s = *s_;
    // A bone takes 12 floats, so 600 floats make 50 bones. A palette larger than MaxGpuBones is
    // not skinned at all, and the mesh is drawn rigidly with objectToWorld.
    bool skinned = item.bones && item.bones->size() / 12 <= MaxGpuBones;
    // A cut-out surface casts through its own map, or its holes would cast.
    bool cutOut = item.material && item.material->IsAlphaTested();
    GlProgram* p = ShadowProgram(s, skinned, cutOut);
    if (!p) return;
    const GlMesh* gm = UploadedMesh(*this, item);
    if (!gm) return;
    // glUniform calls write to the current program, so Use has to come before the matrices, bones
    // and material values.
    Use(s, p);
    SetMat4(p->Loc("vestrel_MatrixVP"), s.lightViewProjection);
    SetMat4(p->Loc("vestrel_ObjectToWorld"), item.objectToWorld);
    if (skinned) SetBones(s, p, item);
    if (cutOut) SetMaterialUniforms(*p, item);
    DrawSubmesh(*gm, item.submesh, item.submeshSpan);
}

// Polygon offset is switched off here because ApplyState does not manage it, and the camera's
// meshes would otherwise be drawn with shifted depths.
void GlesBackend::EndShadows() {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    s_->shadowsReady = true;
}

namespace gles {

// A target that matches in size, sample count and colour format is kept; a change in one of them
// releases and rebuilds everything. The plain colour and depth textures exist in both cases,
// because the post passes sample them even when the scene is drawn multisampled. A rebuild
// disturbs the framebuffer and texture bindings, so callers bind their own afterwards.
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
    // A depth texture read without comparison has to use nearest filtering in OpenGL ES 3; with
    // linear filtering it would count as incomplete.
    SetTargetSampling(GL_NEAREST);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.depth, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("Camera target incomplete");
    // Renderbuffers cannot be sampled, so ResolveMultisamples later blits them into the plain
    // textures. Formats and sizes equal those of the plain target, which a multisample resolve
    // requires.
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

// Unlike EnsureTarget, this keeps the texture and framebuffer names and only respecifies the
// storage. When it does so, it leaves this target's framebuffer bound and its texture on the
// active unit.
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
    // The new serial makes SetCameraUniforms upload again, once for each program used under this
    // camera.
    s.cameraSerial++;
    if (!lighting.shadowsOn) s.shadowsReady = false;

    int fullW = screenWidth(), fullH = screenHeight();
    // Framebuffer 0 is the window. A camera with a target texture outputs to that texture's
    // framebuffer, and the viewport is then measured against the texture's size.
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
    // The viewport is a fraction of the output: a width of 0.5 on 1920 pixels gives 960. An empty
    // viewport still gets one pixel, so textures have a valid size and later divisions by it hold.
    s.outWidth = std::max(1, static_cast<int>(std::lround(camera.viewport.width * static_cast<float>(fullW))));
    s.outHeight = std::max(1, static_cast<int>(std::lround(camera.viewport.height * static_cast<float>(fullH))));
    // Only the off-screen target is scaled: an output 960 wide at a scale of 0.75 renders 720
    // wide, and the Post pass stretches it to fit.
    float scale = std::clamp(quality.renderScale, 0.1f, 2.0f);
    int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(s.outWidth) * scale)));
    int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(s.outHeight) * scale)));
    // The inner max keeps the upper bound at 1 or more, since std::clamp is undefined when its
    // bounds are reversed.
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
    // Skybox cameras clear colour too. The background goes through Linear because shading happens
    // in linear colour; alpha is passed on as it is. The remaining clear modes keep the colour
    // already in the target, and Nothing keeps the depth as well.
    if (camera.clearFlags == CameraClearFlags::Skybox || camera.clearFlags == CameraClearFlags::SolidColor) {
        Vector3 bg = Linear(camera.backgroundColor);
        glClearColor(bg.x, bg.y, bg.z, camera.backgroundColor.a);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    if (camera.clearFlags != CameraClearFlags::Nothing) clear |= GL_DEPTH_BUFFER_BIT;
    if (clear) glClear(clear);

    // These two bindings come after EnsureTarget, which binds textures on whichever unit is
    // active. DrawImpl does not set them again, so they have to last for the whole camera.
    glActiveTexture(GL_TEXTURE0 + ShadowUnit);
    glBindTexture(GL_TEXTURE_2D, s.shadowsReady ? s.shadowTex : 0);
    std::shared_ptr<Cubemap> cube = lighting.reflection ? lighting.reflection : DefaultCube();
    PrepareTexture(*cube);
    glActiveTexture(GL_TEXTURE0 + ReflectionUnit);
    glBindTexture(GL_TEXTURE_CUBE_MAP, dynamic_cast<GlTexture*>(cube->gpu.handle.get())->id);
}

// Items without a usable program or mesh are skipped before GL state is touched for them. Use
// precedes the uniform calls, and the camera's values go up on a program's first draw under this
// camera.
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
        // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
        // scales a normal's x by 0.5. The picked elements are the upper left 3x3 of a column-major
        // matrix, which skips 3, 7 and 11.
        Matrix4x4 n = item.objectToWorld.inverse().transpose();
        float m3[9] = {n.m[0], n.m[1], n.m[2], n.m[4], n.m[5], n.m[6], n.m[8], n.m[9], n.m[10]};
        glUniformMatrix3fv(loc, 1, GL_FALSE, m3);
    }
    if (GLint loc = p->Loc("vestrel_ReceiveShadows"); loc >= 0) glUniform1f(loc, item.receiveShadows ? 1.0f : 0.0f);
    if (skinned) SetBones(s, p, item);
    // Lights reach only the layers in their culling masks.
    if (GLint loc = p->Loc("vestrel_LightLayerOn"); loc >= 0) {
        const FrameLighting& l = s.lighting;
        // Layer 3 tests bit value 8 of a light's mask. Masking with 31 keeps the shift within the
        // width of an int.
        auto on = [&](int mask) { return (mask & (1 << (item.layer & 31))) != 0 ? 1.0f : 0.0f; };
        glUniform4f(loc, on(l.lightCullingMask[0]), on(l.lightCullingMask[1]), on(l.lightCullingMask[2]),
                    on(l.lightCullingMask[3]));
    }
    if (GLint loc = p->Loc("vestrel_MainLightLayerOn"); loc >= 0)
        glUniform1f(loc, (s.lighting.mainLightCullingMask & (1 << (item.layer & 31))) != 0 ? 1.0f : 0.0f);

    SetMaterialUniforms(*p, item);
    DrawSubmesh(*gm, item.submesh);
}

// A value is looked up in the item's block first, then in the material, and for samplers in the
// global properties as well; the shader's declared default comes last. The program has to be
// current already.
void GlesBackend::SetMaterialUniforms(GlProgram& program, const DrawItem& item) {
    const Material& m = *item.material;
    const Shader* sh = m.shader();
    for (const GlUniform& u : program.properties) {
        const PropertyValue* v = item.block ? item.block->Find(u.propertyId) : nullptr;
        if (!v) v = m.sheet().Find(u.propertyId);
        if (!v && u.unit >= 0) v = Shader::GlobalProperties().Find(u.propertyId);
        if (u.unit >= 0) {
            std::shared_ptr<Texture> tex = v ? v->texture : nullptr;
            // A texture of the wrong dimension is treated like a missing one, because a 2D texture
            // cannot be bound to the cube target or the other way round.
            if (u.type == GL_SAMPLER_CUBE) {
                if (!tex || tex->dimension() != TextureDimension::Cube) tex = DefaultCube();
            } else if (!tex || tex->dimension() != TextureDimension::Tex2D) {
                tex = DefaultTexture(DefaultTextureName(sh, u.propertyId));
            }
            PrepareTexture(*tex);
            auto* gt = dynamic_cast<GlTexture*>(tex->gpu.handle.get());
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
            glBindTexture(u.type == GL_SAMPLER_CUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D,
                          gt && gt->owner == serial() ? gt->id : 0);
            continue;
        }
        if (v && v->kind == ShaderPropertyKind::VectorArray) {
            static_assert(sizeof(Vector4) == 4 * sizeof(float), "vector arrays upload as packed floats");
            // The shorter length wins: 12 vectors given to an 8-element uniform upload 8, and 3
            // given to it leave the other elements at their previous values.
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
        // Colours are authored in sRGB and shaded in linear, so the three channels are converted
        // while alpha is not. Plain vectors go up untouched.
        if (kind == ShaderPropertyKind::Color) value = {ToLinear(value.x), ToLinear(value.y), ToLinear(value.z), value.w};
        switch (u.type) {
            case GL_FLOAT: glUniform1f(u.location, value.x); break;
            // Values are stored as floats, so rounding turns 2.9999 into 3 where a cast would give
            // 2.
            case GL_INT: glUniform1i(u.location, static_cast<GLint>(std::lround(value.x))); break;
            case GL_FLOAT_VEC2: glUniform2f(u.location, value.x, value.y); break;
            case GL_FLOAT_VEC3: glUniform3f(u.location, value.x, value.y, value.z); break;
            case GL_FLOAT_VEC4: glUniform4f(u.location, value.x, value.y, value.z, value.w); break;
            default: break;
        }
    }
}

}  // namespace vestrel
