#include <benchmark/benchmark.h>

#include <functional>

#include "bench/AllocationCount.h"
#include "screens/HudIcons.h"
#include "director/test/DirectorRig.h"
#include "rules/JongnoAlignment.h"
#include "screens/WorldMap.h"

using namespace vestrel;
using vestrel::bench::allocatedBytes;

namespace {
// The warp calls one Jongno street grid makes: every survey street's points.
int JongnoGridWarpCalls() {
    int calls = 0;
    for (float x : DistrictAvenues) calls += SurveyStreetSteps({x, 0, -4}, {x, 0, 255}) + 1;
    for (float z : DistrictCrossStreets)
        if (z <= 226) calls += SurveyStreetSteps({0, 0, z}, {140, 0, z}) + 1;
    return calls;
}

// A director at home on the null backend, at the benchmark's screen size.
FixedCourseDemo* HomeWithSquadOfThree(const benchmark::State& state) {
    Graphics::SetBackend(nullptr);
    HudIcons::Cache.clear();
    test::StartEngine(true, int(state.range(0)), int(state.range(1)));
    FixedCourseDemo* director = test::CreateDirector();
    director->squad = SquadLineup::Default(3);
    director->ReturnHome();
    test::Frame();
    return director;
}

// One GUI event's pass of the Jongno chapter map on the null backend, with
// a squad of three on the token: strip, surveyed street grid, routes, nodes,
// token and globe inset.
void BM_JongnoChapterMap(benchmark::State& state) {
    FixedCourseDemo* director = HomeWithSquadOfThree(state);
    director->mapHub.OpenWorldTourHub(FixedCourseDemo::MapHubTab::Courses);
    director->mapHub.SwitchMapChapter(2);
    MapHubLayout hub = director->mapHub.CurrentMapHubLayout();
    std::function<void()> map = [&] {
        GuiKit::ScaledFrame frame(FixedCourseDemo::GuiScale());
        director->mapHub.DrawGwangalliOverworldMap(hub.map, hub.wide);
    };
    std::vector<Event> none;
    for (int i = 0; i < 3; ++i) GuiLayer::RunFrame(none, map);
    long long bytes = 0;
    for (auto _ : state) {
        long long before = allocatedBytes.load();
        GuiLayer::RunFrame(none, map);
        bytes += allocatedBytes.load() - before;
        benchmark::DoNotOptimize(GuiLayer::drawList().commands().size());
    }
    state.counters["warp_calls"] = JongnoGridWarpCalls();
    state.counters["commands"] = double(GuiLayer::drawList().commands().size());
    state.counters["batches"] = double(GuiLayer::drawList().CountBatches());
    state.counters["bytes_per_pass"] = double(bytes) / double(state.iterations());
    state.SetLabel("microseconds per map pass");
    Scene::Clear();
    HudIcons::Cache.clear();
}
BENCHMARK(BM_JongnoChapterMap)->Args({1170, 2532})->Args({2532, 1170})->Unit(benchmark::kMicrosecond);

// One GUI event's pass of the hub on its globe tab, Korea in view, with the
// course card of a squad of three: globe, arc, pins, buttons, hint and card.
void BM_GlobeScreen(benchmark::State& state) {
    FixedCourseDemo* director = HomeWithSquadOfThree(state);
    director->mapHub.OpenWorldTourHub(FixedCourseDemo::MapHubTab::Globe);
    std::function<void()> menu = [&] { director->DrawMenu(); };
    std::vector<Event> none;
    for (int i = 0; i < 3; ++i) GuiLayer::RunFrame(none, menu);
    for (auto _ : state) {
        GuiLayer::RunFrame(none, menu);
        benchmark::DoNotOptimize(GuiLayer::drawList().commands().size());
    }
    if (!director->mapHub.state.worldGlobeOpen) state.SkipWithError("the globe tab closed");
    state.counters["commands"] = double(GuiLayer::drawList().commands().size());
    state.counters["batches"] = double(GuiLayer::drawList().CountBatches());
    state.SetLabel("microseconds per globe screen pass");
    Scene::Clear();
    HudIcons::Cache.clear();
}
BENCHMARK(BM_GlobeScreen)->Args({1170, 2532})->Args({2532, 1170})->Unit(benchmark::kMicrosecond);

// The street grid's share: the warp of one plan point.
void BM_JongnoMapPoint(benchmark::State& state) {
    JongnoAlignment::EnsureSurvey();
    float z = 0;
    for (auto _ : state) {
        z = z > 250 ? -4 : z + 0.37f;
        benchmark::DoNotOptimize(JongnoAlignment::Map({84, 0, z}));
    }
    state.SetLabel("one plan point onto the survey");
}
BENCHMARK(BM_JongnoMapPoint);
}  // namespace
BENCHMARK_MAIN();
