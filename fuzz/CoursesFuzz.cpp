// The two course files and the survey (parts split by "----" lines), as
// packaged files that may be damaged:
// whatever they hold, every course that loads poses finitely and starts a run
// that steps to its end.
#include <cmath>

#include "engine/core/Resources.h"
#include "fuzz/FuzzSupport.h"
#include "rules/GwangalliCourse.h"
#include "rules/JongnoAlignment.h"
#include "rules/RunSession.h"
#include "rules/SquadLineup.h"

using namespace vestrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    fuzz::ClearScratch();
    auto parts = fuzz::SplitParts(data, size);
    const char* files[] = {"GwangalliCourses.json", "JongnoCourses.json", "Jongno/Survey.json"};
    // An empty part leaves the packaged file in place, so one file can be
    // fuzzed against the real others.
    for (std::size_t i = 0; i < parts.size() && i < 3; ++i)
        if (!parts[i].empty()) fuzz::WriteFile(fuzz::Scratch() / files[i], parts[i]);
    Resources::SetRoots({fuzz::Scratch(), VESTREL_SOURCE_DIR "/assets"});
    JongnoAlignment::ResetSurvey();
    for (const GwangalliCourse& course : GwangalliCourse::LoadAll()) {
        for (double d : {0.0, double(course.Gate()), course.Length() * 0.5, double(course.Length())}) {
            auto pose = course.At(d, 1);
            fuzz::Check(std::isfinite(pose.position.x) && std::isfinite(pose.position.z), "a pose is not finite");
            fuzz::Check(std::isfinite(course.StreetHalfWidth(d)), "a street width is not finite");
        }
        RunSession run = course.Start(SquadLineup::Default(3), CaptureScenario::CourseDefault, 5);
        for (int step = 0; step < 200 && !run.Complete(); ++step) run.Advance(0.5);
    }
    JongnoAlignment::ResetSurvey();
    return 0;
}
