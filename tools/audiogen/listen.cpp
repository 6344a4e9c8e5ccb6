// Renders a scene through the engine's audio into a WAV file, to listen to the
// mix or measure it:  audiolisten ASSET_DIR [SCENE] OUT.wav
// or plays it in real time on the default output device:  audiolisten ASSET_DIR [SCENE] --device
// Scenes:
//   test  (the default) the engine's test clips: 0-3 s the streamed click track with a tone
//         one-shot on every second beat; 3-4 s the music paused; 6 s a seek to 20 s; 8-10 s
//         the tone at pitch 2.
//   home  20 s of the home stage: home music and coast ambience at their home levels, idols
//         arriving and reacting, interface sounds, the reward sounds ducking the music.
//   run   52 s of a coast run on its stage track: footsteps on the beat, vault, bicycle,
//         strike, crossing warning, stumble, heal chime, the burst at the chorus drop and
//         the finish with its fade.
// Levels are the game's mix at default settings (music 0.8, effects 0.85, voice 0.9).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/testkit/WavWriter.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"

using namespace vestrel;

namespace {
constexpr int Rate = 48000, Fps = 60;
constexpr float Music = 0.8f, Effects = 0.85f, Voice = 0.9f;

// A scripted scene: what each frame does, for how long.
struct Scene {
    double seconds = 10;
    std::function<void(int frame, double t)> step;
};

std::shared_ptr<AudioClip> Clip(const std::string& path) {
    auto clip = AudioClip::Load(path);
    if (!clip) std::fprintf(stderr, "audiolisten: no clip %s\n", path.c_str());
    return clip;
}

// The engine's fixed test clips.
Scene TestScene() {
    struct State {
        std::shared_ptr<AudioClip> music = Clip("Audio/Test/Click125Vorbis"), tone = Clip("Audio/Test/ToneA4");
        AudioSource musicSource, effects;
        int nextShot = 0;
    };
    auto s = std::make_shared<State>();
    s->musicSource.SetClip(s->music);
    s->musicSource.SetLoop(true);
    s->musicSource.SetVolume(0.8f);
    s->musicSource.Play();
    return {10, [s](int frame, double t) {
                const double beat = 60.0 / 125;
                if (frame == 3 * Fps) s->musicSource.Pause();
                if (frame == 4 * Fps) s->musicSource.UnPause();
                if (frame == 6 * Fps) s->musicSource.SetTime(20.0f);
                if (frame == 8 * Fps) {
                    s->effects.SetPitch(2.0f);
                    s->effects.SetClip(s->tone);
                    s->effects.SetVolume(0.5f);
                    s->effects.Play();
                }
                if (t < 3 && s->musicSource.time() >= s->nextShot * 2 * beat) {
                    s->effects.SetPitch(s->nextShot % 2 ? 1.5f : 1.0f);
                    s->effects.PlayOneShot(s->tone, 0.3f);
                    ++s->nextShot;
                }
            }};
}

// The channels of the game's sound component, with its music duck and glide.
struct Mixer {
    AudioSource music, ambience, sfx, character, footsteps, voice;
    float musicTarget = 0, musicLevel = 0, effectsLevel = Effects;
    double duckUntil = -1;
    unsigned seed = 12345;

