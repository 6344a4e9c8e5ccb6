/*
 * Builds and caches shader programs and uploads the uniforms they share. MaterialProgram,
 * InternalProgram and ShadowProgram each assemble source text behind a Preamble and go through
 * CachedProgram, which calls Link for a key it has not met. Link records the uniform locations,
 * which SetCameraUniforms, SetBones and the material code then use. Use and ApplyState mirror GL's
 * current program and render state in the shared state to skip repeated calls, so code that
 * changes either one directly must reset the mirror. The last functions choose textures for
 * properties that have none.
 */
#include "engine/render/GlesState.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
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

namespace gles {

// Returns null when GlShaderCompiler gives no program. Otherwise it sorts the active uniforms into
// engine values, found by name, and material properties, which also carry an ID, a type and a
// size. The new program is left bound without updating s.current; CachedProgram makes up for that.
std::unique_ptr<GlProgram> Link(const std::string& vs, const std::string& fs, const std::string& name) {
    GLuint p = GlShaderCompiler::Link(vs, fs, name);
    if (!p) return nullptr;
    auto prog = std::make_unique<GlProgram>();
    prog->id = p;
    // Ties the bone block to the binding point where SetBones attaches its buffer. Programs
    // without skinning have no such block and get an invalid index.
    if (GLuint block = glGetUniformBlockIndex(p, "VestrelBones"); block != GL_INVALID_INDEX)
        glUniformBlockBinding(p, block, BonesBlockBinding);
    GLint count = 0;
    glGetProgramiv(p, GL_ACTIVE_UNIFORMS, &count);
    // glUniform1i below writes to the current program, so this one is bound before the loop.
    glUseProgram(p);
    for (GLint i = 0; i < count; ++i) {
        char uname[256];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(p, static_cast<GLuint>(i), sizeof uname, nullptr, &size, &type, uname);
        std::string n(uname);
        // GL reports an array by its first element, so "_Weights[0]" becomes "_Weights", the name
        // that property lookups use.
        if (auto br = n.find('['); br != std::string::npos) n = n.substr(0, br);
        GLint loc = glGetUniformLocation(p, n.c_str());
        bool sampler = type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE || type == GL_SAMPLER_2D_SHADOW;
        if (n.rfind("vestrel_", 0) == 0) {
            prog->builtins[n] = loc;
            // Sampler units are fixed once, here. Left at their default of 0, the shadow and cube
            // samplers would share a unit, and GL refuses to draw when samplers of different types
            // do that.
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
            // Each property sampler gets a unit of its own for the life of the program, so a draw
            // only has to bind textures to the units.
            u.unit = prog->nextUnit++;
            glUniform1i(loc, u.unit);
        }
        prog->properties.push_back(u);
        // Properties are stored by name as well, because the post passes ask for names such as
        // _MainTex, while SetMaterialUniforms goes by propertyId.
        prog->builtins[n] = loc;
    }
    return prog;
}

void SetMat4(GLint loc, const Matrix4x4& m) {
    if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, m.m);
}

}  // namespace

// ---------------------------------------------------------------- programs

namespace gles {

// The version line must be the first thing in a GLSL ES shader, so this text goes in front of the
// rest. The stage macro lets one source hold both stages. Keywords in variant are parted by single
// spaces: "A B" gives two defines and an empty string gives none.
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
    // Fragment shaders in GLSL ES have no default float precision, so one is declared before
    // shader code begins.
    s += "precision highp float;\nprecision highp int;\n";
    return s;
}

}  // namespace

