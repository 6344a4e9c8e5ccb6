/*
 * Syncs downloadable runners from a feed into a cache folder and puts them on the roster.
 * SyncFromUrl owns one SyncRun that its nested frame tasks share: the feed is fetched and checked,
 * the installed manifest read, old runners dropped from it, then the listed runners brought in one
 * after another before Finish updates the roster. A runner is downloaded into a .tmp- folder, read
 * back against its SHA-256 hashes and swapped in by rename, with the old folder parked under .old-
 * meanwhile. The installed manifest in the cache root records what counts as installed; it is
 * rewritten after each swap, and LoadInstalledRunners rebuilds the roster from it without a feed.
 */
#include "avatars/ContentOta.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "avatars/OtaRuntimeLog.h"
#include "engine/core/Application.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/net/Download.h"
#include "engine/net/FileUrl.h"
#include "engine/net/FrameTasks.h"
#include "engine/net/Sha256.h"
#include "engine/net/UrlPolicy.h"
#include "rules/RunnerCatalog.h"

namespace vestrel {

namespace fs = std::filesystem;

namespace {

// The result is a view into the caller's text, so it must not outlive that text.
std::string_view Trim(std::string_view s) {
    const char* space = " \t\r\n\v\f";
    auto first = s.find_first_not_of(space);
    // Text that is all whitespace has to leave here: substr throws when its start is npos.
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// Folds ASCII letters only and ignores the locale, which is enough for URL schemes and hex digits.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(s[i]) != Lower(prefix[i])) return false;
    }
    return true;
}

const char* GradeName(RunnerGrade grade) {
    switch (grade) {
        case RunnerGrade::SSR: return "SSR";
        case RunnerGrade::SR: return "SR";
        // R shares the final return, so a value outside the enum also reads as "R".
        case RunnerGrade::R: break;
    }
    return "R";
}

std::string NameOf(const OtaRunnerEntry& e) { return e.displayName.empty() ? e.id : e.displayName; }

// A file for which no digest comes back counts as a mismatch, so callers need no separate
// existence test.
bool FileHashIs(const fs::path& path, std::string_view expected) {
    auto digest = Sha256::OfFile(path);
    return digest && ContentOta::SameSha256(expected, Sha256::Hex(*digest));
}

}  // namespace

// Neither prefix can clash with a runner's own folder, because SanitizeId turns a dot into an
// underscore.
constexpr const char* TmpPrefix = ".tmp-";
constexpr const char* AsidePrefix = ".old-";

std::string ContentOta::ManifestUrl() {
    std::string stored = PlayerPrefs::GetString(UrlPrefKey, "");
    return stored.empty() ? DefaultManifestUrl : stored;
}

// Blank input stores the default address itself, not an empty string.
void ContentOta::SetManifestUrl(std::string_view url) {
    std::string_view trimmed = Trim(url);
    PlayerPrefs::SetString(UrlPrefKey, trimmed.empty() ? std::string(DefaultManifestUrl) : std::string(trimmed));
    PlayerPrefs::Save();
}

// Swaps the filled .tmp- folder in with two renames inside one root. On false the previous folder
// is still at its place or, if the way back failed too, under its .old- name. Between the renames
// the runner has no folder under its own name, which is the gap RecoverInterruptedInstalls closes.
bool ContentOta::InstallRunnerFolder(const fs::path& root, std::string_view sanitizedId) {
    std::string id(sanitizedId);
    fs::path tmp = root / (TmpPrefix + id);
    fs::path target = root / id;
    fs::path aside = root / (AsidePrefix + id);
    std::error_code ec;
    if (id.empty() || !fs::is_directory(tmp, ec)) return false;
    // A leftover .old- folder would block the rename below. If it is the only copy of the runner
    // it must be put back before this point, which is why ReadInstalled runs the recovery before
    // any install.
    fs::remove_all(aside, ec);
    bool hadOld = fs::exists(target, ec);
    if (hadOld) {
        fs::rename(target, aside, ec);
        if (ec) return false;
    }
    fs::rename(tmp, target, ec);
    if (ec) {
        // The old version goes back so that a failed swap costs nothing. Should this rename fail
        // as well, the .old- folder stays for the next recovery.
        if (hadOld) fs::rename(aside, target, ec);
        return false;
    }
    // An error here does not matter: the new folder is in place, and recovery deletes the leftover
    // later.
    fs::remove_all(aside, ec);
    return true;
}

// Settles each .old- folder by whether its runner's folder exists. The result counts only the
// folders renamed back, not the ones deleted.
int ContentOta::RecoverInterruptedInstalls(const fs::path& root) {
    int restored = 0;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return 0;
    // The paths are gathered first because the loop below renames and deletes entries of the
    // directory being listed.
    std::vector<fs::path> aside;
    for (const auto& item : fs::directory_iterator(root, ec)) {
        if (item.path().filename().string().rfind(AsidePrefix, 0) == 0) aside.push_back(item.path());
    }
    for (const fs::path& old : aside) {
        // Cuts the prefix off to get the runner's folder name: ".old-ada" loses five characters
        // and gives "ada".
        fs::path target = root / old.filename().string().substr(std::string_view(AsidePrefix).size());
        std::error_code e;
        if (fs::exists(target, e)) {
            // The new folder made it into place; only the cleanup was cut short.
            fs::remove_all(old, e);
        } else {
            fs::rename(old, target, e);
            if (!e) ++restored;
        }
    }
    return restored;
}

