/*
 * Saves and loads whole files and reports failure through return values. A save writes a temporary
 * file beside the target, syncs it, renames it over the target and syncs the folder, so a reader
 * finds either the old content or the new. Loads of text and bytes share one template that accepts
 * regular files up to a size cap and can name the reason for a refusal. MoveAside renames a file
 * to a free name next to it.
 */
#include "engine/core/FileUtil.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Log.h"

namespace vestrel {
namespace fs = std::filesystem;

namespace {

// A write may accept part of the data or be interrupted by a signal, so it repeats from where it
// stopped. Empty data succeeds without a call.
bool WriteAll(int fd, std::string_view data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// The new name is recorded in the folder, so the folder needs its own sync for a rename to survive
// a power cut. A bare file name has an empty parent, which stands for the current folder.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

bool FileUtil::WriteAtomically(const fs::path& path, std::string_view data) {
    std::error_code ec;
    // An error is not checked here, because opening the temporary file then fails and is reported.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    // Kept in the target's folder because rename cannot cross file systems: "save.json" is written
    // as "save.json.tmp".
    fs::path temp = path;
    temp += ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        Log::Error("Could not write " + path.string() + ": " + std::strerror(errno));
        return false;
    }
    // A temporary name taken by something other than a file (a FIFO opened
    // without a reader fails above; one with a reader lands here) is not written.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        Log::Error("Could not write " + path.string() + ": its temporary file is taken by something that is not a file");
        return false;
    }
    // Synced before the rename; otherwise a crash could leave the final name on a file whose data
    // never reached the disk.
    bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
    // Kept for the message, since close and unlink may overwrite errno.
    int savedErrno = errno;
    // The close comes first in the condition so that it runs even after a failed write.
    ok = (::close(fd) == 0) && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        savedErrno = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        Log::Error("Could not save " + path.string() + ": " + std::strerror(savedErrno));
        return false;
    }
    SyncFolder(path.parent_path());
    return true;
}

namespace {
// Only regular files are read: a folder would make the stream throw, and a
// FIFO would block the game for ever. Opened without blocking so a FIFO is
// seen for what it is; read to the end rather than by the size the file
// claims, since files under /proc report a size of 0, but never past the cap.
template <class Container>
std::optional<Container> ReadAll(const fs::path& path, std::size_t maxBytes, FileUtil::ReadFault* fault) {
    using Fault = FileUtil::ReadFault;
    auto fail = [&](Fault why) -> std::optional<Container> {
        if (fault) *fault = why;
        return std::nullopt;
    };
    if (fault) *fault = Fault::None;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(Fault::Unreadable);
    // Closes the descriptor on each way out, including the exceptions caught below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail(Fault::Unreadable);
    // Refuses early by the reported size. The loop checks the cap again, as the file may hold more
    // than it reports.
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > maxBytes) return fail(Fault::TooLarge);
    try {
        Container data;
        data.reserve(static_cast<std::size_t>(st.st_size));
        char buffer[65536];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail(Fault::Unreadable);
            if (n == 0) break;
            // Written as a subtraction so it cannot overflow; data never exceeds the cap, so the
            // difference is not negative. With a cap of 100 and 90 bytes read, 11 more are
            // refused.
            if (static_cast<std::size_t>(n) > maxBytes - data.size()) return fail(Fault::TooLarge);
            data.insert(data.end(), buffer, buffer + n);
        }
        return data;
    } catch (const std::bad_alloc&) {
        return fail(Fault::Unreadable);
    } catch (const std::length_error&) {
        return fail(Fault::Unreadable);
    }
}
}  // namespace

bool FileUtil::WriteAtomically(const fs::path& path, std::span<const std::uint8_t> bytes) {
    return WriteAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::string> FileUtil::ReadText(const fs::path& path, std::size_t maxBytes, ReadFault* fault) {
    return ReadAll<std::string>(path, maxBytes, fault);
}

std::optional<std::vector<std::uint8_t>> FileUtil::ReadBytes(const fs::path& path, std::size_t maxBytes,
                                                              ReadFault* fault) {
    return ReadAll<std::vector<std::uint8_t>>(path, maxBytes, fault);
}

// With the suffix ".bad", "save.json" becomes "save.json.bad", then "save.json.bad.1" and so on up
// to ".999". Gives null when all those names are taken or the rename fails.
std::optional<fs::path> FileUtil::MoveAside(const fs::path& path, std::string_view suffix) {
    for (int i = 0; i < 1000; ++i) {
        fs::path target = path;
        target += std::string(suffix);
        if (i > 0) target += "." + std::to_string(i);
        std::error_code ec;
        // Checked first because a rename would silently replace an earlier file of that name.
        if (fs::exists(target, ec)) continue;
        fs::rename(path, target, ec);
        if (ec) return std::nullopt;
        return target;
    }
    return std::nullopt;
}

}  // namespace vestrel
