#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"

using namespace vestrel;
namespace fs = std::filesystem;

namespace {

struct Progress {
    volatile int started;  // the value being saved
    volatile int saved;    // the last value whose save returned
};

std::string BlobFor(int n) { return std::string(static_cast<std::size_t>(200 + n % 3000), static_cast<char>('a' + n % 26)); }

[[noreturn]] void ChangeAndSaveForEver(const fs::path& file, Progress* progress) {
    PrefsStore store(file);
    for (int n = store.GetInt("n", 0) + 1;; ++n) {
        store.SetInt("n", n);
        store.SetString("blob", BlobFor(n));
        progress->started = n;
        store.Save();
        progress->saved = n;
    }
}

}  // namespace

// A process killed at any instant while it changes and saves the store leaves
// a store that loads and holds either the last saved state or the one being
// saved: never a torn or empty file.
TEST(PrefsCrashConsistency, KilledWhileSavingTheStoreLoadsTheLastOrTheNextState) {
    const fs::path dir = fs::temp_directory_path() / ("vestrel-kill-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "prefs.json";
    auto* progress = static_cast<Progress*>(
        ::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(progress, MAP_FAILED);
    std::mt19937 random(12345);
    int last = 0;
    for (int kill = 0; kill < 300; ++kill) {
        progress->started = last;
        progress->saved = last;
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Log::SetConsoleEnabled(false);
            ChangeAndSaveForEver(file, progress);
        }
        // Let one save land first, so every kill falls among later saves
        // however slow the machine is; then kill at a random instant.
        for (int wait = 0; progress->saved <= last && wait < 5000; ++wait) ::usleep(1000);
        ::usleep(std::uniform_int_distribution<int>(0, 3000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        int warnings = 0;
        int id = Log::AddListener([&](LogLevel level, const std::string&) { warnings += level != LogLevel::Info; });
        PrefsStore store(file);
        Log::RemoveListener(id);
        ASSERT_EQ(warnings, 0) << "kill " << kill;
        const int n = store.GetInt("n", 0);
        ASSERT_TRUE(n == progress->saved || n == progress->started)
            << "kill " << kill << ": loaded " << n << ", saved " << progress->saved << ", saving " << progress->started;
        ASSERT_EQ(store.GetString("blob", n == 0 ? "" : "missing"), n == 0 ? "" : BlobFor(n)) << "kill " << kill;
        ASSERT_GT(n, last) << "kill " << kill << ": no save landed";
        last = n;
    }
    ::munmap(progress, sizeof(Progress));
    fs::remove_all(dir);
}
