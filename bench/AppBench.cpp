#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/app/App.h"
#include "engine/app/FrameLoop.h"
#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

using namespace vestrel;

namespace {
// A behaviour doing as little as a behaviour can: what is measured is the loop.
struct Tick : Behaviour {
    void Update() override { ++ticks; }
    int ticks = 0;
};

// A behaviour that moves its object each frame, as runners and props do.
struct Drift : Behaviour {
    void Update() override { transform()->SetLocalPosition(transform()->localPosition() + Vector3(0, 0, 0.01f)); }
};

template <class B>
void FrameWith(benchmark::State& state) {
    Application::SetBatchMode(true);
    int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) GameObject::Create("object " + std::to_string(i))->AddComponent<B>();
    for (auto _ : state) {
        Input::BeginFrame();
        FrameLoop::RunFrame(1.0 / 60.0, FrameHooks::RunRender);
    }
    state.SetLabel("microseconds per batch frame");
    Scene::Clear();
}
}  // namespace

// Frame-loop overhead: N objects with one near-empty behaviour each.
static void BM_FrameLoop(benchmark::State& state) { FrameWith<Tick>(state); }
BENCHMARK(BM_FrameLoop)->Arg(0)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The same with every behaviour moving its transform.
static void BM_FrameLoopMovingTransforms(benchmark::State& state) { FrameWith<Drift>(state); }
BENCHMARK(BM_FrameLoopMovingTransforms)->Arg(2000)->Unit(benchmark::kMicrosecond);

// Start-up: every boot phase (core statics, batch mode, the null renderer,
// the GUI pass, silent audio, physics, an empty game) and the teardown, as a
// test rig or a batch run pays it before its first frame.
static void BM_StartUpBatch(benchmark::State& state) {
    CommandLine cl;
    cl.batch = true;
    cl.frameTime = 1.0 / 60.0;
    cl.assets = std::filesystem::temp_directory_path();
    std::string error;
    // Batch runs log each phase; the console is not what is measured.
    Log::SetConsoleEnabled(false);
    for (auto _ : state) {
        App app;
        if (!app.Start(cl, error, BootOptions{true, true}) || !app.StartGame(nullptr, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(app.bootedPhases().size());
    }
    Log::SetConsoleEnabled(true);
    state.SetLabel("microseconds per start and stop");
}
BENCHMARK(BM_StartUpBatch)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
