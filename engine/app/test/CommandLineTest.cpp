/*
 * Checks how CommandLine::Parse turns argument lists into options: three accepted lists are
 * compared field by field, then a table of bad lists must each be refused with a telling message.
 */
#include <gtest/gtest.h>

#include "engine/app/CommandLine.h"

using namespace vestrel;

TEST(CommandLine, ParsesOptionsAndRejectsBadOnes) {
    std::string error;
    auto cl = CommandLine::Parse({"--batch", "--frames", "12", "--assets", "a", "--data", "d"}, error);
    ASSERT_TRUE(cl);
    EXPECT_TRUE(cl->batch);
    EXPECT_EQ(cl->frames, 12);
    EXPECT_EQ(cl->assets, "a");
    EXPECT_EQ(cl->data, "d");

    // These options were not given, so they show the default window size.
    EXPECT_EQ(cl->width, 1280);
    EXPECT_EQ(cl->height, 720);

    cl = CommandLine::Parse({"--size", "720x1280", "--safe-area", "0,47,0,34", "--screenshot", "s.png"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->width, 720);
    EXPECT_EQ(cl->height, 1280);
    // The four insets are ordered left, top, right, bottom, so 47 is the top and 34 the bottom.
    EXPECT_EQ(cl->safeTop, 47);
    EXPECT_EQ(cl->safeBottom, 34);
    EXPECT_EQ(cl->screenshot, "s.png");
    EXPECT_EQ(cl->frameTime, 0);  // measured unless asked

    cl = CommandLine::Parse({"--frame-time", "0.02", "--input", "taps.txt", "--screenshot-at", "3:a.png",
                             "--screenshot-at", "10:dir/b:c.png"},
                            error);
    ASSERT_TRUE(cl) << error;
    EXPECT_DOUBLE_EQ(cl->frameTime, 0.02);
    EXPECT_EQ(cl->input, "taps.txt");
    // A repeated --screenshot-at adds an entry instead of replacing the last one. The size is
    // asserted because the lines below index into the list.
    ASSERT_EQ(cl->screenshotsAt.size(), 2u);
    EXPECT_EQ(cl->screenshotsAt[0].frame, 3);
    EXPECT_EQ(cl->screenshotsAt[1].frame, 10);
    EXPECT_EQ(cl->screenshotsAt[1].file, "dir/b:c.png");  // the first colon splits

    // Each row pairs arguments with a fragment of the expected message. Numbers must be used up
    // entirely, so "5x" and "1/60" fail, and a frame time has an upper bound as well, since 11 is
    // refused. Some rows hold values that are valid alone but clash: insets of 50 and 50 use up a
    // width of 100, and frame 5 never comes in a run of 4 frames.
    struct Case { std::vector<std::string> args; const char* message; } bad[] = {
        {{"--bogus"}, "unknown option"},
        {{"--frames"}, "needs a value"},
        {{"--frames", "ten"}, "whole number"},
        {{"--frames", "-1"}, "whole number"},
        {{"--frames", "5x"}, "whole number"},
        {{"--data"}, "needs a value"},
        {{"--size", "1280"}, "WIDTHxHEIGHT"},
        {{"--size", "0x720"}, "WIDTHxHEIGHT"},
        {{"--size", "-5x720"}, "WIDTHxHEIGHT"},
        {{"--size", "1280x"}, "WIDTHxHEIGHT"},
        {{"--size", "99999x720"}, "WIDTHxHEIGHT"},
        {{"--size", "12 80x720"}, "WIDTHxHEIGHT"},
        {{"--safe-area", "1,2,3"}, "LEFT,TOP,RIGHT,BOTTOM"},
        {{"--safe-area", "1,2,3,4,5"}, "LEFT,TOP,RIGHT,BOTTOM"},
        {{"--safe-area", "0,-1,0,0"}, "LEFT,TOP,RIGHT,BOTTOM"},
        {{"--safe-area", "0,,0,0"}, "LEFT,TOP,RIGHT,BOTTOM"},
        {{"--size", "100x100", "--safe-area", "50,0,50,0"}, "leave no room"},
        {{"--batch", "--screenshot", "a.png"}, "needs a window"},
        {{"--screenshot", "a.png", "--frames", "0"}, "at least one frame"},
        {{"--screenshot", ""}, "needs a file name"},
        {{"--frame-time", "0"}, "seconds above 0"},
        {{"--frame-time", "-0.1"}, "seconds above 0"},
        {{"--frame-time", "nan"}, "seconds above 0"},
        {{"--frame-time", "11"}, "seconds above 0"},
        {{"--frame-time", "1/60"}, "seconds above 0"},
        {{"--input", ""}, "needs a file name"},
        {{"--screenshot-at", "a.png"}, "FRAME:FILE"},
        {{"--screenshot-at", "0:a.png"}, "FRAME:FILE"},
        {{"--screenshot-at", "3:"}, "FRAME:FILE"},
        {{"--screenshot-at", "x:a.png"}, "FRAME:FILE"},
        {{"--batch", "--screenshot-at", "1:a.png"}, "needs a window"},
        {{"--frames", "4", "--screenshot-at", "5:a.png"}, "after the last frame"},
    };
    // The error is emptied for each row, so a message left by the row before cannot satisfy the
    // search.
    for (const auto& c : bad) {
        error.clear();
        EXPECT_FALSE(CommandLine::Parse(c.args, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}
