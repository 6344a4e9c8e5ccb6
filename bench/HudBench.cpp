#include <benchmark/benchmark.h>

#include "screens/HudIcons.h"
#include "director/test/DirectorRig.h"

using namespace vestrel;

namespace {
// The GUI pass alone (layout and repaint) of a live three-runner encounter run
// on the null backend: chyron, HUD bar with portraits and health, burst orb,
// automatic switch, pause and camera buttons. Icons are built before the
// backend so they keep their pixels, as on a GPU that holds them.
void BM_LiveEncounterGuiPass(benchmark::State& state) {
    Graphics::SetBackend(nullptr);
    HudIcons::Cache.clear();
    for (int i = 0; i < HudIcons::Count; ++i) HudIcons::Get(HudIcon(i));
    FixedCourseDemo* director = test::LiveEncounterRun(int(state.range(0)), int(state.range(1)));
    director->AdvancePresentation(12);
    std::vector<Event> none;
    auto gui = [&] { director->OnGUI(); };
    GuiLayer::RunFrame(none, gui);
    for (auto _ : state) {
        GuiLayer::RunFrame(none, gui);
        benchmark::DoNotOptimize(GuiLayer::drawList().commands().size());
    }
    state.counters["commands"] = double(GuiLayer::drawList().commands().size());
    state.counters["batches"] = double(GuiLayer::drawList().CountBatches());
    state.SetLabel("microseconds per GUI pass");
    Scene::Clear();
    HudIcons::Cache.clear();
}
BENCHMARK(BM_LiveEncounterGuiPass)->Args({1170, 2532})->Args({2532, 1170})->Unit(benchmark::kMicrosecond);
}  // namespace
BENCHMARK_MAIN();
