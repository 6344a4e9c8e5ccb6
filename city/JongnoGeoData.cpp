/*
 * Turns the Jongno district's JSON text into a plain record and keeps that record for later
 * callers. LoadJongnoGeo fetches the text and hands it to Parse, which reads the root key by key
 * into a record that starts out at its defaults. A bad key therefore costs its own field and
 * leaves the others alone.
 */
#include "city/JongnoGeoData.h"

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "world/JsonFields.h"

namespace vestrel {
namespace {

using JongnoTreeRoad = CoastalStreet::JongnoTreeRoad;
using JongnoSkySample = CoastalStreet::JongnoSkySample;

// Returning before `row` is touched leaves its spacing at 0, for which JongnoGeoData::Spacing
// gives the caller's fallback.
void ReadRow(const Json& root, const char* key, JongnoTreeRoad& row) {
    auto it = root.find(key);
    if (it == root.end() || !it->is_object()) return;
    ReadField(*it, "road", row.road);
    ReadField(*it, "primary", row.primary);
    ReadField(*it, "secondary", row.secondary);
    ReadField(*it, "spacing", row.spacing);
    ReadField(*it, "height", row.height);
    ReadField(*it, "crown", row.crown);
}

void ReadSkyline(const Json& root, const char* key, std::vector<JongnoSkySample>& out) {
    auto it = root.find(key);
    if (it == root.end() || !it->is_array()) return;
    for (const Json& s : *it) {
        if (!s.is_object()) continue;
        // Made anew for each entry, so a key missing here reads as 0 and not as the previous
        // sample's value.
        JongnoSkySample sample;
        ReadField(s, "az", sample.az);
        ReadField(s, "elev", sample.elev);
        ReadField(s, "dist", sample.dist);
        ReadField(s, "height", sample.height);
        out.push_back(sample);
    }
}

}  // namespace

CoastalStreet::JongnoGeoData CoastalStreet::JongnoGeoData::Parse(std::string_view text, std::string_view source) {
    JongnoGeoData data;
    // With exceptions off, malformed text yields a discarded value, which is no object either, so
    // the one test below catches both cases.
    Json root = Json::parse(text, nullptr, false);
    if (!root.is_object()) {
        Log::Warning("\"" + std::string(source) + "\" is not a JSON object: the Jongno district uses its defaults");
        return data;
    }
    ReadField(root, "haetaeHalfSpanMeters", data.haetaeHalfSpanMeters);
    ReadField(root, "haetaeSouthMeters", data.haetaeSouthMeters);
    ReadSkyline(root, "northSkyline", data.northSkyline);
    ReadSkyline(root, "eastSkyline", data.eastSkyline);
    ReadRow(root, "cheonggyecheonTrees", data.cheonggyecheonTrees);
    ReadRow(root, "donhwamunTrees", data.donhwamunTrees);
    ReadRow(root, "jongnoTrees", data.jongnoTrees);
    ReadRow(root, "taepyeongTrees", data.taepyeongTrees);
    ReadField(root, "towerFloors", data.towerFloors);
    ReadField(root, "towerYears", data.towerYears);
    ReadField(root, "towerHeights", data.towerHeights);
    ReadField(root, "jongnoShops", data.jongnoShops);
    ReadField(root, "ikseonShops", data.ikseonShops);
    ReadField(root, "cheonggyeShops", data.cheonggyeShops);
    return data;
}

CoastalStreet::JongnoGeoData& CoastalStreet::LoadJongnoGeo() {
    // The default record is kept too when the text is missing, so a failed load is not tried
    // again.
    if (jongnoGeo) return *jongnoGeo;
    auto text = Resources::LoadText("Jongno/JongnoGeo");
    jongnoGeo = std::make_shared<JongnoGeoData>(text ? JongnoGeoData::Parse(*text, "Jongno/JongnoGeo")
                                                     : JongnoGeoData{});
    return *jongnoGeo;
}

}  // namespace vestrel
