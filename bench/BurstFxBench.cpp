#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "audio_fx/BurstFxAssets.h"
#include "audio_fx/BurstShockwaveFx.h"
#include "audio_fx/RunSpeedFeelFx.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/NullBackend.h"
#include "engine/render/RenderSystem.h"

using namespace vestrel;

namespace {

void Setup() {
    Log::SetConsoleEnabled(false);
    Resources::SetRoots({VESTREL_SOURCE_ASSETS});
    Screen::SetSize(540, 960);
    Graphics::SetBackend(std::make_unique<NullBackend>());
}

Camera* MainCamera() {
    GameObject* eye = GameObject::Create("Eye");
    eye->SetTag("MainCamera");
    eye->transform()->SetPositionAndRotation({0, 2.2f, -6}, Quaternion::Euler(12, 0, 0));
    return eye->AddComponent<Camera>();
}

// What the first burst of a process pays: every shared mesh and mask, from
// empty slots. More than a frame's budget, so the run builds them as it opens.
void BM_BuildSharedAssets(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        BurstFxAssets::Shared() = BurstFxAssets{};
        BurstShockwaveFx::EnsureSharedAssets();
    }
    Graphics::SetBackend(nullptr);
}
BENCHMARK(BM_BuildSharedAssets)->Unit(benchmark::kMillisecond);

// One frame of a full burst at its impact: the effect's sample and the
// null-backend frame that draws its layers.
void BM_FullBurstFrame(benchmark::State& state) {
    Setup();
    BurstShockwaveFx::EnsureSharedAssets();
    MainCamera();
    auto style = static_cast<BurstStyle>(state.range(0));
    BurstShockwaveFx* fx = BurstShockwaveFx::Spawn({}, Quaternion::identity, true, style, false, false);
    float t = 0;
    for (auto _ : state) {
        t = t >= 1.2f ? 0.05f : t + 1 / 60.0f;
        fx->Sample(t);
        RenderSystem::RenderFrame();
    }
    state.counters["draws"] = Graphics::backend()->lastFrameStats().drawCalls;
    Scene::Clear();
    Graphics::SetBackend(nullptr);
}
BENCHMARK(BM_FullBurstFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// The same frame without the effect, for the share the burst adds.
void BM_EmptyFrame(benchmark::State& state) {
    Setup();
    MainCamera();
    for (auto _ : state) RenderSystem::RenderFrame();
    state.counters["draws"] = Graphics::backend()->lastFrameStats().drawCalls;
    Scene::Clear();
    Graphics::SetBackend(nullptr);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

// The speed feel's frame during a full burst: 18 streaks and the puffs of
// three runners.
void BM_SpeedFeelUpdate(benchmark::State& state) {
    Setup();
    Camera* cam = MainCamera();
    Transform* owner = GameObject::Create("Director")->transform();
    RunSpeedFeelFx fx(owner, cam);
    std::array<Vector3, 3> positions{Vector3(0, 0, 0), Vector3(1, 0, 0.5f), Vector3(-1, 0, -0.5f)};
    std::array<Vector3, 3> forwards{Vector3::forward, Vector3::forward, Vector3::forward};
    for (auto _ : state) fx.Update(cam, 1 / 60.0f, true, true, false, true, 1.2f, positions, forwards, 3);
    Scene::Clear();
    Graphics::SetBackend(nullptr);
}
BENCHMARK(BM_SpeedFeelUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
