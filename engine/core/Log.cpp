/*
 * Sends each message first to stderr, if the console settings let it through, and then to the
 * registered listeners. The shared state lives in a function-local static, so it is built on first
 * use and logging works even during static initialisation.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>

namespace vestrel {
namespace {

struct LogState {
    std::map<int, Log::Listener> listeners;
    int nextId = 1;
    LogLevel consoleLevel = LogLevel::Info;
    bool consoleEnabled = true;
    bool diagnostics = false;
};

LogState& State() {
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "log";
}

}  // namespace

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    // An owned string gives fprintf the terminating null that a string_view need not have, and
    // gives listeners the type they expect.
    std::string text(message);
    if (state.consoleEnabled && level >= state.consoleLevel) {
        std::fprintf(stderr, "[%s] %s\n", Prefix(level), text.c_str());
    }
    // Copy so a listener may add or remove listeners while being called.
    auto listeners = state.listeners;
    // Listeners run in id order, and one removed during this loop still gets the current message.
    for (auto& [id, listener] : listeners) listener(level, text);
}

void Log::Diagnostic(std::string_view message) {
    // When diagnostics are off, listeners miss the message too.
    if (State().diagnostics) Write(LogLevel::Info, message);
}

void Log::SetDiagnosticsEnabled(bool enabled) { State().diagnostics = enabled; }
bool Log::DiagnosticsEnabled() { return State().diagnostics; }

int Log::AddListener(Listener listener) {
    LogState& state = State();
    // Ids are not reused, so removing an old one cannot drop a newer listener.
    int id = state.nextId++;
    state.listeners[id] = std::move(listener);
    return id;
}

void Log::RemoveListener(int id) { State().listeners.erase(id); }
void Log::SetConsoleLevel(LogLevel level) { State().consoleLevel = level; }
void Log::SetConsoleEnabled(bool enabled) { State().consoleEnabled = enabled; }

}  // namespace vestrel
