// Writes the stand-in audio clips into an asset folder:
//   audiogen --out DIR          the clip set the build generates
//   audiogen tone HZ SECONDS FILE
//   audiogen click BPM SECONDS FILE
// FILE ending in .ogg is written as OGG Vorbis, anything else as WAV.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/audiogen/OggVorbisWriter.h"
#include "tools/audiogen/Synth.h"
#include "tools/audiogen/WavWriter.h"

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

// Both decoders and both ways of playing (whole and streamed) get a clip each.
const Entry ClipSet[] = {
    {"Audio/Test/ToneA4.wav", false, 440.0, 2.0, 1},
    {"Audio/Test/ToneA4Vorbis.ogg", false, 440.0, 2.0, 2},
    {"Audio/Test/Click125.wav", true, 125.0, 16.0, 1},
    {"Audio/Test/Click125Vorbis.ogg", true, 125.0, 32.0, 2},
};

bool Write(const fs::path& file, const PcmClip& clip) {
    bool ok = file.extension() == ".ogg" ? OggVorbisWriter::Write(file, clip) : WavWriter::Write(file, clip);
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
    std::fputs("usage: audiogen --out DIR | tone HZ SECONDS FILE | click BPM SECONDS FILE\n", stderr);
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--out") {
        bool ok = true;
        for (const auto& e : ClipSet) ok = Write(fs::path(args[1]) / e.path, Make(e.click, e.value, e.seconds, e.channels)) && ok;
        return ok ? 0 : 1;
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
