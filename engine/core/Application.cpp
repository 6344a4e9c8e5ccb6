/*
 * Holds the process-wide settings the game reads and the app layer sets, together with the
 * requests to quit. The settings live in one AppState, which Reset replaces as a whole. The quit
 * signal sits outside it in a flag that handlers can write, and QuitRequested combines both
 * sources. Vertical sync is kept in the quality settings instead, and changing batch mode also
 * switches diagnostic logging.
 */
#include "engine/core/Application.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/QualitySettings.h"

namespace vestrel {
namespace {
struct AppState {
    bool batch = false;
    std::filesystem::path dataPath;
    int targetFrameRate = -1;
    bool quit = false;
    bool focused = true;
    // Empty until the language is first asked for or set; Reset empties it again, which makes the
    // next query read the environment.
    std::optional<SystemLanguage> language;
};
// Built on first use, so code that runs during static initialisation still finds it constructed.
AppState& State() {
    static AppState s;
    return s;
}

// Zero for none, otherwise the signal's number. A handler may interrupt code at any point, so it
// writes this simple type and stays away from State().
volatile std::sig_atomic_t quitSignal = 0;

// Ends with the shell's code for a death by signal: 143 after SIGTERM, which is 128 + 15. _exit
// skips destructors and exit handlers, which must not run inside a signal handler.
extern "C" void OnQuitAlarm(int) { ::_exit(128 + quitSignal); }

extern "C" void OnQuitSignal(int signal) {
    if (quitSignal != 0) ::_exit(128 + signal);
    // Stored before the alarm is armed, because OnQuitAlarm builds its exit code from it.
    quitSignal = signal;
    ::alarm(1);
}

// No restart flag is set, so a blocking system call interrupted by one of these signals can return
// with EINTR.
void Handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}
}  // namespace

bool Application::isBatchMode() { return State().batch; }
void Application::SetBatchMode(bool batch) {
    State().batch = batch;
    Log::SetDiagnosticsEnabled(batch);
}

const std::filesystem::path& Application::persistentDataPath() { return State().dataPath; }
void Application::SetPersistentDataPath(std::filesystem::path path) { State().dataPath = std::move(path); }

std::filesystem::path Application::DefaultPersistentDataPath() {
    // A variable that is set but empty counts as unset, here and for HOME below.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "vestrel";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "vestrel";
    return std::filesystem::path("vestrel-data");
}

int Application::targetFrameRate() { return State().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { State().targetFrameRate = fps; }

bool Application::isFocused() { return State().focused; }
void Application::SetFocused(bool focused) { State().focused = focused; }

SystemLanguage Application::LanguageFromLocale(std::string_view locale) {
    std::string lower;
    // Drops the encoding and modifier and lowers the case. With the next steps, "zh-Hant_HK.UTF-8"
    // becomes "zh_hant_hk", code "zh" and rest "hant_hk". The cast matters because tolower is
    // undefined for negative char values.
    for (char c : locale.substr(0, locale.find_first_of(".@"))) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::replace(lower.begin(), lower.end(), '-', '_');
    std::string code = lower.substr(0, lower.find('_'));
    // Without the size check, a bare code such as "ko" would make substr start past the end and
    // throw.
    std::string rest = code.size() < lower.size() ? lower.substr(code.size() + 1) : "";
    if (code.empty()) return SystemLanguage::Unknown;
    if (code == "c" || code == "posix" || code == "en") return SystemLanguage::English;
    if (code == "zh") {
        if (rest.empty()) return SystemLanguage::Chinese;
        // These regions and the Hant script mean Traditional; any other suffix, such as "cn" or
        // "hans", falls through to Simplified.
        if (rest == "tw" || rest == "hk" || rest == "mo" || rest.starts_with("hant")) return SystemLanguage::ChineseTraditional;
        return SystemLanguage::ChineseSimplified;
    }
    static const std::pair<const char*, SystemLanguage> table[] = {
        {"ko", SystemLanguage::Korean},     {"ja", SystemLanguage::Japanese},   {"fr", SystemLanguage::French},
        {"de", SystemLanguage::German},     {"es", SystemLanguage::Spanish},    {"it", SystemLanguage::Italian},
        {"pt", SystemLanguage::Portuguese}, {"ru", SystemLanguage::Russian},    {"th", SystemLanguage::Thai},
        {"vi", SystemLanguage::Vietnamese}, {"id", SystemLanguage::Indonesian},
    };
    for (const auto& [prefix, language] : table)
        if (code == prefix) return language;
    return SystemLanguage::Unknown;
}

SystemLanguage Application::systemLanguage() {
    if (!State().language) {
        std::string_view locale;
        // The first variable that is not empty decides, even when its language turns out to be
        // unknown.
        for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
            if (const char* v = std::getenv(var); v && *v) {
                locale = v;
                break;
            }
        // No locale at all is the C locale.
        State().language = locale.empty() ? SystemLanguage::English : LanguageFromLocale(locale);
    }
    return *State().language;
}

void Application::SetSystemLanguage(SystemLanguage language) { State().language = language; }

bool Application::isAndroid() {
#ifdef __ANDROID__
    return true;
#else
    return false;
#endif
}

bool Application::isMobilePlatform() { return isAndroid(); }

// The quality record holds the one swap-interval setting, so a graphics tier and
// the app never disagree.
int Application::vSyncCount() { return QualitySettings::Current().vSyncCount; }
void Application::SetVSyncCount(int count) { QualitySettings::Current().vSyncCount = std::clamp(count, 0, 4); }

void Application::Quit() { State().quit = true; }
bool Application::QuitRequested() { return State().quit || quitSignal != 0; }
// Withdraws a request made through Quit; a signal already received still counts in QuitRequested.
void Application::ClearQuitRequest() { State().quit = false; }

void Application::InstallQuitSignals() {
    // Installed first, so that an alarm armed by an early SIGINT already finds its handler.
    Handle(SIGALRM, OnQuitAlarm);
    Handle(SIGINT, OnQuitSignal);
    Handle(SIGTERM, OnQuitSignal);
}

int Application::QuitSignal() { return quitSignal; }

void Application::Reset() {
    State() = AppState{};
    Log::SetDiagnosticsEnabled(false);
}

}  // namespace vestrel
