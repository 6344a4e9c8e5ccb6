#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vestrel {

// The options of the `vestrel` executable.
struct CommandLine {
    bool help = false;
    bool batch = false;
    int frames = -1;  // -1: run until quit (batch mode defaults to one frame)
    std::filesystem::path assets;
    std::filesystem::path data;
    int width = 1280, height = 720;
    // Insets from the left, top, right and bottom edges, in pixels.
    int safeLeft = 0, safeTop = 0, safeRight = 0, safeBottom = 0;
    std::filesystem::path screenshot;
    // Seconds every frame advances; 0 measures the real time between frames.
    double frameTime = 0;
    std::filesystem::path input;  // an input script (see Usage)
    std::filesystem::path trace;  // one line a frame of what two runs must agree on (see Usage)
    struct Shot {
        int frame;  // 1 is the first frame
        std::filesystem::path file;
    };
    std::vector<Shot> screenshotsAt;

    static std::string Usage();
    // Parses argv; on a bad option returns nothing and sets `error`.
    static std::optional<CommandLine> Parse(const std::vector<std::string>& args, std::string& error);
};

}  // namespace vestrel
