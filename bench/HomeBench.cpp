/*
 * Times two parts of the lobby's CPU work, the GUI pass and the director's LateUpdate, along with
 * the bytes each allocates. Both benchmarks get their lobby from HomeWithSquad and make the
 * measured call once untimed, so that first-use work stays out of the loop, then sum the change in
 * the global allocatedBytes counter around each call. The scene and the icon cache are shared
 * static state, so each benchmark clears both at its end.
 */
#include <benchmark/benchmark.h>

#include "bench/AllocationCount.h"
#include "screens/HudIcons.h"
#include "director/test/DirectorRig.h"

using namespace vestrel;
using vestrel::bench::allocatedBytes;

namespace {
FixedCourseDemo* HomeWithSquad(int width, int height) {
    // The backend is dropped first and the cache emptied next, so that every icon is built anew
    // with no backend set, before StartEngine runs.
    Graphics::SetBackend(nullptr);
    HudIcons::Cache.clear();
    for (int i = 0; i < HudIcons::Count; ++i) HudIcons::Get(HudIcon(i));
    test::StartEngine(true, width, height);
    FixedCourseDemo* director = test::CreateDirector();
    director->squad = SquadLineup::Default(3);
    director->ReturnHome();
    test::Frame();
    return director;
}

// The lobby's GUI pass alone on the null backend: header, ribbon, dock row
// and chevrons over the stage.
void BM_HomeGuiPass(benchmark::State& state) {
    FixedCourseDemo* director = HomeWithSquad(int(state.range(0)), int(state.range(1)));
    std::vector<Event> none;
    auto gui = [&] { director->OnGUI(); };
    GuiLayer::RunFrame(none, gui);
    long long bytes = 0;
    for (auto _ : state) {
        long long before = allocatedBytes.load();
        GuiLayer::RunFrame(none, gui);
        bytes += allocatedBytes.load() - before;
        benchmark::DoNotOptimize(GuiLayer::drawList().commands().size());
    }
    state.counters["batches"] = double(GuiLayer::drawList().CountBatches());
    state.counters["bytes_per_pass"] = double(bytes) / double(state.iterations());
    state.SetLabel("microseconds per GUI pass");
    Scene::Clear();
    HudIcons::Cache.clear();
}
// Runs once upright and once on its side; each pair arrives as range(0), the width, and range(1),
// the height.
BENCHMARK(BM_HomeGuiPass)->Args({1170, 2532})->Args({2532, 1170})->Unit(benchmark::kMicrosecond);

// The game work of a home frame: the idle breathing of the featured idol and
// the camera framing.
void BM_HomeStageFrame(benchmark::State& state) {
    FixedCourseDemo* director = HomeWithSquad(1170, 2532);
    director->LateUpdate();
    long long bytes = 0;
    for (auto _ : state) {
        long long before = allocatedBytes.load();
        director->LateUpdate();
        bytes += allocatedBytes.load() - before;
    }
    state.counters["bytes_per_frame"] = double(bytes) / double(state.iterations());
    state.SetLabel("microseconds per home frame");
    Scene::Clear();
    HudIcons::Cache.clear();
}
BENCHMARK(BM_HomeStageFrame)->Unit(benchmark::kMicrosecond);
}  // namespace
BENCHMARK_MAIN();
