#include "avatars/ContentOta.h"

namespace vestrel {

void ContentOta::LoadInstalledRunners() {}

}  // namespace vestrel
