/*
 * Turns a camera's finished off-screen picture into its final image with full-screen passes.
 * EndCameraImpl first resolves multisamples, then lets DrawBloom and DrawDepthOfField leave small
 * blurred pictures in bloomA and dofA, and finally runs the Post pass, which combines them with
 * the scene colour and depth and writes to the output viewport. The passes share fixed texture
 * units: 2 for the source picture, 3 for bloom, 4 for depth and 5 for depth of field. The camera,
 * target and output rectangle come from the shared state filled by BeginCameraImpl.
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

namespace {

// The empty vertex array supplies no attributes, so the vertex stage has to work out the three
// positions by itself. A vertex array must still be bound, or the last mesh's would be used.
void DrawFullscreen(GlesBackend::State& s) {
    glBindVertexArray(s.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void BindTex(int unit, GLuint tex) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, tex);
}

// A uniform the shader lacks, or that its compiler dropped, has a negative location and is
// skipped. The value goes to the current program, so p has to be made current with Use first.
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
    // With both settings at 0 the white point stays at about x 0.3127, y 0.3290, its LMS value
    // equals ref and the gains are about 1. A temperature of 65 gives t1 = 1 and moves x down to
    // 0.2627, while -65 moves it up to 0.4127, so the negative side shifts twice as far. Tint
    // moves y alone, by up to 0.05 for 65.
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

namespace {

// Multisampled colour and depth into the plain target the post pass samples.
void ResolveMultisamples(const GlTarget& t) {
    // A single-sampled scene was drawn straight into the plain target, so there is nothing to
    // copy.
    if (t.samples <= 1) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.fbo);
    // Source and destination rectangles are equal because a multisample resolve cannot scale, and
    // a depth blit accepts nearest filtering only.
    glBlitFramebuffer(0, 0, t.width, t.height, 0, 0, t.width, t.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBlitFramebuffer(0, 0, t.width, t.height, 0, 0, t.width, t.height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
}

// Working pictures of the depth of field and bloom: half the camera's size,
// a quarter on tall targets, so their cost stays bounded on a phone's screen
// at the top tiers' render scales.
int PostDivisor(const GlTarget& t) { return std::max(t.width, t.height) > 1440 ? 4 : 2; }

// Bright parts at half size, blurred both ways, into bloomA; false when there
// is no bloom to add.
bool DrawBloom(GlesBackend::State& s, const PostProcessSettings* post) {
    if (!post || !post->bloom.active || post->bloom.intensity <= 0) return false;
    // Both programs are fetched before the first Use. Building one leaves it bound, so a build
    // between Use and the uniform calls would send the values to the wrong program.
    GlProgram* pre = InternalProgram(s, "BloomPrefilter", true);
    GlProgram* blur = InternalProgram(s, "Blur", true);
    if (!pre || !blur) return false;
    const GlTarget& t = s.target;
    // The longer side decides, in either orientation: 1280x720 is halved to 640x360, while
    // 1920x1080 is quartered to 480x270. A longer side of exactly 1440 is still halved.
    const int d = PostDivisor(t);
    int bw = std::max(1, t.width / d), bh = std::max(1, t.height / d);
    // May rebind the framebuffer and the active unit's texture, so it runs before the pass binds
    // its own.
    EnsureColorTarget(s.bloomA, bw, bh, t.hdr);
    EnsureColorTarget(s.bloomB, bw, bh, t.hdr);
    glBindFramebuffer(GL_FRAMEBUFFER, s.bloomA.fbo);
    glViewport(0, 0, bw, bh);
    Use(s, pre);
    SamplerUnit(pre, "_MainTex", 2);
    BindTex(2, t.color);
    // The four taps sit a quarter of a bloom texel from its centre.
    Uniform(pre, "_TexelSize", 0.5f * static_cast<float>(d) / static_cast<float>(t.width),
            0.5f * static_cast<float>(d) / static_cast<float>(t.height));
    Uniform(pre, "_Threshold", std::max(post->bloom.threshold, 0.0f));
    DrawFullscreen(s);
    // The spread is set in half-size texels; a smaller picture takes it in proportion.
    float spread = (0.5f + 2.5f * Mathf::Clamp01(post->bloom.scatter)) * 2.0f / static_cast<float>(d);
    Use(s, blur);
    SamplerUnit(blur, "_MainTex", 2);
    // Each round blurs across into bloomB and back down into bloomA, because a texture must not be
    // sampled while it is being drawn to. The result therefore ends in bloomA, where the Post pass
    // looks for it. Doubling the spread widens the second round without more taps.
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
    return true;
}

// Colour adjustments, white balance, split toning, shadows-midtones-highlights.
void SetGradeUniforms(GlProgram* p, const PostProcessSettings& pp) {
    // Inactive sections send neutral numbers instead of being skipped, since a program keeps its
    // uniform values from the previous camera.
    const auto& ca = pp.colorAdjustments;
    // Exposure is in stops, so +1 doubles the light and -1 halves it. Contrast and saturation run
    // from -100 to 100 and map to 0 to 2, with 20 giving 1.2. Hue turns degrees into a fraction of
    // a circle: 180 becomes 0.5.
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
    // The fourth component carries a separate setting: the on switch with the shadows, and the
    // balance with the highlights, where 50 becomes 0.5.
    Uniform(p, "_SplitShadows", st.shadows.r, st.shadows.g, st.shadows.b, st.active ? 1.0f : 0.0f);
    Uniform(p, "_SplitHighlights", st.highlights.r, st.highlights.g, st.highlights.b, st.balance / 100.0f);
    const auto& smh = pp.shadowsMidtonesHighlights;
    Uniform(p, "_SmhShadows", smh.shadows.x, smh.shadows.y, smh.shadows.z, smh.shadows.w);
    Uniform(p, "_SmhMidtones", smh.midtones.x, smh.midtones.y, smh.midtones.z, smh.midtones.w);
    Uniform(p, "_SmhHighlights", smh.highlights.x, smh.highlights.y, smh.highlights.z, smh.highlights.w);
    Uniform(p, "_SmhRanges", smh.shadowsStart, smh.shadowsEnd, smh.highlightsStart, smh.highlightsEnd);
    Uniform(p, "_SmhOn", smh.active ? 1.0f : 0.0f);
    Uniform(p, "_Tonemap", pp.tonemapping.active ? 1.0f : 0.0f);
}

// Bloom's tint and strength, vignette and film grain (seeded per camera pass).
void SetEffectUniforms(GlProgram* p, const PostProcessSettings& pp, bool bloom, float grainSeed) {
    Vector3 tint = Linear(pp.bloom.tint);
    // A strength of 0 is sent when DrawBloom drew nothing, even if the settings ask for bloom, so
    // that bloomA left from an earlier camera does not count.
    Uniform(p, "_Bloom", tint.x, tint.y, tint.z, bloom ? pp.bloom.intensity : 0.0f);
    const auto& vg = pp.vignette;
    Vector3 vc = Linear(vg.color);
    Uniform(p, "_VignetteColor", vc.x, vc.y, vc.z, Mathf::Clamp01(vg.intensity));
    Uniform(p, "_VignetteParams", vg.center.x, vg.center.y, Mathf::Clamp(vg.smoothness, 0.01f, 1.0f),
            vg.active && vg.intensity > 0 ? 1.0f : 0.0f);
    const auto& fg = pp.filmGrain;
    // The grain type's number sets its size in half steps: type 0 gives 1 and type 2 gives 2. Full
    // intensity comes to 0.25.
    float grainSize = 1.0f + static_cast<float>(static_cast<int>(fg.type)) * 0.5f;
    Uniform(p, "_Grain", fg.active ? Mathf::Clamp01(fg.intensity) * 0.25f : 0.0f, Mathf::Clamp01(fg.response),
            grainSeed, grainSize);
}

// pixels: the target's height, which blur radii are measured in. Returns
// the largest radius, in pixels; 0 when there is no depth of field.
float SetDepthOfFieldUniforms(GlProgram* p, const DepthOfField& dof, float pixels, const CameraItem& camera) {
    float mode = 0, a = 0, maxRadius = 0, focusA = 0, focusB = 0;
    if (dof.active && dof.mode == DepthOfFieldMode::Gaussian) {
        mode = 1;
        focusA = dof.gaussianStart;
        // The end is held at least 0.01 beyond the start, so the focus range cannot be empty or
        // reversed.
        focusB = std::max(dof.gaussianEnd, dof.gaussianStart + 0.01f);
        // The radius scales with height, which keeps the look the same at other resolutions: a
        // setting of 1 on 1080 lines gives 12 pixels.
        maxRadius = Mathf::Clamp(dof.gaussianMaxRadius, 0.0f, 1.5f) * pixels / 90.0f;
    } else if (dof.active && dof.mode == DepthOfFieldMode::Bokeh) {
        mode = 2;
        float f = std::max(dof.focalLength, 1.0f) / 1000.0f;
        // Focal length was turned from millimetres into metres. Keeping the focus distance at
        // least 0.01 beyond it stops the division below from reaching zero.
        float focus = std::max(dof.focusDistance, f + 0.01f);
        float aperture = std::max(dof.aperture, 0.5f);
        // Blur disc on a 24 mm sensor, in pixels of this target.
        a = (f * f) / (aperture * (focus - f)) / 0.024f * pixels;
        focusA = focus;
        maxRadius = pixels / 28.0f;
    }
    // A blur under half a pixel would not show, so the effect is turned off and the caller gets 0.
    if (maxRadius < 0.5f) mode = 0;
    Uniform(p, "_Dof", mode, a, 0, maxRadius);
    Uniform(p, "_DofFocus", focusA, focusB);
    Uniform(p, "_ClipPlanes", camera.nearClip, camera.farClip);
    return mode > 0 ? maxRadius : 0.0f;
}

// The blurred picture into dofA, premultiplied by how blurred each texel is;
// false when there is no depth of field this frame.
bool DrawDepthOfField(GlesBackend::State& s, const PostProcessSettings* post) {
    if (!post || !post->depthOfField.active) return false;
    GlProgram* pre = InternalProgram(s, "DofPrefilter", true);
    GlProgram* blur = InternalProgram(s, "DofBlur", true);
    if (!pre || !blur) return false;
    const GlTarget& t = s.target;
    const int d = PostDivisor(t);
    int w = std::max(1, t.width / d), h = std::max(1, t.height / d);
    // Use comes before the radius is known, because SetDepthOfFieldUniforms both uploads to this
    // program and returns the radius. A zero radius then leaves before the working targets are
    // allocated.
    Use(s, pre);
    float maxRadius = SetDepthOfFieldUniforms(pre, post->depthOfField, static_cast<float>(t.height), s.camera);
    if (maxRadius <= 0) return false;
    EnsureColorTarget(s.dofA, w, h, t.hdr);
    EnsureColorTarget(s.dofB, w, h, t.hdr);
    glBindFramebuffer(GL_FRAMEBUFFER, s.dofA.fbo);
    glViewport(0, 0, w, h);
    SamplerUnit(pre, "_MainTex", 2);
    SamplerUnit(pre, "_DepthTex", 4);
    BindTex(2, t.color);
    BindTex(4, t.depth);
    Uniform(pre, "_Offset", 0.25f / static_cast<float>(w), 0.25f / static_cast<float>(h));
    DrawFullscreen(s);
    Use(s, blur);
    SamplerUnit(blur, "_MainTex", 2);
    // Converts the radius from target pixels to texels of the smaller picture: 12 pixels on 1080
    // lines become 3 on 270.
    const float workRadius = maxRadius * static_cast<float>(h) / static_cast<float>(t.height);
    glBindFramebuffer(GL_FRAMEBUFFER, s.dofB.fbo);
    BindTex(2, s.dofA.tex);
    Uniform(blur, "_Step", 1.0f / static_cast<float>(w), 0);
    Uniform(blur, "_Radius", workRadius, maxRadius, 0);
    DrawFullscreen(s);
    glBindFramebuffer(GL_FRAMEBUFFER, s.dofA.fbo);
    BindTex(2, s.dofB.tex);
    Uniform(blur, "_Step", 0, 1.0f / static_cast<float>(h));
    // The third value tells the shader which of the two passes this is. The second one writes back
    // into dofA, the texture the Post pass reads.
    Uniform(blur, "_Radius", workRadius, maxRadius, 1);
    DrawFullscreen(s);
    return true;
}

}  // namespace

// Ends what BeginCameraImpl started. The resolve has to come first, because bloom, depth of field
// and Post all sample the plain colour and depth textures. Depth test, blending and culling are
// off for the full-screen triangles, and stateKnown is cleared because ApplyState did not make
// those changes.
void GlesBackend::EndCameraImpl(const PostProcessSettings* post) {
    auto& s = *s_;
    GlTarget& t = s.target;
    glDepthMask(GL_TRUE);
    s.stateKnown = false;
    ResolveMultisamples(t);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    bool bloom = DrawBloom(s, post);
    bool dof = DrawDepthOfField(s, post);

    GlProgram* p = InternalProgram(s, "Post", true);
    // Binding the output again is necessary after the bloom and blur passes, which leave their own
    // framebuffer and viewport set.
    glBindFramebuffer(GL_FRAMEBUFFER, s.outFbo);
    glViewport(s.outX, s.outY, s.outWidth, s.outHeight);
    if (!p) return;
    Use(s, p);
    SamplerUnit(p, "_MainTex", 2);
    SamplerUnit(p, "_BloomTex", 3);
    SamplerUnit(p, "_DepthTex", 4);
    SamplerUnit(p, "_DofTex", 5);
    BindTex(2, t.color);
    GLuint black = 0;
    // An effect that was not drawn gets a black texture on its unit, so the Post program does not
    // sample an old picture.
    if (!bloom || !dof) {
        auto tex = Texture2D::BlackTexture();
        PrepareTexture(*tex);
        black = dynamic_cast<GlTexture*>(tex->gpu.handle.get())->id;
    }
    BindTex(3, bloom ? s.bloomA.tex : black);
    BindTex(4, t.depth);
    BindTex(5, dof ? s.dofA.tex : black);
    Uniform(p, "_TexelSize", 1.0f / static_cast<float>(t.width), 1.0f / static_cast<float>(t.height));
    Uniform(p, "_Aspect", static_cast<float>(s.outWidth) / static_cast<float>(s.outHeight));
    // Without post settings the defaults are used. The object is declared outside the conditional
    // because pp refers to it until the end of the method.
    PostProcessSettings neutral;
    const PostProcessSettings& pp = post ? *post : neutral;
    SetGradeUniforms(p, pp);
    // The seed changes from camera to camera so the grain moves; the remainder keeps it small. One
    // camera counted and serial 100 give 7 + 3 = 10.
    SetEffectUniforms(p, pp, bloom, static_cast<float>(frameStats().cameras * 7 + (s.cameraSerial % 97)));
    SetDepthOfFieldUniforms(p, dof ? pp.depthOfField : DepthOfField{}, static_cast<float>(t.height), s.camera);
    Uniform(p, "_Dither", s.camera.dithering ? 1.0f : 0.0f);
    Uniform(p, "_Fxaa", s.camera.antialiasing > 0 ? 1.0f : 0.0f);
    // The screen wants sRGB from the shader; render textures encode (or keep linear) themselves.
    Uniform(p, "_EncodeSrgb", s.outFbo == 0 ? 1.0f : 0.0f);
    DrawFullscreen(s);
    // The index buffer binding is part of a vertex array, so unbinding keeps later buffer work
    // from changing the empty one.
    glBindVertexArray(0);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace vestrel
