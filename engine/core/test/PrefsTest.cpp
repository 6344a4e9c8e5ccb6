/*
 * Checks that PrefsStore keeps typed values through a save and a reload, and that a damaged,
 * oversized or misplaced store file never costs the old data or stops the new store from working.
 * A store built with a path loads in its constructor and writes on Save; one built without a path
 * lives in memory. The file tests therefore put something at the path first, construct a store,
 * and then look at both the store and the folder around it. The last tests cover the FileUtil
 * reads directly, with their size cap and fault codes.
 */
#include <gtest/gtest.h>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"

using namespace vestrel;
namespace fs = std::filesystem;

namespace {
// Gives each test its own empty folder and a store path inside it. The file itself is not created,
// so a test starts with no store unless it writes one.
class PrefsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes running at the same time out of
        // each other's folders.
        dir = fs::temp_directory_path() / ("vestrel-prefs-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed may have left a folder under the same name, so it is emptied
        // before use.
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "prefs.json";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir, file;
};
}  // namespace

TEST(PrefsStore, TypedValuesAndDefaults) {
    PrefsStore s;
    s.SetInt("a", 7);
    s.SetFloat("b", 0.25f);
    s.SetString("c", "한국어");
    EXPECT_EQ(s.GetInt("a"), 7);
    EXPECT_EQ(s.GetFloat("b"), 0.25f);
    EXPECT_EQ(s.GetString("c"), "한국어");
    // Reading with the wrong type gives the default, as a missing key does.
    EXPECT_EQ(s.GetInt("b", -1), -1);
    EXPECT_EQ(s.GetString("a", "none"), "none");
    EXPECT_EQ(s.GetInt("missing", 3), 3);
    // Setting a key replaces its type as well as its value: "a" held the integer 7, and once it
    // holds text GetInt falls back to the default.
    s.SetString("a", "now text");
    EXPECT_EQ(s.GetInt("a", -5), -5);
    s.DeleteKey("a");
    EXPECT_FALSE(s.HasKey("a"));
    EXPECT_TRUE(s.HasKey("b"));
    s.DeleteAll();
    EXPECT_FALSE(s.HasKey("b"));
    EXPECT_TRUE(s.Save());  // memory store
}

TEST_F(PrefsFileTest, RoundTripKeepsTypesAndValues) {
    {
        PrefsStore s(file);
        // The lowest int is written as a subtraction because 2147483648 does not fit an int, so
        // negating it directly would give a wider type.
        s.SetInt("vestrel.int.v1", -2147483647 - 1);
        s.SetFloat("vestrel.float.v1", 0.1f);
        s.SetFloat("vestrel.whole.v1", 2.0f);
        s.SetString("vestrel.text.v1", "{\"json\": [1,2]}\n\"quoted\"");
        ASSERT_TRUE(s.Save());
    }
    PrefsStore back(file);
    EXPECT_EQ(back.GetInt("vestrel.int.v1"), -2147483647 - 1);
    EXPECT_EQ(back.GetFloat("vestrel.float.v1"), 0.1f);
    // The default of -1 would show up here if 2.0 had been read back as an integer, since a type
    // mismatch returns the default.
    EXPECT_EQ(back.GetFloat("vestrel.whole.v1", -1), 2.0f);  // stays a float
    EXPECT_EQ(back.GetString("vestrel.text.v1"), "{\"json\": [1,2]}\n\"quoted\"");
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

TEST_F(PrefsFileTest, FailedSaveLeavesPreviousStoreReadable) {
    {
        PrefsStore s(file);
        s.SetString("old", "kept");
        ASSERT_TRUE(s.Save());
    }
    auto before = FileUtil::ReadText(file);

    // Simulate a disk that fills up halfway through the write.
    PrefsStore s(file);
    s.SetString("big", std::string(64 * 1024, 'x'));
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write fails with an error instead, and Save can report it.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered, so the process may raise it again afterwards. The 64 KiB
    // value cannot fit in 4096 bytes, so the write stops partway.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool saved = s.Save();
    // The limit covers every file the process writes, so it is restored before any expectation can
    // print or read.
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(saved);
    EXPECT_EQ(FileUtil::ReadText(file), before);
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    PrefsStore reread(file);
    EXPECT_EQ(reread.GetString("old"), "kept");
    EXPECT_FALSE(reread.HasKey("big"));
}

TEST_F(PrefsFileTest, UnreadableStoreIsKeptAsideAndLogged) {
    // Malformed JSON, valid JSON whose top level is not an object, and an empty file all count as
    // unreadable.
    struct Case { const char* text; } cases[] = {{"{ not json"}, {"[1, 2, 3]"}, {""}};
    for (const auto& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(FileUtil::WriteAtomically(file, c.text));
        int warnings = 0;
        // The listener has to be in place before the store is built, because the warning comes
        // from loading in the constructor.
        int id = Log::AddListener([&](LogLevel level, const std::string&) { warnings += level == LogLevel::Warning; });
        PrefsStore s(file);
        Log::RemoveListener(id);
        EXPECT_EQ(warnings, 1) << c.text;
        EXPECT_TRUE(s.Values().empty());
        EXPECT_EQ(FileUtil::ReadText(file.string() + ".unreadable"), std::string(c.text));
        // A second bad store does not replace the first one kept aside.
        s.SetInt("fresh", 1);
        ASSERT_TRUE(s.Save());
        EXPECT_EQ(PrefsStore(file).GetInt("fresh"), 1);
    }
    // The folder still holds the ".unreadable" file from the last case of the loop, so this bad
    // store must take the next free name, ending in ".1".
    ASSERT_TRUE(FileUtil::WriteAtomically(file, "garbage"));
    PrefsStore again(file);
    EXPECT_EQ(FileUtil::ReadText(file.string() + ".unreadable.1"), std::string("garbage"));
}

TEST(PrefsStore, NonFiniteFloatIsRefused) {
    PrefsStore s;
    s.SetFloat("f", 1.5f);
    // The refused NaN leaves the earlier value in place; the key is neither removed nor reset.
    s.SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(s.GetFloat("f"), 1.5f);
}

TEST_F(PrefsFileTest, FloatBeyondTheFloatRangeIsUnreadableForItsKeyAlone) {
    // The largest float is about 3.4e38, so 1e39 and -3.5e38 are valid JSON numbers that no finite
    // float can hold.
    ASSERT_TRUE(FileUtil::WriteAtomically(file, "{\"big\": 1e39, \"ok\": 2.5, \"neg\": -3.5e38}"));
    PrefsStore s(file);
    EXPECT_FALSE(s.HasKey("big"));
    EXPECT_FALSE(s.HasKey("neg"));
    EXPECT_EQ(s.GetFloat("ok"), 2.5f);
    ASSERT_TRUE(s.Save());
    // JSON has no infinity and writers commonly put null in its place, so a null here would mean
    // an out-of-range value had been kept.
    EXPECT_EQ(FileUtil::ReadText(file)->find("null"), std::string::npos);
}

// Something that is not a regular file where the store should be must neither
// abort nor block start-up: it is kept aside like an unreadable store.
TEST_F(PrefsFileTest, AFolderOrFifoInPlaceOfTheStoreIsKeptAside) {
    for (bool fifo : {false, true}) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Opening a FIFO for reading normally blocks until a writer appears, so a plain open in
        // the constructor would hang this test.
        if (fifo) ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
        else fs::create_directories(file / "inside");
        PrefsStore s(file);
        EXPECT_TRUE(s.Values().empty());
        EXPECT_TRUE(fs::exists(file.string() + ".unreadable")) << fifo;
        s.SetInt("fresh", 1);
        ASSERT_TRUE(s.Save());
        EXPECT_EQ(PrefsStore(file).GetInt("fresh"), 1);
    }
}

