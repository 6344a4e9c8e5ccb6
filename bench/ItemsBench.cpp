#include <benchmark/benchmark.h>

#include "bench/DirectorGuiBench.h"
#include "engine/core/Random.h"
#include "rules/RunnerCatalog.h"

using namespace vestrel;

namespace {
// The items overlay's busiest pass on the null backend: the gear tab with
// fifteen idols in a scrolling strip, both slots filled, every picker row
// owned and a full ring of particles in flight.
void BM_ItemsOverlayGearPass(benchmark::State& state) {
    bench::StartDirectorGui(state);
    bench::RegisterGuestRunners(15);
    FixedCourseDemo* director = test::CreateDirector();
    director->squad = SquadLineup::Default(3);
    director->ReturnHome();
    test::Frame();
    director->economy->AddFunds(50'000'000);
    StageItemInventory& items = *director->stageItems;
    for (int g = 0; g < StageItemInventory::GearCount; ++g) items.gearLevels[g] = 2 + g;
    const std::string& first = RunnerCatalog::All()[0].Id();
    items.EquipToSlot(StageGearId::PearlNecklace, first, 0);
    items.EquipToSlot(StageGearId::RoseRing, first, 1);
    items.EquipToSlot(StageGearId::EncoreTiara, RunnerCatalog::All()[1].Id(), 0);
    director->OpenItemsPanel(0, 0, 0, FixedCourseDemo::ItemsReturnTarget::Home);
    Random rng(5);
    float s = GuiKit::NativeUiScale();
    Vector2 origin(Screen::width() / s * 0.5f, Screen::height() / s * 0.6f);
    director->cheerParticles.Spawn(origin, {1, 0.84f, 0.42f, 1}, 24, Time::unscaledTime() - 0.3f, rng);
    director->items.state.itemToastText = "진주 목걸이 Lv.3 강화 완료!";
    director->items.state.itemToastUntil = Time::unscaledTime() + 1000;
    bench::TimeGuiPasses(state, *director, 2);
    state.counters["overlay_open"] = director->overlays.itemsPanelOpen;
    state.counters["roster"] = RunnerCatalog::Count();
    state.SetLabel("microseconds per GUI pass; budget 500");
    bench::EndDirectorGui();
}
BENCHMARK(BM_ItemsOverlayGearPass)->Args({1170, 2532})->Args({2532, 1170})->Unit(benchmark::kMicrosecond);
}  // namespace
BENCHMARK_MAIN();
