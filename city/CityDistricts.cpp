#include "city/CityDistricts.h"

#include "city/ShopStreet.h"

namespace vestrel {

// The street reads the dusk sky's textures for its windows, so the sky must
// be the scene's by now.
void CityDistricts::BuildShops(CoastalStreet& street) { CoastalStreet::ShopStreet(street, street.scenicFixtures).Build(); }

void CityDistricts::BuildCourseBlocks(CoastalStreet& street, Transform* district) {
    CoastalStreet::ShopStreet(street, district).BuildCourseBlocks();
}

void CityDistricts::BuildJongnoDistrict(CoastalStreet& street) { street.BuildJongnoDistrict(); }

CityDistricts& CityDistricts::Shared() {
    static CityDistricts shared;
    return shared;
}

}  // namespace vestrel
