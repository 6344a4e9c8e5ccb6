#include <benchmark/benchmark.h>

#include "bench/DirectorGuiBench.h"
#include "rules/StageTrackCatalog.h"

using namespace vestrel;

namespace {
// The music shelf's GUI pass on the null backend with its toast up: the
// header, three album tiles, the run-music strip, the Gwangalli track list
// (six rows, five of them locked) and the preview deck.
void BM_MusicShelfGuiPass(benchmark::State& state) {
    bench::StartDirectorGui(state);
    FixedCourseDemo* director = test::CreateDirector();
    director->ReturnHome();
    test::Frame();
    director->OpenMusicShelf(StageTrackCatalog::AlbumGwangalli, StageTrackCatalog::TrackGoldenWave);
    director->musicShelf.ShowMusicShelfToast("Lobby BGM: Golden Wave");
    bench::TimeGuiPasses(state, *director, 1);
    state.counters["shelf_open"] = director->overlays.musicShelfOpen;
    state.SetLabel("microseconds per GUI pass");
    Scene::Clear();
    HudIcons::Cache.clear();
}
BENCHMARK(BM_MusicShelfGuiPass)->Args({1170, 2532})->Args({2532, 1170})->Unit(benchmark::kMicrosecond);
}  // namespace
BENCHMARK_MAIN();
