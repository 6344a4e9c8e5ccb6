/*
 * Times two costs of choosing home spots: the round trip of the saved text through ParseHomeSpots
 * and FormatHomeSpots, and the GUI pass with the spot picker open. The first needs no engine, only
 * a small table; the second puts a director on the home screen, opens the picker, runs one untimed
 * pass and then repeats the pass with no input events.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "bench/AllocationCount.h"
#include "screens/HudIcons.h"
#include "director/test/DirectorRig.h"
#include "screens/HomeSpots.h"

using namespace vestrel;
using vestrel::bench::allocatedBytes;

namespace {
// A full board's saved text read and written back, as the home stage's first
// posing and every Apply do.
void BM_HomeSpotsSavedText(benchmark::State& state) {
    HomeSpotTable table;
    // Five runners on five spots: runner-0 gets 02-00 and 3.2, runner-4 gets 02-04 and 3.2 + 4 *
    // 31.7 = 130.
    for (int i = 0; i < 5; ++i) table["runner-" + std::to_string(i)] = {"02-0" + std::to_string(i), 3.2f + 31.7f * i};
    std::string saved = FormatHomeSpots(table);
    for (auto _ : state) {
        HomeSpotTable back = ParseHomeSpots(saved);
        benchmark::DoNotOptimize(FormatHomeSpots(back).size());
    }
    state.counters["saved_chars"] = double(saved.size());
}
BENCHMARK(BM_HomeSpotsSavedText)->Unit(benchmark::kMicrosecond);

// The spot picker's GUI pass on the null backend: top bar, buttons, city map and tray.
void BM_SpotPickerGuiPass(benchmark::State& state) {
    Graphics::SetBackend(nullptr);
    HudIcons::Cache.clear();
    for (int i = 0; i < HudIcons::Count; ++i) HudIcons::Get(HudIcon(i));
    test::StartEngine(true, int(state.range(0)), int(state.range(1)));
    FixedCourseDemo* director = test::CreateDirector();
    director->squad = SquadLineup::Default(3);
    director->ReturnHome();
    test::Frame();
    director->spotPicker.OpenHomeSpotPicker();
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
    // 1 when the picker is still open after the loop; a 0 means the times do not belong to the
    // picker's screen.
    state.counters["picker_open"] = director->overlays.spotPickerOpen;
    state.counters["draw_commands"] = double(GuiLayer::drawList().commands().size());
    state.counters["bytes_per_pass"] = double(bytes) / double(state.iterations());
    state.SetLabel("microseconds per GUI pass");
    Scene::Clear();
    HudIcons::Cache.clear();
}
BENCHMARK(BM_SpotPickerGuiPass)->Args({1170, 2532})->Args({2532, 1170})->Unit(benchmark::kMicrosecond);
}  // namespace
BENCHMARK_MAIN();
