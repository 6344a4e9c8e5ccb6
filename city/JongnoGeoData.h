#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "world/CoastalStreet.h"

namespace vestrel {

// One skyline sample of "Jongno/JongnoGeo": azimuth in degrees (0 toward +z,
// 90 toward +x) and elevation above the horizon; dist and height ride along.
struct CoastalStreet::JongnoSkySample {
    float az = 0;
    float elev = 0;
    int dist = 0;
    int height = 0;
};

// A row of street trees; only the spacing is read, and 3 m or less is absent.
struct CoastalStreet::JongnoTreeRoad {
    std::string road, primary, secondary;
    float spacing = 0, height = 0, crown = 0;
};

struct CoastalStreet::JongnoGeoData {
    float haetaeHalfSpanMeters = 0;
    float haetaeSouthMeters = 0;
    std::vector<JongnoSkySample> northSkyline, eastSkyline;
    JongnoTreeRoad cheonggyecheonTrees, donhwamunTrees, jongnoTrees, taepyeongTrees;
    std::vector<int> towerFloors, towerYears;
    std::vector<float> towerHeights;
    std::vector<std::string> jongnoShops, ikseonShops, cheonggyeShops;

    // By field name; a missing or mistyped field keeps its default, and text
    // that is not a JSON object gives the empty record (with a warning naming
    // `source`).
    static JongnoGeoData Parse(std::string_view text, std::string_view source);
    // A row's spacing where the data has a usable one, else the fallback.
    static float Spacing(const JongnoTreeRoad& row, float fallback) { return row.spacing > 3 ? row.spacing : fallback; }
};

}  // namespace vestrel
