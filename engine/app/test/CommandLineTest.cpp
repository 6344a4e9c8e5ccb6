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

    struct Case { std::vector<std::string> args; const char* message; } bad[] = {
        {{"--bogus"}, "unknown option"},
        {{"--frames"}, "needs a value"},
        {{"--frames", "ten"}, "whole number"},
        {{"--frames", "-1"}, "whole number"},
        {{"--frames", "5x"}, "whole number"},
        {{"--data"}, "needs a value"},
    };
    for (const auto& c : bad) {
        error.clear();
        EXPECT_FALSE(CommandLine::Parse(c.args, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}
