#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/PlayerPrefs.h"
#include "rules/GwangalliCourse.h"
#include "rules/IdolCastingState.h"
#include "rules/SquadLineup.h"
#include "rules/SquadTactics.h"
#include "rules/StageItemInventory.h"

using namespace vestrel;

static GwangalliCourse MakeCourse(int chapter, int level) {
    const std::string json = R"({"rounds":[{"id":"b","chapter":)" + std::to_string(chapter) +
                             R"(,"recommendedLevel":)" + std::to_string(level) +
                             R"(,"length":174,"gate":114,"pieces":[{"length":174}]}]})";
    return GwangalliCourse::ReadRounds(json, "bench").at(0);
}

// The squad page evaluates its lineup at every redraw, so one evaluation must
// stay far below a frame. A full trio with upgraded production, worn jewels and
// limit breaks is the most work one call does.
static void BM_EvaluateTrioWithItems(benchmark::State& state) {
    PlayerPrefs::UseMemory();
    StageItemInventory items = StageItemInventory::Load();
    items.stageLightingLevel = 4;
    items.soundSystemLevel = 5;
    items.stageEffectsLevel = 7;
    items.gearLevels = {3, 4, 2, 5, 1};
    items.equippedRunners = {"harin", "mina", "mina", "cast-j", ""};
    items.equippedSlotIndex = {0, 0, 1, 0, 0};
    IdolCastingState casting;
    casting.breakMap["harin"] = 2;
    casting.breakMap["mina"] = 1;
    const SquadLineup lineup = SquadLineup::Default(3);
    const GwangalliCourse course = MakeCourse(1, 4);
    const std::vector<int> levels = {3, 4, 2};
    for (auto _ : state) {
        SquadTacticsSummary s = SquadTactics::Evaluate(&lineup, &items, 3, &course, &casting, levels);
        benchmark::DoNotOptimize(s);
    }
    state.SetLabel("microseconds per call");
}
BENCHMARK(BM_EvaluateTrioWithItems)->Unit(benchmark::kMicrosecond);

// The course card before any progress: no inventory, no casting record.
static void BM_EvaluatePlainDuo(benchmark::State& state) {
    const SquadLineup lineup = SquadLineup::Default(2);
    const GwangalliCourse course = MakeCourse(2, 2);
    for (auto _ : state) {
        SquadTacticsSummary s = SquadTactics::Evaluate(&lineup, nullptr, 2, &course, nullptr, {});
        benchmark::DoNotOptimize(s);
    }
    state.SetLabel("microseconds per call");
}
BENCHMARK(BM_EvaluatePlainDuo)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