    float Random(float a, float b) {
        seed = seed * 1664525u + 1013904223u;
        return a + (b - a) * float(seed >> 8) / 16777216.0f;
    }
    void Loop(AudioSource& source, const std::string& path, float volume) {
        source.SetClip(Clip(path));
        source.SetLoop(true);
        source.SetVolume(volume);
        source.Play();
    }
    void Shot(AudioSource& source, const std::string& path, float volume, float minPitch, float maxPitch) {
        auto clip = Clip(path);
        if (!clip) return;
        if (&source != &sfx && &source != &footsteps) source.SetVolume(Effects);
        source.SetPitch(Random(minPitch, maxPitch));
        source.PlayOneShot(clip, volume);
    }
    void Duck(double now, double seconds) { duckUntil = std::max(duckUntil, now + seconds); }
    void Say(double now, const std::string& idol, const std::string& cue) {
        auto clip = Clip("Audio/Voices/" + idol + "_" + cue);
        if (!clip) return;
        voice.Stop();
        voice.SetClip(clip);
        voice.SetVolume(0.95f * Voice);
        voice.Play();
        Duck(now, std::min(0.85 * clip->length(), 1.6));
        effectsLevel = std::min(effectsLevel, Effects * 0.56f);
        sfx.SetVolume(effectsLevel);
        footsteps.SetVolume(effectsLevel);
    }
    void Character(const std::string& idol, const std::string& cue, float volume) {
        Shot(character, "Audio/Character/" + idol + "_" + cue, volume, 1, 1);
    }
    void Glide(double now) {
        const float k = float(1 - std::exp(-7.0 / Fps));
        float target = musicTarget * (now < duckUntil ? 0.52f : 1.0f);
        musicLevel += k * (target - musicLevel);
        music.SetVolume(musicLevel);
        // The effects dip under a voice line at once and come back on the glide.
        float effects = Effects * (voice.isPlaying() ? 0.56f : 1.0f);
        effectsLevel = effects < effectsLevel ? effects : effectsLevel + k * (effects - effectsLevel);
        sfx.SetVolume(effectsLevel);
        footsteps.SetVolume(effectsLevel);
    }
};

Scene HomeScene() {
    auto m = std::make_shared<Mixer>();
    m->Loop(m->music, "Audio/HomeStageKpop", 0);
    m->Loop(m->ambience, "Audio/GwangalliCoastAmbience", Effects * 0.18f);
    m->musicTarget = Music * 0.66f;
    struct Cue {
        double at;
        std::function<void(double)> play;
    };
    auto cues = std::make_shared<std::vector<Cue>>(std::vector<Cue>{
        {2.0, [m](double t) { m->Character("mina", "enter", 0.8f), m->Say(t, "mina", "greet"); }},
        {4.5, [m](double) { m->Shot(m->sfx, "Audio/SfxUiTap", 0.56f, 0.96f, 1.04f); }},
        {5.2, [m](double) { m->Shot(m->sfx, "Audio/SfxUiSwitch", 0.62f, 0.97f, 1.03f); }},
        {6.0, [m](double) { m->Shot(m->sfx, "Audio/SfxUiConfirm", 0.72f, 1, 1); }},
        {7.5, [m](double t) { m->Character("harin", "peace", 0.8f), m->Say(t, "harin", "peace"); }},
        {9.5, [m](double) { m->Shot(m->sfx, "Audio/SfxSquadToggle", 0.64f, 1.04f, 1.04f); }},
        {10.2, [m](double t) { m->Character("velvet", "enter", 0.8f), m->Say(t, "velvet", "greet"); }},
        {12.0, [m](double) { m->Shot(m->sfx, "Audio/SfxCameraWhoosh", 0.5f, 0.95f, 1.06f); }},
        {13.0, [m](double) { m->Shot(m->sfx, "Audio/SfxUiBack", 0.54f, 0.98f, 1.02f); }},
        {14.0, [m](double t) { m->Shot(m->sfx, "Audio/SfxRewardClaim", 0.8f, 1, 1), m->Duck(t, 0.42); }},
        {16.0, [m](double t) { m->Shot(m->sfx, "Audio/SfxLevelUp", 0.84f, 1, 1), m->Duck(t, 0.55); }},
        {17.5, [m](double t) { m->Character("snow", "heart", 0.8f), m->Say(t, "snow", "heart"); }},
        {19.0, [m](double t) { m->Character("rose", "shy", 0.62f), m->Say(t, "rose", "shy"); }},
    });
    auto next = std::make_shared<std::size_t>(0);
    return {20, [m, cues, next](int, double t) {
                while (*next < cues->size() && (*cues)[*next].at <= t) (*cues)[(*next)++].play(t);
                m->Glide(t);
            }};
}

Scene RunScene() {
    auto m = std::make_shared<Mixer>();
    const double bpm = 125, drop = 42.3, finish = 48;
    m->Loop(m->music, "Audio/GwangalliStageKpop", 0);
    m->music.SetLoop(true);
    m->Loop(m->ambience, "Audio/GwangalliCoastAmbience", Effects * 0.11f);
    m->musicTarget = Music * 0.62f;
    struct Cue {
        double at;
        std::function<void(double)> play;
    };
    auto cues = std::make_shared<std::vector<Cue>>(std::vector<Cue>{
        {0.0, [m](double t) { m->Shot(m->sfx, "Audio/SfxUiConfirm", 0.72f, 1, 1), m->Say(t, "mina", "start"); }},
        {12.0, [m](double) { m->Shot(m->sfx, "Audio/SfxVault", 0.5f, 0.96f, 1.04f); }},
        {12.6, [m](double) { m->Shot(m->footsteps, "Audio/SfxLanding", 0.5f, 0.96f, 1.04f); }},
        {18.0, [m](double) { m->Shot(m->sfx, "Audio/SfxBicycleWheel", 0.61f, 0.98f, 1.02f); }},
        {22.0,
         [m](double t) {
             m->Shot(m->sfx, "Audio/SfxStrike", 0.62f, 0.93f, 1.08f), m->Say(t, "harin", "strike"), m->Duck(t, 0.14);
         }},
        {24.0, [m](double t) { m->Shot(m->sfx, "Audio/SfxKick", 0.62f, 0.93f, 1.08f), m->Duck(t, 0.14); }},
        {26.0, [m](double t) { m->Shot(m->sfx, "Audio/SfxWarning", 0.54f, 1, 1), m->Duck(t, 0.26); }},
        {30.0, [m](double) { m->Shot(m->sfx, "Audio/SfxStumble", 0.5f, 0.96f, 1.04f); }},
        {33.0, [m](double) { m->Shot(m->sfx, "Audio/SfxHealChime", 0.54f, 0.97f, 1.04f); }},
        {drop,
         [m](double t) {
             m->Shot(m->sfx, "Audio/SfxBurstStage", 0.68f, 1.3f, 1.3f);
             m->Shot(m->footsteps, "Audio/SfxFullBurst", 0.85f, 1, 1);
             m->musicTarget = Music * 0.78f;
             m->Duck(t, 0.35);
             m->Character("j", "burst", 0.72f);
             m->Say(t, "j", "burst");
         }},
        {finish,
         [m](double t) {
             m->Shot(m->sfx, "Audio/SfxVictory", 0.78f, 1, 1);
             m->Say(t, "mina", "victory");
             m->Duck(t, 1.0);
         }},
    });
    auto next = std::make_shared<std::size_t>(0);
    auto steps = std::make_shared<long>(0);
    return {52, [=](int, double t) {
                while (*next < cues->size() && (*cues)[*next].at <= t) (*cues)[(*next)++].play(t);
                // On a stage track the stride is a beat long: a footfall every half beat.
                long due = long(std::floor(t / (30.0 / bpm)));
                if (t < finish && due > *steps) {
                    *steps = due;
                    m->Shot(m->footsteps, due % 2 ? "Audio/SfxFootstepB" : "Audio/SfxFootstepA", 0.38f, 0.94f, 1.06f);
                }
                if (t >= finish) {
                    double x = std::clamp((t - finish) / 2.8, 0.0, 1.0);
                    m->musicTarget = Music * 0.78f * 0.46f * float(1 - (3 * x * x - 2 * x * x * x));
                    m->ambience.SetVolume(Effects * 0.13f);
                }
                m->Glide(t);
            }};
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fputs("usage: audiolisten ASSET_DIR [test|home|run] OUT.wav|--device\n", stderr);
        return 2;
    }
    std::string sceneName = argc == 4 ? argv[2] : "test", target = argv[argc - 1];
    if (sceneName != "test" && sceneName != "home" && sceneName != "run") {
        std::fprintf(stderr, "audiolisten: no scene %s\n", sceneName.c_str());
        return 2;
    }
    Resources::SetRoots({argv[1]});
    bool device = target == "--device";
    if (device ? !AudioSystem::Initialize() : !AudioSystem::InitializeLoopback(Rate)) return 1;
    PcmClip out;
    out.frequency = Rate;
    out.channels = 2;
    {
        Scene scene = sceneName == "home" ? HomeScene() : sceneName == "run" ? RunScene() : TestScene();
        for (int frame = 0; frame < int(scene.seconds * Fps); ++frame) {
            scene.step(frame, double(frame) / Fps);
            if (device) {
                std::this_thread::sleep_for(std::chrono::microseconds(1000000 / Fps));
                Time::BeginFrame(1.0 / Fps);
            } else {
                auto block = AudioSystem::RenderLoopback(Rate / Fps);
                out.samples.insert(out.samples.end(), block.begin(), block.end());
            }
            AudioSystem::Update();
        }
    }
    AudioSystem::Shutdown();
    return device || WavWriter::Write(target, out) ? 0 : 1;
}
