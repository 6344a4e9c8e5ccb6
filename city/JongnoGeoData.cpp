#include "city/JongnoGeoData.h"

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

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

void ReadRow(const Json& root, const char* key, JongnoTreeRoad& row) {
    auto it = root.find(key);
    if (it == root.end() || !it->is_object()) return;
    Read(*it, "road", row.road);
    Read(*it, "primary", row.primary);
    Read(*it, "secondary", row.secondary);
    Read(*it, "spacing", row.spacing);
    Read(*it, "height", row.height);
    Read(*it, "crown", row.crown);
}

void ReadSkyline(const Json& root, const char* key, std::vector<JongnoSkySample>& out) {
    auto it = root.find(key);
    if (it == root.end() || !it->is_array()) return;
    for (const Json& s : *it) {
        if (!s.is_object()) continue;
        JongnoSkySample sample;
        Read(s, "az", sample.az);
        Read(s, "elev", sample.elev);
        Read(s, "dist", sample.dist);
        Read(s, "height", sample.height);
        out.push_back(sample);
    }
}

}  // namespace

CoastalStreet::JongnoGeoData CoastalStreet::JongnoGeoData::Parse(std::string_view text, std::string_view source) {
    JongnoGeoData data;
    Json root = Json::parse(text, nullptr, false);
    if (!root.is_object()) {
        Log::Warning("\"" + std::string(source) + "\" is not a JSON object: the Jongno district uses its defaults");
        return data;
    }
    Read(root, "haetaeHalfSpanMeters", data.haetaeHalfSpanMeters);
    Read(root, "haetaeSouthMeters", data.haetaeSouthMeters);
    ReadSkyline(root, "northSkyline", data.northSkyline);
    ReadSkyline(root, "eastSkyline", data.eastSkyline);
    ReadRow(root, "cheonggyecheonTrees", data.cheonggyecheonTrees);
    ReadRow(root, "donhwamunTrees", data.donhwamunTrees);
    ReadRow(root, "jongnoTrees", data.jongnoTrees);
    ReadRow(root, "taepyeongTrees", data.taepyeongTrees);
    Read(root, "towerFloors", data.towerFloors);
    Read(root, "towerYears", data.towerYears);
    Read(root, "towerHeights", data.towerHeights);
    Read(root, "jongnoShops", data.jongnoShops);
    Read(root, "ikseonShops", data.ikseonShops);
    Read(root, "cheonggyeShops", data.cheonggyeShops);
    return data;
}

CoastalStreet::JongnoGeoData& CoastalStreet::LoadJongnoGeo() {
    if (jongnoGeo) return *jongnoGeo;
    auto text = Resources::LoadText("Jongno/JongnoGeo");
    jongnoGeo = std::make_shared<JongnoGeoData>(text ? JongnoGeoData::Parse(*text, "Jongno/JongnoGeo")
                                                     : JongnoGeoData{});
    return *jongnoGeo;
}

}  // namespace vestrel
