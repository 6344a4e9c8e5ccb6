#pragma once
#include <array>
#include <string>

#include "engine/core/QualitySettings.h"
#include "rules/GraphicsDevice.h"
#include "rules/GraphicsTier.h"
#include "rules/GraphicsTierSpec.h"

namespace vestrel {

// The four graphics tiers: the stored choice, the recommendation for a device
// that has none, and applying a tier to the quality settings and the scene.
class GraphicsQuality {
public:
    static inline const std::string PrefKey = "vestrel.graphics.tier.v1";
    static inline const std::string SimpleBurstPrefKey = "vestrel.graphics.simpleburst.v1";
    static constexpr int TierCount = 4;
    static const std::array<GraphicsTierSpec, TierCount> Specs;

    static GraphicsTier ClampTier(int value);
    static const GraphicsTierSpec& ValuesOf(GraphicsTier tier);

    static GraphicsTier LoadSavedOrRecommended();
    static void Save(GraphicsTier tier);
    static bool LoadSimpleBurst();
    static void SaveSimpleBurst(bool simple);

    // The device the recommendation and the render-scale budget look at.
    static void SetDevice(const GraphicsDevice& device);
    static const GraphicsDevice& Device();

    static GraphicsTier DetectRecommendedTier();
    static GraphicsTier DetectRecommendedTier(const GraphicsDevice& device);
    static GraphicsTier DetectAndroidRecommendedTier(int ramMb, const std::string& gpuName);
    static float EffectiveRenderScale(GraphicsTier tier);

    // Sets the quality settings (and, outside batch mode, the frame rate), then
    // each scene part that is given: the camera, the sun's shadows, the bloom
    // effect's and the home depth-of-field effect's active flags.
    static void Apply(GraphicsTier tier, CameraQuality* camera, LightShadows* sun, bool* bloom, bool* homeDof,
                      bool isHome);
};

}  // namespace vestrel
