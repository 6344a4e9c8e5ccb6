#include "engine/core/Resources.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <unordered_map>

#include "engine/core/FileUtil.h"

namespace vestrel {
namespace fs = std::filesystem;

namespace {
std::vector<fs::path>& RootList() {
    static std::vector<fs::path> roots;
    return roots;
}

// The files of an asset folder, listed once and kept until the folder's own
// time stamp moves (a file added, removed or renamed in it) or the roots
// change: a start-up resolves hundreds of assets in a few folders, and
// listing a folder of a few hundred files for each of them cost more than
// the look-ups themselves.
struct FolderFile {
    std::string name, stem, extension;  // extension lower case, without the dot
};
struct FolderListing {
    fs::file_time_type stamp;
    // File times tick coarsely (a few milliseconds), so a folder changed
    // just before or after it was listed may keep its stamp through a
    // change: such a listing is not trusted and is made again next time.
    bool settled = false;
    std::vector<FolderFile> files;  // regular files with an extension, by name
};
struct ListingCache {
    std::mutex lock;  // textures are resolved on a worker thread too
    std::unordered_map<std::string, FolderListing> folders;
};
ListingCache& Listings() {
    static ListingCache cache;
    return cache;
}

void ListFolder(const fs::path& folder, FolderListing& out) {
    std::error_code ec;
    out.files.clear();
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        fs::path name = entry.path().filename();
        if (name.extension().empty()) continue;
        std::string ext = name.extension().string().substr(1);
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        out.files.push_back({name.string(), name.stem().string(), std::move(ext)});
    }
    std::sort(out.files.begin(), out.files.end(),
              [](const FolderFile& a, const FolderFile& b) { return a.name < b.name; });
}

std::optional<fs::path> FindInRoot(const fs::path& root, std::string_view path,
                                   std::initializer_list<std::string_view> extensions) {
    std::error_code ec;
    fs::path full = root / fs::path(std::string(path));
    if (extensions.size() == 0 && fs::is_regular_file(full, ec)) return full;
    fs::path folder = full.parent_path();
    std::string stem = full.filename().string();
    fs::file_time_type stamp = fs::last_write_time(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) return std::nullopt;
    ListingCache& cache = Listings();
    std::lock_guard<std::mutex> held(cache.lock);
    auto [it, added] = cache.folders.try_emplace(folder.string());
    FolderListing& listing = it->second;
    if (added || !listing.settled || listing.stamp != stamp) {
        ListFolder(folder, listing);
        listing.stamp = stamp;
        listing.settled = fs::file_time_type::clock::now() - stamp > std::chrono::seconds(2);
    }
    for (const FolderFile& file : listing.files) {
        if (file.stem != stem) continue;
        // Callers write extensions with or without the dot ("png", ".png").
        auto same = [&](std::string_view e) { return (e.starts_with('.') ? e.substr(1) : e) == file.extension; };
        if (extensions.size() != 0 && std::none_of(extensions.begin(), extensions.end(), same)) continue;
        return folder / file.name;  // the first by name
    }
    return std::nullopt;
}
}  // namespace

std::filesystem::path Resources::AssetRoot() { return RootList().empty() ? fs::path() : RootList().front(); }

void Resources::SetRoots(std::vector<fs::path> roots) {
    RootList() = std::move(roots);
    ForgetListings();
}
void Resources::AddRoot(const fs::path& root) {
    RootList().push_back(root);
    ForgetListings();
}
void Resources::ForgetListings() {
    ListingCache& cache = Listings();
    std::lock_guard<std::mutex> held(cache.lock);
    cache.folders.clear();
}
const std::vector<fs::path>& Resources::Roots() { return RootList(); }

bool Resources::IsSafePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    for (const auto& part : fs::path(std::string(path))) {
        if (part == ".." || part == ".") return false;
    }
    return true;
}

std::optional<fs::path> Resources::Resolve(std::string_view path, std::initializer_list<std::string_view> extensions) {
    if (!IsSafePath(path)) return std::nullopt;
    for (const auto& root : RootList()) {
        if (auto found = FindInRoot(root, path, extensions)) return found;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    auto file = Resolve(path);
    if (!file) return std::nullopt;
    return FileUtil::ReadText(*file);
}

std::optional<std::vector<std::uint8_t>> Resources::LoadBytes(std::string_view path) {
    auto file = Resolve(path);
    if (!file) return std::nullopt;
    return FileUtil::ReadBytes(*file);
}

}  // namespace vestrel
