#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/AllocationCount.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "performers/PerformerMotion.h"
#include "performers/RunnerView.h"

using namespace vestrel;
using vestrel::bench::allocatedBytes;

namespace {

constexpr float Frame = 1.0f / 30;

// Three performers of the default squad, or none (the run skipped) without the models.
std::vector<std::unique_ptr<RunnerView>> Squad(benchmark::State& state) {
    Resources::SetRoots({VESTREL_BUILT_ASSETS, VESTREL_SOURCE_DIR "/assets"});
    GameObject* world = GameObject::Create("world");
    std::vector<std::unique_ptr<RunnerView>> views;
    for (int i = 0; i < 3; ++i) views.push_back(std::make_unique<RunnerView>(world->transform(), i));
    if (!views[0]->Performer()) {
        state.SkipWithError("the performer models are missing: build the performer_assets target");
        views.clear();
    }
    return views;
}

}  // namespace

// One home-stage frame: three idols idling, the featured one in a tap
// reaction that restarts whenever it ends.
static void BM_ThreeHomeIdlesWithATap(benchmark::State& state) {
    auto views = Squad(state);
    if (views.empty()) return;
    float time = 0, age = 0;
    HomeReaction reaction = HomeReaction::Wave;
    long long bytes = 0;
    for (auto _ : state) {
        long long before = allocatedBytes.load();
        for (int i = 0; i < 3; ++i)
            views[i]->Performer()->SampleHomeIdle(time, i * 7.3f + time, i == 0 ? reaction : HomeReaction::None, age);
        bytes += allocatedBytes.load() - before;
        time += Frame;
        age += Frame;
        if (age >= PerformerMotion::HomeReactionLength(reaction)) {
            age = 0;
            reaction = static_cast<HomeReaction>(static_cast<int>(reaction) % 5 + 1);
        }
    }
    state.counters["bytes_alloc_per_frame"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
    views.clear();
    Scene::Clear();
}
BENCHMARK(BM_ThreeHomeIdlesWithATap)->Unit(benchmark::kMicrosecond);

// One finish frame of three runners: blending in from the finish, then the
// staged walk, gather, hit and hold; the ending starts again every 6 s.
static void BM_ThreeEndingsBlendingIn(benchmark::State& state) {
    auto views = Squad(state);
    if (views.empty()) return;
    const auto pose = PerformerMotion::EndingPose::FingerGun;
    float wait = 0;
    long long bytes = 0;
    for (auto _ : state) {
        long long before = allocatedBytes.load();
        float clock = wait < PerformerMotion::EndingSettle ? -1 : wait - PerformerMotion::EndingSettle;
        for (int slot = 0; slot < 3; ++slot)
            views[slot]->ShowEnding(pose, wait, clock, 0.5f * slot, slot == 2, -5.0f * (slot - 1));
        bytes += allocatedBytes.load() - before;
        wait += Frame;
        if (wait > 6) wait = 0;
    }
    state.counters["bytes_alloc_per_frame"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
    views.clear();
    Scene::Clear();
}
BENCHMARK(BM_ThreeEndingsBlendingIn)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
