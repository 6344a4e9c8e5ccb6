#pragma once
#include <string>

namespace vestrel {

class Material;

// Material styling of the idol models. No idol model is mounted yet, so the
// shared lookup textures have nobody to serve.
class PerformerIdolRig {
public:
    // Prepares the shared skin and hair lookup textures once.
    static void EnsureGlobalRealismTextures();
    // Writes the stocking settings of a body and tag into a material. The
    // stocking lookups are not built yet, so nothing is written.
    static void ConfigureStockingizeLeg(Material& mat, const std::string& bodyName, const std::string& profileId);
};

}  // namespace vestrel
