// Writes the stand-in video clips:
//   videogen --out DIR     the game's clips under an asset folder
//   videogen --tests DIR   the tiny clips the video tests play
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/videogen/ClipEncoder.h"

extern "C" {
#include <libavutil/log.h>
}

using namespace vestrel;
namespace fs = std::filesystem;

namespace {
struct Entry {
    const char* path;
    ClipFormat format;
};

const Entry GameClips[] = {
    {"Story/ep0-story-intro.mp4", ClipFormat{1280, 720, 30, 8.0, true, true, 48000}},
};

// Small enough that a test decodes one in a few milliseconds.
const Entry TestClips[] = {
    {"tiny.mp4", ClipFormat{128, 72, 30, 3.0, true, true, 48000}},
    {"tiny-silent.mp4", ClipFormat{128, 72, 30, 1.0, true, false, 48000}},
    {"sound-only.mp4", ClipFormat{128, 72, 30, 1.0, false, true, 48000}},
    // A real stream whose frames are far wider than any the player takes.
    {"too-wide.mp4", ClipFormat{8192, 16, 30, 0.2, true, false, 48000}},
};

template <std::size_t N>
int WriteAll(const fs::path& dir, const Entry (&entries)[N]) {
    for (const Entry& entry : entries) {
        std::string error;
        if (!ClipEncoder::Write(dir / entry.path, entry.format, error)) {
            std::fprintf(stderr, "videogen: %s: %s\n", entry.path, error.c_str());
            return 1;
        }
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    // The encoders' statistics would fill the build log.
    av_log_set_level(AV_LOG_ERROR);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--out") return WriteAll(args[1], GameClips);
    if (args.size() == 2 && args[0] == "--tests") return WriteAll(args[1], TestClips);
    std::fputs("usage: videogen --out DIR | --tests DIR\n", stderr);
    return 2;
}