fs::path ContentOta::CacheRoot() { return Application::persistentDataPath() / CacheFolderName; }

fs::path ContentOta::InstalledManifestPath() { return CacheRoot() / InstalledManifestName; }

// Makes a folder name from an id, one output character per UTF-8 character. "a b" gives "a_b", and
// a two-byte letter gives a single underscore. Different ids can meet in one name, as "a.b" also
// gives "a_b"; CheckFeed refuses a feed where that happens. Changing this mapping would orphan
// folders that are already installed.
std::string ContentOta::SanitizeId(std::string_view id) {
    std::string out;
    out.reserve(id.size());
    for (unsigned char c : id) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        // A multi-byte letter is one character: its continuation bytes add nothing.
        if ((c & 0xC0) == 0x80) continue;
        out += keep ? static_cast<char>(c) : '_';
    }
    return out;
}

std::string ContentOta::ComputeSha256Hex(std::string_view data) {
    return Sha256::HexOf({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()});
}

// Only these three schemes count as absolute. Text with another scheme is treated as a relative
// path and appended to the feed's folder.
bool ContentOta::IsAbsolutePath(std::string_view path) {
    return StartsWithNoCase(path, "http://") || StartsWithNoCase(path, "https://") || StartsWithNoCase(path, "file://");
}

// Replaces the last part of the feed's address with the path. With the feed at base/feed.json,
// both m/x.png and /m/x.png give base/m/x.png, since leading slashes are dropped and do not jump
// to the host's root.
std::string ContentOta::ResolveRelativeUrl(std::string_view manifestUrl, std::string_view relPath) {
    if (IsAbsolutePath(relPath)) return std::string(relPath);
    auto slash = manifestUrl.rfind('/');
    std::string base = slash == std::string_view::npos ? std::string(manifestUrl) + "/"
                                                        : std::string(manifestUrl.substr(0, slash + 1));
    auto first = relPath.find_first_not_of('/');
    return base + std::string(first == std::string_view::npos ? std::string_view{} : relPath.substr(first));
}

// Splits at forward slashes only. A path that ends in a slash gives an empty name, and a backslash
// stays in the name; IsSafeFileName refuses both.
std::string ContentOta::FileNameOf(std::string_view path) {
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The name is joined to a runner's folder, hence the ban on dot entries and on both kinds of
// slash. A NUL would cut the name short in file calls that take C strings.
bool ContentOta::IsSafeFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || c == '\0') return false;
    }
    return true;
}

// Accepts either letter case and surrounding whitespace, so whoever compares such a text must trim
// and fold it too, as SameSha256 does.
bool ContentOta::IsSha256Hex(std::string_view text) {
    text = Trim(text);
    if (text.size() != 64) return false;
    for (char c : text) {
        char l = Lower(c);
        if (!((l >= '0' && l <= '9') || (l >= 'a' && l <= 'f'))) return false;
    }
    return true;
}

// An expected hash that is empty or malformed matches nothing, so a missing hash can never pass as
// "no check wanted".
bool ContentOta::SameSha256(std::string_view expected, std::string_view actualHex) {
    expected = Trim(expected);
    // The length test also keeps the index into actualHex in range.
    if (!IsSha256Hex(expected) || expected.size() != actualHex.size()) return false;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (Lower(expected[i]) != Lower(actualHex[i])) return false;
    }
    return true;
}

// Decides by the kinds of both addresses. A file feed may name https files, while an https feed
// may name nothing but https files.
bool ContentOta::SourceAllowed(std::string_view manifestUrl, std::string_view fileUrl) {
    using Kind = UrlPolicy::Kind;
    Kind feed = UrlPolicy::Classify(manifestUrl);
    Kind file = UrlPolicy::Classify(fileUrl);
    switch (file) {
        case Kind::Https: return feed != Kind::Refused;
        // Local files only for a feed that is itself a local file: a feed from
        // the network must never read the device's own files.
        case Kind::File: return feed == Kind::File;
        // The loopback address serves test fixtures, and only to a loopback feed.
        case Kind::LoopbackHttp: return feed == Kind::LoopbackHttp;
        case Kind::Refused: break;
    }
    return false;
}

