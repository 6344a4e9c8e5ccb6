#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "bench/AllocationCount.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "performers/PerformerMotion.h"
#include "performers/RunnerView.h"
#include "rules/GwangalliCourse.h"
#include "rules/RunSession.h"

using namespace vestrel;
using vestrel::bench::allocatedBytes;

namespace {

// The first packaged course with an encounter (blockers, alley, crossing).
GwangalliCourse EncounterCourse() {
    Resources::SetRoots({VESTREL_BUILT_ASSETS, VESTREL_SOURCE_DIR "/assets"});
    for (auto& c : GwangalliCourse::LoadAll())
        if (c.Start(SquadLineup::Default(3), CaptureScenario::CourseDefault, 1).Encounter()) return c;
    std::abort();
}

}  // namespace

// One frame of the three runners' poses in an encounter run: the run clips by
// distance, the stage music's stride layer, and the contact reactions at the
// infected and at the crossing. The run steps between frames (restarting when
// it completes) outside the timed and counted part, so only the posing shows.
static void BM_PoseThreeRunnersEncounterFrame(benchmark::State& state) {
    const GwangalliCourse course = EncounterCourse();
    auto start = [&] { return std::make_unique<RunSession>(course.Start(SquadLineup::Default(3), CaptureScenario::CourseDefault, 1)); };
    std::unique_ptr<RunSession> run = start();
    GameObject* world = GameObject::Create("world");
    std::vector<std::unique_ptr<RunnerView>> views;
    for (int slot = 0; slot < 3; ++slot) views.push_back(std::make_unique<RunnerView>(world->transform(), slot));
    if (!views[0]->Performer()) {
        state.SkipWithError("the performer models are missing: build the performer_assets target");
        return;
    }
    std::optional<Vector3> palm = course.At(course.Crossing(), 0).position + Vector3(0, 1.2f, 0);
    auto step = [&] {
        run->Advance(1.0 / 30);
        if (run->BurstReady()) run->UseBurst();
        if (run->Complete()) run = start();
    };
    auto pose = [&] {
        const RunSession& s = *run;
        float beats = static_cast<float>(s.ElapsedSeconds() * 125 / 60);
        for (int slot = 0; slot < s.Count(); ++slot) {
            const Runner& runner = s.Item(slot);
            RunnerView& view = *views[static_cast<size_t>(slot)];
            view.Performer()->SetStagePerformance(125, 0.6f, false, 0.5f, beats, s.FullBurstActive());
            view.Pose(runner, static_cast<float>(runner.Lane()), course, true, &runner == &s.Threatened(), 1, palm);
        }
    };
    // Warm-up over a whole run: every snapshot and clip binding is made.
    for (int i = 0; i < 3000 && !run->Complete(); ++i) {
        pose();
        run->Advance(1.0 / 30);
    }
    run = start();
    long long poseBytes = 0;
    for (auto _ : state) {
        long long before = allocatedBytes.load();
        auto t0 = std::chrono::steady_clock::now();
        pose();
        auto t1 = std::chrono::steady_clock::now();
        poseBytes += allocatedBytes.load() - before;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        step();
    }
    state.counters["bytes_alloc_per_frame"] = static_cast<double>(poseBytes) / static_cast<double>(state.iterations());
    views.clear();
    Scene::Clear();
}
BENCHMARK(BM_PoseThreeRunnersEncounterFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
