#include "avatars/OtaRuntimeLog.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/SystemInfo.h"

namespace vestrel {

namespace fs = std::filesystem;

namespace {

constexpr const char* AppVersion = "0.1.0";
constexpr const char* EngineVersion = "0.1";
// One runaway message must not fill the whole log on its own.
constexpr std::size_t MaxMessageBytes = 2048;

struct LogState {
    bool initialized = false;
    bool pathReady = false;
    std::string logPath;
    int listener = -1;
    // Set while a line is being written, so a message raised by the write
    // itself cannot come back through the hook and recurse.
    bool writing = false;
    std::string lastTag;
    std::string lastMessage;
    int repeats = 0;
};

LogState& State() {
    static LogState state;
    return state;
}

long long NowMsOfDay() {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    constexpr long long day = 24LL * 60 * 60 * 1000;
    return ((ms % day) + day) % day;
}

std::string_view Trim(std::string_view s) {
    const char* space = " \t\r\n\v\f";
    auto first = s.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    auto last = s.find_last_not_of(space);
    return s.substr(first, last - first + 1);
}

const char* TagOf(OtaLogType type) {
    switch (type) {
        case OtaLogType::Error: return "ERROR";
        case OtaLogType::Assert: return "ASSERT";
        case OtaLogType::Warning: return "WARNING";
        case OtaLogType::Exception: return "EXCEPTION";
        case OtaLogType::Log: break;
    }
    return "LOG";
}

// Appends one line, rolling the file over first once it has grown past the
// cap, so a run that logs a lot still keeps the log small. The check comes
// before the append, so a log of exactly the cap still takes one more line.
void AppendLine(const std::string& line) {
    const std::string& path = OtaRuntimeLog::LogPath();
    if (path.empty()) return;
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (!ec && size > static_cast<std::uintmax_t>(OtaRuntimeLog::MaxBytes)) {
        fs::path rolled = fs::path(path).parent_path() / OtaRuntimeLog::RolledName;
        fs::rename(path, rolled, ec);
        if (ec) fs::remove(path, ec);
    }
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) return;
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

}  // namespace

const std::string& OtaRuntimeLog::LogPath() {
    LogState& state = State();
    // A process without a data folder (a test, a bench, a tool) has nowhere to
    // keep a log; writing beside the working directory would litter it.
    if (!state.pathReady && !Application::persistentDataPath().empty()) {
        std::error_code ec;
        fs::path folder = Application::persistentDataPath() / FolderName;
        fs::create_directories(folder, ec);
        if (!ec) {
            state.logPath = (folder / FileName).string();
            state.pathReady = true;
        }
    }
    return state.logPath;
}

std::string OtaRuntimeLog::FormatLine(long long msOfDay, std::string_view tag, std::string_view message) {
    int ms = static_cast<int>(msOfDay % 1000);
    long long seconds = msOfDay / 1000;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d", static_cast<int>(seconds / 3600 % 24),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60), ms);
    std::string line = stamp;
    line += " [";
    line += tag;
    line += "] ";
    line += message.substr(0, MaxMessageBytes);
    // A message with its own line breaks would read as several entries.
    for (std::size_t i = line.size() - std::min(message.size(), MaxMessageBytes); i < line.size(); ++i) {
        if (line[i] == '\n' || line[i] == '\r') line[i] = ' ';
    }
    line += '\n';
    return line;
}

std::string OtaRuntimeLog::BootMessage() {
    std::string text = "v=";
    text += AppVersion;
    text += " vestrel_engine=";
    text += EngineVersion;
    text += " device=" + SystemInfo::deviceModel();
    text += " os=" + SystemInfo::operatingSystem();
    text += " gpu=" + SystemInfo::graphicsDeviceName();
    text += " screen=" + std::to_string(Screen::width()) + "x" + std::to_string(Screen::height());
    return text;
}

void OtaRuntimeLog::Write(std::string_view tag, std::string_view message) {
    LogState& state = State();
    if (state.writing) return;
    state.writing = true;
    try {
        // A line that repeats the one before it is counted, not written; the
        // count goes out when a different line comes.
        if (tag == state.lastTag && message == state.lastMessage) {
            ++state.repeats;
        } else {
            long long now = NowMsOfDay();
            if (state.repeats > 0) {
                AppendLine(FormatLine(now, state.lastTag,
                                      "(previous line repeated " + std::to_string(state.repeats) +
                                          " more times)"));
            }
            state.lastTag = tag;
            state.lastMessage = message;
            state.repeats = 0;
            AppendLine(FormatLine(now, tag, message));
        }
    } catch (...) {
        // The log is optional; nothing here may disturb the game.
    }
    state.writing = false;
}

std::optional<std::pair<std::string, std::string>> OtaRuntimeLog::HookEntry(std::string_view condition,
                                                                            std::string_view stackTrace,
                                                                            OtaLogType type) {
    std::string message(condition);
    if (type == OtaLogType::Error || type == OtaLogType::Exception) {
        if (!stackTrace.empty()) {
            message += " | ";
            message += Trim(stackTrace.substr(0, stackTrace.find('\n')));
        }
    } else if (type == OtaLogType::Log) {
        if (!condition.starts_with("WK_") && !condition.starts_with("OTA")) return std::nullopt;
    }
    return std::make_pair(std::string(TagOf(type)), std::move(message));
}

void OtaRuntimeLog::OnLog(std::string_view condition, std::string_view stackTrace, OtaLogType type) {
    if (State().writing) return;
    try {
        if (auto entry = HookEntry(condition, stackTrace, type)) Write(entry->first, entry->second);
    } catch (...) {
    }
}

void OtaRuntimeLog::Init() {
    LogState& state = State();
    if (state.initialized) return;
    state.initialized = true;
    try {
        const std::string& path = LogPath();
        std::error_code ec;
        if (!path.empty()) {
            auto size = fs::file_size(path, ec);
            if (!ec && size > static_cast<std::uintmax_t>(MaxBytes)) fs::remove(path, ec);
        }
        Write("BOOT", BootMessage());
        state.listener = Log::AddListener([](LogLevel level, const std::string& text) {
            OtaLogType type = level == LogLevel::Error     ? OtaLogType::Error
                              : level == LogLevel::Warning ? OtaLogType::Warning
                                                           : OtaLogType::Log;
            OnLog(text, {}, type);
        });
    } catch (...) {
    }
}

void OtaRuntimeLog::Reset() {
    LogState& state = State();
    if (state.listener >= 0) Log::RemoveListener(state.listener);
    state = LogState{};
}

}  // namespace vestrel
