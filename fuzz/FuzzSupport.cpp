/*
 * Helpers a fuzz target calls again for each input: the log switch and the folder path are set up
 * on first use and last for the process, while the folder's contents can be cleared between
 * inputs.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/core/Log.h"

namespace vestrel::fuzz {

namespace fs = std::filesystem;

void Quiet() {
    static bool done = false;
    if (done) return;
    done = true;
    Log::SetConsoleEnabled(false);
}

const fs::path& Scratch() {
    // The process id keeps targets running side by side out of each other's files.
    static const fs::path dir = [] {
        fs::path p = fs::temp_directory_path() / ("vestrel-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p;
    }();
    return dir;
}

void ClearScratch() {
    std::error_code ec;
    // Only the entries go; Scratch() would not create the folder again.
    for (const auto& e : fs::directory_iterator(Scratch(), ec)) fs::remove_all(e.path(), ec);
}

void WriteFile(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::vector<std::string> SplitParts(const std::uint8_t* data, std::size_t size) {
    std::string all(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = all.find("\n----\n", start);
        if (at == std::string::npos) {
            // Even empty input yields one part, so callers may read parts[0] unchecked.
            parts.push_back(all.substr(start));
            return parts;
        }
        parts.push_back(all.substr(start, at - start));
        // Skips the six separator characters: "a\n----\nb" matches at 1 and resumes at 7. The
        // closing newline is used up, so a "----" line directly after it stays text.
        start = at + 6;
    }
}

void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what.c_str());
    std::abort();
}

}  // namespace vestrel::fuzz
