#include "avatars/ContentOta.h"

#include <set>
#include <system_error>

#include "avatars/OtaRuntimeLog.h"
#include "engine/core/Application.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/net/FileUrl.h"
#include "engine/net/Sha256.h"
#include "engine/net/UrlPolicy.h"
#include "rules/RunnerCatalog.h"

namespace vestrel {

namespace fs = std::filesystem;

namespace {

std::string_view Trim(std::string_view s) {
    const char* space = " \t\r\n\v\f";
    auto first = s.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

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
        case RunnerGrade::R: break;
    }
    return "R";
}

std::string NameOf(const OtaRunnerEntry& e) { return e.displayName.empty() ? e.id : e.displayName; }

bool FileHashIs(const fs::path& path, std::string_view expected) {
    auto digest = Sha256::OfFile(path);
    return digest && ContentOta::SameSha256(expected, Sha256::Hex(*digest));
}

}  // namespace

constexpr const char* TmpPrefix = ".tmp-";
constexpr const char* AsidePrefix = ".old-";

std::string ContentOta::ManifestUrl() {
    std::string stored = PlayerPrefs::GetString(UrlPrefKey, "");
    return stored.empty() ? DefaultManifestUrl : stored;
}

void ContentOta::SetManifestUrl(std::string_view url) {
    std::string_view trimmed = Trim(url);
    PlayerPrefs::SetString(UrlPrefKey, trimmed.empty() ? std::string(DefaultManifestUrl) : std::string(trimmed));
    PlayerPrefs::Save();
}

bool ContentOta::InstallRunnerFolder(const fs::path& root, std::string_view sanitizedId) {
    std::string id(sanitizedId);
    fs::path tmp = root / (TmpPrefix + id);
    fs::path target = root / id;
    fs::path aside = root / (AsidePrefix + id);
    std::error_code ec;
    if (id.empty() || !fs::is_directory(tmp, ec)) return false;
    fs::remove_all(aside, ec);
    bool hadOld = fs::exists(target, ec);
    if (hadOld) {
        fs::rename(target, aside, ec);
        if (ec) return false;
    }
    fs::rename(tmp, target, ec);
    if (ec) {
        if (hadOld) fs::rename(aside, target, ec);
        return false;
    }
    fs::remove_all(aside, ec);
    return true;
}

int ContentOta::RecoverInterruptedInstalls(const fs::path& root) {
    int restored = 0;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return 0;
    std::vector<fs::path> aside;
    for (const auto& item : fs::directory_iterator(root, ec)) {
        if (item.path().filename().string().rfind(AsidePrefix, 0) == 0) aside.push_back(item.path());
    }
    for (const fs::path& old : aside) {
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

bool ContentOta::IsAbsolutePath(std::string_view path) {
    return StartsWithNoCase(path, "http://") || StartsWithNoCase(path, "https://") || StartsWithNoCase(path, "file://");
}

std::string ContentOta::ResolveRelativeUrl(std::string_view manifestUrl, std::string_view relPath) {
    if (IsAbsolutePath(relPath)) return std::string(relPath);
    auto slash = manifestUrl.rfind('/');
    std::string base = slash == std::string_view::npos ? std::string(manifestUrl) + "/"
                                                        : std::string(manifestUrl.substr(0, slash + 1));
    auto first = relPath.find_first_not_of('/');
    return base + std::string(first == std::string_view::npos ? std::string_view{} : relPath.substr(first));
}

std::string ContentOta::FileNameOf(std::string_view path) {
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool ContentOta::IsSafeFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || c == '\0') return false;
    }
    return true;
}

bool ContentOta::IsSha256Hex(std::string_view text) {
    text = Trim(text);
    if (text.size() != 64) return false;
    for (char c : text) {
        char l = Lower(c);
        if (!((l >= '0' && l <= '9') || (l >= 'a' && l <= 'f'))) return false;
    }
    return true;
}

bool ContentOta::SameSha256(std::string_view expected, std::string_view actualHex) {
    expected = Trim(expected);
    if (!IsSha256Hex(expected) || expected.size() != actualHex.size()) return false;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (Lower(expected[i]) != Lower(actualHex[i])) return false;
    }
    return true;
}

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
        if (!folders.insert(SanitizeId(e.id)).second) return who + " shares its folder with another runner";
        if (e.textures.size() > OtaLimits::MaxTextures) {
            return who + " has too many textures (at most " + std::to_string(OtaLimits::MaxTextures) + ")";
        }
        if (!IsSha256Hex(e.sha256)) return who + " has no valid SHA-256 for its head file";

        struct Named { const std::string* path; const std::string* hash; };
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
            if (!names.insert(name).second) return who + " names the file " + name + " twice";
            if (!IsSha256Hex(*f.hash)) return who + " has no valid SHA-256 for " + name;
            std::string url = ResolveRelativeUrl(manifestUrl, *f.path);
            if (!SourceAllowed(manifestUrl, url)) return who + " names a file at a refused address: " + url;
        }
    }
    return {};
}

