/*
 * Keeps the home spots as members of FixedCourseDemo, from the stored text to the course and
 * distance an idol is shown at. The table fills on first use, and PlaceHomeSpot saves it whole
 * after a change. The key is the one HomeSpotBook uses, so both depend on the same text format.
 */
#include <string>

#include "director/FixedCourseDemo.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "rules/RunnerCatalog.h"
#include "screens/HomeSpots.h"

namespace vestrel {

void FixedCourseDemo::LoadHomeSpots() {
    if (homeSpotsLoaded) return;
    homeSpotsLoaded = true;
    homeSpots = ParseHomeSpots(PlayerPrefs::GetString(HomeSpotKey, ""));
}

// Writes whatever the table holds, so LoadHomeSpots must have run first; otherwise the stored
// spots would be lost.
void FixedCourseDemo::SaveHomeSpots() {
    std::string saved = FormatHomeSpots(homeSpots);
    if (saved.empty()) PlayerPrefs::DeleteKey(HomeSpotKey);
    else PlayerPrefs::SetString(HomeSpotKey, saved);
    PlayerPrefs::Save();
}

FixedCourseDemo::HomeSpot FixedCourseDemo::DefaultHomeSpot() { return {GwangalliCourse::Scenic().Id(), 0}; }

const GwangalliCourse* FixedCourseDemo::FindCourse(std::string_view id) const {
    const GwangalliCourse& scenic = GwangalliCourse::Scenic();
    if (id == scenic.Id()) return &scenic;
    for (const GwangalliCourse& course : courses)
        if (course.Id() == id) return &course;
    return nullptr;
}

float FixedCourseDemo::ClearHomeSpot(const GwangalliCourse& course, float distance) {
    return ClearHomeSpotDistance(static_cast<float>(course.Length()), course.Rail(), course.SecondRail(), distance);
}

void FixedCourseDemo::PlaceHomeSpot(int performer, const GwangalliCourse& course, float distance) {
    LoadHomeSpots();
    if (!(performer >= 0 && performer < RunnerCatalog::Count())) return;
    const std::string& id = RunnerCatalog::All()[performer].Id();
    if (distance <= 0 && course.Id() == GwangalliCourse::Scenic().Id()) {
        // Erasing a runner who has no entry does nothing, but the table is still saved.
        homeSpots.erase(id);
    } else if (!HomeSpotRunnerIdSaveable(id) || !HomeSpotCourseIdSaveable(course.Id())) {
        // The saved text could not hold it; keep the idol's last good spot.
        Log::Warning("home spot of '" + id + "' on course '" + course.Id() + "' cannot be saved; kept the old one");
        return;
    } else {
        homeSpots.insert_or_assign(id, HomeSpot{course.Id(), ClearHomeSpot(course, distance)});
    }
    SaveHomeSpots();
}

// An open picker's pick comes first, then a saved spot on a known course, then the default. A
// performer outside the catalog gets the default too.
FixedCourseDemo::HomeSpot FixedCourseDemo::HomeSpotOf(int performer) {
    LoadHomeSpots();
    if (performer >= 0 && performer < RunnerCatalog::Count()) {
        if (overlays.spotPickerOpen) {
            auto pick = spotPicks.find(performer);
            if (pick != spotPicks.end()) return pick->second;
        }
        auto saved = homeSpots.find(RunnerCatalog::All()[performer].Id());
        if (saved != homeSpots.end() && FindCourse(saved->second.CourseId)) return saved->second;
    }
    return DefaultHomeSpot();
}

// Always sets a course: an unknown id falls back to the scenic one, and the distance is then
// cleared against that course's length and stations.
void FixedCourseDemo::ResolveHomeSpot(const HomeSpot& spot, const GwangalliCourse*& course, float& distance) const {
    course = FindCourse(spot.CourseId);
    if (!course) course = &GwangalliCourse::Scenic();
    distance = spot == DefaultHomeSpot() ? 0 : ClearHomeSpot(*course, spot.Distance);
}

}  // namespace vestrel
