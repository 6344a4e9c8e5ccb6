/*
 * Turns the JSON text of the map data into a plain record: the scalar settings and pools first,
 * then one entry for each building object, in file order.
 */
#include "world/GwanganGeoData.h"

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "world/JsonFields.h"

namespace vestrel {
GwanganGeoData GwanganGeoData::Parse(std::string_view text, std::string_view source) {
    GwanganGeoData data;
    // The last argument turns parse exceptions off, so malformed text yields a discarded value,
    // which fails the object test below just as a top-level array does.
    Json root = Json::parse(text, nullptr, false);
    if (!root.is_object()) {
        Log::Warning("\"" + std::string(source) + "\" is not a JSON object: no Gwangan building data");
        return data;
    }
    ReadField(root, "boulevardLampSpacing", data.boulevardLampSpacing);
    ReadField(root, "districtLampSpacing", data.districtLampSpacing);
    ReadField(root, "ledColorTempKelvin", data.ledColorTempKelvin);
    ReadField(root, "districtFloors", data.districtFloors);
    ReadField(root, "districtYears", data.districtYears);
    ReadField(root, "districtShops", data.districtShops);
    auto buildings = root.find("buildings");
    if (buildings == root.end() || !buildings->is_array()) return data;
    for (const Json& b : *buildings) {
        // An entry that is not an object adds nothing, so the list can be shorter than the array.
        if (!b.is_object()) continue;
        GwanganBuildingGeo geo;
        ReadField(b, "way", geo.way);
        ReadField(b, "floors", geo.floors);
        ReadField(b, "year", geo.year);
        ReadField(b, "height", geo.height);
        ReadField(b, "use", geo.use);
        ReadField(b, "shopKind", geo.shopKind);
        data.buildings.push_back(std::move(geo));
    }
    return data;
}

}  // namespace vestrel