// Returns an empty string when the feed is accepted, otherwise the first problem as text for the
// user. It touches no disk and no roster, so a refused feed leaves everything installed as it was.
std::string ContentOta::CheckFeed(const OtaManifest& feed, std::string_view manifestUrl) {
    const std::string invalid = "Invalid OTA manifest";
    if (feed.version != 1 || !feed.hasRunners) return invalid;
    if (UrlPolicy::Classify(manifestUrl) == UrlPolicy::Kind::Refused) return invalid + ": refused feed address";
    if (feed.runners.size() > OtaLimits::MaxFeedRunners) {
        return invalid + ": too many runners (at most " + std::to_string(OtaLimits::MaxFeedRunners) + ")";
    }
    std::set<std::string> folders;
    for (const OtaRunnerEntry& e : feed.runners) {
        // The sync skips these, so nothing of theirs is fetched.
        if (e.id.empty() || e.headFile.empty()) continue;
        const std::string who = invalid + ": " + NameOf(e);
        // Two entries in one folder would overwrite each other. This catches a repeated id as well
        // as different ids that sanitize alike.
        if (!folders.insert(SanitizeId(e.id)).second) return who + " shares its folder with another runner";
        if (e.textures.size() > OtaLimits::MaxTextures) {
            return who + " has too many textures (at most " + std::to_string(OtaLimits::MaxTextures) + ")";
        }
        if (!IsSha256Hex(e.sha256)) return who + " has no valid SHA-256 for its head file";

        struct Named { const std::string* path; const std::string* hash; };
        // Pairs each named file with its hash so that head, textures, card and outfit all pass
        // through the same checks below.
        std::vector<Named> files{{&e.headFile, &e.sha256}};
        for (std::size_t t = 0; t < e.textures.size(); ++t) {
            if (e.textures[t].empty()) continue;
            if (t >= e.textureSha256.size()) return who + " has no SHA-256 for texture " + e.textures[t];
            files.push_back({&e.textures[t], &e.textureSha256[t]});
        }
        if (!e.cardFile.empty()) files.push_back({&e.cardFile, &e.cardSha256});
        if (!e.outfitFile.empty()) files.push_back({&e.outfitFile, &e.outfitSha256});

        std::set<std::string> names;
        for (const Named& f : files) {
            std::string name = FileNameOf(*f.path);
            if (!IsSafeFileName(name)) return who + " names a file with an unsafe name: " + *f.path;
            // Files are stored flat under their last path part, so a/x.png and b/x.png would land
            // on the same file.
            if (!names.insert(name).second) return who + " names the file " + name + " twice";
            if (!IsSha256Hex(*f.hash)) return who + " has no valid SHA-256 for " + name;
            std::string url = ResolveRelativeUrl(manifestUrl, *f.path);
            // The resolved address is tested, not the raw path, because a relative path takes its
            // kind from the feed.
            if (!SourceAllowed(manifestUrl, url)) return who + " names a file at a refused address: " + url;
        }
    }
    return {};
}

// Returns how many folders were deleted. Loose files other than the installed manifest are left
// alone.
int ContentOta::PurgeAllLocalCache(const fs::path& rootOverride) {
    fs::path root = rootOverride.empty() ? CacheRoot() : rootOverride;
    int deleted = 0;
    try {
        std::error_code ec;
        if (fs::is_directory(root, ec)) {
            // The manifest goes first, so a purge cut short never lists a half-deleted folder.
            fs::remove(root / InstalledManifestName);
            std::vector<fs::path> folders;
            for (const auto& item : fs::directory_iterator(root)) {
                // A link to a directory is skipped, so only real folders in the root are deleted
                // and counted.
                if (item.is_directory() && !item.is_symlink()) folders.push_back(item.path());
            }
            for (const fs::path& folder : folders) {
                std::error_code e;
                fs::remove_all(folder, e);
                if (!e) ++deleted;
            }
        }
    } catch (const std::exception& e) {
        Log::Warning(std::string("OTA cache purge warning: ") + e.what());
    }
    // Runs even when the deletion failed part way, because roster entries hold paths into these
    // folders.
    RunnerCatalog::ClearOta();
    return deleted;
}

// Tests only that files exist, not their hashes; LoadInstalledRunners calls VerifyInstalled first
// for that. The head file is required.
bool ContentOta::RegisterEntryIfPresent(const fs::path& root, const OtaRunnerEntry& entry) {
    if (entry.id.empty() || entry.headFile.empty()) return false;
    std::string headName = FileNameOf(entry.headFile);
    if (!IsSafeFileName(headName)) return false;
    fs::path folder = root / SanitizeId(entry.id);
    std::error_code ec;
    fs::path head = folder / headName;
    if (!fs::exists(head, ec)) return false;

    // A missing card or outfit becomes an empty path, so it does not keep the runner off the
    // roster.
    auto optional = [&](const std::string& file) -> std::string {
        if (file.empty()) return {};
        std::string name = FileNameOf(file);
        if (!IsSafeFileName(name)) return {};
        std::error_code e;
        fs::path p = folder / name;
        return fs::exists(p, e) ? p.string() : std::string{};
    };
    RunnerGrade grade = RunnerCatalog::ParseGrade(entry.grade);
    // Without a title of its own the card is labelled from name and grade, for example "Ada [SR]".
    std::string cardTitle =
        entry.cardTitle.empty() ? entry.displayName + " [" + GradeName(grade) + "]" : entry.cardTitle;
    RunnerProfile profile(entry.id, NameOf(entry), grade, RunnerCatalog::ParseAccess(entry.access), entry.id,
                          cardTitle, "", true, true, entry.bodyBase.empty() ? "Mina" : entry.bodyBase,
                          head.string(), optional(entry.cardFile), entry.revision, optional(entry.outfitFile),
                          RunnerCatalog::ParseRole(entry.role, entry.id));
    // A negative index from the catalog is reported as not registered.
    return RunnerCatalog::RegisterOrUpdateOta(profile) >= 0;
}

