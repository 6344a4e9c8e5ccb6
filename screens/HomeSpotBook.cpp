/*
 * Answers and changes where an idol stands at home, on top of a table kept in PlayerPrefs.
 * HomeSpotOf and PlaceHomeSpot both call LoadHomeSpots before they touch the table, and a change
 * that is accepted goes straight on to SaveHomeSpots. ResolveHomeSpot then turns a spot into a
 * real course and distance. The table is keyed by runner id, while callers pass the index into
 * RunnerCatalog.
 */
#include <string>

#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "rules/RunnerCatalog.h"
#include "screens/DirectorContext.h"
#include "screens/HomeSpotBook.h"
#include "screens/HomeSpots.h"

namespace vestrel {

void HomeSpotBook::LoadHomeSpots() {
    if (state.homeSpotsLoaded) return;
    state.homeSpotsLoaded = true;
    state.homeSpots = ParseHomeSpots(PlayerPrefs::GetString(HomeSpotKey, ""));
}

void HomeSpotBook::SaveHomeSpots() {
    std::string saved = FormatHomeSpots(state.homeSpots);
    // FormatHomeSpots gives no text for an empty table, or for one whose entries were all left
    // out; the key is then removed.
    if (saved.empty()) PlayerPrefs::DeleteKey(HomeSpotKey);
    else PlayerPrefs::SetString(HomeSpotKey, saved);
    PlayerPrefs::Save();
}

HomeSpot HomeSpotBook::DefaultHomeSpot() { return {GwangalliCourse::Scenic().Id(), 0}; }

const GwangalliCourse* HomeSpotBook::FindCourse(std::string_view id) const {
    const GwangalliCourse& scenic = GwangalliCourse::Scenic();
    if (id == scenic.Id()) return &scenic;
    for (const GwangalliCourse& course : ctx.courses)
        if (course.Id() == id) return &course;
    return nullptr;
}

float HomeSpotBook::ClearHomeSpot(const GwangalliCourse& course, float distance) {
    return ClearHomeSpotDistance(static_cast<float>(course.Length()), course.Rail(), course.SecondRail(), distance);
}

void HomeSpotBook::PlaceHomeSpot(int performer, const GwangalliCourse& course, float distance) {
    LoadHomeSpots();
    if (!(performer >= 0 && performer < RunnerCatalog::Count())) return;
    const std::string& id = RunnerCatalog::All()[performer].Id();
    if (distance <= 0 && course.Id() == GwangalliCourse::Scenic().Id()) {
        state.homeSpots.erase(id);
    } else if (!HomeSpotRunnerIdSaveable(id) || !HomeSpotCourseIdSaveable(course.Id())) {
        // The saved text could not hold it; keep the idol's last good spot.
        Log::Warning("home spot of '" + id + "' on course '" + course.Id() + "' cannot be saved; kept the old one");
        return;
    } else {
        // The distance is cleared before it is stored, so the table holds the point the idol will
        // really stand at, not the one asked for.
        state.homeSpots.insert_or_assign(id, HomeSpot{course.Id(), ClearHomeSpot(course, distance)});
    }
    SaveHomeSpots();
}

HomeSpot HomeSpotBook::HomeSpotOf(int performer) {
    LoadHomeSpots();
    if (performer >= 0 && performer < RunnerCatalog::Count()) {
        if (ctx.overlays.spotPickerOpen) {
            auto pick = spotPicks.find(performer);
            if (pick != spotPicks.end()) return pick->second;
        }
        auto saved = state.homeSpots.find(RunnerCatalog::All()[performer].Id());
        // A saved spot counts only while FindCourse knows its course; the entry itself stays in
        // the table.
        if (saved != state.homeSpots.end() && FindCourse(saved->second.CourseId)) return saved->second;
    }
    return DefaultHomeSpot();
}

void HomeSpotBook::ResolveHomeSpot(const HomeSpot& spot, const GwangalliCourse*& course, float& distance) const {
    course = FindCourse(spot.CourseId);
    if (!course) course = &GwangalliCourse::Scenic();
    // The default stands at exactly 0, which ClearHomeSpot would push away from the course start.
    distance = spot == DefaultHomeSpot() ? 0 : ClearHomeSpot(*course, spot.Distance);
}

}  // namespace vestrel
