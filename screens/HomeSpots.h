#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <string_view>

namespace vestrel {

// Where an idol stands on the home stage: metres along one course.
struct HomeSpot {
    std::string CourseId;
    float Distance = 0;
    bool operator==(const HomeSpot&) const = default;
};
std::ostream& operator<<(std::ostream& out, const HomeSpot& spot);

// Runner id to spot; ordered, so the saved text does not churn between saves.
using HomeSpotTable = std::map<std::string, HomeSpot, std::less<>>;

// Metres kept free at the course ends and around its vault stations.
constexpr float HomeSpotClearance = 3.2f;
inline const std::string HomeSpotKey = "vestrel.coast.homespots.v1";

// Whether an entry can be written into the saved text and read back as itself.
// The first '=' ends the runner id and the last '@' starts the distance, so a
// course id may hold '=' and '@'; only ';' (between entries) is barred from
// both, and '=' from the runner id.
bool HomeSpotRunnerIdSaveable(std::string_view id);
bool HomeSpotCourseIdSaveable(std::string_view id);

// "runner=course@distance" entries joined by ';'. Malformed pieces are skipped
// one by one: no '=', an empty runner id, no '@' after it, an empty course id,
// or a distance that is not a finite number.
HomeSpotTable ParseHomeSpots(std::string_view saved);
// The table in its saved form; entries whose ids could not be read back are
// left out with a warning. Distances use the shortest text that reads back to
// the same float.
std::string FormatHomeSpots(const HomeSpotTable& table);

// The allowed distance nearest to the one asked for: at least the clearance
// from both ends and from each station (0 or below: no station). With no
// allowed point at all, the middle of the course.
float ClearHomeSpotDistance(float length, float parkour, float secondVault, float distance);

}  // namespace vestrel
