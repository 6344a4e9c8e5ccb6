#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDecoder.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/audio/testkit/OggVorbisWriter.h"
#include "engine/audio/testkit/Synth.h"
#include "engine/audio/testkit/WavWriter.h"
#include "tools/audiogen/SongSynth.h"

using namespace vestrel;

namespace {
constexpr int OutputRate = 48000;
constexpr int FramesPerSecond = 60;

std::vector<std::uint8_t> Ogg(const PcmClip& clip) { return *OggVorbisWriter::Encode(clip, 0.4f); }

// Encoded once: two pieces of music just long enough to be streamed, and eight effects.
struct Clips {
    std::vector<std::uint8_t> musicA = Ogg(Synth::ClickTrack(125, 10.5, 0.5, 44100, 2));
    std::vector<std::uint8_t> musicB = Ogg(Synth::Tone(220, 10.5, 0.3, 44100, 2));
    std::vector<std::vector<std::uint8_t>> effects;
    Clips() {
        for (int i = 0; i < 8; ++i) {
            auto tone = Synth::Tone(300 + 150 * i, 0.25 + 0.05 * i, 0.3, i % 2 ? 22050 : 44100, 1);
            effects.push_back(i % 2 ? WavWriter::Encode(tone) : Ogg(tone));
        }
    }
};

const Clips& SharedClips() {
    static Clips clips;
    return clips;
}
}  // namespace

// The game's worst steady case: run music and burst loop streaming, every effect
// channel busy. One iteration mixes one second of audio the way the frame loop
// does (sixty renders with an update between), so CPU time per iteration is the
// CPU cost of a second of sound.
static void BM_MixTenSourcesPerSecondOfAudio(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    AudioSystem::InitializeLoopback(OutputRate);
    const Clips& c = SharedClips();
    auto musicA = AudioClip::FromBytes("MusicA", c.musicA);
    auto musicB = AudioClip::FromBytes("MusicB", c.musicB);
    std::vector<std::shared_ptr<AudioClip>> effects;
    for (std::size_t i = 0; i < c.effects.size(); ++i) effects.push_back(AudioClip::FromBytes("Fx", c.effects[i]));
    std::vector<std::unique_ptr<AudioSource>> sources;
    for (int i = 0; i < 10; ++i) sources.push_back(std::make_unique<AudioSource>());
    sources[0]->SetClip(musicA);
    sources[1]->SetClip(musicB);
    for (int i = 0; i < 2; ++i) {
        sources[i]->SetLoop(true);
        sources[i]->SetVolume(0.6f);
        sources[i]->Play();
    }
    std::vector<float> out(OutputRate / FramesPerSecond * 2);
    int frame = 0;
    for (auto _ : state) {
        for (int f = 0; f < FramesPerSecond; ++f, ++frame) {
            // Each effect channel fires a one-shot every few frames, at its own pitch.
            for (int i = 0; i < 8; ++i) {
                if ((frame + i * 3) % 12 == 0) {
                    sources[2 + i]->SetPitch(0.9f + 0.03f * i);
                    sources[2 + i]->PlayOneShot(effects[i], 0.7f);
                }
            }
            AudioSystem::RenderLoopback(out.data(), OutputRate / FramesPerSecond);
            AudioSystem::Update();
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetLabel("CPU time per second of audio");
    sources.clear();
    AudioSystem::Shutdown();
}
BENCHMARK(BM_MixTenSourcesPerSecondOfAudio)->Unit(benchmark::kMillisecond);

// Streaming's share: decoding one second of stereo Vorbis music.
static void BM_DecodeVorbisSecond(benchmark::State& state) {
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(SharedClips().musicA);
    std::string error;
    auto decoder = AudioDecoder::Open(bytes, error);
    std::vector<std::int16_t> pcm(44100 * 2);
    for (auto _ : state) {
        if (decoder->ReadStereo(pcm.data(), 44100) < 44100) decoder->Seek(0);
        benchmark::DoNotOptimize(pcm.data());
    }
    state.SetLabel("per second of music");
}
BENCHMARK(BM_DecodeVorbisSecond)->Unit(benchmark::kMicrosecond);

// Start-up loads every effect whole: the cost of one short Vorbis effect.
static void BM_LoadShortVorbisClip(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    const auto& bytes = SharedClips().effects[0];
    for (auto _ : state) benchmark::DoNotOptimize(AudioClip::FromBytes("Fx", bytes));
    state.SetLabel("0.25 s mono effect");
}
BENCHMARK(BM_LoadShortVorbisClip)->Unit(benchmark::kMicrosecond);

// The build's slowest steps are the songs: synthesis and encoding of ten
// seconds of one, to scale to a 150 s track (one build step each).
SongRecipe TenSecondSong() {
    SongRecipe r;
    r.path = "Audio/Bench";
    r.bpm = 125;
    r.dropAt = 5;
    r.seconds = 10;
    return r;
}

static void BM_SynthesiseTenSecondsOfSong(benchmark::State& state) {
    const SongRecipe recipe = TenSecondSong();
    for (auto _ : state) benchmark::DoNotOptimize(SongSynth::Render(recipe));
    state.SetLabel("stereo, 44.1 kHz");
}
BENCHMARK(BM_SynthesiseTenSecondsOfSong)->Unit(benchmark::kMillisecond);

static void BM_EncodeTenSecondsOfSong(benchmark::State& state) {
    const PcmClip song = SongSynth::Render(TenSecondSong());
    for (auto _ : state) benchmark::DoNotOptimize(OggVorbisWriter::Encode(song, 0.3f));
    state.SetLabel("Vorbis quality 0.3, stereo");
}
BENCHMARK(BM_EncodeTenSecondsOfSong)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