bool ContentOta::VerifyInstalled(const fs::path& root, const OtaRunnerEntry& entry) {
    // An empty id would make the path below point at the cache root itself.
    if (entry.id.empty()) return false;
    return VerifyFolder(root / SanitizeId(entry.id), entry);
}

// Takes the folder rather than the root so that SyncRunner can apply the same rules to a .tmp-
// folder before the swap as VerifyInstalled applies to an installed one.
bool ContentOta::VerifyFolder(const fs::path& folder, const OtaRunnerEntry& entry) {
    if (entry.headFile.empty()) return false;
    auto check = [&](const std::string& path, const std::string& hash) {
        std::string name = FileNameOf(path);
        return IsSafeFileName(name) && FileHashIs(folder / name, hash);
    };
    if (!check(entry.headFile, entry.sha256)) return false;
    for (std::size_t t = 0; t < entry.textures.size(); ++t) {
        if (entry.textures[t].empty()) continue;
        // Entries read from the installed manifest have not been through CheckFeed, so the hash
        // list may be shorter than the texture list; a texture without a hash fails.
        if (t >= entry.textureSha256.size() || !check(entry.textures[t], entry.textureSha256[t])) return false;
    }
    // Unlike the card, a named outfit must be present and match.
    if (!entry.outfitFile.empty() && !check(entry.outfitFile, entry.outfitSha256)) return false;
    if (!entry.cardFile.empty()) {
        // A card that never arrived is allowed; one that arrived must be the right one.
        std::string name = FileNameOf(entry.cardFile);
        std::error_code ec;
        if (IsSafeFileName(name) && fs::exists(folder / name, ec) && !check(entry.cardFile, entry.cardSha256)) {
            return false;
        }
    }
    return true;
}

bool ContentOta::WriteInstalledManifest(const fs::path& root, const OtaManifest& manifest) {
    return FileUtil::WriteAtomically(root / InstalledManifestName, OtaManifestJson::Write(manifest));
}

// Returns the number of runners registered. Failures in here are thrown and end in the one handler
// below, so a damaged cache gives a warning and 0 and does not stop the caller.
int ContentOta::LoadInstalledRunners(const fs::path& rootOverride) {
    try {
        OtaRuntimeLog::Init();
        fs::path root = rootOverride.empty() ? CacheRoot() : rootOverride;
        fs::path manifestPath = root / InstalledManifestName;
        std::error_code ec;
        if (!fs::exists(manifestPath, ec)) return 0;
        FileUtil::ReadFault fault = FileUtil::ReadFault::None;
        auto text = FileUtil::ReadText(manifestPath, OtaLimits::MaxInstalledManifestBytes, &fault);
        if (fault == FileUtil::ReadFault::TooLarge)
            throw std::runtime_error("the installed manifest is larger than " +
                                     std::to_string(OtaLimits::MaxInstalledManifestBytes >> 10) + " KB");
        if (!text) throw std::runtime_error("the installed manifest cannot be read");
        std::string error;
        auto manifest = OtaManifestJson::Parse(*text, &error);
        if (!manifest) throw std::runtime_error(error);
        if (!manifest->hasRunners) return 0;
        // An older generation is wiped as a whole and waits for the next sync to refill it. A root
        // passed in by the caller is exempt and loads whatever its generation.
        if (rootOverride.empty() && manifest->generation < CurrentGeneration) {
            int purged = PurgeAllLocalCache(root);
            OtaRuntimeLog::Write("OTA_PURGE", "Purged legacy Gen " + std::to_string(manifest->generation) + " cache (" +
                                                  std::to_string(purged) + " folders)");
            return 0;
        }
        // Has to come before the loop: a runner whose folder still sits under its .old- name would
        // fail verification.
        RecoverInterruptedInstalls(root);
        int registered = 0;
        for (const OtaRunnerEntry& entry : manifest->runners) {
            if (entry.id.empty() || entry.headFile.empty()) continue;
            // A runner that fails is left off the roster but stays on disk and in the manifest.
            // The next sync runs the same check and, if the feed lists the runner, downloads it
            // again.
            if (!VerifyInstalled(root, entry)) {
                Log::Warning("OTA cache load skipped: " + NameOf(entry) + " does not match its recorded hashes");
                continue;
            }
            if (RegisterEntryIfPresent(root, entry)) ++registered;
        }
        return registered;
    } catch (const std::exception& e) {
        Log::Warning(std::string("OTA cache load skipped: ") + e.what());
        return 0;
    }
}

FrameTask ContentOta::DownloadBytes(std::string url, DataCallback onData, ErrorCallback onError, std::size_t maxBytes,
                                    fs::path fileRoot) {
    DownloadOptions options;
    options.timeout = DownloadTimeout;
    options.maxBytes = maxBytes;
    options.fileRoot = std::move(fileRoot);
    return Download::Bytes(std::move(url), std::move(options), std::move(onData), std::move(onError));
}

