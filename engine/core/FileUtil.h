#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vestrel {

// Small file helpers shared by the preference store, caches and logs.
class FileUtil {
public:
    // Writes through a temporary file beside the target, flushed to disk and
    // renamed over it, so a crash or a full disk at any point leaves either the
    // old file or the new one, never a torn one. Logs and returns false on failure.
    static bool WriteAtomically(const std::filesystem::path& path, std::string_view data);
    static bool WriteAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

    static std::optional<std::string> ReadText(const std::filesystem::path& path);
    static std::optional<std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& path);

    // Moves a file aside to the first free name "<path><suffix>", "<path><suffix>.1", ...
    // Returns the new path, or nothing when the file could not be moved.
    static std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path,
                                                          std::string_view suffix);
};

}  // namespace vestrel
