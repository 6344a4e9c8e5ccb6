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

    // Why a read gave nothing.
    enum class ReadFault { None, Unreadable, TooLarge };
    // Reading a file whole costs its size in memory at once, so no file is
    // read past a cap: one larger than `maxBytes` gives nothing (`TooLarge`)
    // without being read. The default sits above the largest model the game
    // takes; stores and manifests name far smaller caps of their own. Running
    // out of memory gives nothing too (`Unreadable`), never an exception.
    static constexpr std::size_t DefaultMaxBytes = std::size_t{256} << 20;
    static std::optional<std::string> ReadText(const std::filesystem::path& path,
                                               std::size_t maxBytes = DefaultMaxBytes, ReadFault* fault = nullptr);
    static std::optional<std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& path,
                                                              std::size_t maxBytes = DefaultMaxBytes,
                                                              ReadFault* fault = nullptr);

    // Moves a file aside to the first free name "<path><suffix>", "<path><suffix>.1", ...
    // Returns the new path, or nothing when the file could not be moved.
    static std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path,
                                                          std::string_view suffix);
};

}  // namespace vestrel
