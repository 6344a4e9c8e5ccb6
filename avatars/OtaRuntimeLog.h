#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vestrel {

// Kinds of engine message the download log tells apart.
enum class OtaLogType { Error, Assert, Warning, Log, Exception };

// A small text log in the data folder, so a download problem on a player's
// device can be read back later. Best effort: no file error ever reaches the game.
class OtaRuntimeLog {
public:
    // A log larger than this is deleted at start-up; within a run it is
    // rolled over to RolledName (replacing the one before) once it is larger.
    static constexpr int MaxBytes = 65536;
    static constexpr const char* FolderName = "Logs";
    static constexpr const char* FileName = "vestrel-ota.log";
    static constexpr const char* RolledName = "vestrel-ota.log.1";

    // Data folder / "Logs" / "vestrel-ota.log"; computed once, creating the folder.
    static const std::string& LogPath();
    // Start-up: the size trim, the boot line and the engine log hook. Runs once.
    static void Init();
    static void Write(std::string_view tag, std::string_view message);
    // The engine log hook.
    static void OnLog(std::string_view condition, std::string_view stackTrace, OtaLogType type);

    // The tag and message the hook writes for an engine message, or nothing
    // when the message is not for this log.
    static std::optional<std::pair<std::string, std::string>> HookEntry(std::string_view condition,
                                                                        std::string_view stackTrace,
                                                                        OtaLogType type);
    // "hh:mm:ss.mmm [TAG] message\n" for a time of day in milliseconds (UTC).
    static std::string FormatLine(long long msOfDay, std::string_view tag, std::string_view message);
    static std::string BootMessage();

    // Forgets the cached path, the start-up flag and the hook, for a new data folder.
    static void Reset();
};

}  // namespace vestrel
