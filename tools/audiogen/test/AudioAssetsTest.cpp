// The generated clips as the game reads them: through the engine's decoder,
// from the folder the build wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/AudioDecoder.h"
#include "rules/StageTrackCatalog.h"

using namespace vestrel;

namespace {
const std::filesystem::path Assets = VESTREL_GENERATED_ASSETS;

struct Decoded {
    int rate = 0;
    std::vector<float> mono;  // the two decoded sides averaged
    std::vector<float> left;

    double seconds() const { return rate ? double(mono.size()) / rate : 0; }
    double Rms(double from, double to) const {
        long a = std::max(0L, long(from * rate)), b = std::min(long(mono.size()), long(to * rate));
        double sum = 0;
        for (long i = a; i < b; ++i) sum += double(mono[i]) * mono[i];
        return b > a ? std::sqrt(sum / double(b - a)) : 0;
    }
};

Decoded Decode(const std::string& path) {
    Decoded out;
    std::ifstream file(Assets / (path + ".ogg"), std::ios::binary);
    if (!file) return out;
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(file),
                                                                   std::istreambuf_iterator<char>());
    std::string error;
    auto decoder = AudioDecoder::Open(bytes, error);
    if (!decoder) return out;
    out.rate = decoder->format().frequency;
    std::vector<std::int16_t> block(2 * 8192);
    for (;;) {
        auto n = decoder->ReadStereo(block.data(), 8192);
        if (n <= 0) break;
        for (long i = 0; i < n; ++i) {
            out.left.push_back(block[2 * i] / 32768.0f);
            out.mono.push_back((block[2 * i] + block[2 * i + 1]) / 65536.0f);
        }
    }
    return out;
}

// Onset strength: how much louder each 128-sample hop is than the one before.
constexpr int Hop = 128;
std::vector<double> Onsets(const Decoded& clip) {
    std::vector<double> energy;
    for (std::size_t at = 0; at + Hop <= clip.mono.size(); at += Hop) {
        double e = 0;
        for (int i = 0; i < Hop; ++i) e += double(clip.mono[at + i]) * clip.mono[at + i];
        energy.push_back(std::log(e + 1e-6));
    }
    std::vector<double> onsets(energy.size(), 0.0);
    for (std::size_t h = 1; h < energy.size(); ++h) onsets[h] = std::max(0.0, energy[h] - energy[h - 1]);
    return onsets;
}

// The tempo whose beat period and its first multiples best repeat the onsets,
// searched between 0.7 and 1.4 times `near` (an octave either way is another question).
double FindTempo(const std::vector<double>& onsets, int rate, double near) {
    const double longest = 60.0 / (0.7 * near) * rate / Hop;
    const int multiples = 8;
    std::vector<double> ac(std::size_t(longest * multiples) + 2, 0.0);
    for (std::size_t lag = 1; lag < ac.size(); ++lag)
        for (std::size_t h = 0; h + lag < onsets.size(); ++h) ac[lag] += onsets[h] * onsets[h + lag];
    auto at = [&](double lag) {
        std::size_t i = std::size_t(lag);
        double f = lag - double(i);
        return ac[i] * (1 - f) + ac[i + 1] * f;
    };
    double best = 0, bestScore = -1;
    for (double bpm = 0.7 * near; bpm <= 1.4 * near; bpm += 0.02) {
        double period = 60.0 / bpm * rate / Hop, score = 0;
        for (int m = 1; m <= multiples; ++m) score += at(period * m);
        if (score > bestScore) bestScore = score, best = bpm;
    }
    return best;
}

// Seconds from sample 0 to the phase of the beat grid the onsets fit best.
double BeatPhase(const std::vector<double>& onsets, int rate, double bpm) {
    double period = 60.0 / bpm * rate / Hop;
    int steps = int(period);
    double bestScore = -1;
    int best = 0;
    for (int phase = 0; phase < steps; ++phase) {
        double score = 0;
        for (double h = phase; h < double(onsets.size()); h += period) score += onsets[std::size_t(h)];
        if (score > bestScore) bestScore = score, best = phase;
    }
    double seconds = best * double(Hop) / rate, beat = 60.0 / bpm;
    return seconds > beat / 2 ? seconds - beat : seconds;
}

struct Song {
    std::string path;
    double bpm, dropAt;
};

// Every music clip the game loads: the catalogue's and the three fallback loops.
std::vector<Song> Songs() {
    std::vector<Song> songs;
    for (const auto& t : StageTrackCatalog::Tracks()) songs.push_back({t.ResourcePath, t.Bpm, t.ChorusDropAt});
    songs.push_back({"Audio/GwangalliRunBgm", 125, 42.3});
    songs.push_back({"Audio/GwangalliBurstBgm", 125, 42.3});
    songs.push_back({"Audio/GwangalliHomeBgm", 108, 28});
    return songs;
}

