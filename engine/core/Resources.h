#pragma once
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vestrel {

// Assets by path without extension ("GwangalliCourses", "Jongno/Survey"),
// searched in the asset roots in order. A missing asset gives nothing; the
// caller decides whether that is an error.
class Resources {
public:
    static void SetRoots(std::vector<std::filesystem::path> roots);
    static void AddRoot(const std::filesystem::path& root);
    static const std::vector<std::filesystem::path>& Roots();
    // The folder of the packaged files themselves (the first root), for assets
    // that are read as plain files rather than loaded, such as a video; empty
    // before any root is set.
    static std::filesystem::path AssetRoot();

    // The file for an asset path: an exact file name first, then the first file
    // (by name) whose name is the path plus one of the extensions (all when empty).
    // Absolute paths and paths that climb out of a root ("..") are refused.
    static std::optional<std::filesystem::path> Resolve(std::string_view path,
                                                        std::initializer_list<std::string_view> extensions = {});

    static std::optional<std::string> LoadText(std::string_view path);
    static std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view path);

    static bool IsSafePath(std::string_view path);

    // Folder listings are kept between look-ups (listed again when a
    // folder's time stamp moves, and every time while it is recent);
    // setting or adding roots forgets them.
    static void ForgetListings();
};

}  // namespace vestrel