int ContentOta::PurgeAllLocalCache(const fs::path& rootOverride) {
    fs::path root = rootOverride.empty() ? CacheRoot() : rootOverride;
    int deleted = 0;
    try {
        std::error_code ec;
        if (fs::is_directory(root, ec)) {
            std::vector<fs::path> folders;
            for (const auto& item : fs::directory_iterator(root)) {
                if (item.is_directory() && !item.is_symlink()) folders.push_back(item.path());
            }
            for (const fs::path& folder : folders) {
                std::error_code e;
                fs::remove_all(folder, e);
                if (!e) ++deleted;
            }
            fs::remove(root / InstalledManifestName);
        }
    } catch (const std::exception& e) {
        Log::Warning(std::string("OTA cache purge warning: ") + e.what());
    }
    RunnerCatalog::ClearOta();
    return deleted;
}

bool ContentOta::RegisterEntryIfPresent(const fs::path& root, const OtaRunnerEntry& entry) {
    if (entry.id.empty() || entry.headFile.empty()) return false;
    std::string headName = FileNameOf(entry.headFile);
    if (!IsSafeFileName(headName)) return false;
    fs::path folder = root / SanitizeId(entry.id);
    std::error_code ec;
    fs::path head = folder / headName;
    if (!fs::exists(head, ec)) return false;

    auto optional = [&](const std::string& file) -> std::string {
        if (file.empty()) return {};
        std::string name = FileNameOf(file);
        if (!IsSafeFileName(name)) return {};
        std::error_code e;
        fs::path p = folder / name;
        return fs::exists(p, e) ? p.string() : std::string{};
    };
    RunnerGrade grade = RunnerCatalog::ParseGrade(entry.grade);
    std::string cardTitle =
        entry.cardTitle.empty() ? entry.displayName + " [" + GradeName(grade) + "]" : entry.cardTitle;
    RunnerProfile profile(entry.id, NameOf(entry), grade, RunnerCatalog::ParseAccess(entry.access), entry.id,
                          cardTitle, "", true, true, entry.bodyBase.empty() ? "Mina" : entry.bodyBase,
                          head.string(), optional(entry.cardFile), entry.revision, optional(entry.outfitFile),
                          RunnerCatalog::ParseRole(entry.role, entry.id));
    return RunnerCatalog::RegisterOrUpdateOta(profile) >= 0;
}

bool ContentOta::VerifyInstalled(const fs::path& root, const OtaRunnerEntry& entry) {
    if (entry.id.empty() || entry.headFile.empty()) return false;
    fs::path folder = root / SanitizeId(entry.id);
    auto check = [&](const std::string& path, const std::string& hash) {
        std::string name = FileNameOf(path);
        return IsSafeFileName(name) && FileHashIs(folder / name, hash);
    };
    if (!check(entry.headFile, entry.sha256)) return false;
    for (std::size_t t = 0; t < entry.textures.size(); ++t) {
        if (entry.textures[t].empty()) continue;
        if (t >= entry.textureSha256.size() || !check(entry.textures[t], entry.textureSha256[t])) return false;
    }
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

int ContentOta::LoadInstalledRunners(const fs::path& rootOverride) {
    try {
        OtaRuntimeLog::Init();
        fs::path root = rootOverride.empty() ? CacheRoot() : rootOverride;
        fs::path manifestPath = root / InstalledManifestName;
        std::error_code ec;
        if (!fs::exists(manifestPath, ec)) return 0;
        auto text = FileUtil::ReadText(manifestPath);
        if (!text) throw std::runtime_error("the installed manifest cannot be read");
        std::string error;
        auto manifest = OtaManifestJson::Parse(*text, &error);
        if (!manifest) throw std::runtime_error(error);
        if (!manifest->hasRunners) return 0;
        if (rootOverride.empty() && manifest->generation < CurrentGeneration) {
            int purged = PurgeAllLocalCache(root);
            OtaRuntimeLog::Write("OTA_PURGE", "Purged legacy Gen " + std::to_string(manifest->generation) + " cache (" +
                                                  std::to_string(purged) + " folders)");
            return 0;
        }
        RecoverInterruptedInstalls(root);
        int registered = 0;
        for (const OtaRunnerEntry& entry : manifest->runners) {
            if (entry.id.empty() || entry.headFile.empty()) continue;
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

// Not wired to the network yet: every sync reports that nothing was fetched.
FrameTask ContentOta::SyncFromUrl(std::string manifestUrl, ProgressCallback onProgress,
                                  CompleteCallback onComplete, std::filesystem::path rootOverride) {
    (void)manifestUrl;
    (void)onProgress;
    (void)rootOverride;
    SyncResult result;
    result.Message = "Runner downloads are not available in this build.";
    if (onComplete) onComplete(result);
    co_return;
}

}  // namespace vestrel
