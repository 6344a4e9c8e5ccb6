#pragma once
#include <memory>

#include "engine/core/Color.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/SphericalHarmonicsL2.h"

namespace vestrel {

class Cubemap;
class Light;
class Material;

enum class DefaultReflectionMode { Skybox, Custom };

// The scene's lighting environment: fog, ambient light (three colours, one
// flat colour, or a custom probe), the sky material, the sun and the
// reflection cubemap. Plain process-wide values the pipeline reads each frame.
struct RenderSettings {
    bool fog = false;
    FogMode fogMode = FogMode::ExponentialSquared;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogDensity = 0.01f;
    float fogStartDistance = 0;
    float fogEndDistance = 300;

    AmbientMode ambientMode = AmbientMode::Trilight;
    Color ambientSkyColor{0.212f, 0.227f, 0.259f, 1};
    Color ambientEquatorColor{0.114f, 0.125f, 0.133f, 1};
    Color ambientGroundColor{0.047f, 0.043f, 0.035f, 1};
    float ambientIntensity = 1;
    SphericalHarmonicsL2 ambientProbe;

    std::shared_ptr<Material> skybox;
    Light* sun = nullptr;  // not owned; cleared when that light goes

    DefaultReflectionMode defaultReflectionMode = DefaultReflectionMode::Skybox;
    std::shared_ptr<Cubemap> customReflection;
    float reflectionIntensity = 1;

    // The flat ambient colour is the sky colour.
    Color ambientLight() const { return ambientSkyColor; }
    void SetAmbientLight(Color c) { ambientSkyColor = c; }

    static RenderSettings& Current();
    static void Reset() { Current() = RenderSettings{}; }
};

}  // namespace vestrel
