/*
 * Checks how the list of home channels is read from its saved text, filtered when chosen, and
 * stepped through. Ids become roster indices through a lookup passed in as a function, so a small
 * fake roster stands in for the catalogue.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "screens/HomeChannels.h"

namespace vestrel {
namespace {

int FakeRoster(std::string_view id) {
    // The transparent comparator lets find take the string_view without building a string.
    static const std::map<std::string, int, std::less<>> roster{{"mina", 0}, {"harin", 1}, {"j", 2},
                                                                {"snow", 3}, {"velvet", 4}, {"rose", 5}};
    auto it = roster.find(id);
    return it == roster.end() ? -1 : it->second;
}

// In the third case the blank, the second snow and the unknown ghost drop out, leaving 3, 0, 2.
// The six known ids of the fifth case stop at five, so mina is cut.
TEST(HomeChannels, SavedListKeepsDistinctKnownIdsInOrder) {
    struct Case {
        const char* saved;
        std::vector<int> want;
    } cases[] = {
        {"", {}},
        {",,", {}},
        {"snow,,mina,snow,ghost,j", {3, 0, 2}},
        {"gone", {}},  // a runner a download removed
        {"rose,velvet,snow,j,harin,mina", {5, 4, 3, 2, 1}},
        {"mina,", {0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseHomeChannels(c.saved, FakeRoster), c.want) << '"' << c.saved << '"';
}

TEST(HomeChannels, ChosenIndicesOutsideTheRosterAreDropped) {
    EXPECT_EQ(KeepHomeChannels({4, -1, 9, 4, 1}, 6), (std::vector<int>{4, 1}));
    EXPECT_EQ(KeepHomeChannels({0, 1, 2, 3, 4, 5}, 6).size(), 5u);
}

TEST(HomeChannels, SelectionWraps) {
    EXPECT_EQ(WrapHomeChannel(-1, 3), 2);
    EXPECT_EQ(WrapHomeChannel(7, 3), 1);
    // The remainder of -7 by 3 is -1 in C++, so it needs 3 added to give 2.
    EXPECT_EQ(WrapHomeChannel(-7, 3), 2);
    // An empty list gives 0 instead of dividing by zero.
    EXPECT_EQ(WrapHomeChannel(5, 0), 0);
}

}  // namespace
}  // namespace vestrel
