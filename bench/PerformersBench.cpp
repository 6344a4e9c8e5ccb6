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
#include "engine/core/Transform.h"
#include "engine/model/Model.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "performers/PerformerMotion.h"
#include "performers/RunnerView.h"
#include "performers/SnowStageStyle.h"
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

// Snow's costume on the body with shorts, under a head built with her three
// hair pieces and two eyes.
static PerformerMotion* SnowOnStage() {
    Resources::SetRoots({VESTREL_BUILT_ASSETS, VESTREL_SOURCE_DIR "/assets"});
    auto model = Model::Load("Performers/Harin");
    if (!model) return nullptr;
    PerformerMotion* m = PerformerMotion::AddTo(model->Instantiate(), *model);
    m->SetStagePresence("cast-l-snow");
    m->EnsureRigCached();
    GameObject* head = GameObject::Create("StarterHead", m->RigHead());
    for (const char* name : {"L_SilverWaves", "L_WaveEdges", "L_FairyCurtains", "eye_l", "eye_r"}) {
        GameObject* piece = GameObject::Create(name, head->transform());
        piece->AddComponent<MeshFilter>()->sharedMesh = PrimitiveMeshes::Get(PrimitiveType::Cube);
        piece->AddComponent<MeshRenderer>();
    }
    m->FitCastingWardrobe(head->transform());
    return m->HasSnowStyle() ? m : nullptr;
}

// Cutting the hip drape: arg 1 against the shorts (820 ray casts on the baked
// shorts), arg 0 the ellipse of a body without shorts. Done once per shorts
// mesh in a process.
static void BM_SnowCutPanels(benchmark::State& state) {
    PerformerMotion* m = SnowOnStage();
    if (!m) {
        state.SkipWithError("the performer models are missing: build the performer_assets target");
        return;
    }
    SkinnedMeshRenderer* shorts = nullptr;
    if (state.range(0))
        for (SkinnedMeshRenderer* s : m->gameObject()->GetComponentsInChildren<SkinnedMeshRenderer>())
            if (s->gameObject()->name().rfind("HarinDenimShorts_", 0) == 0) shorts = s;
    for (auto _ : state) benchmark::DoNotOptimize(SnowStageStyle::CutPanels(m->RigPelvis(), shorts));
    Scene::Clear();
    Model::ClearCache();
}
BENCHMARK(BM_SnowCutPanels)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The costume's share of a frame: the flow, one greeting with its release
// and a held eye aim, with the bytes it allocates.
static void BM_SnowCostumeFrame(benchmark::State& state) {
    PerformerMotion* m = SnowOnStage();
    if (!m) {
        state.SkipWithError("the performer models are missing: build the performer_assets target");
        return;
    }
    m->SampleHomeIdle(0);
    SnowStageStyle* snow = m->SnowStyle();
    const Vector3 lens = m->RigHead()->position() + Vector3(0.2f, 0.1f, 2.0f);
    float t = 0;
    long long bytes = 0;
    for (auto _ : state) {
        long long before = allocatedBytes.load();
        t += 1.0f / 30;
        snow->Sample(t - static_cast<float>(static_cast<int>(t)), 1);
        snow->Greet(m->transform(), t);
        snow->LookAtLens(lens, 1);
        snow->ReleaseGreeting();
        bytes += allocatedBytes.load() - before;
    }
    state.counters["bytes_alloc_per_frame"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
    Scene::Clear();
    Model::ClearCache();
}
BENCHMARK(BM_SnowCostumeFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
