#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/SystemLanguage.h"

namespace vestrel {

// What the game may ask of the running program. The app layer fills it in.
class Application {
public:
    static bool isBatchMode();
    static void SetBatchMode(bool batch);

    static const std::filesystem::path& persistentDataPath();
    static void SetPersistentDataPath(std::filesystem::path path);
    // $XDG_DATA_HOME/vestrel, else ~/.local/share/vestrel, else ./vestrel-data.
    static std::filesystem::path DefaultPersistentDataPath();

    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    // Whether the window has the keyboard and pointer; the app layer tells
    // behaviours of changes through OnApplicationFocus.
    static bool isFocused();
    static void SetFocused(bool focused);

    // From the locale environment (LC_ALL, then LC_MESSAGES, then LANG), read
    // once; tests may set it.
    static SystemLanguage systemLanguage();
    static void SetSystemLanguage(SystemLanguage language);
    // "ko_KR.UTF-8" gives Korean; "zh_TW" ChineseTraditional; "C" and "POSIX" English.
    static SystemLanguage LanguageFromLocale(std::string_view locale);

    // Phones: Android builds; a desktop otherwise.
    static bool isMobilePlatform();
    static bool isAndroid();

    // Swap interval wanted by the game: 0 off, 1 every display refresh. The
    // app applies a change at the start of the next frame.
    static int vSyncCount();
    static void SetVSyncCount(int count);

    static void Quit();
    static bool QuitRequested();
    static void ClearQuitRequest();

    // SIGINT and SIGTERM ask the frame loop to stop; it looks between the
    // passes of a frame. A pass can run for long (a software-rendered frame at
    // the top tier), so a signal also arms a one-second alarm that ends the
    // process outright, and a second signal ends it at once. Nothing is lost:
    // every record is written atomically at the moment it changes.
    static void InstallQuitSignals();
    // The signal that asked to stop, or 0.
    static int QuitSignal();

    // Everything back as at process start (the system language read afresh).
    static void Reset();
};

}  // namespace vestrel
