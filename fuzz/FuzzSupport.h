#pragma once
// What the fuzz targets share: a quiet log, a scratch folder of their own, and
// a check that aborts (so the fuzzer and the replay both see it) when an
// invariant of the game breaks.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vestrel::fuzz {

// Silences the log once; the game logs a warning for most bad inputs.
void Quiet();
// A folder for this process, created once and emptied on request.
const std::filesystem::path& Scratch();
void ClearScratch();
void WriteFile(const std::filesystem::path& path, std::string_view text);
// The input split at lines holding only "----", for targets that take several files.
std::vector<std::string> SplitParts(const std::uint8_t* data, std::size_t size);
[[noreturn]] void Fail(const std::string& what);
inline void Check(bool ok, const char* what) {
    if (!ok) Fail(what);
}

}  // namespace vestrel::fuzz
