#include <benchmark/benchmark.h>

#include "director/test/DirectorRig.h"
#include "engine/core/Log.h"

using namespace vestrel;

namespace {
FixedCourseDemo* LiveRun(const char* courseId, int runners) {
    test::StartEngine(true, 1170, 2532);
    Log::SetConsoleEnabled(false);
    FixedCourseDemo* director = test::CreateDirector();
    director->squad = SquadLineup::Default(runners);
    for (const GwangalliCourse& course : director->courses)
        if (course.Id() == courseId) director->AdvanceSelectedCourse(&course);
    director->BeginRun();
    test::Frame(1.0);  // past the opening
    return director;
}

// The late-update pass of a live run: the broadcast director, the camera rig
// with its sphere cast and head clearance, the gimbal and the look. The run
// moves on outside the timing every sixty frames, so the camera sees the
// whole course.
void LateUpdatePass(benchmark::State& state, const char* courseId, int runners) {
    FixedCourseDemo* director = LiveRun(courseId, runners);
    int frame = 0;
    for (auto _ : state) {
        director->LateUpdate();
        if (++frame % 60 == 0) {
            state.PauseTiming();
            director->AdvancePresentation(1.0);
            if (!director->IsLiveRun()) {
                director->BeginRun();
                test::Frame(1.0);
            }
            state.ResumeTiming();
        }
    }
    state.SetLabel("microseconds per frame");
    Scene::Clear();
}
}  // namespace

static void BM_LateUpdateScenicOneRunner(benchmark::State& state) { LateUpdatePass(state, "02-03", 1); }
BENCHMARK(BM_LateUpdateScenicOneRunner)->Unit(benchmark::kMicrosecond);

static void BM_LateUpdateEncounterThreeRunners(benchmark::State& state) { LateUpdatePass(state, "02-11", 3); }
BENCHMARK(BM_LateUpdateEncounterThreeRunners)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
