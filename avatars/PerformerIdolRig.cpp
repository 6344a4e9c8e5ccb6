#include "avatars/PerformerIdolRig.h"

namespace vestrel {

void PerformerIdolRig::EnsureGlobalRealismTextures() {}

void PerformerIdolRig::ConfigureStockingizeLeg(Material&, const std::string&, const std::string&) {}

}  // namespace vestrel
