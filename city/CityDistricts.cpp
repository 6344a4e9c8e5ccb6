#include "city/CityDistricts.h"

#include "city/ShopStreet.h"

namespace vestrel {

// The street reads the dusk sky's textures for its windows, so the sky must
// be the scene's by now.
void CityDistricts::BuildShops(CoastalStreet& street) { CoastalStreet::ShopStreet(street, street.scenicFixtures).Build(); }

BuildJob CityDistricts::BuildCourseBlocks(CoastalStreet& street, Transform* district) {
    CoastalStreet::ShopStreet shops(street, district, CoastalStreet::ShopStreet::LaterMaterials{});
    for (BuildJob materials = shops.LoadMaterials(); materials.Step();) co_yield NextSlice;
    for (BuildJob blocks = shops.CourseBlocksSteps(); blocks.Step();) co_yield NextSlice;
}

BuildJob CityDistricts::BuildJongnoDistrict(CoastalStreet& street) { return street.JongnoDistrictSteps(); }

// What the builds above load through Texture2D::Load (the shared coast
// textures come from their own cache and are not listed). One left out only
// costs its decode on the main thread; a test keeps the lists whole.
std::vector<std::string> CityDistricts::CourseBlockTextures() const {
    return {"Coast/Shopfronts",          "Coast/DeliveryPanels",       "Coast/GwanganHardware",
            "Coast/GwanganUpperBays",    "Coast/GwanganShopLetters",   "Coast/ShopsInteriorSigns",
            "Coast/ShopsBackLane",       "Coast/ShopsFittingsAtlas",   "Coast/ShopsRoomLightAtlas",
            "Coast/PotteryStudio",       "Coast/ShopsOliveLeavesCards", "Coast/CarriagewayAsphalt",
            "Coast/GwanganSignsWayfinding", "Coast/GwanganSignsShops"};
}

std::vector<std::string> CityDistricts::JongnoDistrictTextures() const {
    return {"Coast/CarriagewayAsphalt", "Coast/BridgeCapeStone", "Jongno/SignsWayfinding", "Jongno/SignsShops",
            "Coast/MillakWindowBays",   "Jongno/StreamRipples",  "Jongno/PalaceGinkgo",    "Jongno/Architecture",
            "Jongno/WindowLight",       "Jongno/Downtown",       "Jongno/Destinations"};
}

CityDistricts& CityDistricts::Shared() {
    static CityDistricts shared;
    return shared;
}

}  // namespace vestrel
