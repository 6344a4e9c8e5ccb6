#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "bench/AllocationCount.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "performers/InfectedMotion.h"

using namespace vestrel;
using vestrel::bench::allocatedBytes;

namespace {
constexpr int Horde = 49;
}  // namespace

// One frame of a 7 x 7 horde: every infected posed from its takes (approach,
// press, and a release knocked back by a burst for some) and grounded on its
// contact patch. The phases move on between frames, so every take is read
// at changing frames; warm-up makes the patches and the face weights first.
static void BM_PoseAndGroundHorde(benchmark::State& state) {
    Resources::SetRoots({VESTREL_BUILT_ASSETS, VESTREL_SOURCE_DIR "/assets"});
    GameObject* world = GameObject::Create("world");
    std::vector<InfectedMotion*> horde;
    for (int i = 0; i < Horde; ++i) {
        const char* look = i % 2 ? "Coast" : "visitor";
        InfectedMotion* m = InfectedMotion::CreateContact(i % 3 ? "Alley" : "Crossing", look, world->transform());
        if (!m) {
            state.SkipWithError("the encounter models are missing: build the performer_assets target");
            return;
        }
        m->transform()->parent()->SetLocalPosition({static_cast<float>(i % 7), 0, static_cast<float>(i / 7)});
        horde.push_back(m);
    }
    float clock = 0;
    auto pose = [&] {
        for (int i = 0; i < Horde; ++i) {
            float t = clock + 0.13f * static_cast<float>(i);
            float step = 0.5f + 0.5f * std::sin(t);
            float pressure = i % 4 == 1 ? 0.5f + 0.5f * std::sin(2.1f * t) : 0.0f;
            float release = i % 4 == 2 ? 0.5f + 0.5f * std::sin(1.7f * t) : 0.0f;
            horde[static_cast<size_t>(i)]->Pose(step, release, pressure, i % 8 == 2);
            horde[static_cast<size_t>(i)]->Ground();
        }
    };
    for (int i = 0; i < 60; ++i, clock += 1.0f / 30) pose();
    long long bytes = 0;
    double seconds = 0;
    for (auto _ : state) {
        long long before = allocatedBytes.load();
        auto t0 = std::chrono::steady_clock::now();
        pose();
        auto t1 = std::chrono::steady_clock::now();
        bytes += allocatedBytes.load() - before;
        double s = std::chrono::duration<double>(t1 - t0).count();
        seconds += s;
        state.SetIterationTime(s);
        clock += 1.0f / 30;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["us_per_actor"] = seconds * 1e6 / (frames * Horde);
    state.counters["bytes_alloc_per_frame"] = static_cast<double>(bytes) / frames;
    Scene::Clear();
}
BENCHMARK(BM_PoseAndGroundHorde)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
