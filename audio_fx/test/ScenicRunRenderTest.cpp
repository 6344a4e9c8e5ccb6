// A scripted scenic run played through the component with the game's own
// stand-in clips, mixed on the loopback output and measured second by second.
// Set VESTREL_RUN_WAV to a file name to keep the mix as a WAV to listen to.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "audio_fx/StreetAudio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/test/AudioTestKit.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Scene.h"
#include "rules/GwangalliCourse.h"
#include "rules/RunSession.h"
#include "rules/SquadLineup.h"

using namespace vestrel;
using namespace vestrel::audiotest;

namespace {
constexpr int Fps = 60;

struct Second {
    double rms = 0, peak = 0;
    int onsets = 0;
};

// Loudness, peak and the count of sharp rises (footfalls, stings, syllables)
// per second: a 10 ms envelope that jumps well above the last 200 ms.
std::vector<Second> Measure(const Mix& mix) {
    std::vector<Second> out;
    const int window = Rate / 100;
    std::vector<double> env;
    for (int i = 0; i + window <= mix.frames(); i += window) {
        double s = 0;
        for (int j = i; j < i + window; ++j) s += double(mix.At(j)) * mix.At(j);
        env.push_back(std::sqrt(s / window));
    }
    for (int sec = 0; sec * Rate < mix.frames(); ++sec) {
        Second m;
        m.rms = mix.Rms(sec, sec + 1);
        for (int i = sec * Rate; i < std::min(mix.frames(), (sec + 1) * Rate); ++i)
            m.peak = std::max({m.peak, double(std::fabs(mix.At(i, 0))), double(std::fabs(mix.At(i, 1)))});
        for (int w = sec * 100; w < std::min<int>(env.size(), (sec + 1) * 100); ++w) {
            if (w < 20) continue;
            double base = 0;
            for (int k = w - 20; k < w - 2; ++k) base += env[k];
            base /= 18;
            if (env[w] > 1.6 * base + 0.004 && env[w - 1] <= 1.6 * base + 0.004) ++m.onsets;
        }
        out.push_back(m);
    }
    return out;
}

// What one render of the run gives: the mix, where the run lay in it, and
// what the component did.
struct Render {
    Mix mix;
    double runStart = 0, runEnd = -1, distance = 0;
    int footsteps = 0;
    bool voiceAtStart = false, voiceAtFinish = false;
};

// A second at home, a two-runner scenic run to its finish, four seconds of
// outro. With `soloFootsteps`, every channel but the footsteps is muted.
Render RenderScenicRun(bool soloFootsteps) {
    Render out;
    Application::SetBatchMode(false);
    Time::Reset();
    Resources::SetRoots({VESTREL_BUILT_ASSETS});
    PlayerPrefs::UseMemory();
    if (!AudioSystem::InitializeLoopback(Rate)) return out;
    GameObject* owner = GameObject::Create("Director");
    StreetAudio& audio = *StreetAudio::Attach(owner->transform(), nullptr);
    if (soloFootsteps)
        for (AudioSource* s : {audio.homeBgmSource, audio.runBgmSource, audio.burstBgmSource, audio.pauseBgmSource,
                               audio.previewSource, audio.ambienceSource, audio.sfxSource, audio.characterSource,
                               audio.voiceSource})
            s->SetMute(true);

    const GwangalliCourse& course = GwangalliCourse::Scenic();
    RunSession run = course.Start(SquadLineup::Default(2), CaptureScenario::CourseDefault, 1);
    Mix& mix = out.mix;
    auto frame = [&] {
        mix.Append(AudioSystem::RenderLoopback(Rate / Fps));
        Time::BeginFrame(1.0 / Fps);
        audio.Update();
        AudioSystem::Update();
    };
    for (int i = 0; i < Fps; ++i) frame();
    audio.BeginRun(&run, run.Item(0).Performer(), &course, StageTrackCatalog::DefaultTrackForCourse(&course));
    out.voiceAtStart = audio.voiceSource->isPlaying();
    int lastToggle = audio.footstepToggle;
    out.runStart = mix.frames() / double(Rate);
    for (int i = 0; i < 150 * Fps && !run.Complete(); ++i) {
        frame();
        run.Advance(1.0 / Fps);
        audio.UpdateRun(&run, &course, false, 0);
        if (audio.footstepToggle != lastToggle) ++out.footsteps, lastToggle = audio.footstepToggle;
        if (run.Complete()) {
            out.runEnd = mix.frames() / double(Rate);
            audio.PlayFinish(run.Finishers(), run.Item(0).Performer());
        }
    }
    out.voiceAtFinish = audio.voiceSource->isPlaying();
    out.distance = run.Item(0).Distance();
    for (int i = 0; i < 4 * Fps; ++i) frame();
    AudioSystem::Shutdown();
    Scene::Clear();
    Resources::SetRoots({});
    return out;
}

TEST(ScenicRunRender, MusicFootstepsAndVoicesWithoutClippingOrGaps) {
    Render full = RenderScenicRun(false);
    ASSERT_GT(full.runEnd, 0);
    if (const char* file = std::getenv("VESTREL_RUN_WAV")) {
        PcmClip clip;
        clip.frequency = Rate;
        clip.channels = 2;
        clip.samples = full.mix.samples;
        EXPECT_TRUE(WavWriter::Write(file, clip));
    }
    Render steps = RenderScenicRun(true);
    std::vector<Second> seconds = Measure(full.mix), solo = Measure(steps.mix);
    for (std::size_t s = 0; s < seconds.size(); ++s)
        std::printf("%3zu s  rms %.3f  peak %.3f  onsets %d  footsteps alone: rms %.3f\n", s, seconds[s].rms,
                    seconds[s].peak, seconds[s].onsets, s < solo.size() ? solo[s].rms : 0.0);
    std::printf("run %.1f..%.1f s, %d footsteps\n", full.runStart, full.runEnd, full.footsteps);

    EXPECT_TRUE(full.voiceAtStart);
    EXPECT_TRUE(full.voiceAtFinish);
    EXPECT_GE(full.footsteps, int(full.distance / StreetAudio::StrideCycleMetres));
    ASSERT_EQ(solo.size(), seconds.size());
    for (std::size_t s = 0; s < seconds.size(); ++s) {
        SCOPED_TRACE(s);
        EXPECT_LT(seconds[s].peak, 0.99);
        // Home and run carry music; once the outro has faded only the ambience is left.
        EXPECT_GT(seconds[s].rms, s + 1 < full.runEnd + StreetAudio::FinishOutroFadeSeconds ? 0.01 : 0.002);
        bool running = s > full.runStart + 1 && s + 1 < full.runEnd;
        if (running) {
            // Footfalls in every full second of running, loud enough to stand out of the music.
            EXPECT_GE(seconds[s].onsets, 2);
            EXPECT_GT(solo[s].rms, 0.1 * seconds[s].rms);
        }
        if (s + 1 < full.runStart || s > full.runEnd + 1) {
            EXPECT_LT(solo[s].rms, 1e-3);
        }
    }
}

}  // namespace
