#pragma once
#include <filesystem>
#include <string>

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

    static void Quit();
    static bool QuitRequested();
    static void ClearQuitRequest();
};

}  // namespace vestrel
