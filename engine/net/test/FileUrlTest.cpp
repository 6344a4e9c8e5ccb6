/*
 * Checks how file addresses turn into paths and back, that reads stay inside the feed's folder,
 * and how Download handles them. The fixture builds a small tree on disk, and its tests go first
 * through FileUrl directly and then through a Download task. The last test needs no files: it puts
 * a fake in the network's place and counts the steps a web download takes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/net/Download.h"
#include "engine/net/FileUrl.h"
#include "engine/net/FrameTasks.h"

using namespace vestrel;
namespace fs = std::filesystem;

namespace {

// Holds a feed folder next to an outside folder that reads must not reach. The space in "my feed"
// makes the addresses need percent-encoding, and link.txt sits inside the feed while its target
// does not.
class FileUrls : public ::testing::Test {
protected:
    FileUrls() {
        root = fs::temp_directory_path() / ("vestrel-fileurl-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left; create_symlink throws
        // if the link already exists.
        fs::remove_all(root);
        fs::create_directories(root / "my feed" / "runners");
        fs::create_directories(root / "outside");
        Write(root / "my feed" / "manifest.json", "{}");
        Write(root / "my feed" / "runners" / "head.gz", "head bytes");
        Write(root / "outside" / "secret.txt", "secret");
        fs::create_symlink(root / "outside" / "secret.txt", root / "my feed" / "link.txt");
        feed = root / "my feed";
    }
    ~FileUrls() override { fs::remove_all(root); }

    // The temporary stream closes at the end of the statement, so the text is on disk when Write
    // returns.
    static void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
    // Appends rest as it stands, without encoding, so ".." segments reach the reader unchanged.
    std::string Url(const std::string& rest) const { return FileUrl::FromPath(feed) + "/" + rest; }

    fs::path root;
    fs::path feed;
};

}  // namespace

TEST_F(FileUrls, AddressesRoundTripThroughPercentEncoding) {
    std::string url = FileUrl::FromPath(feed / "manifest.json");
    EXPECT_EQ(url.rfind("file:///", 0), 0u);
    EXPECT_NE(url.find("my%20feed/manifest.json"), std::string::npos);
    EXPECT_EQ(FileUrl::ToPath(url), feed / "manifest.json");
    EXPECT_EQ(FileUrl::FolderOf(url), feed);
    // One address for several rules: the scheme ignores case, localhost counts as this machine,
    // %C3%A9 becomes two bytes, and the query and fragment are dropped.
    EXPECT_EQ(FileUrl::ToPath("FILE://localhost/tmp/a%C3%A9.json?x#y"), fs::path("/tmp/a\xC3\xA9.json"));
    // In order: another host, an escape cut short, an escape that is not hex, an encoded NUL,
    // which would end a C path early, no path, and another scheme.
    for (const char* bad : {"file://server/share/a.json", "file:///a%2", "file:///a%zz", "file:///a%00b", "file:",
                            "https://a/b"}) {
        EXPECT_FALSE(FileUrl::ToPath(bad)) << bad;
    }
}

TEST_F(FileUrls, ReadsOnlyInsideTheFeedFolderAndWithinTheCap) {
    auto read = FileUrl::Read(Url("runners/head.gz"), feed, 1024);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), "head bytes");

    // The first four cases leave the folder by different ways: straight up, down one and up two,
    // through a link, and by a plain absolute address with no dots. A check on the text for a
    // leading ".." would miss three of them. The rest stay inside or name another host, and must
    // give their own reasons. The cap of 4 meets a ten-byte file.
    struct Case {
        std::string url;
        std::size_t cap;
        const char* reason;
    } cases[] = {
        {Url("../outside/secret.txt"), 1024, "outside the feed's folder"},
        {Url("runners/../../outside/secret.txt"), 1024, "outside the feed's folder"},
        {Url("link.txt"), 1024, "outside the feed's folder"},  // a link that leads out
        {FileUrl::FromPath(root / "outside" / "secret.txt"), 1024, "outside the feed's folder"},
        {Url("runners/missing.gz"), 1024, "Could not find file"},
        {Url("runners"), 1024, "Not a file"},
        {Url("runners/head.gz"), 4, "exceeds the limit of 4 bytes"},
        {"file://elsewhere/x", 1024, "Invalid file address"},
    };
    for (const Case& c : cases) {
        auto result = FileUrl::Read(c.url, feed, c.cap);
        EXPECT_FALSE(result.ok()) << c.url;
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << c.url << ": " << result.error;
    }
    EXPECT_FALSE(FileUrl::Read(Url("manifest.json"), fs::path(), 1024).ok());  // no root, no file reads
}

TEST_F(FileUrls, FileDownloadFinishesInItsFirstStep) {
    std::string got, error;
    DownloadOptions options;
    options.fileRoot = feed;
    FrameTask task = Download::Bytes(
        Url("runners/head.gz"), options, [&](std::vector<std::uint8_t> b) { got.assign(b.begin(), b.end()); },
        [&](const std::string& e) { error = e; });
    // A false result means the task has ended. File reads need no frame to wait for, so the
    // callback has already run when the first step returns.
    EXPECT_FALSE(task.Step());
    EXPECT_EQ(got, "head bytes");
    EXPECT_TRUE(error.empty());

    // The refusal goes to the error callback alone, so the data callback can be left null.
    FrameTask refused = Download::Bytes(Url("../outside/secret.txt"), options, nullptr,
                                        [&](const std::string& e) { error = e; });
    EXPECT_FALSE(refused.Step());
    EXPECT_NE(error.find("outside the feed's folder"), std::string::npos);
}

// The stand-in for the network answers web addresses after its frames, holds
// to the size limit and leaves file addresses to the file reader.
TEST(DownloadFake, AnswersWebAddressesAfterItsFramesWithinTheLimit) {
    Download::UseFake([](const std::string& url) {
        if (url.ends_with("/missing")) return ByteResult::Fail("HTTP 404");
        return ByteResult::Of(std::vector<std::uint8_t>(url.size(), 'x'));
    }, 3);
    struct Case {
        const char* url;
        std::size_t limit;
        const char* got;  // the bytes' count as text, or part of the error
    } cases[] = {
        {"https://feed.example/a", 1000, "22"},
        {"https://feed.example/a", 10, "exceeds the limit of 10 bytes"},
        {"https://feed.example/missing", 1000, "HTTP 404"},
    };
    for (const Case& c : cases) {
        std::string got;
        DownloadOptions options;
        options.maxBytes = c.limit;
        FrameTask task = Download::Bytes(
            c.url, options, [&](std::vector<std::uint8_t> b) { got = std::to_string(b.size()); },
            [&](const std::string& e) { got = e; });
        // Starts at 1 because the final step returns false and the loop body does not count it:
        // three waits and the finishing step make 4.
        int steps = 1;
        while (task.Step()) ++steps;
        EXPECT_EQ(steps, 4) << c.url;
        EXPECT_NE(got.find(c.got), std::string::npos) << c.url << " gave " << got;
    }
    std::string error;
    FrameTask local = Download::Bytes("file:///nowhere/x", {}, nullptr, [&](const std::string& e) { error = e; });
    EXPECT_FALSE(local.Step());
    EXPECT_FALSE(error.empty());  // the file reader's refusal, not the stand-in's bytes
    // The fake is installed by a static call, so it would outlive this test and answer later
    // downloads unless cleared.
    Download::UseFake(nullptr);
}
