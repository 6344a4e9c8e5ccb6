/*
 * Checks the input script format from text to steps: what a valid script yields, which message
 * each kind of bad line gives, where the size limits lie and how key names are looked up. Parse
 * works on text in memory, while Load reads a file and is tried on a missing one and an oversized
 * one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "engine/app/InputScript.h"
#include "engine/core/FileUtil.h"

using namespace vestrel;

// The script has ten lines but yields eight steps, since the comment and the blank line make none.
// Action and key names ignore case, and several steps may share a frame.
TEST(InputScript, ReadsEveryActionWithCommentsAndBlankLines) {
    std::string error;
    auto script = InputScript::Parse("# a tap, a scroll and a key\n"
                                     "\n"
                                     "1 press 10 20.5\n"
                                     "1 move 12 22   # drag\n"
                                     "2 RELEASE 12 22 right\n"
                                     "3 wheel -2\n"
                                     "3 key space\n"
                                     "4 keydown LeftControl\n"
                                     "4 keyup leftcontrol\n"
                                     "9 leave\n",
                                     error);
    ASSERT_TRUE(script) << error;
    using A = InputScript::Action;
    const auto& s = script->steps();
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(s[0].action, A::Press);
    EXPECT_EQ(s[0].position, Vector2(10, 20.5f));
    EXPECT_EQ(s[0].button, 0);
    EXPECT_EQ(s[0].line, 3);
    EXPECT_EQ(s[1].action, A::Move);
    EXPECT_EQ(s[2].action, A::Release);
    // The right button is 1, and a press that names no button means the left one, 0.
    EXPECT_EQ(s[2].button, 1);
    EXPECT_EQ(s[3].steps, -2);
    EXPECT_EQ(s[4].key, KeyCode::Space);
    EXPECT_EQ(s[5].key, KeyCode::LeftControl);
    EXPECT_EQ(s[6].action, A::KeyUp);
    EXPECT_EQ(s[7].action, A::Leave);
    EXPECT_EQ(script->lastFrame(), 9);
}

TEST(InputScript, BadLinesNameTheirLineAndWhatIsWrong) {
    struct Case { const char* text; const char* message; } cases[] = {
        {"1 press 10 20\nx press 1 2", "line 2: the frame must be a whole number from 1"},
        {"0 press 1 2", "line 1: the frame must be"},
        {"-3 press 1 2", "line 1: the frame must be"},
        {"1", "line 1: an action is missing"},
        {"1 tap 1 2", "line 1: unknown action \"tap\""},
        {"1 press 1", "line 1: press takes X Y [left|right|middle]"},
        {"1 move 1 2 left", "line 1: move takes X Y"},
        {"1 press 1 y", "line 1: X and Y must be numbers"},
        {"1 press 1 nan", "line 1: X and Y must be numbers"},
        {"1 press 1 2 thumb", "line 1: the button must be left, right or middle"},
        {"1 wheel", "line 1: wheel takes STEPS"},
        {"1 wheel 0", "line 1: the wheel steps must be a number other than 0"},
        {"1 key", "line 1: key takes a key NAME"},
        {"1 key Hyper", "line 1: unknown key \"Hyper\""},
        {"1 leave now", "line 1: leave takes nothing more"},
        {"\n\n5 key A\n3 key B", "line 4: frame 3 comes before frame 5"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
    }
    std::string error;
    EXPECT_FALSE(InputScript::Load("/nonexistent/vestrel/taps.txt", error));
    EXPECT_NE(error.find("cannot read the input script"), std::string::npos) << error;
}

// A script of millions of lines is refused before it is played, by its size
// on disk or by its count of lines, with an error that names the limit.
TEST(InputScript, AnOversizedScriptIsRefusedNamingTheLimit) {
    std::string lines;
    // The loop includes MaxLines itself, so it writes one line more than the limit.
    for (int i = 0; i <= InputScript::MaxLines; ++i) lines += "1 leave\n";
    std::string error;
    EXPECT_FALSE(InputScript::Parse(lines, error));
    EXPECT_NE(error.find("limit of " + std::to_string(InputScript::MaxLines) + " lines"), std::string::npos) << error;
    // "1 leave" and its newline are 8 characters, so this cuts one whole line and leaves exactly
    // MaxLines, which must be accepted.
    lines.resize(lines.size() - 8);
    EXPECT_TRUE(InputScript::Parse(lines, error)) << error;

    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running at once from sharing the file.
    fs::path file = fs::temp_directory_path() / ("vestrel-script-" + std::to_string(::getpid()) + ".txt");
    ASSERT_TRUE(FileUtil::WriteAtomically(file, "1 leave\n"));
    // The shift is done in std::uintmax_t because 2 << 30 is 2147483648, one more than a 32-bit
    // int can hold. That is 2 GiB, far past the 1 MB limit.
    fs::resize_file(file, std::uintmax_t{2} << 30);  // sparse: costs no disk
    EXPECT_FALSE(InputScript::Load(file.string(), error));
    EXPECT_NE(error.find("larger than the limit of 1 MB"), std::string::npos) << error;
    // The checks above are EXPECTs, which do not end the test when they fail, so the file is still
    // removed.
    fs::remove(file);
}

// Lookup ignores case and needs the whole name: "AA" starts with a valid letter but gives None, as
// do the empty name and "F13", which is past the last function key here.
TEST(InputScript, KeyNames) {
    struct Case { const char* name; KeyCode key; } cases[] = {
        {"a", KeyCode::A},         {"Z", KeyCode::Z},           {"7", KeyCode::Alpha7},
        {"Return", KeyCode::Return}, {"escape", KeyCode::Escape}, {"F1", KeyCode::F1},
        {"f12", KeyCode::F12},     {"F13", KeyCode::None},      {"UpArrow", KeyCode::UpArrow},
        {"Menu", KeyCode::Menu},   {"", KeyCode::None},         {"AA", KeyCode::None},
    };
    for (const auto& c : cases) EXPECT_EQ(InputScript::KeyByName(c.name), c.key) << c.name;
}
