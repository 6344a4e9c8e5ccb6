/*
 * Drives the on-disk log through its static functions and reads the resulting file back to check
 * it. Direct writes and engine messages end up in the same file, the latter by way of a hook that
 * Init sets up and that filters them first. The log's state is static, so the fixture points the
 * data path at a fresh folder and then calls Reset before each test. Tests that change the path
 * themselves must call Reset again before Init. Size limits, repeated lines, re-entry and unusable
 * folders are covered as well.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "avatars/OtaRuntimeLog.h"
#include "engine/core/Application.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"

namespace vestrel {
namespace {

namespace fs = std::filesystem;

class OtaRuntimeLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The data path is shared by the whole process, so the old value is kept and put back in
        // TearDown.
        saved_ = Application::persistentDataPath();
        // The process id and the test name together keep tests that run at the same time out of
        // each other's folder.
        dir_ = fs::temp_directory_path() /
               ("vestrel-otalog-" + std::to_string(getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Application::SetPersistentDataPath(dir_);
        OtaRuntimeLog::Reset();
        Log::SetConsoleEnabled(false);
    }
    void TearDown() override {
        OtaRuntimeLog::Reset();
        Log::SetConsoleEnabled(true);
        Application::SetPersistentDataPath(saved_);
        fs::remove_all(dir_);
    }
    fs::path LogFile() const { return dir_ / "Logs" / "vestrel-ota.log"; }
    // A file that cannot be read counts as empty text, so the caller's checks fail instead of
    // reading an empty optional.
    std::string Text() const { return FileUtil::ReadText(LogFile()).value_or(""); }
    // Writes exactly the given number of bytes: bytes - 1 marks and one newline, which binary mode
    // keeps as a single byte. The size must be at least 1, as 0 - 1 would wrap to a huge count.
    void Prefill(std::size_t bytes) {
        fs::create_directories(LogFile().parent_path());
        std::ofstream(LogFile(), std::ios::binary) << std::string(bytes - 1, '#') << '\n';
    }

    fs::path saved_;
    fs::path dir_;
};

TEST_F(OtaRuntimeLogTest, LineFormatIsTimeOfDayTagAndMessage) {
    // 9 h 41 min is 581 minutes, times 60 plus 7 is 34867 seconds, so ms is 34867125.
    long long ms = ((9 * 60 + 41) * 60 + 7) * 1000LL + 125;
    EXPECT_EQ(OtaRuntimeLog::FormatLine(ms, "OTA", "Sync start: https://h/m.json"),
              "09:41:07.125 [OTA] Sync start: https://h/m.json\n");
    // A newline inside a message becomes a space, which keeps one entry on one line.
    EXPECT_EQ(OtaRuntimeLog::FormatLine(0, "BOOT", "a\nb"), "00:00:00.000 [BOOT] a b\n");

    OtaRuntimeLog::Write("OTA_OK", "done");
    EXPECT_EQ(OtaRuntimeLog::LogPath(), LogFile().string());
    // regex_match has to cover the whole file, so this also shows that Write without Init adds no
    // boot line.
    EXPECT_TRUE(std::regex_match(Text(), std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d \[OTA_OK\] done\n)")));
}

TEST_F(OtaRuntimeLogTest, StartUpTrimsOnlyPastTheCap) {
    struct Case { std::size_t size; bool kept; };
    // The cap is inclusive: 65536 bytes are kept, and one byte more is trimmed.
    for (Case c : {Case{70000, false}, Case{65536, true}, Case{65537, false}}) {
        OtaRuntimeLog::Reset();
        Prefill(c.size);
        OtaRuntimeLog::Init();
        std::string text = Text();
        SCOPED_TRACE(c.size);
        if (c.kept) {
            EXPECT_GT(text.size(), c.size);
            // The search starts at the old size, so the boot line must have been appended after
            // the earlier content.
            EXPECT_NE(text.find("[BOOT] v=", c.size), std::string::npos);
        } else {
            EXPECT_LT(text.size(), 1024u);
            EXPECT_NE(text.find("[BOOT] v="), std::string::npos);
            EXPECT_EQ(text.find('#'), std::string::npos);
        }
    }
}

TEST_F(OtaRuntimeLogTest, BootLineListsItsKeysInOrder) {
    std::string boot = OtaRuntimeLog::BootMessage();
    std::size_t at = 0;
    // Each search begins where the last key was found, so a key out of order is missed and fails.
    // The leading spaces stop a match in the middle of a longer word.
    for (const char* key : {"v=", " vestrel_engine=", " device=", " os=", " gpu=", " screen="}) {
        auto next = boot.find(key, at);
        ASSERT_NE(next, std::string::npos) << key;
        at = next;
    }
    EXPECT_EQ(boot.rfind("v=", 0), 0u);
}

TEST_F(OtaRuntimeLogTest, HookKeepsOnlyWhatTheLogIsFor) {
    struct Case {
        const char* condition;
        const char* stack;
        OtaLogType type;
        const char* tag;  // nullptr: dropped
        const char* message;
    };
    // Errors and exceptions take the first stack line, trimmed, after " | "; with an empty stack
    // the separator goes too. Warnings and asserts leave the stack out. Plain messages pass with
    // the OTA or WK_hair text shown, and lower-case "ota" is dropped.
    const Case cases[] = {
        {"boom", "  at Foo.Bar()  \n  at Baz()\n", OtaLogType::Error, "ERROR", "boom | at Foo.Bar()"},
        {"thrown", "\tat Run()\n", OtaLogType::Exception, "EXCEPTION", "thrown | at Run()"},
        {"boom", "", OtaLogType::Error, "ERROR", "boom"},
        {"careful", "at X()", OtaLogType::Warning, "WARNING", "careful"},
        {"bad index", "at X()", OtaLogType::Assert, "ASSERT", "bad index"},
        {"OTA cache load skipped: x", "", OtaLogType::Log, "LOG", "OTA cache load skipped: x"},
        {"WK_hair repaired", "", OtaLogType::Log, "LOG", "WK_hair repaired"},
        {"ota lower case", "", OtaLogType::Log, nullptr, ""},
        {"frame 12", "", OtaLogType::Log, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        auto entry = OtaRuntimeLog::HookEntry(c.condition, c.stack, c.type);
        if (!c.tag) {
            EXPECT_FALSE(entry);
            continue;
        }
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->first, c.tag);
        EXPECT_EQ(entry->second, c.message);
    }
}

TEST_F(OtaRuntimeLogTest, EngineMessagesReachTheLogThroughTheHook) {
    OtaRuntimeLog::Init();
    Log::Warning("disk nearly full");
    Log::Info("frame 12");
    Log::Info("OTA cache purge warning: busy");
    Log::Error("broken");
    std::string text = Text();
    EXPECT_NE(text.find("[WARNING] disk nearly full\n"), std::string::npos);
    EXPECT_NE(text.find("[LOG] OTA cache purge warning: busy\n"), std::string::npos);
    EXPECT_NE(text.find("[ERROR] broken\n"), std::string::npos);
    EXPECT_EQ(text.find("frame 12"), std::string::npos);

    // A second start-up in the same run adds no second hook and no second boot line.
    OtaRuntimeLog::Init();
    Log::Warning("once");
    text = Text();
    // Equal first and last positions mean the text occurs at most once.
    EXPECT_EQ(text.find("[BOOT]"), text.rfind("[BOOT]"));
    EXPECT_EQ(text.find("[WARNING] once"), text.rfind("[WARNING] once"));
}

TEST_F(OtaRuntimeLogTest, RepeatedLinesAreCountedNotWritten) {
    // The first of the 50 is written and 49 are counted. The count is written out when a different
    // line arrives, hence the "next" below.
    for (int i = 0; i < 50; ++i) OtaRuntimeLog::Write("WARNING", "same again");
    OtaRuntimeLog::Write("OTA", "next");
    std::string text = Text();
    EXPECT_EQ(text.find("same again"), text.rfind("same again"));
    EXPECT_NE(text.find("[WARNING] (previous line repeated 49 more times)\n"), std::string::npos);
    EXPECT_NE(text.find("[OTA] next\n"), std::string::npos);
}

TEST_F(OtaRuntimeLogTest, LogRollsOverWithinARunAndStaysUnderTheCap) {
    OtaRuntimeLog::Init();
    // Each line takes 40 to 43 bytes, so 3000 of them come to about 128,000 bytes, nearly twice
    // the 65536 that start-up allows.
    for (int i = 0; i < 3000; ++i) Log::Warning("warning number " + std::to_string(i));
    // Past the cap by at most one line.
    const std::uintmax_t limit = OtaRuntimeLog::MaxBytes + 256;
    EXPECT_LE(fs::file_size(LogFile()), limit);
    fs::path rolled = LogFile().parent_path() / OtaRuntimeLog::RolledName;
    ASSERT_TRUE(fs::exists(rolled));
    EXPECT_LE(fs::file_size(rolled), limit);
    // The newest line must be in the live file, not in the rolled one.
    EXPECT_NE(Text().find("warning number 2999\n"), std::string::npos);
}

TEST_F(OtaRuntimeLogTest, AHookThatLogsWhileWritingDoesNotRecurse) {
    OtaRuntimeLog::Init();
    int calls = 0;
    // A listener that logs again for every message it hears: without the guard
    // each write would feed the next.
    int id = Log::AddListener([&](LogLevel, const std::string& text) {
        // Echoes are not echoed again, so "first" should lead to very few calls. The limit of 100
        // ends the chain if messages feed each other after all.
        if (++calls < 100 && text.rfind("echo", 0) != 0) Log::Warning("echo " + text);
    });
    Log::Warning("first");
    // The listener refers to the local calls by reference and must not outlive this function.
    Log::RemoveListener(id);
    std::string text = Text();
    EXPECT_NE(text.find("[WARNING] first\n"), std::string::npos);
    EXPECT_NE(text.find("[WARNING] echo first\n"), std::string::npos);
    EXPECT_LT(calls, 10);
}

TEST_F(OtaRuntimeLogTest, AnUnwritableFolderIsSwallowed) {
    // A plain file stands where the data folder should be, so no Logs folder can be created below
    // it. Init and Write must come back without throwing.
    fs::path blocker = dir_ / "file-not-folder";
    std::ofstream(blocker) << "x";
    Application::SetPersistentDataPath(blocker);
    OtaRuntimeLog::Reset();
    OtaRuntimeLog::Init();
    OtaRuntimeLog::Write("OTA", "nowhere to go");
    EXPECT_TRUE(OtaRuntimeLog::LogPath().empty());
}

TEST_F(OtaRuntimeLogTest, NoDataFolderWritesNothingBesideTheWorkingDirectory) {
    fs::path work = dir_ / "work";
    fs::create_directories(work);
    fs::path before = fs::current_path();
    // With an empty data path, "Logs" would be a relative path and land in the working directory,
    // so the test moves into a fresh folder where a stray one would show.
    fs::current_path(work);
    Application::SetPersistentDataPath({});
    OtaRuntimeLog::Reset();
    OtaRuntimeLog::Init();
    OtaRuntimeLog::Write("OTA", "no data folder");
    // Restored before the checks, because TearDown deletes the folder that work lies in.
    fs::current_path(before);
    EXPECT_TRUE(OtaRuntimeLog::LogPath().empty());
    EXPECT_FALSE(fs::exists(work / "Logs"));
}

}  // namespace
}  // namespace vestrel