namespace {

// One sync's working state, kept in the outer task so a failure anywhere can
// still report what was reached.
struct SyncRun {
    std::string url;
    fs::path root;
    // The folder a file feed may read from; left empty for a network feed.
    fs::path fileRoot;
    ContentOta::ProgressCallback onProgress;
    OtaManifest feed;
    // The installed runners by id, in the order the installed manifest lists them.
    std::vector<OtaRunnerEntry> installed;
    // Generation of the installed manifest. It stays 0 when there is none, so a feed with a
    // positive generation then counts as newer.
    int localGeneration = 0;
    int added = 0;
    int updated = 0;
    // Folders counted by a reset plus stale runners. Anything above 0 also makes Finish clear the
    // roster before registering.
    int removed = 0;
    // The ids already in the roster that a successful sync keeps in place.
    std::vector<std::string> rosterBase;
    // Set by Fail and by Finish. SyncSteps stops when a runner has set it, and SyncFromUrl turns a
    // run that ends without it into a failure.
    bool finished = false;
    ContentOta::SyncResult result;

    void Progress(const std::string& text) const {
        if (onProgress) onProgress(text);
    }
    // Replaces the whole result. Pass withCounts once runners may have been installed, because
    // those stay installed although the sync failed.
    void Fail(std::string message, bool withCounts) {
        result = {};
        result.Ok = false;
        if (withCounts) {
            result.Added = added;
            result.Updated = updated;
        }
        result.TotalOta = RunnerCatalog::OtaCount();
        result.Message = std::move(message);
        finished = true;
    }
    // The pointer goes into the vector and dies when installed grows or is replaced.
    OtaRunnerEntry* Installed(const std::string& id) {
        auto it = std::find_if(installed.begin(), installed.end(), [&](const OtaRunnerEntry& e) { return e.id == id; });
        return it == installed.end() ? nullptr : &*it;
    }
    OtaManifest InstalledManifest() const {
        OtaManifest m;
        m.version = 1;
        // The generation never goes back. If a feed with generation 0 lowered a stored 7, the next
        // feed with 7 would look new and clear the cache again.
        m.generation = std::max(feed.generation, localGeneration);
        m.updatedAt = feed.updatedAt;
        m.runners = installed;
        m.hasRunners = true;
        return m;
    }
};

// Built-in runners hold the first BuiltInCount places of the catalog.
bool IsBuiltInId(const std::string& id) {
    int index = RunnerCatalog::FindIndex(id);
    return index >= 0 && index < RunnerCatalog::BuiltInCount;
}

// Whether `id` gets a roster place when the installed runners are registered
// in order over `base` at the end of the sync, as the roster would take them.
bool WouldRegister(const std::vector<std::string>& base, const std::vector<OtaRunnerEntry>& installed,
                   const std::string& id) {
    // Plays the registration through on a copy, so the real roster is untouched.
    std::vector<std::string> roster = base;
    for (const OtaRunnerEntry& e : installed) {
        bool fits = IsBuiltInId(e.id) || std::find(roster.begin(), roster.end(), e.id) != roster.end();
        // Earlier runners take the free places. With 4 built-in, a limit of 6 and one id in base,
        // the first new id fits as 4 + 1 < 6, and the second does not as 4 + 2 is not below 6.
        if (!fits && RunnerCatalog::IsSafeOtaId(e.id) &&
            RunnerCatalog::BuiltInCount + static_cast<int>(roster.size()) < RunnerCatalog::MaxRoster) {
            roster.push_back(e.id);
            fits = true;
        }
        if (e.id == id) return fits;
    }
    return false;
}

// One download to its end: the bytes, or the reason there are none.
FrameTask Fetch(const SyncRun& run, std::string url, std::size_t cap, ByteResult* out) {
    // The callbacks write to this task's locals and to the caller's result by reference. That
    // works because both frames stay suspended, not destroyed, while the download is being
    // yielded.
    bool arrived = false;
    *out = ByteResult::Fail("no reply");
    co_yield ContentOta::DownloadBytes(
        url,
        [&](std::vector<std::uint8_t> bytes) {
            *out = ByteResult::Of(std::move(bytes));
            arrived = true;
        },
        [&](const std::string& error) { *out = ByteResult::Fail(error); },
        cap, run.fileRoot);
    // A reply without content counts as a failure, so an ok result holds at least one byte.
    if (arrived && out->bytes.empty()) *out = ByteResult::Fail("the file is empty");
}

// Borrows the bytes, so the vector must outlive the view.
std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool WriteInto(const fs::path& folder, const std::string& path, const std::vector<std::uint8_t>& bytes) {
    return FileUtil::WriteAtomically(folder / ContentOta::FileNameOf(path), std::span<const std::uint8_t>(bytes));
}

// The feed, fetched and checked; *ok stays false when the sync ended here.
FrameTask FetchFeed(SyncRun& run, bool* ok) {
    *ok = false;
    run.Progress("Checking OTA feed...");
    OtaRuntimeLog::Write("OTA", "Sync start: " + run.url);
    ByteResult got;
    co_yield Fetch(run, run.url, OtaLimits::MaxManifestBytes, &got);
    if (!got.ok()) {
        OtaRuntimeLog::Write("OTA_ERR", "Offline: " + got.error);
        run.Fail("OTA offline: " + got.error, false);
        co_return;
    }
    std::string error;
    auto feed = OtaManifestJson::Parse(AsText(got.bytes), &error);
    if (!feed) {
        run.Fail("OTA parse error: " + error, false);
        co_return;
    }
    // Everything after this step relies on what CheckFeed established, so the feed enters the run
    // only once it has passed.
    std::string refusal = ContentOta::CheckFeed(*feed, run.url);
    if (!refusal.empty()) {
        run.Fail(refusal, false);
        co_return;
    }
    run.feed = std::move(*feed);
    *ok = true;
}

// What is installed, after finishing any install a crash cut short.
void ReadInstalled(SyncRun& run) {
    ContentOta::RecoverInterruptedInstalls(run.root);
    fs::path path = run.root / ContentOta::InstalledManifestName;
    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    auto text = FileUtil::ReadText(path, OtaLimits::MaxInstalledManifestBytes);
    // An unreadable or unparsable list is treated as nothing installed, and the sync then rebuilds
    // it from the feed.
    if (!text) return;
    auto manifest = OtaManifestJson::Parse(*text, nullptr);
    if (!manifest) return;
    run.localGeneration = manifest->generation;
    for (const OtaRunnerEntry& e : manifest->runners) {
        if (e.id.empty()) continue;
        // When an id is listed twice the later entry wins but keeps the first one's position,
        // since the order decides who gets a roster place.
        if (OtaRunnerEntry* known = run.Installed(e.id)) {
            *known = e;
        } else {
            run.installed.push_back(e);
        }
    }
}

std::vector<fs::path> SubFolders(const fs::path& root) {
    std::vector<fs::path> folders;
    std::error_code ec;
    // Uses increment(ec) because the ++ of a range-for throws on error. An error ends the walk
    // with the folders found so far.
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) folders.push_back(it->path());
    }
    return folders;
}

