#include <benchmark/benchmark.h>

#include "bench/DirectorGuiBench.h"
#include "screens/RewardVisuals.h"

using namespace vestrel;

namespace {
// A director at home with a full roster of 15.
FixedCourseDemo* HomeWithFullRoster(benchmark::State& state) {
    bench::StartDirectorGui(state);
    bench::RegisterGuestRunners(RunnerCatalog::MaxRoster);
    FixedCourseDemo* director = test::CreateDirector();
    director->squad = SquadLineup::Default(3);
    director->ReturnHome();
    test::Frame();
    return director;
}

// The casting panel showing a five-pull, fully revealed: five cards with art,
// the contract bar and both audition buttons.
void BM_CastingPanelGuiPass(benchmark::State& state) {
    FixedCourseDemo* director = HomeWithFullRoster(state);
    director->idolCasting->starGems = 700;
    auto results = director->idolCasting->PerformPull(5, nullptr, nullptr);
    director->OpenCastingPanel();
    if (results) director->casting.ApplyCastingPresentation(*results, Vector2(100, 100), RewardVisuals::XpGold);
    director->casting.state.castingRevealAt = Time::unscaledTime() - 1;
    bench::TimeGuiPasses(state, *director, 1);
    state.counters["results"] = double(director->casting.state.lastCastingResults.size());
    state.SetLabel("microseconds per GUI pass");
    bench::EndDirectorGui();
}
BENCHMARK(BM_CastingPanelGuiPass)->Args({1170, 2532})->Args({2532, 1170})->Unit(benchmark::kMicrosecond);

// The card album with every card unlocked: the card art, info bar, stamps and
// the thumbnail strip.
void BM_CardAlbumGuiPass(benchmark::State& state) {
    FixedCourseDemo* director = HomeWithFullRoster(state);
    director->albumMask = (1 << RunnerCatalog::Count()) - 1;
    director->album.state.selectedCard = 2;
    director->overlays.IsAlbumOpen = true;
    bench::TimeGuiPasses(state, *director, 1);
    state.counters["cards"] = director->UnlockedCardCount();
    state.SetLabel("microseconds per GUI pass");
    bench::EndDirectorGui();
}
BENCHMARK(BM_CardAlbumGuiPass)->Args({1170, 2532})->Args({2532, 1170})->Unit(benchmark::kMicrosecond);

// The idle economy sheet over a roster of 15, its list scrolled halfway.
void BM_IdleSheetGuiPass(benchmark::State& state) {
    FixedCourseDemo* director = HomeWithFullRoster(state);
    director->overlays.idlePanelOpen = true;
    director->idleSheet.state.idleRunnerScroll = Vector2(0, 400);
    bench::TimeGuiPasses(state, *director, 1);
    state.counters["sheet_open"] = director->overlays.idlePanelOpen;
    state.SetLabel("microseconds per GUI pass");
    bench::EndDirectorGui();
}
BENCHMARK(BM_IdleSheetGuiPass)->Args({1170, 2532})->Args({2532, 1170})->Unit(benchmark::kMicrosecond);
}  // namespace
BENCHMARK_MAIN();
