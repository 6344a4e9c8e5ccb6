// The generated clips as the game reads them: through the engine's decoder,
// from the folder the build wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/AudioDecoder.h"
#include "engine/audio/testkit/Loudness.h"
#include "rules/StageTrackCatalog.h"
#include "tools/audiogen/Soundtrack.h"

using namespace vestrel;

namespace {
// VESTREL_AUDIO_ASSETS measures another asset folder (an older build, to compare).
const std::filesystem::path Assets =
    std::getenv("VESTREL_AUDIO_ASSETS") ? std::getenv("VESTREL_AUDIO_ASSETS") : VESTREL_GENERATED_ASSETS;

struct Decoded {
    int rate = 0;
    std::vector<float> mono;  // the two decoded sides averaged
    std::vector<float> left;
    std::vector<float> stereo;  // interleaved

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
            out.stereo.push_back(block[2 * i] / 32768.0f);
            out.stereo.push_back(block[2 * i + 1] / 32768.0f);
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

// The full-band onsets within `window` seconds of `t`: the strongest is the hit.
double HitNear(const std::vector<double>& onsets, int rate, double t, double window) {
    double best = -1, at = t;
    for (long h = long((t - window) * rate / Hop); h <= long((t + window) * rate / Hop); ++h)
        if (h > 0 && h < long(onsets.size()) && onsets[std::size_t(h)] > best) best = onsets[std::size_t(h)], at = h * double(Hop) / rate;
    return at;
}

double FromGrid(double t, double phase, double period) { return std::remainder(t - phase, period); }

// Each chorus of a song against the build before it, on the clip's own clock.
struct Lift {
    double drop, build, chorus;  // seconds, and short-term LUFS
};

const SongRecipe* RecipeOf(const std::string& path) {
    static const std::vector<SongRecipe> songs = Soundtrack::Songs();
    for (const auto& recipe : songs)
        if (recipe.path == path) return &recipe;
    return nullptr;
}

std::vector<Lift> ChorusLifts(const Decoded& clip, const LoudnessMeter& meter, const std::string& path) {
    std::vector<Lift> lifts;
    if (const SongRecipe* found = RecipeOf(path)) {
        const SongRecipe& recipe = *found;
        auto sections = SongSynth::Arrange(recipe);
        double offset = SongSynth::GridOffset(recipe);
        for (std::size_t i = 0; i < sections.size(); ++i) {
            if (sections[i].part != SongSynth::Part::Chorus || i < 2 || sections[i - 2].part != SongSynth::Part::Build)
                continue;
            double buildFrom = sections[i - 2].start + offset, drop = sections[i].start + offset;
            double chorusTo = std::min(std::min(sections[i].end + offset, drop + 9), clip.seconds());
            // The build at its loudest against the chorus as it goes on (the middle of its first bars).
            double build = -100;
            for (double end = buildFrom + 3; end <= drop + 1e-9; end += 0.1) build = std::max(build, meter.ShortTerm(end));
            std::vector<double> chorus;
            for (double end = drop + 3; end <= chorusTo + 1e-9; end += 0.1) chorus.push_back(meter.ShortTerm(end));
            if (chorus.empty()) continue;
            std::nth_element(chorus.begin(), chorus.begin() + long(chorus.size() / 2), chorus.end());
            lifts.push_back({drop, build, chorus[chorus.size() / 2]});
        }
    }
    return lifts;
}

class SongTest : public ::testing::TestWithParam<Song> {};

// One test per song, as decoding 150 s of music is the slow part.
TEST_P(SongTest, LoopsSeamlesslyInWholeBarsAtItsTempoWithTheDropOnABarLine) {
    const Song& song = GetParam();
    Decoded clip = Decode(song.path);
    ASSERT_GT(clip.rate, 0) << song.path;
    EXPECT_NEAR(clip.seconds(), 150, 6);
    double bars = clip.seconds() * song.bpm / 240;
    EXPECT_NEAR(bars, std::round(bars), 0.001) << "not a whole number of bars";
    ExpectSeamless(clip, false);

    auto onsets = Onsets(LowBand(clip));
    EXPECT_NEAR(FindTempo(onsets, clip.rate, song.bpm), song.bpm, 0.3);

    LoudnessMeter meter(clip.stereo, 2, clip.rate);
    double peak = Decibels(TruePeak(clip.stereo, 2)), dc = DcOffset(clip.stereo, 2);
    std::printf("%-34s %6.1f LUFS  true peak %5.2f dBTP  DC %.4f\n", song.path.c_str(), meter.Integrated(), peak, dc);
    EXPECT_LT(peak, -1.0);
    EXPECT_LT(dc, 0.002);

    if (song.path == "Audio/GwangalliBurstBgm") return;  // the chorus throughout
    double beat = 60.0 / song.bpm, drop = song.dropAt;
    // The heard beat (from the kick and snare) must be the generator's grid,
    // whose bars are laid from the drop, and the drop's hit must fall on it.
    const SongRecipe* recipe = RecipeOf(song.path);
    ASSERT_TRUE(recipe);
    double barPhase = SongSynth::GridOffset(*recipe), beatPhase = BeatPhase(onsets, clip.rate, song.bpm);
    double hit = HitNear(Onsets(clip), clip.rate, drop, 0.05);
    std::printf("%-34s drop hit %+6.1f ms from the drop, %+6.1f ms from a bar line, heard beat %+6.1f ms off the grid\n",
                song.path.c_str(), 1000 * (hit - drop), 1000 * FromGrid(hit, barPhase, 4 * beat),
                1000 * FromGrid(beatPhase, barPhase, beat));
    EXPECT_NEAR(FromGrid(drop, barPhase, 4 * beat), 0, 1e-6) << "the grid's bars are not laid from the drop";
    EXPECT_NEAR(FromGrid(beatPhase, barPhase, beat), 0, 0.010) << "the heard beat is off the grid";
    EXPECT_NEAR(hit, drop, 0.010) << "the drop is not at its catalogue time";
    EXPECT_NEAR(FromGrid(hit, barPhase, 4 * beat), 0, 0.010) << "the drop is off the bar line";
    // The drop itself: a hit right on the second after the held breath.
    EXPECT_GT(clip.Rms(drop, drop + 0.1), 2.5 * clip.Rms(drop - 0.12, drop));

    for (const Lift& lift : ChorusLifts(clip, meter, song.path)) {
        std::printf("%-34s chorus at %6.2f s: %+5.1f LU over its build\n", song.path.c_str(), lift.drop,
                    lift.chorus - lift.build);
        EXPECT_GE(lift.chorus - lift.build, 3.0) << "the chorus at " << lift.drop << " s";
    }
}

std::string SongName(const ::testing::TestParamInfo<Song>& info) { return info.param.path.substr(6); }
INSTANTIATE_TEST_SUITE_P(Music, SongTest, ::testing::ValuesIn(Songs()), SongName);

// A player switching tracks should not reach for the volume: every song within 3 LU of every other.
TEST(Music, TracksAreWithinThreeLoudnessUnitsOfEachOther) {
    double quietest = 0, loudest = -100;
    for (const Song& song : Songs()) {
        Decoded clip = Decode(song.path);
        ASSERT_GT(clip.rate, 0) << song.path;
        double lufs = LoudnessMeter(clip.stereo, 2, clip.rate).Integrated();
        quietest = std::min(quietest, lufs);
        loudest = std::max(loudest, lufs);
    }
    std::printf("music from %.1f to %.1f LUFS\n", quietest, loudest);
    EXPECT_LE(loudest - quietest, 3.0);
}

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
