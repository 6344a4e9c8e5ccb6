/*
 * Loads the courses, falls back to the scenic one when the saved id is empty or matches none, and
 * rebuilds the per-course records and their combined cards.
 */
#include "director/FixedCourseDemo.h"
#include "engine/core/PlayerPrefs.h"

namespace vestrel {

void FixedCourseDemo::LoadCourses() {
    courses = GwangalliCourse::LoadAll();
    std::string saved = PlayerPrefs::GetString(CourseKey, "");
    selectedCourse.reset();
    for (const GwangalliCourse& course : courses)
        if (!saved.empty() && course.Id() == saved) selectedCourse = course;
    if (!selectedCourse) selectedCourse = GwangalliCourse::Scenic();
    mapChapter = selectedCourse->Chapter();
    // Both start empty because the loop merges into them: masks 0b001 and 0b100 combine to 0b101.
    records.clear();
    albumMask = 0;
    for (const GwangalliCourse& course : courses) {
        CoastRunRecord record = CoastRunRecord::Load(CoastRunRecord::StorageKeyFor(course.Id()));
        albumMask |= record.CardMask();
        records.insert_or_assign(course.Id(), std::move(record));
    }
    clearStreak = std::max(0, PlayerPrefs::GetInt(StreakKey, 0));
}

}  // namespace vestrel
