// A full burst fired on the chorus drop, played through the component with
// the game's stand-in clips on the loopback output: the idol's burst line
// against everything else that sounds while she says it (the stage track as
// the burst lifts it, both burst stings, her character sound, the impact).
// Each case is rendered twice, once with only the voice channel and once with
// every channel but it, and the two are measured over the line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "audio_fx/BurstShockwaveFx.h"
#include "audio_fx/StreetAudio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/test/AudioTestKit.h"
#include "engine/audio/testkit/Loudness.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "rules/RunnerCatalog.h"

using namespace vestrel;
using namespace vestrel::audiotest;

namespace {
constexpr int Fps = 60;
// The automatic rule fires this long before the drop so that the impact lands on it.
constexpr double ImpactDelay = 0.34;
constexpr double Lead = 1.0, Tail = 2.2;

struct Line {
    double from = 0, to = 0;  // seconds of the render
};

class BurstMixRender : public ::testing::Test {
protected:
    void SetUp() override {
        Application::SetBatchMode(false);
        Time::Reset();
        Resources::SetRoots({std::getenv("VESTREL_AUDIO_ASSETS") ? std::getenv("VESTREL_AUDIO_ASSETS")
                                                                  : VESTREL_BUILT_ASSETS});
        PlayerPrefs::UseMemory();
        Log::SetConsoleEnabled(false);
        ASSERT_TRUE(AudioSystem::InitializeLoopback(Rate));
        audio = StreetAudio::Attach(GameObject::Create("Director")->transform(), nullptr);
    }
    void TearDown() override {
        AudioSystem::Shutdown();
        Scene::Clear();
        RunnerCatalog::ClearOta();
        Resources::SetRoots({});
        Log::SetConsoleEnabled(true);
    }

    std::vector<AudioSource*> Channels() const {
        StreetAudio& a = *audio;
        return {a.homeBgmSource, a.runBgmSource,    a.burstBgmSource,  a.pauseBgmSource, a.previewSource,
                a.ambienceSource, a.sfxSource,      a.characterSource, a.footstepSource, a.voiceSource};
    }

    void Frame(Mix& mix) {
        mix.Append(AudioSystem::RenderLoopback(Rate / Fps));
        Time::BeginFrame(1.0 / Fps);
        audio->Update();
        AudioSystem::Update();
    }

    // From a second before the burst to the end of its tail, with only the voice
    // channel (`voiceOnly`) or every channel but it.
    Mix RenderBurst(const StageTrackInfo& track, int performer, bool voiceOnly, Line& line) {
        StreetAudio& a = *audio;
        Random::Shared().Seed(76);
        for (AudioSource* s : Channels()) s->SetMute(voiceOnly != (s == a.voiceSource));
        a.BeginRun(nullptr, performer, nullptr, &track);
        // The run's opening line and confirm sound are long over by the drop.
        for (AudioSource* s : {a.voiceSource, a.sfxSource}) s->Stop();
        a.duckRemaining = 0;
        a.ApplyVolumes(1);
        float drop = track.ChorusDropAt;
        a.runBgmSource->SetTime(drop - float(ImpactDelay + Lead));
        Mix mix;
        bool burst = false, impact = false;
        while (mix.frames() < int((Lead + ImpactDelay + Tail) * Rate)) {
            float t = a.runBgmSource->time();
            if (!burst && t >= drop - ImpactDelay) {
                burst = true;
                a.PlayBurst(3, true, performer);
                line.from = double(mix.frames()) / Rate;
                line.to = line.from + a.voiceSource->clip()->length();
            }
            if (!impact && t >= drop) {
                impact = true;
                a.PlayBurstImpact(BurstShockwaveFx::StyleForPerformer(performer), true, false);
            }
            Frame(mix);
        }
        for (AudioSource* s : Channels()) s->Stop();
        a.EnterHome();
        return mix;
    }

