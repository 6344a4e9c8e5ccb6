#include "city/ShopStreet.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"

namespace vestrel {

// The street reads the dusk sky's textures for its windows, so the sky must
// be the scene's by now.
void CoastalStreet::BuildShops() {
    ShopStreet(*this, scenicFixtures).Build();
}

}  // namespace vestrel
