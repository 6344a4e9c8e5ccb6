#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "avatars/OtaManifest.h"
#include "engine/net/FrameTask.h"

namespace vestrel {

// Downloaded runners: the cache of installed runners, its manifest, and the
// checks every feed passes before anything is fetched.
class ContentOta {
public:
    // What one sync did, handed to its completion callback.
    struct SyncResult {
        bool Ok = false;
        int Added = 0;
        int Updated = 0;
        int Removed = 0;
        int TotalOta = 0;
        std::string Message;
    };
    using ProgressCallback = std::function<void(const std::string&)>;
    using CompleteCallback = std::function<void(const SyncResult&)>;
    using DataCallback = std::function<void(std::vector<std::uint8_t>)>;
    using ErrorCallback = std::function<void(const std::string&)>;

    static constexpr int CurrentGeneration = 2;
    static constexpr const char* UrlPrefKey = "vestrel.ota.manifestUrl.v1";
    static constexpr const char* CacheFolderName = "OtaRunners";
    static constexpr const char* InstalledManifestName = "installed-manifest.json";
    static constexpr std::chrono::milliseconds DownloadTimeout{12000};

    // Never resolves: a build without a content host simply finds no feed.
    static constexpr const char* DefaultManifestUrl = "https://content.vestrel.example/ota/manifest.json";

    // The feed address the player chose, or the default one.
    static std::string ManifestUrl();
    // Stores the trimmed address (the default for an empty one) and saves the store.
    static void SetManifestUrl(std::string_view url);

    // Persistent data folder / "OtaRunners", and its installed manifest.
    static std::filesystem::path CacheRoot();
    static std::filesystem::path InstalledManifestPath();

    // Registers every runner already downloaded, from local files only; an
    // empty root means CacheRoot. Returns how many were registered.
    static int LoadInstalledRunners(const std::filesystem::path& rootOverride = {});
    // Deletes every runner folder and the installed manifest, then takes the
    // downloaded runners out of the roster. Returns the folders deleted.
    static int PurgeAllLocalCache(const std::filesystem::path& rootOverride = {});
    // Registers an installed entry whose head file is present.
    static bool RegisterEntryIfPresent(const std::filesystem::path& root, const OtaRunnerEntry& entry);
    // True when every file the entry names is on disk under root with the hash
    // the entry records (a card image may be missing).
    static bool VerifyInstalled(const std::filesystem::path& root, const OtaRunnerEntry& entry);
    // The same check on the files in one folder.
    static bool VerifyFolder(const std::filesystem::path& folder, const OtaRunnerEntry& entry);
    // Writes the installed manifest so a crash at any point leaves the old one or the new one.
    static bool WriteInstalledManifest(const std::filesystem::path& root, const OtaManifest& manifest);

    // Swaps root / ".tmp-<id>" in as root / "<id>": the old folder is moved
    // aside first and deleted only once the new one is in place, so a crash at
    // any point leaves one whole folder. False, with the old folder back, on failure.
    static bool InstallRunnerFolder(const std::filesystem::path& root, std::string_view sanitizedId);
    // Finishes or undoes a swap a crash interrupted. Returns the folders put back.
    static int RecoverInterruptedInstalls(const std::filesystem::path& root);

    static std::string SanitizeId(std::string_view id);
    static std::string ComputeSha256Hex(std::string_view data);
    static std::string ResolveRelativeUrl(std::string_view manifestUrl, std::string_view relPath);
    static bool IsAbsolutePath(std::string_view path);
    // The last component of a path: the name the file is stored under.
    static std::string FileNameOf(std::string_view path);
    // A name that stays inside the runner's folder.
    static bool IsSafeFileName(std::string_view name);
    // 64 hex digits, either case, surrounding white space allowed.
    static bool IsSha256Hex(std::string_view text);
    static bool SameSha256(std::string_view expected, std::string_view actualHex);
    // Whether a file named by a feed at manifestUrl may be fetched from fileUrl.
    static bool SourceAllowed(std::string_view manifestUrl, std::string_view fileUrl);
    // Only a plain 200 carries a whole file.
    static bool IsSuccessStatus(int status) { return status == 200; }

    // Brings the cache and the roster in line with the feed at manifestUrl
    // (ManifestUrl when empty), stepped once per frame; an empty root means
    // CacheRoot. Either callback may be empty. Each runner is recorded in the
    // installed manifest as soon as it is in place, while the roster changes
    // only when the whole sync succeeds, so views and saved squads keep their
    // indices through a failure. One sync at a time: two would share the cache.
    static FrameTask SyncFromUrl(std::string manifestUrl, ProgressCallback onProgress,
                                 CompleteCallback onComplete, std::filesystem::path rootOverride = {});
    // Runs a sync of a manifest file to its end on the calling thread, for
    // tools; the game itself always syncs through SyncFromUrl.
    static SyncResult SyncFromLocalFileSync(const std::filesystem::path& manifestFilePath,
                                            const std::filesystem::path& rootOverride = {});
    // Fetches one file within DownloadTimeout and at most maxBytes; a "file://"
    // address is read only inside fileRoot (refused when it is empty). Calls
    // exactly one of the callbacks (either may be empty).
    static FrameTask DownloadBytes(std::string url, DataCallback onData, ErrorCallback onError,
                                   std::size_t maxBytes = OtaLimits::MaxHeadBytes,
                                   std::filesystem::path fileRoot = {});

    // Empty when the feed may be synced, else the failure message for the user.
    static std::string CheckFeed(const OtaManifest& feed, std::string_view manifestUrl);
};

}  // namespace vestrel
