#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bench/AllocationCount.h"
#include "engine/core/Resources.h"
#include "rules/GwangalliCourse.h"
#include "rules/RunSession.h"

using namespace vestrel;
using vestrel::bench::allocatedBytes;

namespace {

// An encounter course too long to finish in 90 s: blockers, the alley, the
// crossing hold, healer pulses, and every burst fired as soon as it is ready.
RunSession LongEncounter() {
    return RunSession(SquadLineup::Default(3), CaptureScenario::CourseDefault, 800, 300, 40, 88, 560, 4, 6, 200, {}, 1);
}

constexpr double Frame = 1.0 / 60;

}  // namespace

// One full 90-second encounter run with three runners at 60 Hz, set-up included.
static void BM_EncounterRun90s60Hz(benchmark::State& state) {
    long long steps = 0;
    long long stepBytes = 0;
    for (auto _ : state) {
        RunSession s = LongEncounter();
        long long before = allocatedBytes.load();
        while (!s.Complete()) {
            s.UseBurst();
            s.Advance(Frame);
            ++steps;
        }
        stepBytes += allocatedBytes.load() - before;
        benchmark::DoNotOptimize(s.ElapsedSeconds());
    }
    state.counters["time_per_step"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["runs_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["steps_per_run"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
    state.counters["step_bytes_alloc"] = static_cast<double>(stepBytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EncounterRun90s60Hz)->Unit(benchmark::kMicrosecond);

namespace {

// The packaged "jn-03", fitted to the packaged survey.
const GwangalliCourse& FittedJongnoCourse() {
    static const GwangalliCourse course = [] {
        Resources::SetRoots({VESTREL_SOURCE_DIR "/assets"});
        for (auto& c : GwangalliCourse::LoadAll())
            if (c.Id() == "jn-03" && c.IsFitted()) return c;
        std::abort();
    }();
    return course;
}

// Distances spread over the course so the binary search does real work.
template <typename Query>
void RunCourseQuery(benchmark::State& state, Query query) {
    const GwangalliCourse& course = FittedJongnoCourse();
    double step = course.Length() / 997;
    double d = 0;
    long long calls = 0;
    long long before = allocatedBytes.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(query(course, d));
        d += step;
        if (d > course.Length()) d -= course.Length();
        ++calls;
    }
    state.counters["bytes_alloc_per_call"] =
        static_cast<double>(allocatedBytes.load() - before) / static_cast<double>(calls > 0 ? calls : 1);
}

}  // namespace

static void BM_FittedCourseAt(benchmark::State& state) {
    RunCourseQuery(state, [](const GwangalliCourse& c, double d) { return c.At(d, 0.84).position.x; });
}
BENCHMARK(BM_FittedCourseAt)->Unit(benchmark::kNanosecond);

static void BM_FittedCourseStreetHalfWidth(benchmark::State& state) {
    RunCourseQuery(state, [](const GwangalliCourse& c, double d) { return c.StreetHalfWidth(d); });
}
BENCHMARK(BM_FittedCourseStreetHalfWidth)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
