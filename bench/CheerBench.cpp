#include <benchmark/benchmark.h>

#include <malloc.h>

#include "bench/AllocationCount.h"
#include "director/HudIcons.h"
#include "director/test/DirectorRig.h"
#include "engine/core/Random.h"

using namespace vestrel;
using vestrel::bench::allocatedBytes;

namespace {
// The cheer room's GUI pass on the null backend with a full ring of particles
// in flight: the shade, header, idol strip, card, buttons and 24 icons.
void BM_CheerRoomGuiPass(benchmark::State& state) {
    Graphics::SetBackend(nullptr);
    HudIcons::Cache.clear();
    for (int i = 0; i < HudIcons::Count; ++i) HudIcons::Get(HudIcon(i));
    test::StartEngine(true, int(state.range(0)), int(state.range(1)));
    FixedCourseDemo* director = test::CreateDirector();
    director->squad = SquadLineup::Default(3);
    director->ReturnHome();
    test::Frame();
    director->cheerFandom->AddSticks(40);
    director->OpenCheerRoom(-1);
    // A full ring 0.3 s into its flight; the clock stands still between passes.
    Random rng(5);
    float s = GuiKit::NativeUiScale();
    Vector2 origin(Screen::width() / s * 0.75f, Screen::height() / s * 0.7f);
    director->cheerParticles.Spawn(origin, {1, 0.5f, 0.7f, 1}, 24, Time::unscaledTime() - 0.3f, rng);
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
    int live = 0;
    for (const CheerParticle& p : director->cheerParticles.particles) {
        Rect square;
        float alpha;
        live += CheerParticleRing::Sample(p, Time::unscaledTime(), square, alpha);
    }
    state.counters["room_open"] = director->cheerRoomOpen;
    state.counters["live_particles"] = live;
    state.counters["draw_commands"] = double(GuiLayer::drawList().commands().size());
    state.counters["batches"] = double(GuiLayer::drawList().CountBatches());
    state.counters["bytes_per_pass"] = double(bytes) / double(state.iterations());
    state.counters["heap_growth_bytes"] = double(heapGrowth);
    state.SetLabel("microseconds per GUI pass");
    Scene::Clear();
    HudIcons::Cache.clear();
}
BENCHMARK(BM_CheerRoomGuiPass)->Args({1170, 2532})->Args({2532, 1170})->Unit(benchmark::kMicrosecond);
}  // namespace
BENCHMARK_MAIN();
