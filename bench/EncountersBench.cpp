#include <benchmark/benchmark.h>

#include "bench/LiveRunFrames.h"
#include "director/test/DirectorRig.h"
#include "engine/core/Log.h"
#include "engine/render/RenderBackend.h"
#include "world/CoastalStreet.h"

using namespace vestrel;

namespace {
// The course with the most infected: the highest recommended level.
std::string HighestLevelCourse(const FixedCourseDemo& director) {
    const GwangalliCourse* best = nullptr;
    for (const GwangalliCourse& c : director.courses)
        if (!c.IsScenic() && (!best || c.RecommendedLevel() > best->RecommendedLevel())) best = &c;
    return best ? best->Id() : std::string();
}
}  // namespace

// One frame of a live three-runner encounter run on the highest-level course,
// with its whole horde, chasers, contacts and responders, drawn by the null
// backend; the draw calls are to stay within the budget of 250.
static void BM_LiveEncounterFrameAtTheHighestLevel(benchmark::State& state) {
    test::StartEngine(true, 1170, 2532);
    Log::SetConsoleEnabled(false);
    FixedCourseDemo* director = test::CreateDirector();
    std::string course = HighestLevelCourse(*director);
    if (!test::BeginRunOn(*director, 3, course)) {
        state.SkipWithError("no course to run");
        return;
    }
    test::Frame(1.0);
    for (int i = 0; i < 240; ++i) test::Frame(1.0 / 30.0);  // into the horde
    bench::TimeLiveRunFrames(state, *director);
    const FrameStats& stats = Graphics::backend()->lastFrameStats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["horde"] = static_cast<double>(director->street->Horde().size());
    state.counters["chasers"] = static_cast<double>(director->street->Chasers().size());
    state.counters["runners"] = director->run ? director->run->Count() : 0;
    state.SetLabel(course + ": microseconds of CPU per frame");
    Scene::Clear();
}
BENCHMARK(BM_LiveEncounterFrameAtTheHighestLevel)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