// A store far larger than any real one (a 2 GiB sparse file here) is neither
// read nor parsed: it is kept aside with a warning and the store starts empty.
TEST_F(PrefsFileTest, AHugeStoreIsKeptAsideUnread) {
    ASSERT_TRUE(FileUtil::WriteAtomically(file, "{\"a\": 1}"));
    // Growing the file this way leaves a hole, so it takes up little disk space. The shift is done
    // in uintmax_t because 2 << 30 overflows an int.
    fs::resize_file(file, std::uintmax_t{2} << 30);
    std::string warning;
    int id = Log::AddListener([&](LogLevel level, const std::string& m) {
        if (level == LogLevel::Warning) warning = m;
    });
    PrefsStore s(file);
    Log::RemoveListener(id);
    EXPECT_TRUE(s.Values().empty());
    EXPECT_NE(warning.find("larger than 16 MB"), std::string::npos) << warning;
    EXPECT_EQ(fs::file_size(file.string() + ".unreadable"), std::uintmax_t{2} << 30);
    s.SetInt("fresh", 1);
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(PrefsStore(file).GetInt("fresh"), 1);
}

TEST(FileUtil, ReadsNothingPastItsCap) {
    fs::path file = fs::temp_directory_path() / ("vestrel-cap-" + std::to_string(::getpid()));
    ASSERT_TRUE(FileUtil::WriteAtomically(file, "0123456789"));
    FileUtil::ReadFault fault{};
    // The cap is inclusive: ten bytes pass a cap of 10. With a cap of 9 the read gives nothing at
    // all, not the first nine bytes.
    EXPECT_EQ(FileUtil::ReadText(file, 10, &fault), std::string("0123456789"));
    EXPECT_EQ(fault, FileUtil::ReadFault::None);
    EXPECT_FALSE(FileUtil::ReadBytes(file, 9, &fault));
    EXPECT_EQ(fault, FileUtil::ReadFault::TooLarge);
    EXPECT_FALSE(FileUtil::ReadText(file.string() + ".missing", 10, &fault));
    EXPECT_EQ(fault, FileUtil::ReadFault::Unreadable);
    // /proc files claim a size of 0, so the cap holds while reading too.
    EXPECT_FALSE(FileUtil::ReadText("/proc/self/maps", 4, &fault));
    EXPECT_EQ(fault, FileUtil::ReadFault::TooLarge);
    fs::remove(file);
}

TEST(FileUtil, ReadsOnlyRegularFiles) {
    EXPECT_FALSE(FileUtil::ReadText(fs::temp_directory_path()));
    EXPECT_FALSE(FileUtil::ReadBytes("/nonexistent/vestrel"));
    // A reader that sized its buffer from the reported file size would return an empty text here,
    // so it has to read until the end of the file.
    EXPECT_TRUE(FileUtil::ReadText("/proc/self/status").value_or("").size() > 0);  // size 0 in stat
}