// A due cache reset, and the runners the feed no longer lists.
// The roster is left as it is until the sync succeeds, and so are the old
// folders its entries point at: the installed manifest forgets them at once,
// and they are deleted only when the sync has succeeded.
void DropOldRunners(SyncRun& run) {
    const OtaManifest& feed = run.feed;
    // A feed generation of 3 over a local 2 resets, 3 over 3 does not, and 0 never resets without
    // the resetCache flag.
    bool reset = feed.resetCache || (feed.generation > 0 && feed.generation > run.localGeneration);
    std::size_t folders = SubFolders(run.root).size();
    if (reset && (!run.installed.empty() || folders > 0)) {
        // A reset counts folders, not runners, so leftovers of a cut sync are included. The list
        // is emptied next, so the stale count below adds nothing on top.
        run.removed += static_cast<int>(folders);
        run.installed.clear();
        // The empty list already carries the new generation, so a sync cut short after this point
        // does not reset again on generation alone.
        ContentOta::WriteInstalledManifest(run.root, run.InstalledManifest());
    }
    auto inFeed = [&](const std::string& id) {
        return std::any_of(feed.runners.begin(), feed.runners.end(), [&](const OtaRunnerEntry& e) { return e.id == id; });
    };
    // remove_if keeps the order of the runners that stay, and that order is also the registration
    // order.
    auto stale = std::remove_if(run.installed.begin(), run.installed.end(),
                                [&](const OtaRunnerEntry& e) { return !inFeed(e.id); });
    run.removed += static_cast<int>(run.installed.end() - stale);
    run.installed.erase(stale, run.installed.end());
    // With nothing removed, the downloaded runners now on the roster keep their places. Otherwise
    // Finish clears the roster, so the base stays empty and the places are counted afresh.
    if (run.removed == 0) {
        for (int i = RunnerCatalog::BuiltInCount; i < RunnerCatalog::Count(); ++i) {
            run.rosterBase.push_back(RunnerCatalog::All()[i].Id());
        }
    }
}

// Kept apart because SyncRunner forgives the first two failures for a card, but not a failed
// write.
enum class FileFate { Saved, FetchFailed, Mismatch, NotSaved };

// One file of a runner, fetched, checked against its hash and written into
// the runner's temporary folder under its file name.
FrameTask FetchInto(const SyncRun& run, const fs::path& tmp, const std::string& path, const std::string& sha256,
                    std::size_t cap, FileFate* fate, std::string* error) {
    // The hash is taken from the bytes in memory, so a file that does not match is never written.
    ByteResult got;
    co_yield Fetch(run, ContentOta::ResolveRelativeUrl(run.url, path), cap, &got);
    *error = got.error;
    if (!got.ok()) {
        *fate = FileFate::FetchFailed;
    } else if (!ContentOta::SameSha256(sha256, ContentOta::ComputeSha256Hex(AsText(got.bytes)))) {
        *fate = FileFate::Mismatch;
    } else {
        *fate = WriteInto(tmp, path, got.bytes) ? FileFate::Saved : FileFate::NotSaved;
    }
}

