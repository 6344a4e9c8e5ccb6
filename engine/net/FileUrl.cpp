#include "engine/net/FileUrl.h"

#include <fstream>
#include <strings.h>

namespace vestrel {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view Prefix = "file://";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Fails on a cut-off or non-hex escape. "%2F" becomes 2 * 16 + 15 = 47, a slash. A decoded NUL is
// refused because it would end the path early in system calls.
std::optional<std::string> PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        int hi = HexValue(text[i + 1]);
        int lo = HexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        char c = static_cast<char>(hi * 16 + lo);
        if (c == '\0') return std::nullopt;
        out += c;
        i += 2;
    }
    return out;
}

// Compares text only, so both paths must already be canonical. For folder /a/b, /a/b/x gives "x"
// and passes, while /a/bc/x gives "../bc/x" and fails, though a plain prefix test would accept it.
// The folder itself gives "." and fails.
bool Inside(const fs::path& file, const fs::path& folder) {
    fs::path rel = file.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

}  // namespace

bool FileUrl::Is(std::string_view url) {
    // The length test must come first: a string_view need not end in NUL, and strncasecmp could
    // read past it.
    return url.size() >= Prefix.size() && strncasecmp(url.data(), Prefix.data(), Prefix.size()) == 0;
}

std::string FileUrl::FromPath(const fs::path& path) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string out(Prefix);
    // The unsigned type keeps c >> 4 within 0 to 15 for bytes above 127. Escaping '%', '?' and '#'
    // lets ToPath recover the same name.
    for (unsigned char c : fs::absolute(path).lexically_normal().generic_string()) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == '~' || c == '/';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += Digits[c >> 4];
            out += Digits[c & 15];
        }
    }
    return out;
}

std::optional<fs::path> FileUrl::ToPath(std::string_view url) {
    if (!Is(url)) return std::nullopt;
    std::string_view rest = url.substr(Prefix.size());
    // Query and fragment are cut before decoding, so an escaped "%3F" stays part of the file name.
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    std::string_view host = rest.substr(0, slash);
    bool local = host.empty() || (host.size() == 9 && strncasecmp(host.data(), "localhost", 9) == 0);
    if (!local) return std::nullopt;
    auto decoded = PercentDecode(rest.substr(slash));
    if (!decoded) return std::nullopt;
    return fs::path(*decoded);
}

std::optional<fs::path> FileUrl::FolderOf(std::string_view url) {
    auto path = ToPath(url);
    if (!path) return std::nullopt;
    return path->parent_path();
}

ByteResult FileUrl::Read(std::string_view url, const fs::path& root, std::size_t maxBytes) {
    auto path = ToPath(url);
    if (!path) return ByteResult::Fail("Invalid file address: " + std::string(url));
    std::error_code ec;
    // canonical needs an existing file, so a missing one ends here.
    fs::path file = fs::canonical(*path, ec);
    if (ec) return ByteResult::Fail("Could not find file " + path->string());
    fs::path folder = root.empty() ? fs::path() : fs::canonical(root, ec);
    if (root.empty() || ec || !Inside(file, folder)) {
        return ByteResult::Fail("Refused file " + path->string() + ": outside the feed's folder");
    }
    if (!fs::is_regular_file(file, ec)) return ByteResult::Fail("Not a file: " + path->string());
    auto size = fs::file_size(file, ec);
    if (ec) return ByteResult::Fail("Cannot read " + path->string() + ": " + ec.message());
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > maxBytes) {
        return ByteResult::Fail("File " + path->string() + " exceeds the limit of " + std::to_string(maxBytes) +
                                " bytes");
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // If the file has shrunk since it was measured, read hits the end early and the call fails
    // instead of returning a zero-filled tail.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        return ByteResult::Fail("Cannot read " + path->string());
    }
    // The file may have grown since it was measured; what was measured is what counts.
    return ByteResult::Of(std::move(bytes));
}

}  // namespace vestrel
