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

    static std::string Usage();
    // Parses argv; on a bad option returns nothing and sets `error`.
    static std::optional<CommandLine> Parse(const std::vector<std::string>& args, std::string& error);
};

}  // namespace vestrel
