#include <benchmark/benchmark.h>

#include <optional>

#include "audio_fx/StreetAudio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "rules/GwangalliCourse.h"
#include "rules/RunSession.h"
#include "rules/SquadLineup.h"

using namespace vestrel;

namespace {
constexpr int Rate = 48000;
constexpr int Fps = 60;

// A three-runner encounter run on the game's own clips with every channel
// kept busy: home and ambience loops, the run music, a burst with its sting,
// character sound, voice and impact layers every half second.
struct LiveRun {
    GwangalliCourse course = GwangalliCourse::Scenic();
    std::optional<RunSession> run;
    StreetAudio* audio = nullptr;
    int frame = 0;

    LiveRun() {
        Log::SetConsoleEnabled(false);
        Application::SetBatchMode(false);
        Resources::SetRoots({VESTREL_SOURCE_ASSETS, VESTREL_BUILT_ASSETS});
        PlayerPrefs::UseMemory();
        AudioSystem::InitializeLoopback(Rate);
        for (const GwangalliCourse& c : GwangalliCourse::LoadAll())
            if (c.Id() == "02-11") course = c;
        audio = StreetAudio::Attach(GameObject::Create("Director")->transform(), nullptr);
        Restart();
    }
    ~LiveRun() {
        Scene::Clear();
        AudioSystem::Shutdown();
    }

    void Restart() {
        run.emplace(course.Start(SquadLineup::Default(3), CaptureScenario::CourseDefault, 1));
        audio->BeginRun(&*run, run->Item(0).Performer(), &course, StageTrackCatalog::DefaultTrackForCourse(&course));
    }

    // The frame's simulation step, which the audio only reads.
    void Simulate() {
        Time::BeginFrame(1.0 / Fps);
        run->Advance(1.0 / Fps);
    }

    // One frame of the game's audio work, without the output's mixing.
    void Step() {
        audio->UpdateRun(&*run, &course, false, frame % 3);
        if (frame % 30 == 0) {
            audio->PlayBurst(frame / 30 % 4, true, frame % 4);
            audio->PlayBurstImpact(BurstStyle(frame / 30 % 4), true, false);
        }
        audio->Update();
        if (run->Complete()) Restart();
        ++frame;
    }
};
}  // namespace

// Microseconds per frame of the component's own work in a busy live run
// (the run step, the output's mixing and its stream refills are left out).
static void BM_LiveRunAudioFrame(benchmark::State& state) {
    LiveRun live;
    for (auto _ : state) {
        state.PauseTiming();
        AudioSystem::RenderLoopback(Rate / Fps);
        AudioSystem::Update();
        live.Simulate();
        state.ResumeTiming();
        live.Step();
    }
}
BENCHMARK(BM_LiveRunAudioFrame)->Unit(benchmark::kMicrosecond);

// One iteration is one second of that run mixed the way the frame loop does:
// its CPU time is the cost of a second of sound.
static void BM_LiveRunMixPerSecondOfAudio(benchmark::State& state) {
    LiveRun live;
    for (auto _ : state) {
        for (int i = 0; i < Fps; ++i) {
            benchmark::DoNotOptimize(AudioSystem::RenderLoopback(Rate / Fps));
            AudioSystem::Update();
            live.Simulate();
            live.Step();
        }
    }
}
BENCHMARK(BM_LiveRunMixPerSecondOfAudio)->Unit(benchmark::kMillisecond);

// The sound component's start-up on the game's own clips: in batch mode
// (Arg 0: no output, nothing ever plays) and on an open device (Arg 1), up to
// the home music and ambience starting, as the director pays it before its
// first frame.
static void BM_StreetAudioStartUp(benchmark::State& state) {
    bool device = state.range(0) == 1;
    Log::SetConsoleEnabled(false);
    Application::SetBatchMode(!device);
    Resources::SetRoots({VESTREL_SOURCE_ASSETS, VESTREL_BUILT_ASSETS});
    PlayerPrefs::UseMemory();
    if (device) AudioSystem::InitializeLoopback(Rate);
    else AudioSystem::InitializeSilent();
    for (auto _ : state) {
        StreetAudio* audio = StreetAudio::Attach(GameObject::Create("Director")->transform(), nullptr);
        if (device) {
            audio->Update();
            AudioSystem::Update();
        }
        benchmark::DoNotOptimize(audio);
        state.PauseTiming();
        Scene::Clear();
        state.ResumeTiming();
    }
    AudioSystem::Shutdown();
    Application::SetBatchMode(false);
    state.SetLabel(device ? "milliseconds, on a device" : "milliseconds, batch mode");
}
BENCHMARK(BM_StreetAudioStartUp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
