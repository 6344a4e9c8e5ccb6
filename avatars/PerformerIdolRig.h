#pragma once

namespace vestrel {

// Material styling of the idol models. No idol model is mounted yet, so the
// shared lookup textures have nobody to serve.
class PerformerIdolRig {
public:
    // Prepares the shared skin and hair lookup textures once.
    static void EnsureGlobalRealismTextures();
};

}  // namespace vestrel
