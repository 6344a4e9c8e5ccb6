#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vestrel {

// One building footprint of the Gwangan map: its way id and what stands on it.
struct GwanganBuildingGeo {
    int way = 0;
    int floors = 0;
    int year = 0;  // of construction
    float height = 0;  // metres
    std::string use;
    std::string shopKind;
};

// The lamp spacings, the district pools and the buildings of "Coast/GwanganGeo".
struct GwanganGeoData {
    float boulevardLampSpacing = 0;  // metres
    float districtLampSpacing = 0;
    int ledColorTempKelvin = 0;
    std::vector<int> districtFloors;
    std::vector<int> districtYears;
    std::vector<std::string> districtShops;
    std::vector<GwanganBuildingGeo> buildings;

    // By field name; a missing or mistyped field keeps its default, and text
    // that is not a JSON object gives the empty record (with a warning naming
    // `source`).
    static GwanganGeoData Parse(std::string_view text, std::string_view source);
};

}  // namespace vestrel
