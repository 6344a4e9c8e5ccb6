#pragma once
#include <string>

#include "engine/core/QualitySettings.h"
#include "rules/GraphicsTier.h"

namespace vestrel {

// The rendering settings of one graphics tier.
struct GraphicsTierSpec {
    GraphicsTier Tier;
    float RenderScale;
    int MsaaSamples;
    int ShadowResolution;
    float ShadowDistance;
    int ShadowCascades;
    bool SoftShadows;
    vestrel::AntiAliasingMode AntiAliasing;
    vestrel::AntiAliasingQuality AntiAliasingQuality;
    vestrel::SkinWeights SkinWeights;
    vestrel::AnisotropicFiltering Anisotropic;
    float LodBias;
    bool Bloom;
    bool HomeDof;  // depth of field on the home stage
    int TargetFrameRate;
    std::string LabelKo;
    std::string LabelEn;
    std::string SummaryKo;
    std::string SummaryEn;
};

}  // namespace vestrel
