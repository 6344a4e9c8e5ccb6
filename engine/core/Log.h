#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace vestrel {

enum class LogLevel { Info, Warning, Error };

// Process-wide log. Every message goes to stderr (at or above the console level)
// and to every listener, so the game can hook the engine's messages.
class Log {
public:
    using Listener = std::function<void(LogLevel, const std::string&)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Written only when the program runs without a screen (batch mode).
    static void Diagnostic(std::string_view message);
    static void SetDiagnosticsEnabled(bool enabled);
    static bool DiagnosticsEnabled();

    static int AddListener(Listener listener);
    static void RemoveListener(int id);

    static void SetConsoleLevel(LogLevel level);
    static void SetConsoleEnabled(bool enabled);
};

}  // namespace vestrel