// A loop's last sample leads into its first as smoothly as any two neighbours
// in it; a steady bed also carries its level on across the seam (music starts
// on a downbeat, so its head is rightly louder than its tail).
void ExpectSeamless(const Decoded& clip, bool steadyLevel) {
    const auto& x = clip.left;
    ASSERT_GT(x.size(), 1000u);
    std::vector<float> steps;
    for (std::size_t i = 1; i < x.size(); ++i) steps.push_back(std::fabs(x[i] - x[i - 1]));
    std::nth_element(steps.begin(), steps.begin() + long(steps.size() * 0.999), steps.end());
    float typical = steps[std::size_t(steps.size() * 0.999)];
    EXPECT_LE(std::fabs(x.front() - x.back()), typical);
    if (!steadyLevel) return;
    double head = clip.Rms(0, 0.05), tail = clip.Rms(clip.seconds() - 0.05, clip.seconds());
    EXPECT_LT(std::max(head, tail), 2.5 * std::min(head, tail) + 0.003) << "head " << head << " tail " << tail;
}

// The beat is told by the kick and the snare's body: the low band, where hats and plucks are not.
Decoded LowBand(const Decoded& clip) {
    Decoded low;
    low.rate = clip.rate;
    low.mono = clip.mono;
    double a = 1 - std::exp(-2 * 3.14159265 * 200.0 / clip.rate), y1 = 0, y2 = 0;
    for (auto& s : low.mono) {
        y1 += a * (s - y1);
        y2 += a * (y1 - y2);
        s = float(y2);
    }
    return low;
}

class SongTest : public ::testing::TestWithParam<Song> {};

// One test per song, as decoding 150 s of music is the slow part.
TEST_P(SongTest, LoopsSeamlesslyInWholeBarsAtItsTempoWithTheDropInPlace) {
    const Song& song = GetParam();
    Decoded clip = Decode(song.path);
    ASSERT_GT(clip.rate, 0) << song.path;
    EXPECT_NEAR(clip.seconds(), 150, 6);
    double bars = clip.seconds() * song.bpm / 240;
    EXPECT_NEAR(bars, std::round(bars), 0.001) << "not a whole number of bars";
    ExpectSeamless(clip, false);

    auto onsets = Onsets(LowBand(clip));
    EXPECT_NEAR(FindTempo(onsets, clip.rate, song.bpm), song.bpm, 0.3);
    EXPECT_NEAR(BeatPhase(onsets, clip.rate, song.bpm), 0.0, 0.012) << "the beat grid does not start at sample 0";

    if (song.path == "Audio/GwangalliBurstBgm") return;  // the chorus throughout
    double beat = 60.0 / song.bpm, drop = song.dropAt;
    double verse = clip.Rms(drop - 16 * beat - 8, drop - 16 * beat);
    double chorus = clip.Rms(drop + 0.5, drop + 8.5);
    EXPECT_GT(chorus, 1.3 * verse) << "chorus " << chorus << " verse " << verse;
    // The drop itself: a hit right on the second after the held breath.
    EXPECT_GT(clip.Rms(drop, drop + 0.1), 2.5 * clip.Rms(drop - 0.12, drop));
}

std::string SongName(const ::testing::TestParamInfo<Song>& info) { return info.param.path.substr(6); }
INSTANTIATE_TEST_SUITE_P(Music, SongTest, ::testing::ValuesIn(Songs()), SongName);

TEST(RunLoop, BurstLayerIsSampleForSampleAsLongAsTheRunLoop) {
    Decoded run = Decode("Audio/GwangalliRunBgm"), burst = Decode("Audio/GwangalliBurstBgm");
    ASSERT_GT(run.rate, 0);
    EXPECT_EQ(run.rate, burst.rate);
    EXPECT_EQ(run.mono.size(), burst.mono.size());
}

TEST(Music, EveryCatalogueFallbackIsPresent) {
    for (const auto& t : StageTrackCatalog::Tracks())
        EXPECT_GT(Decode(t.FallbackResourcePath).seconds(), 100) << t.Id << " " << t.FallbackResourcePath;
}

TEST(Ambience, LoopsOfTwentyToThirtySecondsWithoutASeam) {
    for (const char* path : {"Audio/GwangalliCoastAmbience", "Audio/JongnoStreetAmbience"}) {
        SCOPED_TRACE(path);
        Decoded clip = Decode(path);
        ASSERT_GT(clip.rate, 0);
        EXPECT_GE(clip.seconds(), 20);
        EXPECT_LE(clip.seconds(), 30);
        ExpectSeamless(clip, true);
    }
}

