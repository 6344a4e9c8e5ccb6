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
    inlandRelief = GameObject::Create("Inland relief", root)->transform();
    inlandRelief->SetLocalPosition({8, -0.45f, 134});
}

// The night district's streets, shops and palace gates come with the city
// builder; this builds the roots and the course props the world places.
void CoastalStreet::BuildJongnoDistrict() {
    if (jongnoDistrict) return;
    jongnoDistrict = GameObject::Create("Jongno district", root)->transform();
    donhwamun = GameObject::Create("Donhwamun gate", jongnoDistrict)->transform();
    gwanghwamun = GameObject::Create("Gwanghwamun gate", jongnoDistrict)->transform();

    jongnoStartLine = BuildStartLine(jongnoDistrict, "Jongno start");

    jongnoFinishLine = BuildMeetingPoint(jongnoDistrict, "Jongno finish", jongnoDestinationPlaques);
    // The meeting point's enamel is the surface with the Busan atlas; the
    // Jongno plaques swap in their own.
    auto plaqueMat = std::make_shared<Material>(*signEnamel, "Jongno destinations");
    auto atlas = Texture2D::Load("Jongno/Destinations");
    if (!atlas) Log::Warning("World texture \"Jongno/Destinations\" is missing");
    plaqueMat->SetMainTexture(atlas);
    for (MeshRenderer* plaque : jongnoDestinationPlaques) plaque->SetSharedMaterial(plaqueMat);

    jongnoFirstHurdle = CopyHurdle(jongnoDistrict);
    jongnoSecondHurdle = CopyHurdle(jongnoDistrict);
}

}  // namespace vestrel