    StreetAudio* audio = nullptr;
};

// The roster index that speaks with each voice: the four built-in idols, and
// two downloaded ones for the voices no built-in idol has.
std::vector<std::pair<std::string, int>> Speakers() {
    auto ota = [](const std::string& id, const std::string& name) {
        return RunnerCatalog::RegisterOrUpdateOta(RunnerProfile(id, name, RunnerGrade::R, RunnerAccess::Featured, "",
                                                                "", "", true, true, "Mina", "", "", 1, "",
                                                                RunnerRole::Striker));
    };
    ota("snow-1", "Snow");
    ota("rose-1", "Rose");
    std::vector<std::pair<std::string, int>> out;
    for (const char* key : StreetAudio::VoiceKeys)
        for (int i = 0; i < RunnerCatalog::Count(); ++i)
            if (StreetAudio::ResolveVoiceKey(i) == key) {
                out.push_back({key, i});
                break;
            }
    return out;
}

TEST_F(BurstMixRender, TheBurstLineSitsAboveTheRestOfTheMixOnEveryRunTrack) {
    auto speakers = Speakers();
    ASSERT_EQ(speakers.size(), std::size(StreetAudio::VoiceKeys));
    std::vector<double> margins;
    for (const auto& track : StageTrackCatalog::Tracks()) {
        if (!track.CanUseInRun) continue;
        for (const auto& [key, performer] : speakers) {
            SCOPED_TRACE(track.Id + " " + key);
            Line line;
            Mix voice = RenderBurst(track, performer, true, line);
            Mix rest = RenderBurst(track, performer, false, line);
            double v = LoudnessMeter(voice.samples, 2, Rate).Integrated(line.from, line.to);
            double r = LoudnessMeter(rest.samples, 2, Rate).Integrated(line.from, line.to);
            std::printf("%-34s %-7s line %6.1f LUFS  rest %6.1f LUFS  %+5.1f LU\n", track.Id.c_str(), key.c_str(), v,
                        r, v - r);
            margins.push_back(v - r);
            EXPECT_GE(v - r, 3.0);
        }
    }
    ASSERT_FALSE(margins.empty());
    std::sort(margins.begin(), margins.end());
    std::printf("line over the rest: %+.1f to %+.1f LU, median %+.1f\n", margins.front(), margins.back(),
                margins[margins.size() / 2]);
}

// A run effect against the bed it plays over: the stage track in its chorus
// (its loudest) at the run's mix, with the coast ambience; the camera whoosh
// against the home track's chorus at home. The effect alone, at the gain the game
// gives it, is measured at its loudest 400 ms and at its peak.
struct Standing {
    double loudness, peak;  // LU over the bed's loudness, dB over the bed's own peaks
};

TEST_F(BurstMixRender, RunEffectsStandOutOfTheRunBed) {
    StreetAudio& a = *audio;
    const StageTrackInfo* track = StageTrackCatalog::Find(StageTrackCatalog::TrackGoldenWave);
    ASSERT_TRUE(track);
    auto render = [&](AudioSource* solo, const StreetAudio::Clip& clip, float volume, bool home) {
        Random::Shared().Seed(5);
        for (AudioSource* s : Channels()) s->SetMute(solo && s != solo);
        if (home) {
            a.EnterHome();
        } else {
            a.BeginRun(nullptr, 0, nullptr, track);
            for (AudioSource* s : {a.voiceSource, a.sfxSource}) s->Stop();
            a.duckRemaining = 0;
            a.runBgmSource->SetTime(track->ChorusDropAt + 4);
        }
        a.ApplyVolumes(1);
        if (home) a.homeBgmSource->SetTime(StageTrackCatalog::Find(StageTrackCatalog::TrackHomeTwilight)->ChorusDropAt + 4);
        if (clip) a.PlaySfxOneShot(solo, clip, volume, 1, 1);
        Mix mix;
        while (mix.frames() < 3 * Rate) Frame(mix);
        for (AudioSource* s : Channels()) s->Stop();
        return mix;
    };
    auto peak = [](const Mix& mix) {
        double p = 0;
        for (float s : mix.samples) p = std::max(p, double(std::fabs(s)));
        return p;
    };
    struct Effect {
        const char* name;
        AudioSource* channel;
        const StreetAudio::Clip& clip;
        float volume;
        bool home;
    };
    const Effect effects[] = {
        {"strike", a.sfxSource, a.strikeSfx, 0.62f, false},         {"kick", a.sfxSource, a.kickSfx, 0.62f, false},
        {"stumble", a.sfxSource, a.stumbleSfx, 0.48f, false},       {"landing", a.footstepSource, a.landingSfx, 0.5f, false},
        {"vault", a.sfxSource, a.vaultSfx, 0.48f, false},           {"heal chime", a.sfxSource, a.healChimeSfx, 0.54f, false},
        {"footstep", a.footstepSource, a.footstepA, 0.38f, false},  {"camera whoosh", a.sfxSource, a.cameraWhooshSfx, 0.5f, true},
    };
    Mix runBed = render(nullptr, nullptr, 0, false), homeBed = render(nullptr, nullptr, 0, true);
    for (const Effect& e : effects) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(e.clip);
        const Mix& bed = e.home ? homeBed : runBed;
        Mix alone = render(e.channel, e.clip, e.volume, e.home);
        double bedLoudness = LoudnessMeter(bed.samples, 2, Rate).Integrated(0.2, 3);
        double loudness = LoudnessMeter(alone.samples, 2, Rate).MaxMomentary(0, 3) - bedLoudness;
        double overPeaks = Decibels(peak(alone)) - Decibels(peak(bed));
        std::printf("%-14s %+5.1f LU over the bed (%5.1f LUFS), peak %+5.1f dB over the bed's\n", e.name, loudness,
                    bedLoudness, overPeaks);
        // Footsteps are the run's pulse, meant to sit in the music; the rest must cut through it.
        if (e.clip == a.footstepA) continue;
        EXPECT_GT(loudness, -3.0);
        EXPECT_GT(overPeaks, -1.5);
    }
}

}  // namespace
