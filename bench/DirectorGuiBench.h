#pragma once
// Set-up and timing shared by the benches of the director's GUI screens on
// the null backend.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>
#include <vector>

#include "bench/AllocationCount.h"
#include "screens/HudIcons.h"
#include "director/test/DirectorRig.h"
#include "rules/RunnerCatalog.h"

namespace vestrel::bench {

// The null backend with every icon cached, and the engine started at the
// case's screen size (its two arguments).
inline void StartDirectorGui(benchmark::State& state) {
    Graphics::SetBackend(nullptr);
    HudIcons::Cache.clear();
    for (int i = 0; i < HudIcons::Count; ++i) HudIcons::Get(HudIcon(i));
    test::StartEngine(true, int(state.range(0)), int(state.range(1)));
}

// Downloaded stand-in runners until the roster holds `count`.
inline void RegisterGuestRunners(int count) {
    for (int k = RunnerCatalog::Count(); k < count; ++k) {
        std::string id = "guest" + std::to_string(k);
        RunnerCatalog::RegisterOrUpdateOta(RunnerProfile(id, "Guest " + std::to_string(k), RunnerGrade::SR,
                                                         RunnerAccess::FreeStarter, "", "", "", true, true, "", "",
                                                         "", 1, "", RunnerRole::Striker));
    }
}

// One GUI pass without events per iteration, after `warmUps` untimed passes;
// reports the draw list's size and what each pass allocates and keeps.
inline void TimeGuiPasses(benchmark::State& state, FixedCourseDemo& director, int warmUps) {
    std::vector<Event> none;
    auto gui = [&] { director.OnGUI(); };
    for (int i = 0; i < warmUps; ++i) GuiLayer::RunFrame(none, gui);
    long long bytes = 0;
    std::size_t heapBefore = mallinfo2().uordblks;
    for (auto _ : state) {
        long long before = allocatedBytes.load();
        GuiLayer::RunFrame(none, gui);
        bytes += allocatedBytes.load() - before;
        benchmark::DoNotOptimize(GuiLayer::drawList().commands().size());
    }
    long long heapGrowth = static_cast<long long>(mallinfo2().uordblks) - static_cast<long long>(heapBefore);
    state.counters["draw_commands"] = double(GuiLayer::drawList().commands().size());
    state.counters["batches"] = double(GuiLayer::drawList().CountBatches());
    state.counters["bytes_per_pass"] = double(bytes) / double(state.iterations());
    state.counters["heap_growth_bytes"] = double(heapGrowth);
}

inline void EndDirectorGui() {
    Scene::Clear();
    RunnerCatalog::ClearOta();
    HudIcons::Cache.clear();
}

}  // namespace vestrel::bench
