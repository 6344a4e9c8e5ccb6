#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/net/ByteResult.h"

namespace vestrel {

// "file://" addresses, read by our own code. A feed read from a folder may
// only name files inside that folder: "../" or a link leading out of it is
// refused, so a manifest cannot make the game read arbitrary local files.
class FileUrl {
public:
    // Starts with "file://", in any case.
    static bool Is(std::string_view url);
    // "file://" + the absolute path, with every byte outside the unreserved
    // set and "/" percent-encoded.
    static std::string FromPath(const std::filesystem::path& path);
    // The local path of a "file://" address with an empty or "localhost" host;
    // nothing for a malformed address (bad escapes, an encoded NUL, a remote
    // host, a relative path). A query or fragment is not part of the path.
    static std::optional<std::filesystem::path> ToPath(std::string_view url);
    // The folder that holds the file an address names, for use as a `root`.
    static std::optional<std::filesystem::path> FolderOf(std::string_view url);

    // Reads the whole file when it lies inside `root` (after links and ".."
    // are resolved) and is at most `maxBytes` long.
    static ByteResult Read(std::string_view url, const std::filesystem::path& root, std::size_t maxBytes);
};

}  // namespace vestrel
