#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>

#include "avatars/HumanoidMotionMirror.h"
#include "director/test/DirectorRig.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/RenderSystem.h"
#include "performers/RunnerView.h"
#include "rules/GraphicsQuality.h"

using namespace vestrel;

// One frame drawn at each graphics tier on the offscreen GLES context, at a
// phone's portrait size, with the generated art: the home stage (depth of
// field and film grain from High up) and a live run in the middle of a full
// burst (its veils, streaks and flash). Each reports its time per frame and,
// once Low has run in the same program, its ratio to Low's. On a software
// rasteriser this is the whole GPU's work on the CPU.
namespace {

constexpr int Width = 390, Height = 844;

enum class Shot { Home, Burst };

// Per shot, Low's seconds per frame, for the ratios of the tiers after it.
std::map<Shot, double>& LowFrame() {
    static std::map<Shot, double> low;
    return low;
}

FixedCourseDemo* Stage(Shot shot, GraphicsTier tier) {
    test::StartEngine(false, Width, Height);
    Log::SetConsoleEnabled(false);
    GuiLayer::SetScreenSize(Width, Height);
    PlayerPrefs::SetInt(SplashStory::StorySeenKey, 1);
    PlayerPrefs::SetInt(GraphicsQuality::PrefKey, static_cast<int>(tier));
    if (!test::UseGles()) return nullptr;
    HumanoidMotionMirror::InstallHooks();
    FixedCourseDemo* director = test::CreateDirector();
    test::Frame(0, false);
    director->story.state.splashActive = false;
    for (int i = 0; i < 10; ++i) test::Frame(1.0 / 30, false);
    if (shot == Shot::Home) return director;
    director->SetAutoBurst(false, false);
    if (!test::BeginRunOn(*director, 3, "02-11")) return nullptr;
    for (int i = 0; i < 4000 && director->IsLiveRun() && !director->run->BurstReady(); ++i)
        director->AdvancePresentation(0.05);
    if (!director->IsLiveRun() || !director->TryBurst()) return nullptr;
    // Just past the impact: the effect at its fullest over the screen.
    for (int i = 0; i < 200 && !director->bursts.state.snapImpacted; ++i) test::Frame(1.0 / 60, false);
    for (int i = 0; i < 4; ++i) test::Frame(1.0 / 60, false);
    return director->bursts.IsBurstSnapActive() ? director : nullptr;
}

void BM_TierFrame(benchmark::State& state, Shot shot) {
    auto tier = static_cast<GraphicsTier>(state.range(0));
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    HeadlessGlContext context(Width, Height);
    if (!context.ok()) {
        state.SkipWithError("no GLES 3 context");
        return;
    }
    if (!Stage(shot, tier)) {
        state.SkipWithError("could not stage the frame");
        Scene::Clear();
        return;
    }
    // The scene as the frame draws it, finished on the GPU; the first frame
    // compiles the programs and is left out. The driver draws on threads of
    // its own, so the time is the loop's wall time.
    RenderSystem::RenderFrame();
    glFinish();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        RenderSystem::RenderFrame();
        glFinish();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                     static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    if (tier == GraphicsTier::Low) LowFrame()[shot] = seconds;
    state.counters["ms_per_frame"] = seconds * 1000.0;
    if (auto low = LowFrame().find(shot); low != LowFrame().end() && low->second > 0)
        state.counters["ratio_to_low"] = seconds / low->second;
    state.SetLabel(GraphicsQuality::ValuesOf(tier).LabelEn);
    Scene::Clear();
    Graphics::SetBackend(std::make_unique<NullBackend>());
    RunnerView::MountHumanoidHook = nullptr;
    RunnerView::DressPerformerHook = nullptr;
    PerformerMotion::SyncPoseHook = nullptr;
    PerformerMotion::RefitIdleDrapeHook = nullptr;
}

// Low first, so the tiers after it have its time to compare with.
BENCHMARK_CAPTURE(BM_TierFrame, home, Shot::Home)->DenseRange(0, 3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TierFrame, burst, Shot::Burst)->DenseRange(0, 3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
