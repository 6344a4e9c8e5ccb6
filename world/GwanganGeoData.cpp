#include "world/GwanganGeoData.h"

#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace vestrel {
namespace {

template <class T>
void Read(const Json& object, const char* key, T& out) {
    auto it = object.find(key);
    if (it == object.end()) return;
    try {
        out = it->template get<T>();
    } catch (const Json::exception&) {
        // A field of the wrong type is as good as missing.
    }
}

}  // namespace

GwanganGeoData GwanganGeoData::Parse(std::string_view text, std::string_view source) {
    GwanganGeoData data;
    Json root = Json::parse(text, nullptr, false);
    if (!root.is_object()) {
        Log::Warning("\"" + std::string(source) + "\" is not a JSON object: no Gwangan building data");
        return data;
    }
    Read(root, "boulevardLampSpacing", data.boulevardLampSpacing);
    Read(root, "districtLampSpacing", data.districtLampSpacing);
    Read(root, "ledColorTempKelvin", data.ledColorTempKelvin);
    Read(root, "districtFloors", data.districtFloors);
    Read(root, "districtYears", data.districtYears);
    Read(root, "districtShops", data.districtShops);
    auto buildings = root.find("buildings");
    if (buildings == root.end() || !buildings->is_array()) return data;
    for (const Json& b : *buildings) {
        if (!b.is_object()) continue;
        GwanganBuildingGeo geo;
        Read(b, "way", geo.way);
        Read(b, "floors", geo.floors);
        Read(b, "year", geo.year);
        Read(b, "height", geo.height);
        Read(b, "use", geo.use);
        Read(b, "shopKind", geo.shopKind);
        data.buildings.push_back(std::move(geo));
    }
    return data;
}

}  // namespace vestrel
