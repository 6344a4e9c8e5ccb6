#include <benchmark/benchmark.h>

#include <malloc.h>

#include "bench/AllocationCount.h"
#include "director/HudIcons.h"
#include "director/test/DirectorRig.h"
#include "rules/StageTrackCatalog.h"

using namespace vestrel;
using vestrel::bench::allocatedBytes;

namespace {
// The music shelf's GUI pass on the null backend with its toast up: the
// header, three album tiles, the run-music strip, the Gwangalli track list
// (six rows, five of them locked) and the preview deck.
void BM_MusicShelfGuiPass(benchmark::State& state) {
    Graphics::SetBackend(nullptr);
    HudIcons::Cache.clear();
    for (int i = 0; i < HudIcons::Count; ++i) HudIcons::Get(HudIcon(i));
    test::StartEngine(true, int(state.range(0)), int(state.range(1)));
    FixedCourseDemo* director = test::CreateDirector();
    director->ReturnHome();
    test::Frame();
    director->OpenMusicShelf(StageTrackCatalog::AlbumGwangalli, StageTrackCatalog::TrackGoldenWave);
    director->ShowMusicShelfToast("Lobby BGM: Golden Wave");
    std::vector<Event> none;
    auto gui = [&] { director->OnGUI(); };
    GuiLayer::RunFrame(none, gui);
    long long bytes = 0;
    std::size_t heapBefore = mallinfo2().uordblks;
    for (auto _ : state) {
        long long before = allocatedBytes.load();
        GuiLayer::RunFrame(none, gui);
        bytes += allocatedBytes.load() - before;
        benchmark::DoNotOptimize(GuiLayer::drawList().commands().size());
    }
    long long heapGrowth = static_cast<long long>(mallinfo2().uordblks) - static_cast<long long>(heapBefore);
    state.counters["shelf_open"] = director->musicShelfOpen;
    state.counters["draw_commands"] = double(GuiLayer::drawList().commands().size());
    state.counters["batches"] = double(GuiLayer::drawList().CountBatches());
    state.counters["bytes_per_pass"] = double(bytes) / double(state.iterations());
    state.counters["heap_growth_bytes"] = double(heapGrowth);
    state.SetLabel("microseconds per GUI pass");
    Scene::Clear();
    HudIcons::Cache.clear();
}
BENCHMARK(BM_MusicShelfGuiPass)->Args({1170, 2532})->Args({2532, 1170})->Unit(benchmark::kMicrosecond);
}  // namespace
BENCHMARK_MAIN();
