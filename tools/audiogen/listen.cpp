// Renders a short scene through the engine's audio into a WAV file, to listen
// to the mix or measure it:  audiolisten ASSET_DIR OUT.wav
// or plays it in real time on the default output device:  audiolisten ASSET_DIR --device
// 0-3 s the streamed click track with a tone one-shot on every second beat;
// 3-4 s the music paused; 6 s a seek to 20 s; 8-10 s the tone at pitch 2.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/audio/testkit/WavWriter.h"

using namespace vestrel;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: audiolisten ASSET_DIR OUT.wav|--device\n", stderr);
        return 2;
    }
    Resources::SetRoots({argv[1]});
    constexpr int Rate = 48000, Fps = 60;
    bool device = std::string(argv[2]) == "--device";
    if (device ? !AudioSystem::Initialize() : !AudioSystem::InitializeLoopback(Rate)) return 1;
    auto music = AudioClip::Load("Audio/Test/Click125Vorbis");
    auto tone = AudioClip::Load("Audio/Test/ToneA4");
    if (!music || !tone) return 1;
    AudioSource musicSource, effects;
    musicSource.SetClip(music);
    musicSource.SetLoop(true);
    musicSource.SetVolume(0.8f);
    musicSource.Play();

    PcmClip out;
    out.frequency = Rate;
    out.channels = 2;
    const double beat = 60.0 / 125;
    int nextShot = 0;
    for (int frame = 0; frame < 10 * Fps; ++frame) {
        double t = double(frame) / Fps;
        if (frame == 3 * Fps) musicSource.Pause();
        if (frame == 4 * Fps) musicSource.UnPause();
        if (frame == 6 * Fps) musicSource.SetTime(20.0f);
        if (frame == 8 * Fps) {
            effects.SetPitch(2.0f);
            effects.SetClip(tone);
            effects.SetVolume(0.5f);
            effects.Play();
        }
        if (t < 3 && musicSource.time() >= nextShot * 2 * beat) {
            effects.SetPitch(nextShot % 2 ? 1.5f : 1.0f);
            effects.PlayOneShot(tone, 0.3f);
            ++nextShot;
        }
        if (device) {
            std::this_thread::sleep_for(std::chrono::microseconds(1000000 / Fps));
            Time::BeginFrame(1.0 / Fps);
        } else {
            auto block = AudioSystem::RenderLoopback(Rate / Fps);
            out.samples.insert(out.samples.end(), block.begin(), block.end());
        }
        AudioSystem::Update();
    }
    if (device) std::printf("music at %.3f s after 10 s of frames\n", musicSource.time());
    AudioSystem::Shutdown();
    return device || WavWriter::Write(argv[2], out) ? 0 : 1;
}
