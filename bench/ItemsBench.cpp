#include <benchmark/benchmark.h>

#include <malloc.h>

#include "bench/AllocationCount.h"
#include "director/HudIcons.h"
#include "director/test/DirectorRig.h"
#include "engine/core/Random.h"
#include "rules/RunnerCatalog.h"

using namespace vestrel;
using vestrel::bench::allocatedBytes;

namespace {
// The items overlay's busiest pass on the null backend: the gear tab with
// fifteen idols in a scrolling strip, both slots filled, every picker row
// owned and a full ring of particles in flight.
void BM_ItemsOverlayGearPass(benchmark::State& state) {
    Graphics::SetBackend(nullptr);
    HudIcons::Cache.clear();
    for (int i = 0; i < HudIcons::Count; ++i) HudIcons::Get(HudIcon(i));
    test::StartEngine(true, int(state.range(0)), int(state.range(1)));
    for (int k = RunnerCatalog::Count(); k < 15; ++k) {
        std::string id = "guest" + std::to_string(k);
        RunnerCatalog::RegisterOrUpdateOta(RunnerProfile(id, "Guest " + std::to_string(k), RunnerGrade::SR,
                                                         RunnerAccess::FreeStarter, "", "", "", true, true, "", "",
                                                         "", 1, "", RunnerRole::Striker));
    }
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
    director->itemToastText = "진주 목걸이 Lv.3 강화 완료!";
    director->itemToastUntil = Time::unscaledTime() + 1000;
    std::vector<Event> none;
    auto gui = [&] { director->OnGUI(); };
    GuiLayer::RunFrame(none, gui);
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
    state.counters["overlay_open"] = director->itemsPanelOpen;
    state.counters["roster"] = RunnerCatalog::Count();
    state.counters["draw_commands"] = double(GuiLayer::drawList().commands().size());
    state.counters["batches"] = double(GuiLayer::drawList().CountBatches());
    state.counters["bytes_per_pass"] = double(bytes) / double(state.iterations());
    state.counters["heap_growth_bytes"] = double(heapGrowth);
    state.SetLabel("microseconds per GUI pass; budget 500");
    Scene::Clear();
    RunnerCatalog::ClearOta();
    HudIcons::Cache.clear();
}
BENCHMARK(BM_ItemsOverlayGearPass)->Args({1170, 2532})->Args({2532, 1170})->Unit(benchmark::kMicrosecond);
}  // namespace
BENCHMARK_MAIN();
