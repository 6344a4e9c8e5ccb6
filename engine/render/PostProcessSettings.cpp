/*
 * Fades one set of effect settings toward another in place, effect by effect. An effect inactive
 * in the source is left alone; otherwise it becomes active in the target and its numbers move from
 * whatever the target held, the neutral values in a fresh one. Repeated calls therefore layer, and
 * their order matters: an intensity of 0 blended toward 1 at 0.5 gives 0.5, then toward 0 at 0.5
 * gives 0.25.
 */
#include "engine/render/PostProcessSettings.h"

#include "engine/core/Mathf.h"

namespace vestrel {
namespace {
float L(float a, float b, float t) { return a + (b - a) * t; }
Color L(Color a, Color b, float t) { return Color::LerpUnclamped(a, b, t); }
Vector4 L(Vector4 a, Vector4 b, float t) { return a + (b - a) * t; }
// Uses the float overload for each axis, so that one must stay declared above.
Vector2 L(Vector2 a, Vector2 b, float t) { return {L(a.x, b.x, t), L(a.y, b.y, t)}; }
}  // namespace

void PostProcessSettings::BlendFrom(const PostProcessSettings& o, float t) {
    t = Mathf::Clamp01(t);
    // Even a tiny share switches effects on, so zero weight has to leave before any active flag,
    // grain type or tone curve is touched.
    if (t <= 0) return;
    if (o.colorAdjustments.active) {
        auto& a = colorAdjustments;
        const auto& b = o.colorAdjustments;
        a.active = true;
        a.postExposure = L(a.postExposure, b.postExposure, t);
        a.contrast = L(a.contrast, b.contrast, t);
        a.saturation = L(a.saturation, b.saturation, t);
        a.hueShift = L(a.hueShift, b.hueShift, t);
        a.colorFilter = L(a.colorFilter, b.colorFilter, t);
    }
    if (o.whiteBalance.active) {
        whiteBalance.active = true;
        whiteBalance.temperature = L(whiteBalance.temperature, o.whiteBalance.temperature, t);
        whiteBalance.tint = L(whiteBalance.tint, o.whiteBalance.tint, t);
    }
    if (o.splitToning.active) {
        auto& a = splitToning;
        a.active = true;
        a.shadows = L(a.shadows, o.splitToning.shadows, t);
        a.highlights = L(a.highlights, o.splitToning.highlights, t);
        a.balance = L(a.balance, o.splitToning.balance, t);
    }
    if (o.shadowsMidtonesHighlights.active) {
        auto& a = shadowsMidtonesHighlights;
        const auto& b = o.shadowsMidtonesHighlights;
        a.active = true;
        a.shadows = L(a.shadows, b.shadows, t);
        // All four components fade, w included: an rgb of 1 toward 1.5 at 0.5 gives 1.25. The
        // range limits below slide the same way.
        a.midtones = L(a.midtones, b.midtones, t);
        a.highlights = L(a.highlights, b.highlights, t);
        a.shadowsStart = L(a.shadowsStart, b.shadowsStart, t);
        a.shadowsEnd = L(a.shadowsEnd, b.shadowsEnd, t);
        a.highlightsStart = L(a.highlightsStart, b.highlightsStart, t);
        a.highlightsEnd = L(a.highlightsEnd, b.highlightsEnd, t);
    }
    if (o.bloom.active) {
        auto& a = bloom;
        a.active = true;
        a.threshold = L(a.threshold, o.bloom.threshold, t);
        a.intensity = L(a.intensity, o.bloom.intensity, t);
        a.scatter = L(a.scatter, o.bloom.scatter, t);
        a.tint = L(a.tint, o.bloom.tint, t);
    }
    if (o.vignette.active) {
        auto& a = vignette;
        a.active = true;
        a.color = L(a.color, o.vignette.color, t);
        a.center = L(a.center, o.vignette.center, t);
        a.intensity = L(a.intensity, o.vignette.intensity, t);
        a.smoothness = L(a.smoothness, o.vignette.smoothness, t);
    }
    if (o.filmGrain.active) {
        filmGrain.active = true;
        // The type is taken over whole at any share, unlike the depth of field mode, which can
        // wait for half.
        filmGrain.type = o.filmGrain.type;
        filmGrain.intensity = L(filmGrain.intensity, o.filmGrain.intensity, t);
        filmGrain.response = L(filmGrain.response, o.filmGrain.response, t);
    }
    // A curve cannot be faded: any share of a volume that bends its light bends it.
    if (o.tonemapping.active && t > 0) tonemapping.active = true;
    // A source in Off mode is passed over, so it cannot switch off blur set by an earlier blend.
    if (o.depthOfField.active && o.depthOfField.mode != DepthOfFieldMode::Off) {
        auto& a = depthOfField;
        const auto& b = o.depthOfField;
        // Read before the flag is set below, since mode and blur radius both depend on the earlier
        // state: a source radius of 1 at 0.25 gives 0.25 if the effect was inactive.
        bool wasActive = a.active;
        // A mode cannot be faded: the stronger side picks it, the numbers fade.
        if (!wasActive || t >= 0.5f) a.mode = b.mode;
        a.active = true;
        a.gaussianStart = L(a.gaussianStart, b.gaussianStart, t);
        a.gaussianEnd = L(a.gaussianEnd, b.gaussianEnd, t);
        // Blur fades in from none, not from the neutral settings' radius.
        a.gaussianMaxRadius = L(wasActive ? a.gaussianMaxRadius : 0, b.gaussianMaxRadius, t);
        a.focusDistance = L(a.focusDistance, b.focusDistance, t);
        a.focalLength = L(a.focalLength, b.focalLength, t);
        a.aperture = L(a.aperture, b.aperture, t);
        // The blade count is an integer and is copied whole, even at a small share.
        a.bladeCount = b.bladeCount;
        a.bladeCurvature = L(a.bladeCurvature, b.bladeCurvature, t);
        a.bladeRotation = L(a.bladeRotation, b.bladeRotation, t);
    }
}

}  // namespace vestrel