// One feed entry: downloaded into its temporary folder, checked,
// swapped in, and recorded in the installed manifest at once.
FrameTask SyncRunner(SyncRun& run, const OtaRunnerEntry& entry, std::size_t index) {
    const std::string sid = ContentOta::SanitizeId(entry.id);
    const std::string name = entry.displayName.empty() ? entry.id : entry.displayName;
    OtaRunnerEntry* known = run.Installed(entry.id);
    // Skips a runner whose revision is not behind the feed's and whose files still match. The
    // check uses the installed entry because its hashes describe the files on disk. Installed
    // revision 5 against feed revision 4 is left alone, while a damaged folder is fetched again
    // even at an equal revision.
    if (known && known->revision >= entry.revision && ContentOta::VerifyInstalled(run.root, *known)) co_return;

    // Works on a copy so that run.installed describes what is on disk until the swap has
    // succeeded. An update replaces its entry in place and so keeps its turn in the registration
    // order.
    std::vector<OtaRunnerEntry> planned = run.installed;
    if (known) {
        *std::find_if(planned.begin(), planned.end(), [&](const OtaRunnerEntry& e) { return e.id == entry.id; }) = entry;
    } else {
        planned.push_back(entry);
    }
    // Asked before any download, so no data is spent on a runner the roster would refuse. Such a
    // runner is skipped and does not fail the sync.
    if (!WouldRegister(run.rosterBase, planned, entry.id)) {
        Log::Warning("OTA runner not downloaded: the roster has no place for " + name);
        co_return;
    }

    run.Progress("Downloading " + entry.displayName + " [" + entry.grade + "] (" + std::to_string(index + 1) + "/" +
                 std::to_string(run.feed.runners.size()) + ")...");
    // Must be the same name InstallRunnerFolder builds from TmpPrefix, or the swap finds nothing
    // to install.
    fs::path tmp = run.root / (".tmp-" + sid);
    std::error_code ec;
    // Clears what a cut sync may have left, so files of an earlier attempt cannot mix with this
    // one.
    fs::remove_all(tmp, ec);
    fs::create_directories(tmp, ec);
    if (ec) {
        run.Fail("Could not prepare " + name + ": " + ec.message(), true);
        co_return;
    }
    // Any way out before the swap takes the temporary folder with it.
    auto failHere = [&](std::string message) {
        std::error_code e;
        fs::remove_all(tmp, e);
        run.Fail(std::move(message), true);
    };
    // The message for a file that did not make it; a fetch error is worded per kind of file.
    auto problem = [&](FileFate fate, const std::string& fetchFailed) {
        if (fate == FileFate::FetchFailed) return fetchFailed;
        if (fate == FileFate::Mismatch) return "Checksum mismatch for " + name;
        return "Could not save " + name;
    };
    FileFate fate = FileFate::Saved;
    std::string error;
    co_yield FetchInto(run, tmp, entry.headFile, entry.sha256, OtaLimits::MaxHeadBytes, &fate, &error);
    if (fate != FileFate::Saved) co_return failHere(problem(fate, "Failed " + name + ": " + error));
    for (std::size_t t = 0; t < entry.textures.size(); ++t) {
        if (entry.textures[t].empty()) continue;
        // The hash needs no bounds test here, because CheckFeed refused any feed with a named
        // texture beyond the hash list.
        co_yield FetchInto(run, tmp, entry.textures[t], entry.textureSha256[t], OtaLimits::MaxTextureBytes, &fate, &error);
        if (fate != FileFate::Saved) co_return failHere(problem(fate, "Texture failed for " + name + ": " + error));
    }
    if (!entry.cardFile.empty()) {
        co_yield FetchInto(run, tmp, entry.cardFile, entry.cardSha256, OtaLimits::MaxImageBytes, &fate, &error);
        // The card is optional: one that fails or does not match is left out.
        if (fate == FileFate::NotSaved) co_return failHere(problem(fate, error));
    }
    if (!entry.outfitFile.empty()) {
        co_yield FetchInto(run, tmp, entry.outfitFile, entry.outfitSha256, OtaLimits::MaxImageBytes, &fate, &error);
        if (fate != FileFate::Saved) co_return failHere(problem(fate, "Outfit failed for " + name + ": " + error));
    }

    // What was written is read back before it replaces anything.
    if (!ContentOta::VerifyFolder(tmp, entry)) co_return failHere("Checksum mismatch for " + name);
    // The swap comes before the manifest is saved. If the sync is cut between the two, the old
    // record no longer fits the new files, or there is no record at all, and the next sync fetches
    // the runner again.
    if (!ContentOta::InstallRunnerFolder(run.root, sid)) co_return failHere("Could not install " + name);
    // Noted before the next line replaces the vector that known points into.
    bool wasInstalled = known != nullptr;
    run.installed = std::move(planned);
    if (!ContentOta::WriteInstalledManifest(run.root, run.InstalledManifest())) {
        run.Fail("Could not save the list of installed runners", true);
        co_return;
    }
    (wasInstalled ? run.updated : run.added) += 1;
}

// Every folder the installed manifest does not name: stale runners, and
// whatever an interrupted sync left behind.
void SweepUnlisted(const SyncRun& run) {
    // Folders are compared by sanitized name. Names starting with .tmp- or .old- can never be in
    // this set, so their leftovers go too; this must therefore not run while an install is under
    // way.
    std::set<std::string> keep;
    for (const OtaRunnerEntry& e : run.installed) keep.insert(ContentOta::SanitizeId(e.id));
    for (const fs::path& folder : SubFolders(run.root)) {
        std::error_code ec;
        if (!keep.count(folder.filename().string())) fs::remove_all(folder, ec);
    }
}

