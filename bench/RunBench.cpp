#include <benchmark/benchmark.h>

#include "bench/LiveRunFrames.h"
#include "director/test/DirectorRig.h"
#include "engine/core/Log.h"
#include "engine/render/RenderBackend.h"

using namespace vestrel;


// One frame of a live three-runner encounter run: the director, its views and
// the GUI pass, drawn by the null backend. A run that ends is replayed
// outside the timing.
static void BM_LiveEncounterRunFrame(benchmark::State& state) {
    FixedCourseDemo* director = test::LiveEncounterRun(1170, 2532);
    test::Frame(1.0);  // past the opening
    bench::TimeLiveRunFrames(state, *director);
    const FrameStats& stats = Graphics::backend()->lastFrameStats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["shadow_draws"] = stats.shadowCasterDraws;
    state.counters["runners"] = director->run->Count();
    state.counters["encounter"] = director->run->Encounter();
    state.SetLabel("microseconds of CPU per frame");
    Scene::Clear();
}
BENCHMARK(BM_LiveEncounterRunFrame)->Unit(benchmark::kMicrosecond);

// From an empty scene to the first home frame in batch mode: the director's
// whole start-up (world, rig, progress, courses, squad, home) and one frame.
static void BM_StartUpToFirstHomeFrame(benchmark::State& state) {
    test::StartEngine(true, 1170, 2532);
    Log::SetConsoleEnabled(false);
    for (auto _ : state) {
        state.PauseTiming();
        Scene::Clear();
        PlayerPrefs::UseMemory();
        state.ResumeTiming();
        FixedCourseDemo* director = test::CreateDirector();
        test::Frame(1.0 / 60.0);
        benchmark::DoNotOptimize(director->IsHome);
    }
    state.SetLabel("milliseconds from start-up to the first home frame");
    Scene::Clear();
}
BENCHMARK(BM_StartUpToFirstHomeFrame)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
