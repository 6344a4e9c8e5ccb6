#pragma once
#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector4.h"

namespace vestrel {

enum class DepthOfFieldMode { Off, Gaussian, Bokeh };
enum class FilmGrainType { Thin1, Thin2, Medium1, Medium2, Medium3, Large01, Large02 };

// The effects of the post-processing volume, each switched by `active` and
// faded in by the volume's weight. Neutral values change nothing.
struct ColorAdjustments {
    bool active = false;
    float postExposure = 0;  // EV stops
    float contrast = 0;      // -100..100
    float saturation = 0;    // -100..100
    float hueShift = 0;      // degrees, -180..180
    Color colorFilter = Color::white;
};

struct WhiteBalance {
    bool active = false;
    float temperature = 0;  // -100..100, negative cooler
    float tint = 0;         // -100..100, negative greener
};

struct SplitToning {
    bool active = false;
    Color shadows = Color::gray;     // grey is neutral
    Color highlights = Color::gray;
    float balance = 0;               // -100..100
};

// Each colour's rgb scales its range and w adds to all channels.
struct ShadowsMidtonesHighlights {
    bool active = false;
    Vector4 shadows{1, 1, 1, 0};
    Vector4 midtones{1, 1, 1, 0};
    Vector4 highlights{1, 1, 1, 0};
    float shadowsStart = 0, shadowsEnd = 0.3f, highlightsStart = 0.55f, highlightsEnd = 1;
};

struct Bloom {
    bool active = false;
    float threshold = 0.9f;  // linear brightness where the glow starts
    float intensity = 0;
    float scatter = 0.7f;    // 0..1: how far the glow spreads
    Color tint = Color::white;
};

struct Vignette {
    bool active = false;
    Color color = Color::black;
    Vector2 center{0.5f, 0.5f};
    float intensity = 0;     // 0..1
    float smoothness = 0.2f; // 0.01..1
};

struct FilmGrain {
    bool active = false;
    FilmGrainType type = FilmGrainType::Thin1;
    float intensity = 0;  // 0..1
    float response = 0.8f;  // how much brightness hides the grain
};

// The tone curve: light above a knee rolls off toward white instead of clipping.
struct Tonemapping {
    bool active = false;
};

struct DepthOfField {
    bool active = false;
    DepthOfFieldMode mode = DepthOfFieldMode::Off;
    float gaussianStart = 10, gaussianEnd = 30, gaussianMaxRadius = 1;  // metres, metres, 0.5..1.5
    float focusDistance = 10;  // metres
    float focalLength = 50;    // millimetres
    float aperture = 5.6f;     // f-number: smaller blurs more
    int bladeCount = 5;
    float bladeCurvature = 1;
    float bladeRotation = 0;
};

// What one frame's post pass applies: the volumes blended by weight.
struct PostProcessSettings {
    ColorAdjustments colorAdjustments;
    WhiteBalance whiteBalance;
    SplitToning splitToning;
    ShadowsMidtonesHighlights shadowsMidtonesHighlights;
    Bloom bloom;
    Vignette vignette;
    FilmGrain filmGrain;
    Tonemapping tonemapping;
    DepthOfField depthOfField;

    // This profile faded toward `over` by t (0 keeps this, 1 gives over's
    // active effects); effects `over` leaves inactive stay as they are.
    void BlendFrom(const PostProcessSettings& over, float t);
};

}  // namespace vestrel
