// Writes the stand-in audio clips into an asset folder:
//   audiogen --out DIR [GROUP...]  every clip, or only those of the named groups
//   audiogen --list                every clip's group and path
//   audiogen tone HZ SECONDS FILE
//   audiogen click BPM SECONDS FILE
// FILE ending in .ogg is written as OGG Vorbis, anything else as WAV.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioDecoder.h"
#include "engine/audio/testkit/Loudness.h"
#include "engine/audio/testkit/OggVorbisWriter.h"
#include "engine/audio/testkit/Synth.h"
#include "engine/audio/testkit/WavWriter.h"
#include "tools/audiogen/ClipSet.h"

using namespace vestrel;
namespace fs = std::filesystem;

namespace {
struct Entry {
    const char* path;  // under the asset folder
    bool click;
    double value;  // tone frequency or tempo
    double seconds;
    int channels;
};

// The engine tests' fixed clips: both decoders and both ways of playing (whole
// and streamed) get one each.
const Entry TestClips[] = {
    {"Audio/Test/ToneA4.wav", false, 440.0, 2.0, 1},
    {"Audio/Test/ToneA4Vorbis.ogg", false, 440.0, 2.0, 2},
    {"Audio/Test/Click125.wav", true, 125.0, 16.0, 1},
    {"Audio/Test/Click125Vorbis.ogg", true, 125.0, 32.0, 2},
};
constexpr const char* TestGroup = "test";

// The true peak of a written Vorbis file as the game decodes it; 0 when it does not decode.
double DecodedTruePeak(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                                   std::istreambuf_iterator<char>());
    std::string error;
    auto decoder = AudioDecoder::Open(bytes, error);
    if (!decoder) return 0;
    std::vector<float> samples;
    std::vector<std::int16_t> block(2 * 8192);
    for (std::int64_t n; (n = decoder->ReadStereo(block.data(), 8192)) > 0;)
        for (std::int64_t i = 0; i < 2 * n; ++i) samples.push_back(block[std::size_t(i)] / 32768.0f);
    return TruePeak(samples, 2);
}

// Vorbis rings a little past the peaks it is given, most in bright, limited
// music; a file whose decoded true peak comes within 1 dB of full scale is
// written again that much quieter.
bool WriteVorbis(const fs::path& file, PcmClip clip, float quality) {
    const double most = std::pow(10.0, -1.2 / 20);
    for (int attempt = 0;; ++attempt) {
        if (!OggVorbisWriter::Write(file, clip, quality)) return false;
        double peak = DecodedTruePeak(file);
        if (peak <= most || attempt == 4) return true;
        // The ringing does not scale with the level, so aim past the mark.
        for (float& s : clip.samples) s = float(s * std::pow(most / peak, 2));
    }
}

bool Write(const fs::path& file, const PcmClip& clip, float quality = 0.5f) {
    bool ok = file.extension() == ".ogg" ? WriteVorbis(file, clip, quality) : WavWriter::Write(file, clip);
    if (!ok) std::fprintf(stderr, "audiogen: cannot write %s\n", file.string().c_str());
    return ok;
}

constexpr int SampleRate = 44100;

PcmClip Make(bool click, double value, double seconds, int channels) {
    return click ? Synth::ClickTrack(value, seconds, 0.8, SampleRate, channels)
                 : Synth::Tone(value, seconds, 0.5, SampleRate, channels);
}

// Above half the sample rate a tone folds back into a lower one; above one beat
// per click the clicks run into each other.
double MaxValue(bool click) { return click ? 60.0 / Synth::ClickSeconds : SampleRate / 2.0; }

int Usage() {
    std::fputs("usage: audiogen --out DIR [GROUP...] | --list | tone HZ SECONDS FILE | click BPM SECONDS FILE\n",
               stderr);
    return 2;
}

int WriteClips(const fs::path& out, const std::set<std::string>& groups) {
    auto wanted = [&](const std::string& group) { return groups.empty() || groups.count(group) > 0; };
    std::set<std::string> known = {TestGroup};
    bool ok = true;
    if (wanted(TestGroup))
        for (const auto& e : TestClips) ok = Write(out / e.path, Make(e.click, e.value, e.seconds, e.channels)) && ok;
    for (const auto& clip : ClipSet::All()) {
        known.insert(clip.group);
        if (wanted(clip.group)) ok = Write(out / clip.path, clip.render(), clip.quality) && ok;
    }
    for (const auto& g : groups) {
        if (!known.count(g)) {
            std::fprintf(stderr, "audiogen: no clip group %s\n", g.c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--out")
        return WriteClips(args[1], std::set<std::string>(args.begin() + 2, args.end()));
    if (args.size() == 1 && args[0] == "--list") {
        for (const auto& e : TestClips) std::printf("%s %s\n", TestGroup, e.path);
        for (const auto& clip : ClipSet::All()) std::printf("%s %s\n", clip.group.c_str(), clip.path.c_str());
        return 0;
    }
    if (args.size() == 4 && (args[0] == "tone" || args[0] == "click")) {
        char* end1 = nullptr;
        char* end2 = nullptr;
        double value = std::strtod(args[1].c_str(), &end1);
        double seconds = std::strtod(args[2].c_str(), &end2);
        bool click = args[0] == "click";
        if (*end1 || *end2 || !(value > 0) || value > MaxValue(click) || !(seconds > 0) || seconds > 3600)
            return Usage();
        return Write(args[3], Make(click, value, seconds, 1)) ? 0 : 1;
    }
    return Usage();
}