namespace gles {

// The state owns the program and the caller gets a plain pointer, which stays valid when more
// programs are added because each one lives in its own allocation. A failed key is remembered, so
// a broken shader is built and logged once instead of on each draw, and it is not tried again
// while the key stays in the set.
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

// The key joins everything that changes the source: shader ID, keywords and skinning, as in
// "m7|FOG|skin". The first letter keeps the three kinds of program apart: m here, i for engine
// passes and s for shadows. The material must have a shader, as it is used without a check.
GlProgram* MaterialProgram(GlesBackend::State& s, const Material& m, bool skinned) {
    const Shader* sh = m.shader();
    std::string key = "m" + std::to_string(sh->id()) + "|" + m.variantKey() + (skinned ? "|skin" : "");
    return CachedProgram(s, key, [&] {
        std::string vs = Preamble("VERTEX", m.variantKey(), skinned) + s.common + sh->source();
        std::string fs = Preamble("FRAGMENT", m.variantKey(), skinned) + s.common + sh->source();
        return Link(vs, fs, "'" + sh->name() + "'");
    });
}

namespace {
// An engine pass may share a block with another: a line
// `#pragma vestrel include "Internal/Name"` is replaced by that file's text.
std::optional<std::string> LoadInternalText(const std::string& name) {
    auto text = Resources::LoadText("Shaders/Internal/" + name + ".glsl");
    if (!text) {
        Log::Error("Engine shader Internal/" + name + " not found");
        return std::nullopt;
    }
    const std::string pragma = "#pragma vestrel include \"Internal/";
    for (size_t at = text->find(pragma); at != std::string::npos; at = text->find(pragma, at)) {
        size_t close = text->find('"', at + pragma.size());
        if (close == std::string::npos) break;
        auto block = Resources::LoadText("Shaders/Internal/" + text->substr(at + pragma.size(), close - at - pragma.size()) + ".glsl");
        if (!block) {
            Log::Error("Engine shader Internal/" + name + ": included block not found");
            return std::nullopt;
        }
        size_t end = text->find('\n', close);
        text->replace(at, (end == std::string::npos ? text->size() : end) - at, *block);
        at += block->size();
    }
    return text;
}
}  // namespace

// Engine passes: a file of Shaders/Internal, drawn over the screen unless it
// has its own vertex stage.
GlProgram* InternalProgram(GlesBackend::State& s, const std::string& name, bool fullscreen) {
    // The key holds the name but not the fullscreen flag, so a given name has to be requested with
    // the same flag each time. Without fullscreen, the same text serves as both stages.
    return CachedProgram(s, "i" + name, [&]() -> std::unique_ptr<GlProgram> {
        auto text = LoadInternalText(name);
        if (!text) return nullptr;
        std::string vsBody = fullscreen ? s.fullscreenVertex : *text;
        return Link(Preamble("VERTEX", "") + vsBody, Preamble("FRAGMENT", "") + *text, "Internal/" + name);
    });
}

// The shadow pass draws geometry, so it takes the common chunk (and skinning).
GlProgram* ShadowProgram(GlesBackend::State& s, bool skinned, bool cutOut) {
    // Two switches make four possible programs, from "shadow" to "shadow|skin|cut". They are
    // shared by all materials, and a cut-out material's own values are uploaded for each draw.
    std::string key = std::string("shadow") + (skinned ? "|skin" : "") + (cutOut ? "|cut" : "");
    return CachedProgram(s, key, [&]() -> std::unique_ptr<GlProgram> {
        auto text = Resources::LoadText("Shaders/Internal/ShadowCaster.glsl");
        if (!text) {
            Log::Error("Engine shader Internal/ShadowCaster not found");
            return nullptr;
        }
        const std::string variant = cutOut ? "_ALPHATEST_ON" : "";
        return Link(Preamble("VERTEX", variant, skinned) + s.common + *text,
                    Preamble("FRAGMENT", variant, skinned) + s.common + *text, "Internal/ShadowCaster");
    });
}

// Call this after Use, since the two counts go to the current program. A bone is 12 floats; a
// partial one at the end is dropped by the division, and bones beyond MaxGpuBones are left out so
// the copy fits the buffer.
void SetBones(GlesBackend::State& s, GlProgram* p, const DrawItem& item) {
    if (!item.bones) return;
    size_t bones = std::min(item.bones->size() / 12, MaxGpuBones);
    if (GLint loc = p->Loc("vestrel_BonesPerVertex"); loc >= 0) glUniform1i(loc, std::clamp(item.bonesPerVertex, 1, 4));
    if (GLint loc = p->Loc("vestrel_BoneCount"); loc >= 0) glUniform1i(loc, static_cast<GLint>(bones));
    // The block is declared at its full size and must be backed by as much;
    // orphaning the store each draw spares a wait on the previous draw's palette.
    constexpr GLsizeiptr BlockBytes = static_cast<GLsizeiptr>(MaxGpuBones * 12 * sizeof(float));
    glBindBuffer(GL_UNIFORM_BUFFER, s.bonesUbo);
    glBufferData(GL_UNIFORM_BUFFER, BlockBytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(bones * 12 * sizeof(float)), item.bones->data());
    // Attaches the buffer to the binding point that Link gave the block.
    glBindBufferBase(GL_UNIFORM_BUFFER, BonesBlockBinding, s.bonesUbo);
}

// s.current has to match what GL has bound. Code that calls glUseProgram by itself must clear it,
// or this would skip a switch that is needed.
void Use(GlesBackend::State& s, GlProgram* p) {
    if (s.current == p) return;
    glUseProgram(p->id);
    s.current = p;
}

// Covers blending, depth writes and culling. Depth test and depth function are outside it and stay
// as BeginCameraImpl set them. While stateKnown is false the stored state is ignored and
// everything is issued.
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

// Uniform values stay with their program, so one upload per program and camera is enough. The
// serial check makes later draws return at once, which also means that a change to s.camera or
// s.lighting has no effect until BeginCameraImpl raises the serial. The program must be current.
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
        // Packs the matrices end to end, as glUniformMatrix4fv expects for an array: cascade 2
        // starts at float 32.
        for (int c = 0; c < FrameLighting::MaxCascades; ++c)
            std::memcpy(&m[c * 16], l.worldToShadow[static_cast<size_t>(c)].m, sizeof(float) * 16);
        glUniformMatrix4fv(loc, FrameLighting::MaxCascades, GL_FALSE, m);
    }
    // The third value is the size of one shadow texel, 1/2048 for a 2048 map, with the divisor
    // held at 1 or more. The last is 1 when the lighting asks for shadows and EndShadows has
    // completed a map.
    if (GLint loc = p.Loc("vestrel_ShadowParams"); loc >= 0)
        glUniform4f(loc, l.shadowStrength, l.softShadows ? 1.0f : 0.0f, 1.0f / static_cast<float>(std::max(s.shadowSize, 1)),
                    shadows ? 1.0f : 0.0f);
    if (GLint loc = p.Loc("vestrel_CascadeCount"); loc >= 0) glUniform1i(loc, l.cascadeCount);
    if (GLint loc = p.Loc("vestrel_CascadeEnd"); loc >= 0) glUniform4fv(loc, 1, l.cascadeEnd.data());
    if (GLint loc = p.Loc("vestrel_CascadeDepthBias"); loc >= 0) glUniform4fv(loc, 1, l.cascadeDepthBias.data());
    if (GLint loc = p.Loc("vestrel_CascadeNormalBias"); loc >= 0) glUniform4fv(loc, 1, l.cascadeNormalBias.data());
    if (GLint loc = p.Loc("vestrel_ShadowDistance"); loc >= 0) glUniform1f(loc, l.shadowDistance);

    if (GLint loc = p.Loc("vestrel_LightCount"); loc >= 0) glUniform1i(loc, l.additionalLightCount);
    // The arrays have room for four lights, so additionalLightCount must not exceed 4. They start
    // zeroed and are uploaded whole, which clears the slots of lights that the previous camera had
    // and this one lacks.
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
        // The probe stores nine coefficients per colour channel, one channel after another, while
        // the shader takes nine RGB vectors. Coefficient 2 of green is read from 1 * 9 + 2 = 11
        // and written to 2 * 3 + 1 = 7.
        for (int i = 0; i < 9; ++i)
            for (int ch = 0; ch < 3; ++ch) sh[i * 3 + ch] = l.ambientProbe[static_cast<size_t>(ch * 9 + i)];
        glUniform3fv(loc, 9, sh);
    }
    // Without a reflection the mip count and switch are 0. BeginCameraImpl has still bound the
    // default cube in that case, so the sampler has a valid texture.
    bool cube = l.reflection && l.reflection->gpu.handle;
    if (GLint loc = p.Loc("vestrel_ReflectionParams"); loc >= 0)
        glUniform3f(loc, l.reflectionIntensity, cube ? static_cast<float>(l.reflection->mipmapCount()) : 0.0f,
                    cube ? 1.0f : 0.0f);
    int fogMode = !l.fog.enabled ? 0 : (l.fog.mode == FogMode::Linear ? 1 : (l.fog.mode == FogMode::Exponential ? 2 : 3));
    set3("vestrel_FogColor", Linear(l.fog.color));
    if (GLint loc = p.Loc("vestrel_FogParams"); loc >= 0)
        glUniform4f(loc, static_cast<float>(fogMode), l.fog.density, l.fog.start, l.fog.end);
}

// The returned pointer refers either to a literal or to the string inside the shader's property,
// so it must not be kept longer than the shader.
const char* DefaultTextureName(const Shader* sh, int propertyId) {
    if (const ShaderProperty* sp = sh->FindProperty(propertyId); sp && !sp->defaultTexture.empty())
        return sp->defaultTexture.c_str();
    return "white";
}

std::shared_ptr<Texture2D> DefaultTexture(const std::string& name) {
    if (name == "black") return Texture2D::BlackTexture();
    if (name == "grey" || name == "gray") return Texture2D::GrayTexture();
    if (name == "bump") return Texture2D::NormalTexture();
    // Unknown names end up white, which leaves a colour unchanged when the two are multiplied.
    return Texture2D::WhiteTexture();
}

// Built on the first call and then shared by all callers for the rest of the run. One grey texel
// per face is enough, but all six faces must be filled for the cube to be complete.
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

}  // namespace vestrel
