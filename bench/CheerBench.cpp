#include <benchmark/benchmark.h>

#include "bench/DirectorGuiBench.h"
#include "engine/core/Random.h"

using namespace vestrel;

namespace {
// The cheer room's GUI pass on the null backend with a full ring of particles
// in flight: the shade, header, idol strip, card, buttons and 24 icons.
void BM_CheerRoomGuiPass(benchmark::State& state) {
    bench::StartDirectorGui(state);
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
    bench::TimeGuiPasses(state, *director, 1);
    int live = 0;
    for (const CheerParticle& p : director->cheerParticles.particles) {
        Rect square;
        float alpha;
        live += CheerParticleRing::Sample(p, Time::unscaledTime(), square, alpha);
    }
    state.counters["room_open"] = director->overlays.cheerRoomOpen;
    state.counters["live_particles"] = live;
    state.SetLabel("microseconds per GUI pass");
    bench::EndDirectorGui();
}
BENCHMARK(BM_CheerRoomGuiPass)->Args({1170, 2532})->Args({2532, 1170})->Unit(benchmark::kMicrosecond);
}  // namespace
BENCHMARK_MAIN();
