#include "engine/core/Resources.h"

#include <algorithm>

#include "engine/core/FileUtil.h"

namespace vestrel {
namespace fs = std::filesystem;

namespace {
std::vector<fs::path>& RootList() {
    static std::vector<fs::path> roots;
    return roots;
}

std::optional<fs::path> FindInRoot(const fs::path& root, std::string_view path,
                                   std::initializer_list<std::string_view> extensions) {
    std::error_code ec;
    fs::path full = root / fs::path(std::string(path));
    if (extensions.size() == 0 && fs::is_regular_file(full, ec)) return full;
    fs::path folder = full.parent_path();
    std::string stem = full.filename().string();
    if (!fs::is_directory(folder, ec)) return std::nullopt;
    std::vector<fs::path> matches;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        fs::path name = entry.path().filename();
        if (name.stem().string() != stem || name.extension().empty()) continue;
        if (extensions.size() != 0) {
            std::string ext = name.extension().string().substr(1);
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
            // Callers write extensions with or without the dot ("png", ".png").
            auto same = [&](std::string_view e) { return (e.starts_with('.') ? e.substr(1) : e) == ext; };
            if (std::none_of(extensions.begin(), extensions.end(), same)) continue;
        }
        matches.push_back(entry.path());
    }
    if (matches.empty()) return std::nullopt;
    std::sort(matches.begin(), matches.end());
    return matches.front();
}
}  // namespace

std::filesystem::path Resources::AssetRoot() { return RootList().empty() ? fs::path() : RootList().front(); }

void Resources::SetRoots(std::vector<fs::path> roots) { RootList() = std::move(roots); }
void Resources::AddRoot(const fs::path& root) { RootList().push_back(root); }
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
