#include "avatars/PerformerIdolRig.h"

namespace vestrel {

void PerformerIdolRig::EnsureGlobalRealismTextures() {}

}  // namespace vestrel