// The installed manifest, the roster and the message, once every runner is in place.
void Finish(SyncRun& run) {
    // The list is saved before anything is deleted. If that fails, the old folders remain and the
    // roster entries pointing at them still work.
    if (!ContentOta::WriteInstalledManifest(run.root, run.InstalledManifest())) {
        run.Fail("Could not save the list of installed runners", true);
        return;
    }
    SweepUnlisted(run);
    // Clearing comes before registering, so removed runners give up their places to the ones
    // registered next.
    if (run.removed > 0) RunnerCatalog::ClearOta();
    // Registers in list order, the order WouldRegister assumed when it judged whether a runner had
    // a place.
    for (const OtaRunnerEntry& e : run.installed) ContentOta::RegisterEntryIfPresent(run.root, e);

    std::string message;
    // Two new, one updated and three removed read "OTA synced: +2 new, 1 updated, -3 cleared".
    if (run.added > 0 || run.updated > 0) {
        message = "OTA synced: +" + std::to_string(run.added) + " new";
        if (run.updated >= 1) message += ", " + std::to_string(run.updated) + " updated";
        if (run.removed >= 1) message += ", -" + std::to_string(run.removed) + " cleared";
    } else if (run.removed >= 1) {
        message = "OTA cleared " + std::to_string(run.removed) + " legacy runner(s) (fresh slate)";
    } else {
        message = "OTA up to date (" + std::to_string(RunnerCatalog::OtaCount()) + " downloaded)";
    }
    OtaRuntimeLog::Write("OTA_OK", message);
    run.result = {true, run.added, run.updated, run.removed, RunnerCatalog::OtaCount(), message};
    run.finished = true;
}

// The order matters: a feed that fails leaves the cache untouched, and DropOldRunners needs the
// list and generation that ReadInstalled loads.
FrameTask SyncSteps(SyncRun& run) {
    bool ok = false;
    co_yield FetchFeed(run, &ok);
    if (!ok) co_return;
    ReadInstalled(run);
    DropOldRunners(run);
    for (std::size_t i = 0; i < run.feed.runners.size(); ++i) {
        const OtaRunnerEntry& entry = run.feed.runners[i];
        // Must skip the same entries as CheckFeed, since those went through none of its file
        // checks.
        if (entry.id.empty() || entry.headFile.empty()) continue;
        co_yield SyncRunner(run, entry, i);
        // One failed runner ends the sync with its message; runners finished before it stay
        // installed and recorded.
        if (run.finished) co_return;
        // A feed of local files never waits: one runner per frame keeps the frame short.
        co_yield NextFrame{};
    }
    Finish(run);
}

}  // namespace

FrameTask ContentOta::SyncFromUrl(std::string manifestUrl, ProgressCallback onProgress, CompleteCallback onComplete,
                                  std::filesystem::path rootOverride) {
    // Lives in this task's frame, and the nested tasks hold references to it, so the frame must
    // last until they have ended.
    SyncRun run;
    run.url = std::string(Trim(manifestUrl));
    if (run.url.empty()) run.url = ManifestUrl();
    run.root = rootOverride.empty() ? CacheRoot() : rootOverride;
    run.onProgress = std::move(onProgress);
    // A file feed may read files beside it and nowhere else.
    if (FileUrl::Is(run.url)) run.fileRoot = FileUrl::FolderOf(run.url).value_or(fs::path{});
    bool crashed = false;
    std::string what;
    try {
        std::error_code ec;
        fs::create_directories(run.root, ec);
        co_yield SyncSteps(run);
    } catch (const std::exception& e) {
        crashed = true;
        what = e.what();
    }
    // A file operation that threw still ends the sync, so its caller leaves its busy state.
    if (crashed) run.Fail("OTA sync failed: " + what, true);
    // Makes sure the caller gets a failure and not an unset result if the steps stopped without
    // reporting one.
    if (!run.finished) run.Fail("OTA sync failed", true);
    // Called after success and failure alike, as the last step.
    if (onComplete) onComplete(run.result);
}

// Runs the same sync but blocks the caller until it ends, without progress messages.
ContentOta::SyncResult ContentOta::SyncFromLocalFileSync(const fs::path& manifestFilePath, const fs::path& rootOverride) {
    std::error_code ec;
    fs::path full = fs::absolute(manifestFilePath, ec);
    if (ec) full = manifestFilePath;
    // The lambda writes here by reference, which works because the task is driven inside this
    // function. If the completion callback has not run, the default result is returned.
    SyncResult stored;
    FrameTask task = SyncFromUrl(FileUrl::FromPath(full.lexically_normal()), nullptr,
                                 [&](const SyncResult& result) { stored = result; }, rootOverride);
    // File feeds never wait on the network; the limit only guards a feed that names https files.
    FrameTasks::RunToCompletion(task, std::chrono::minutes(10));
    return stored;
}

}  // namespace vestrel
