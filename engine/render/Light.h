#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/QualitySettings.h"
#include "engine/render/RenderFrame.h"

namespace vestrel {

// A directional or spot light on a scene object; it shines along the
// object's +z. The sun (RenderSettings::sun, else the brightest directional
// light) casts the shadow map; the others light without shadows.
class Light : public Behaviour {
public:
    Light();
    ~Light() override;

    LightType type = LightType::Directional;
    Color color = Color::white;
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;
    float innerSpotAngle = 21.8f;
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1;
    float shadowBias = 0.05f;        // in shadow texels
    float shadowNormalBias = 0.4f;   // in shadow texels
    bool usePipelineShadowSettings = false;
    int cullingMask = -1;

    bool isLive() const;
    LightItem ToItem() const;

    static const std::vector<Light*>& all();
};

}  // namespace vestrel
