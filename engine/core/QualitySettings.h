#pragma once

namespace vestrel {

enum class SkinWeights { TwoBones, FourBones, Unlimited };
enum class AnisotropicFiltering { Disable, Enable, ForceEnable };
enum class AntiAliasingMode { None, Fxaa, Smaa };
enum class AntiAliasingQuality { Low, Medium, High };
enum class LightShadows { None, Hard, Soft };

// Per-camera options that a graphics tier chooses.
struct CameraQuality {
    AntiAliasingMode antiAliasing = AntiAliasingMode::None;
    AntiAliasingQuality antiAliasingQuality = AntiAliasingQuality::High;
    bool postProcessing = false;
    bool dithering = false;
    bool depthTexture = false;
};

// The process-wide rendering quality. The game writes it when a graphics tier
// is applied; the renderer reads it every frame, so a change takes effect
// without either side knowing the other. The frame rate target lives in
// Application, where the frame loop reads it.
struct QualitySettings {
    float renderScale = 1.0f;
    int msaaSamples = 1;
    int mainLightShadowResolution = 2048;
    float shadowDistance = 50.0f;
    int shadowCascades = 1;
    bool hdr = false;
    bool ssao = false;  // screen-space ambient occlusion
    SkinWeights skinWeights = SkinWeights::FourBones;
    AnisotropicFiltering anisotropicFiltering = AnisotropicFiltering::Enable;
    float lodBias = 1.0f;
    int globalTextureMipmapLimit = 0;  // mip levels skipped; 0 = full resolution
    int vSyncCount = 1;                // 0 = off

    static QualitySettings& Current();
    static void Reset() { Current() = QualitySettings{}; }
};

}  // namespace vestrel
