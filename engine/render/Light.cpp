/*
 * Keeps a registry of Light objects, entered at construction and taken out at destruction, and
 * copies a light's settings into a LightItem. The list holds raw pointers it does not own and
 * includes disabled lights, so a user of all() needs isLive() to tell which ones count.
 */
#include "engine/render/Light.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/RenderSettings.h"

namespace vestrel {
namespace {
// A function-local static is built on first use, so a Light constructed during static
// initialisation still finds a ready list.
std::vector<Light*>& Registry() {
    static std::vector<Light*> lights;
    return lights;
}
}  // namespace

Light::Light() { Registry().push_back(this); }

Light::~Light() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    // The render settings hold a plain pointer, which would dangle once this light is gone.
    if (RenderSettings::Current().sun == this) RenderSettings::Current().sun = nullptr;
}

const std::vector<Light*>& Light::all() { return Registry(); }

bool Light::isLive() const {
    return enabled() && gameObject()->activeInHierarchy() && !gameObject()->IsDestroyPending();
}

LightItem Light::ToItem() const {
    LightItem l;
    l.type = type;
    l.color = color;
    l.intensity = intensity;
    l.range = range;
    l.spotAngle = spotAngle;
    l.innerSpotAngle = innerSpotAngle;
    l.position = transform()->position();
    l.direction = transform()->forward();
    l.shadows = shadows == LightShadows::Soft ? ShadowMode::Soft
                                              : (shadows == LightShadows::Hard ? ShadowMode::Hard : ShadowMode::None);
    l.shadowStrength = shadowStrength;
    l.shadowBias = shadowBias;
    l.shadowNormalBias = shadowNormalBias;
    l.cullingMask = cullingMask;
    l.isSun = RenderSettings::Current().sun == this;
    return l;
}

}  // namespace vestrel