const char* const Effects[] = {
    "SfxAsphalt1",  "SfxAsphalt2",    "SfxAsphalt3",     "SfxLanding",    "SfxKick",        "SfxBicycleWheel",
    "SfxFootstepA", "SfxFootstepB",   "SfxVault",        "SfxStrike",     "SfxWarning",     "SfxStumble",
    "SfxBurstStage", "SfxFullBurst",  "SfxVictory",      "SfxDefeat",     "SfxUiTap",       "SfxUiSwitch",
    "SfxUiConfirm", "SfxUiBack",      "SfxSquadToggle",  "SfxHealChime",  "SfxCameraWhoosh", "SfxRewardClaim",
    "SfxLevelUp",
};

// Short, sounding within a tenth of a second (a tap must answer the finger),
// never clipped, and silent at the end so a one-shot never stops on a click.
TEST(Effects, ShortPromptUnclippedAndFadedOut) {
    for (const char* name : Effects) {
        SCOPED_TRACE(name);
        Decoded clip = Decode(std::string("Audio/") + name);
        ASSERT_GT(clip.rate, 0);
        EXPECT_LE(clip.seconds(), 2.5);
        EXPECT_GT(clip.Rms(0, 0.1), 0.02);
        float peak = 0;
        for (float s : clip.mono) peak = std::max(peak, std::fabs(s));
        EXPECT_LT(peak, 0.99f);
        EXPECT_LT(clip.Rms(clip.seconds() - 0.005, clip.seconds()), 0.01);
    }
}

const char* const Idols[] = {"mina", "harin", "j", "snow", "velvet", "rose"};
const char* const VoiceCues[] = {"start", "strike", "burst", "victory", "greet",
                                 "wave",  "peace",  "surprise", "heart", "shy"};
const char* const CharacterCues[] = {"enter", "tap", "peace", "surprise", "heart", "shy", "burst"};

TEST(Voices, EveryIdolHasEveryLineAndCharacterSound) {
    for (const char* idol : Idols) {
        for (const char* cue : VoiceCues) {
            Decoded clip = Decode(std::string("Audio/Voices/") + idol + "_" + cue);
            EXPECT_GT(clip.seconds(), 0.15) << idol << "_" << cue;
            EXPECT_LT(clip.seconds(), 2.0) << idol << "_" << cue;
        }
        for (const char* cue : CharacterCues) {
            Decoded clip = Decode(std::string("Audio/Character/") + idol + "_" + cue);
            EXPECT_GT(clip.seconds(), 0.1) << idol << "_" << cue;
            EXPECT_LT(clip.seconds(), 1.0) << idol << "_" << cue;
        }
    }
}

// The voice's pitch, from the strongest autocorrelation between 120 and 500 Hz
// in each loud 40 ms window; the median over the line.
double SpeakingPitch(const Decoded& clip) {
    const int window = int(0.04 * clip.rate);
    std::vector<double> pitches;
    for (std::size_t at = 0; at + window * 2 < clip.mono.size(); at += window) {
        double energy = 0;
        for (int i = 0; i < window; ++i) energy += double(clip.mono[at + i]) * clip.mono[at + i];
        if (std::sqrt(energy / window) < 0.05) continue;
        int bestLag = 0;
        double best = 0;
        for (int lag = clip.rate / 500; lag <= clip.rate / 120; ++lag) {
            double c = 0;
            for (int i = 0; i < window; ++i) c += double(clip.mono[at + i]) * clip.mono[at + i + lag];
            if (c > best) best = c, bestLag = lag;
        }
        if (bestLag) pitches.push_back(double(clip.rate) / bestLag);
    }
    if (pitches.empty()) return 0;
    std::nth_element(pitches.begin(), pitches.begin() + long(pitches.size() / 2), pitches.end());
    return pitches[pitches.size() / 2];
}

TEST(Voices, EachIdolSpeaksAtAPitchOfHerOwn) {
    std::vector<double> pitch;
    for (const char* idol : Idols) pitch.push_back(SpeakingPitch(Decode(std::string("Audio/Voices/") + idol + "_greet")));
    for (std::size_t a = 0; a < pitch.size(); ++a) {
        EXPECT_GT(pitch[a], 150) << Idols[a];
        for (std::size_t b = a + 1; b < pitch.size(); ++b) {
            double semitones = 12 * std::fabs(std::log2(pitch[a] / pitch[b]));
            EXPECT_GT(semitones, 1.0) << Idols[a] << " " << pitch[a] << " Hz, " << Idols[b] << " " << pitch[b] << " Hz";
        }
    }
}
}  // namespace
