/*
 * Times the squad page while a card is held in mid-drag. The setup enlarges and unlocks the
 * roster, opens the page and computes a layout in GUI units to find where to press; pointer events
 * scaled by s to screen pixels then start the drag before the timed loop. Each iteration feeds one
 * more drag event through GuiLayer::RunFrame, and the release comes only after the counters are
 * read.
 */
#include <benchmark/benchmark.h>

#include "bench/DirectorGuiBench.h"
#include "engine/gui/GUIUtility.h"
#include "rules/RunnerCatalog.h"
#include "screens/HomeLayout.h"
#include "screens/IdolHubLayout.h"

using namespace vestrel;
using vestrel::bench::allocatedBytes;

namespace {

Event Pointer(EventType type, Vector2 at) {
    Event e;
    e.type = type;
    e.mousePosition = at;
    return e;
}

// The squad page while a card is carried over the formation slots: every
// drag event is a GUI pass that evaluates the lineup's tactics again.
void BM_SquadPageCarryFrame(benchmark::State& state) {
    bench::StartDirectorGui(state);
    bench::RegisterGuestRunners(15);
    FixedCourseDemo* director = test::CreateDirector();
    director->squad = SquadLineup::Default(2);
    director->ReturnHome();
    test::Frame();
    for (const RunnerProfile& p : RunnerCatalog::Roster()) director->idolCasting->EnsureUnlocked(p.Id());
    director->OpenIdolHub(FixedCourseDemo::IdolHubTab::Squad, -1);

    float s = FixedCourseDemo::GuiScale();
    IdolHubLayout l =
        LayOutIdolHub(UsableSafeArea(GuiKit::NativeSafeRect(s), Screen::width() / s, Screen::height() / s));
    Vector2 card(l.shelf.x + 20, l.shelf.y + 20);
    auto gui = [&] { director->OnGUI(); };
    auto pass = [&](EventType type, Vector2 gui) {
        std::vector<Event> events{Pointer(type, gui * s)};
        GuiLayer::RunFrame(events, [&] { director->OnGUI(); });
    };
    GUIUtility::hotControl = 0;
    pass(EventType::MouseDown, card);
    // A 12-unit move towards the top, as y grows downwards, so that the drag is already under way
    // when timing starts.
    pass(EventType::MouseDrag, card - Vector2(0, 12));
    // The loop takes these in turn by k & 1, slot 0, slot 2, slot 0, so no drag event repeats the
    // position before it.
    Vector2 over[2] = {l.slots[0].center(), l.slots[2].center()};
    long long bytes = 0;
    int k = 0;
    for (auto _ : state) {
        long long before = allocatedBytes.load();
        // Built after the first counter reading, so the event list's own storage is part of
        // bytes_per_pass.
        std::vector<Event> events{Pointer(EventType::MouseDrag, over[k++ & 1] * s)};
        GuiLayer::RunFrame(events, gui);
        bytes += allocatedBytes.load() - before;
        benchmark::DoNotOptimize(GuiLayer::drawList().commands().size());
    }
    // Read before the release below; a 0 means the loop timed passes with no card carried.
    state.counters["carrying"] = director->idolHub.state.shelfGesture == IdolHub::ShelfGesture::Carry;
    state.counters["roster"] = RunnerCatalog::Count();
    state.counters["draw_commands"] = double(GuiLayer::drawList().commands().size());
    state.counters["bytes_per_pass"] = double(bytes) / double(state.iterations());
    state.SetLabel("microseconds per frame during a carry");
    // Dropped off the slots, so the next run starts with the pointer free.
    pass(EventType::MouseUp, {l.x0 + 4, l.tactics.center().y});
    Scene::Clear();
    RunnerCatalog::ClearOta();
    HudIcons::Cache.clear();
}
BENCHMARK(BM_SquadPageCarryFrame)->Args({1170, 2532})->Args({2532, 1170})->Unit(benchmark::kMicrosecond);
}  // namespace
BENCHMARK_MAIN();
